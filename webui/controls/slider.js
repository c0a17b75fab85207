// Sliders: drawing, the value under the pointer, dragging, the jump a click waits for, and keys.
import { clamp, doubleClickWait, freshDragState, pageSteps, percentOf } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const sliderMethods = {
    /** The role, name and value of a slider, range or knob; `text` is the value as shown. */
    describeSlider(control, { min, max, value, text }) {
        control.setAttribute('role', 'slider');
        this.nameFrom(control, control.querySelector('.slider-label'));
        control.setAttribute('aria-valuemin', String(min));
        control.setAttribute('aria-valuemax', String(max));
        control.setAttribute('aria-valuenow', String(value));
        if (text) control.setAttribute('aria-valuetext', text);
        else control.removeAttribute('aria-valuetext');
    },

    /** Draws a slider's fill and value text (a range as a range). */
    updateSliderVisuals(slider) {
        if (slider.classList.contains('range')) {
            this.updateRangeSliderVisuals(slider);
            return;
        }
        const { min, max, step, value } = this.readSlider(slider);
        const percentage = percentOf(value, min, max);
        const fill = slider.querySelector('.slider-fill');
        if (fill) {
            const cells = max - min + step;
            if (slider.classList.contains('marquee') && step > 0 && cells > 0) {
                const cellStart = min + Math.floor((value - min) / step) * step;
                fill.style.left = `${((cellStart - min) / cells) * 100}%`;
                fill.style.width = `${(step / cells) * 100}%`;
            } else {
                fill.style.left = '0%';
                fill.style.width = `${percentage}%`;
            }
        }
        const shown = slider.querySelector('.slider-value');
        this.writeValueText(shown, slider.getAttribute('data-template'), {
            value: this.formatValue(value, step),
            rawValue: value,
            min,
            max,
            step,
            percentage: percentage.toFixed(1),
        });
        this.describeSlider(slider, { min, max, value, text: shown?.textContent ?? this.formatValue(value, step) });
    },

    /** Value of a slider under the pointer's x, snapped to its grid. */
    valueAtPointer(slider, clientX) {
        const { min, max, step } = this.readSlider(slider);
        const rect = slider.getBoundingClientRect();
        const fraction = rect.width > 0 ? clamp((clientX - rect.left) / rect.width, 0, 1) : 0;
        return this.snapToStep(min + (max - min) * fraction, min, max, step);
    },

    /** Moves a plain slider to the pointer and reports it. */
    handleSliderMove(slider, clientX) {
        this.commitValue(slider, this.valueAtPointer(slider, clientX));
    },

    /** Starts dragging a slider; answers the part of a range that was hit. */
    beginSliderDrag(slider, target, clientX) {
        const isRange = slider.classList.contains('range');
        const hit = isRange ? this.rangeHitAt(slider, target, clientX) : null;
        const { low, high } = this.readSlider(slider);
        this.dragState = {
            ...freshDragState(this.dragState.pendingJump),
            isDragging: true,
            element: slider,
            type: 'slider',
            rangeHandle: hit,
            shift: hit === 'shift' ? { startX: clientX, startMin: low, startMax: high } : null,
        };
        return hit;
    },

    /** Follows the pointer with whatever is being dragged. */
    dragTo(clientX, clientY) {
        const { element, type, rangeHandle } = this.dragState;
        if (type === 'knob') this.handleKnobMove(element, clientX, clientY);
        else if (!element.classList.contains('range')) this.handleSliderMove(element, clientX);
        else if (rangeHandle === 'shift') this.handleRangeShiftMove(element, clientX);
        else this.handleRangeSliderMove(element, clientX);
    },

    /** Makes a press on a slider's body wait before it jumps, in case a double-click follows. */
    deferSliderJump(slider, clientX) {
        this.cancelPendingJump();
        const timer = setTimeout(() => {
            this.dragState.pendingJump = null;
            if (slider.classList.contains('range')) this.handleRangeSliderMove(slider, clientX, null);
            else this.handleSliderMove(slider, clientX);
        }, doubleClickWait);
        this.dragState.pendingJump = { slider, clientX, timer };
    },

    /** Cancels a slider jump that is still waiting. */
    cancelPendingJump() {
        if (this.dragState.pendingJump) clearTimeout(this.dragState.pendingJump.timer);
        this.dragState.pendingJump = null;
    },

    handleSliderKey(control, key) {
        const { min, max, step, value } = this.readSlider(control);
        if (key === 'Enter') {
            const toggle = control.classList.contains('slider') ? control.querySelector('.toggle-btn') : null;
            if (toggle) this.handleToggleClick(toggle);
            return true;
        }
        const target = {
            ArrowLeft: value - step,
            ArrowDown: value - step,
            ArrowRight: value + step,
            ArrowUp: value + step,
            Home: min,
            End: max,
            PageUp: value + pageSteps * step,
            PageDown: value - pageSteps * step,
        }[key];
        if (target === undefined) return false;
        this.commitValue(control, this.snapToStep(target, min, max, step));
        return true;
    },

    /** Double-click on a slider or knob: back to `fallback`, its default, on the step grid. */
    resetSlider(control, fallback, reset) {
        const { min, max, step } = this.readSlider(control);
        const value = this.safeParseFloat(fallback, Number.NaN);
        if (!Number.isNaN(value)) this.commitValue(control, this.snapToStep(value, min, max, step), reset);
    },

    /** The wheel moves a slider or knob by one step. */
    handleSliderWheel(control, direction) {
        const { min, max, step, value } = this.readSlider(control);
        this.commitValue(control, this.snapToStep(value + direction * step, min, max, step));
    },
};
