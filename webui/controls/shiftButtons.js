// A range's shift buttons: each moves the whole range by a step, Shift by the large step.
import { parseNumber, round4 } from '../common/numbers.js';
import { clamp, readSlider } from './core.js';
import { commitRange } from './range.js';

/** Moves a range whole by a step (Shift: `data-shift-large` steps), as far as its bounds allow. */
function shiftRange(slider, button, large) {
    const { min, max, step, low, high } = readSlider(slider);
    const amount = large ? parseNumber(slider.getAttribute('data-shift-large'), 1) * step : step;
    const direction = parseNumber(button.getAttribute('data-dir'), 1) < 0 ? -1 : 1;
    const delta = clamp(direction * amount, min - low, max - high);
    if (delta !== 0) commitRange(slider, round4(low + delta), round4(high + delta));
}

export const shiftButtonsKind = {
    name: 'shiftButtons',
    selector: '.range-shift',

    // Neither a press nor a double-click on a shift button reaches its range.
    press: null,
    doubleClick: null,

    click(ui, button, event) {
        const range = button.closest('.slider.range');
        if (range) shiftRange(range, button, event.shiftKey);
        return false;
    },
};
