// Ranges (sliders with two ends): drawing, moving either end or the whole range, the wheel and keys.
import { round4 } from '../common/numbers.js';
import { clamp, dispatch, handleReach, middleInset, middleReachMin, percentOf, tidy } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const rangeMethods = {
    /** Writes both ends of a range slider, draws it and reports them. */
    commitRange(slider, low, high, extra = {}) {
        const { min, max, step } = this.readSlider(slider);
        slider.setAttribute('data-value-min', String(low));
        slider.setAttribute('data-value-max', String(high));
        this.updateRangeSliderVisuals(slider);
        dispatch(slider, 'change', { valueMin: low, valueMax: high, min, max, step, ...extra });
    },

    /**
     * Where a key or wheel notch aimed at `target` takes one end of a range: snapped, kept a step from
     * the other end and inside the bounds, and never moved against the direction asked for. Once both
     * ends sit together at an edge (End puts them at the minimum) the room an end may move in can be
     * empty, and then it stays where it is rather than leave the range.
     */
    moveRangeEnd(slider, end, target) {
        const { min, max, step, low, high } = this.readSlider(slider);
        const current = end === 'min' ? low : high;
        const lowest = end === 'min' ? min : tidy(low + step);
        const highest = end === 'min' ? tidy(high - step) : max;
        if (lowest > highest) return current;
        const moved = clamp(this.snapToStep(target, min, max, step), lowest, highest);
        return (target < current ? moved <= current : moved >= current) ? moved : current;
    },

    /** Draws a range slider's fill between its two ends, both handles and both texts. */
    updateRangeSliderVisuals(slider) {
        const { min, max, step, low, high } = this.readSlider(slider);
        const minPercent = percentOf(low, min, max);
        const maxPercent = percentOf(high, min, max);
        const fill = slider.querySelector('.slider-fill');
        if (fill) {
            fill.style.left = `${minPercent}%`;
            fill.style.width = `${maxPercent - minPercent}%`;
        }
        const minHandle = slider.querySelector('.min-handle');
        const maxHandle = slider.querySelector('.max-handle');
        if (minHandle) minHandle.style.left = `${minPercent}%`;
        if (maxHandle) maxHandle.style.left = `${maxPercent}%`;
        const template = slider.getAttribute('data-template');
        const lowText = this.formatValue(low, step);
        const highText = this.formatValue(high, step);
        const lowShown = slider.querySelector('.slider-min-value');
        const highShown = slider.querySelector('.slider-max-value');
        this.writeValueText(lowShown, slider.getAttribute('data-template-min') || template, {
            value: lowText,
            rawValue: low,
            min,
            max,
            step,
            percentage: minPercent.toFixed(1),
            otherValue: highText,
            otherRawValue: high,
        });
        this.writeValueText(highShown, slider.getAttribute('data-template-max') || template, {
            value: highText,
            rawValue: high,
            min,
            max,
            step,
            percentage: maxPercent.toFixed(1),
            otherValue: lowText,
            otherRawValue: low,
        });
        // One focusable slider with two ends: its value is the low end, its text names both.
        this.describeSlider(slider, {
            min,
            max,
            value: low,
            text: `${lowShown?.textContent ?? lowText} to ${highShown?.textContent ?? highText}`,
        });
    },

    /** Moves one end of a range to the pointer: the one `handle` names, else the nearer one. */
    handleRangeSliderMove(slider, clientX, handle = this.dragState.rangeHandle) {
        const { min, max, step, low, high } = this.readSlider(slider);
        const value = this.valueAtPointer(slider, clientX);
        let end = handle;
        if (end !== 'min' && end !== 'max') {
            const nearerLow = Math.abs(value - low) < Math.abs(value - high) || (low === high && value < low);
            end = nearerLow ? 'min' : 'max';
        }
        if (end === 'min') this.commitRange(slider, Math.max(min, Math.min(value, tidy(high - step))), high);
        else this.commitRange(slider, low, Math.min(max, Math.max(value, tidy(low + step))));
    },

    /** Moves a range whole by the pointer's travel since the press, keeping it inside its bounds. */
    handleRangeShiftMove(slider, clientX) {
        const { min, max, step } = this.readSlider(slider);
        const { startX, startMin, startMax } = this.dragState.shift;
        const width = slider.getBoundingClientRect().width;
        if (!(width > 0) || !(step > 0)) return;
        let delta = Math.round((((clientX - startX) / width) * (max - min)) / step) * step;
        delta = clamp(delta, min - startMin, max - startMax);
        this.commitRange(slider, round4(startMin + delta), round4(startMax + delta));
    },

    /** Whether `clientX` lies in the middle of a shiftable range, where a press moves it whole. */
    isInRangeMiddle(slider, clientX) {
        if (!slider.hasAttribute('data-shiftable')) return false;
        const { min, max, low, high } = this.readSlider(slider);
        const rect = slider.getBoundingClientRect();
        const left = rect.left + (rect.width * percentOf(low, min, max)) / 100;
        const right = rect.left + (rect.width * percentOf(high, min, max)) / 100;
        const reach = Math.max(middleReachMin, (right - left) / 4);
        return (
            Math.abs(clientX - (left + right) / 2) <= reach &&
            left + middleInset < clientX &&
            clientX < right - middleInset
        );
    },

    /** Which part of a range a press at `target`/`clientX` hits: "min", "max", "shift" or null. */
    rangeHitAt(slider, target, clientX) {
        if (target.closest('.min-handle')) return 'min';
        if (target.closest('.max-handle')) return 'max';
        return this.isInRangeMiddle(slider, clientX) ? 'shift' : null;
    },

    /**
     * The range end the wheel moves: a handle within reach, else the end on the pointer's side of the
     * selected span's centre (the centre itself counts as the high side). The slider's own centre would
     * not do: with both ends in one half, a notch beyond both would move the far end.
     */
    wheelEndAt(slider, clientX) {
        const rect = slider.getBoundingClientRect();
        const { min, max, low, high } = this.readSlider(slider);
        const centreOf = (selector, percent) => {
            const handle = slider.querySelector(selector)?.getBoundingClientRect();
            return handle && handle.width > 0
                ? handle.left + handle.width / 2
                : rect.left + (rect.width * percent) / 100;
        };
        const lowCentre = centreOf('.min-handle', percentOf(low, min, max));
        const highCentre = centreOf('.max-handle', percentOf(high, min, max));
        const lowDistance = Math.abs(clientX - lowCentre);
        const highDistance = Math.abs(clientX - highCentre);
        if (lowDistance <= handleReach && lowDistance < highDistance) return 'min';
        if (highDistance <= handleReach && highDistance < lowDistance) return 'max';
        return clientX < (lowCentre + highCentre) / 2 ? 'min' : 'max';
    },

    handleRangeKey(slider, key) {
        const { min, max, step, low, high } = this.readSlider(slider);
        const lowTo = (target) => this.moveRangeEnd(slider, 'min', target);
        const highTo = (target) => this.moveRangeEnd(slider, 'max', target);
        const ends = {
            ArrowLeft: () => [lowTo(low - step), high],
            ArrowRight: () => [lowTo(low + step), high],
            ArrowUp: () => [low, highTo(high + step)],
            ArrowDown: () => [low, highTo(high - step)],
            Home: () => [min, max],
            End: () => [min, min],
            // Both ends move against the other's old value.
            PageUp: () => [lowTo(low - step), highTo(high + step)],
            PageDown: () => [lowTo(low + step), highTo(high - step)],
        }[key];
        if (!ends) return false;
        const [newLow, newHigh] = ends();
        this.commitRange(slider, newLow, newHigh);
        return true;
    },

    /** Double-click: both ends go back to their defaults (`data-default-min`, `data-default-max`). */
    resetRange(control, reset) {
        const { min, max, step } = this.readSlider(control);
        const low = this.snapToStep(this.safeParseFloat(control.getAttribute('data-default-min'), min), min, max, step);
        const high = this.snapToStep(
            this.safeParseFloat(control.getAttribute('data-default-max'), max),
            min,
            max,
            step,
        );
        this.commitRange(control, low, high, reset);
    },

    /** The wheel moves the end nearer the pointer by one step. */
    handleRangeWheel(control, direction, clientX) {
        const { step, low, high } = this.readSlider(control);
        if (this.wheelEndAt(control, clientX) === 'min')
            this.commitRange(control, this.moveRangeEnd(control, 'min', low + direction * step), high);
        else this.commitRange(control, low, this.moveRangeEnd(control, 'max', high + direction * step));
    },
};
