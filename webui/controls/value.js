// What the one-value controls (sliders and knobs) share: the slider role, committing a value, keys, the
// wheel and the default a double-click goes back to. A range borrows only the role.
import { parseNumber } from '../common/numbers.js';
import { dispatch, nameFrom, readDefault, readSlider, snapToStep } from './core.js';

/** PageUp and PageDown move sliders and knobs by this many steps. */
export const pageSteps = 10;

/** The role, name and value of a slider, range or knob; `text` is the value as shown. */
export function describeSlider(control, { min, max, value, text }) {
    control.setAttribute('role', 'slider');
    nameFrom(control, control.querySelector('.slider-label'));
    control.setAttribute('aria-valuemin', String(min));
    control.setAttribute('aria-valuemax', String(max));
    control.setAttribute('aria-valuenow', String(value));
    if (text) control.setAttribute('aria-valuetext', text);
    else control.removeAttribute('aria-valuetext');
}

/** Writes a control's value, draws it with `draw` and reports it. */
export function commitValue(element, value, draw, extra = {}) {
    const { min, max, step } = readSlider(element);
    element.setAttribute('data-value', String(value));
    draw(element);
    dispatch(element, 'change', { value, min, max, step, ...extra });
}

/** Arrows, Home, End and the page keys step the value; answers whether `key` was one of them. */
export function stepByKey(control, key, draw) {
    const { min, max, step, value } = readSlider(control);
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
    commitValue(control, snapToStep(target, min, max, step), draw);
    return true;
}

/** One wheel notch: one step. */
export function stepByWheel(control, direction, draw) {
    const { min, max, step, value } = readSlider(control);
    commitValue(control, snapToStep(value + direction * step, min, max, step), draw);
}

/** Double-click: back to `data-default` on the step grid; no default or an unreadable one does nothing. */
export function resetToDefault(control, draw) {
    const fallback = readDefault(control);
    if (fallback === null) return;
    const { min, max, step } = readSlider(control);
    const value = parseNumber(fallback, Number.NaN);
    if (!Number.isNaN(value)) commitValue(control, snapToStep(value, min, max, step), draw, { isDefault: true });
}
