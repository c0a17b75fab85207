// Sliders: the fill and value text drawn, the value under the pointer, dragging, the jump a click waits
// for, keys, the wheel and the default.
import {
    clamp,
    deferPress,
    formatValue,
    percentOf,
    readSlider,
    snapToStep,
    startDrag,
    writeValueText,
} from './core.js';
import { flipToggle } from './toggle.js';
import { commitValue, describeSlider, resetToDefault, stepByKey, stepByWheel } from './value.js';

/** Value of a slider (or range) under the pointer's x, snapped to its grid. */
export function valueAtPointer(slider, clientX) {
    const { min, max, step } = readSlider(slider);
    const rect = slider.getBoundingClientRect();
    const fraction = rect.width > 0 ? clamp((clientX - rect.left) / rect.width, 0, 1) : 0;
    return snapToStep(min + (max - min) * fraction, min, max, step);
}

/** Draws a slider's fill (a marquee's as the one cell its value is in) and its value text. */
function drawSlider(slider) {
    const { min, max, step, value } = readSlider(slider);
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
    writeValueText(shown, slider.getAttribute('data-template'), {
        value: formatValue(value, step),
        rawValue: value,
        min,
        max,
        step,
        percentage: percentage.toFixed(1),
    });
    describeSlider(slider, { min, max, value, text: shown?.textContent ?? formatValue(value, step) });
}

function moveTo(slider, clientX) {
    commitValue(slider, valueAtPointer(slider, clientX), drawSlider);
}

export const sliderKind = {
    name: 'slider',
    selector: '.slider',
    watches: ['data-value', 'data-min', 'data-max', 'data-step', 'data-template'],

    setup(ui, slider) {
        slider.tabIndex = 0;
        drawSlider(slider);
    },

    draw(ui, slider) {
        drawSlider(slider);
    },

    // Through the facade's name, which a page may wrap.
    redraw(ui, slider) {
        ui.updateSliderVisuals(slider);
    },

    /** A touch moves the slider at once; a click waits, in case it starts a double-click. */
    press(ui, slider, event, point) {
        startDrag(ui, slider, sliderKind);
        if (point.touch) moveTo(slider, point.x);
        else deferPress(ui, slider, point.x, () => moveTo(slider, point.x));
    },

    drag(ui, slider, clientX) {
        moveTo(slider, clientX);
    },

    wheel(ui, slider, direction) {
        stepByWheel(slider, direction, drawSlider);
    },

    /** Enter switches the toggle chip inside the slider, when it has one. */
    keydown(ui, slider, event) {
        if (event.key !== 'Enter') return stepByKey(slider, event.key, drawSlider);
        const toggle = slider.querySelector('.toggle-btn');
        if (toggle) flipToggle(toggle);
        return true;
    },

    click() {
        return true;
    },

    doubleClick(ui, slider) {
        resetToDefault(slider, drawSlider);
    },
};
