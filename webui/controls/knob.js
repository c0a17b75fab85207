// Knobs: the arc drawn, the value at the pointer's angle, dragging.
import { knobStartAngle, knobSweep, tidy } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const knobMethods = {
    /** The centre and radius of a knob's arcs, from its SVG's view box. */
    knobGeometry(knob) {
        const svg = knob.querySelector('.knob-svg');
        const parts = (svg?.getAttribute('viewBox') ?? '')
            .trim()
            .split(/[\s,]+/)
            .map(Number);
        let [width, height] = [parts[2], parts[3]];
        if (!(width > 0 && height > 0)) [width, height] = [100, 100];
        return { cx: width / 2, cy: height / 2, r: Math.max(0, Math.min(width, height) / 2 - 8) };
    },

    /** The SVG path of an arc of `geometry` from angle `a1` to `a2` (degrees clockwise from twelve). */
    knobArc(geometry, a1, a2) {
        const { cx, cy, r } = geometry;
        const point = (angle) => {
            const radians = ((angle - 90) * Math.PI) / 180;
            return `${tidy(cx + r * Math.cos(radians))} ${tidy(cy + r * Math.sin(radians))}`;
        };
        return `M ${point(a2)} A ${r} ${r} 0 ${a2 - a1 <= 180 ? 0 : 1} 0 ${point(a1)}`;
    },

    /** Builds a knob's 270-degree track and draws it. */
    initializeKnob(knob) {
        const track = knob.querySelector('.knob-track');
        track?.setAttribute('d', this.knobArc(this.knobGeometry(knob), knobStartAngle, knobStartAngle + knobSweep));
        this.updateKnobVisuals(knob);
    },

    /** Draws a knob's progress arc and value text. */
    updateKnobVisuals(knob) {
        const { min, max, step, value } = this.readSlider(knob);
        const fraction = max > min ? (value - min) / (max - min) : 0;
        const progress = knob.querySelector('.knob-progress');
        if (progress) {
            if (fraction > 0) {
                progress.setAttribute(
                    'd',
                    this.knobArc(this.knobGeometry(knob), knobStartAngle, knobStartAngle + knobSweep * fraction),
                );
                progress.style.display = '';
            } else {
                progress.style.display = 'none';
            }
        }
        const shown = knob.querySelector('.knob-center');
        this.writeValueText(shown, knob.getAttribute('data-template'), {
            value: this.formatValue(value, step),
            rawValue: value,
            min,
            max,
            step,
            percentage: (fraction * 100).toFixed(1),
        });
        this.describeSlider(knob, { min, max, value, text: shown?.textContent ?? this.formatValue(value, step) });
    },

    /** Sets a knob from the pointer's angle around its centre; answers the new value. */
    knobValueAt(knob, clientX, clientY) {
        const { min, max, step } = this.readSlider(knob);
        const rect = (knob.querySelector('.knob-svg') ?? knob).getBoundingClientRect();
        const cx = rect.left + rect.width / 2;
        const cy = rect.top + rect.height / 2;
        let angle = (Math.atan2(clientY - cy, clientX - cx) * 180) / Math.PI;
        if (angle < 0) angle += 360;
        let fraction;
        if (angle >= 135) fraction = (angle - 135) / knobSweep;
        else if (angle <= 45) fraction = (225 + angle) / knobSweep;
        else fraction = angle > 90 ? 0 : 1; // the gap at the bottom: the nearer end
        return this.snapToStep(min + (max - min) * fraction, min, max, step);
    },

    /** Moves a knob to the pointer's angle and reports it. */
    handleKnobMove(knob, clientX, clientY) {
        this.commitValue(knob, this.knobValueAt(knob, clientX, clientY));
    },
};
