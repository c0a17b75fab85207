// A range's shift buttons: each moves the whole range by a step, Shift by the large step.
import { round4 } from '../common/numbers.js';
import { clamp } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const shiftButtonsMethods = {
    /** Moves a range whole by a step (Shift: `data-shift-large` steps), as far as its bounds allow. */
    handleRangeShiftClick(slider, button, large) {
        const { min, max, step, low, high } = this.readSlider(slider);
        const amount = large ? this.safeParseFloat(slider.getAttribute('data-shift-large'), 1) * step : step;
        const direction = this.safeParseFloat(button.getAttribute('data-dir'), 1) < 0 ? -1 : 1;
        const delta = clamp(direction * amount, min - low, max - high);
        if (delta !== 0) this.commitRange(slider, round4(low + delta), round4(high + delta));
    },
};
