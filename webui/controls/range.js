// Ranges (sliders with two ends): drawing, moving either end or the whole range, the grab hint, the
// wheel, keys and the defaults.
import { parseNumber, round4 } from '../common/numbers.js';
import {
    clamp,
    deferPress,
    dispatch,
    formatValue,
    percentOf,
    readSlider,
    snapToStep,
    startDrag,
    tidy,
    writeValueText,
} from './core.js';
import { valueAtPointer } from './slider.js';
import { describeSlider } from './value.js';

/** The wheel moves the end whose handle centre is this close to the pointer (px). */
const handleReach = 20;
/** Smallest half-width (px) of the middle of a shiftable range, and how far inside each end it stays. */
const middleReachMin = 8;
const middleInset = 4;

/** Writes both ends of a range, draws it and reports them. */
export function commitRange(slider, low, high, extra = {}) {
    const { min, max, step } = readSlider(slider);
    slider.setAttribute('data-value-min', String(low));
    slider.setAttribute('data-value-max', String(high));
    drawRange(slider);
    dispatch(slider, 'change', { valueMin: low, valueMax: high, min, max, step, ...extra });
}

/**
 * Where a key or wheel notch aimed at `target` takes one end of a range: snapped, kept a step from
 * the other end and inside the bounds, and never moved against the direction asked for. Once both
 * ends sit together at an edge (End puts them at the minimum) the room an end may move in can be
 * empty, and then it stays where it is rather than leave the range.
 */
function moveEnd(slider, end, target) {
    const { min, max, step, low, high } = readSlider(slider);
    const current = end === 'min' ? low : high;
    const lowest = end === 'min' ? min : tidy(low + step);
    const highest = end === 'min' ? tidy(high - step) : max;
    if (lowest > highest) return current;
    const moved = clamp(snapToStep(target, min, max, step), lowest, highest);
    return (target < current ? moved <= current : moved >= current) ? moved : current;
}

/** Draws a range's fill between its two ends, both handles and both texts. */
function drawRange(slider) {
    const { min, max, step, low, high } = readSlider(slider);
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
    const lowText = formatValue(low, step);
    const highText = formatValue(high, step);
    const lowShown = slider.querySelector('.slider-min-value');
    const highShown = slider.querySelector('.slider-max-value');
    writeValueText(lowShown, slider.getAttribute('data-template-min') || template, {
        value: lowText,
        rawValue: low,
        min,
        max,
        step,
        percentage: minPercent.toFixed(1),
        otherValue: highText,
        otherRawValue: high,
    });
    writeValueText(highShown, slider.getAttribute('data-template-max') || template, {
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
    describeSlider(slider, {
        min,
        max,
        value: low,
        text: `${lowShown?.textContent ?? lowText} to ${highShown?.textContent ?? highText}`,
    });
}

/** Moves one end of a range to the pointer: the one `handle` names, else the nearer one. */
function moveEndTo(slider, clientX, handle) {
    const { min, max, step, low, high } = readSlider(slider);
    const value = valueAtPointer(slider, clientX);
    let end = handle;
    if (end !== 'min' && end !== 'max') {
        const nearerLow = Math.abs(value - low) < Math.abs(value - high) || (low === high && value < low);
        end = nearerLow ? 'min' : 'max';
    }
    if (end === 'min') commitRange(slider, Math.max(min, Math.min(value, tidy(high - step))), high);
    else commitRange(slider, low, Math.min(max, Math.max(value, tidy(low + step))));
}

/** Moves a range whole by the pointer's travel since the press, keeping it inside its bounds. */
function shiftTo(slider, clientX, { startX, startMin, startMax }) {
    const { min, max, step } = readSlider(slider);
    const width = slider.getBoundingClientRect().width;
    if (!(width > 0) || !(step > 0)) return;
    let delta = Math.round((((clientX - startX) / width) * (max - min)) / step) * step;
    delta = clamp(delta, min - startMin, max - startMax);
    commitRange(slider, round4(startMin + delta), round4(startMax + delta));
}

/** Whether `clientX` lies in the middle of a shiftable range, where a press moves it whole. */
function isInMiddle(slider, clientX) {
    if (!slider.hasAttribute('data-shiftable')) return false;
    const { min, max, low, high } = readSlider(slider);
    const rect = slider.getBoundingClientRect();
    const left = rect.left + (rect.width * percentOf(low, min, max)) / 100;
    const right = rect.left + (rect.width * percentOf(high, min, max)) / 100;
    const reach = Math.max(middleReachMin, (right - left) / 4);
    return (
        Math.abs(clientX - (left + right) / 2) <= reach && left + middleInset < clientX && clientX < right - middleInset
    );
}

/** Which part of a range a press at `target`/`clientX` hits: "min", "max", "shift" or null. */
function hitAt(slider, target, clientX) {
    if (target.closest('.min-handle')) return 'min';
    if (target.closest('.max-handle')) return 'max';
    return isInMiddle(slider, clientX) ? 'shift' : null;
}

/**
 * The end the wheel moves: a handle within reach, else the end on the pointer's side of the selected
 * span's centre (the centre itself counts as the high side). The slider's own centre would not do:
 * with both ends in one half, a notch beyond both would move the far end.
 */
function wheelEndAt(slider, clientX) {
    const rect = slider.getBoundingClientRect();
    const { min, max, low, high } = readSlider(slider);
    const centreOf = (selector, percent) => {
        const handle = slider.querySelector(selector)?.getBoundingClientRect();
        return handle && handle.width > 0 ? handle.left + handle.width / 2 : rect.left + (rect.width * percent) / 100;
    };
    const lowCentre = centreOf('.min-handle', percentOf(low, min, max));
    const highCentre = centreOf('.max-handle', percentOf(high, min, max));
    const lowDistance = Math.abs(clientX - lowCentre);
    const highDistance = Math.abs(clientX - highCentre);
    if (lowDistance <= handleReach && lowDistance < highDistance) return 'min';
    if (highDistance <= handleReach && highDistance < lowDistance) return 'max';
    return clientX < (lowCentre + highCentre) / 2 ? 'min' : 'max';
}

/** The ends `key` moves the range to, or null for a key it does not take. */
function endsForKey(slider, key) {
    const { min, max, step, low, high } = readSlider(slider);
    const lowTo = (target) => moveEnd(slider, 'min', target);
    const highTo = (target) => moveEnd(slider, 'max', target);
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
    return ends ? ends() : null;
}

export const rangeKind = {
    name: 'range',
    selector: '.slider.range',
    // Every attribute a range draws from; not the single value a plain slider has.
    watches: [
        'data-value-min',
        'data-value-max',
        'data-min',
        'data-max',
        'data-step',
        'data-template',
        'data-template-min',
        'data-template-max',
    ],

    setup(ui, slider) {
        slider.tabIndex = 0;
        drawRange(slider);
    },

    draw(ui, slider) {
        drawRange(slider);
    },

    // Through the facade's name, which a page may wrap: a range is a slider there.
    redraw(ui, slider) {
        ui.updateSliderVisuals(slider);
    },

    /**
     * A handle moves its end at once; the middle of a shiftable range starts moving it whole. A click
     * elsewhere waits before the nearer end jumps, in case it starts a double-click; a touch does not.
     */
    press(ui, slider, event, point) {
        const hit = hitAt(slider, event.target, point.x);
        const { low, high } = readSlider(slider);
        const shift = hit === 'shift' ? { startX: point.x, startMin: low, startMax: high } : null;
        startDrag(ui, slider, rangeKind, { handle: hit, shift });
        if (hit === 'shift') return;
        if (point.touch || hit !== null) moveEndTo(slider, point.x, hit);
        else deferPress(ui, slider, point.x, () => moveEndTo(slider, point.x, null));
    },

    drag(ui, slider, clientX) {
        const { handle, shift } = ui.dragState.hold;
        if (handle === 'shift') shiftTo(slider, clientX, shift);
        else moveEndTo(slider, clientX, handle);
    },

    /** The `grab` hint over the middle of shiftable ranges, but not over their shift buttons. */
    hover(ui, event) {
        const target = event.target instanceof Element ? event.target : null;
        const hovered = target?.closest('.slider.range[data-shiftable]');
        const onShiftButton = Boolean(target?.closest('.range-shift'));
        for (const range of document.querySelectorAll('.slider.range[data-shiftable]')) {
            const grab = range === hovered && !onShiftButton && isInMiddle(range, event.clientX);
            range.classList.toggle('grab', grab);
        }
    },

    /** The wheel moves the end nearer the pointer by one step. */
    wheel(ui, slider, direction, event) {
        const { step, low, high } = readSlider(slider);
        if (wheelEndAt(slider, event.clientX) === 'min')
            commitRange(slider, moveEnd(slider, 'min', low + direction * step), high);
        else commitRange(slider, low, moveEnd(slider, 'max', high + direction * step));
    },

    keydown(ui, slider, event) {
        const ends = endsForKey(slider, event.key);
        if (ends) commitRange(slider, ...ends);
        return ends !== null;
    },

    click() {
        return true;
    },

    /** Double-click: both ends go back to their defaults (`data-default-min`, `data-default-max`). */
    doubleClick(ui, slider) {
        const { min, max, step } = readSlider(slider);
        const low = snapToStep(parseNumber(slider.getAttribute('data-default-min'), min), min, max, step);
        const high = snapToStep(parseNumber(slider.getAttribute('data-default-max'), max), min, max, step);
        commitRange(slider, low, high, { isDefault: true });
    },
};
