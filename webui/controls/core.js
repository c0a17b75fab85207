// Shared by every control kind: reading and formatting values, templates, names, committing a value.
import { parseInteger, parseNumber } from '../common/numbers.js';

/** How long a click on a slider waits before the slider jumps, in case it starts a double-click (ms). */
export const doubleClickWait = 200;
/** Horizontal movement (px) within which a waiting click on a slider stays a click. */
export const dragThreshold = 3;
/** The wheel moves the range end whose handle centre is this close to the pointer (px). */
export const handleReach = 20;
/** Smallest half-width (px) of the middle of a shiftable range, and how far inside each end it stays. */
export const middleReachMin = 8;
export const middleInset = 4;
/** Space kept to the window's edge, between trigger and menu, and the smallest menu height (px). */
export const listMargin = 8;
export const listGap = 5;
export const listMinHeight = 60;
/** PageUp and PageDown move sliders and knobs by this many steps. */
export const pageSteps = 10;
/** The knob's track starts at half past seven and sweeps 270 degrees clockwise through the top. */
export const knobStartAngle = 225;
export const knobSweep = 270;
/** Note inputs fall back to middle C (C3 in this naming) when nothing parses. */
export const defaultNote = 60;

export function clamp(value, low, high) {
    return Math.min(Math.max(value, low), high);
}

/** Removes the floating-point noise that step arithmetic leaves (0.35000000000000003 becomes 0.35). */
export function tidy(value) {
    return Number.parseFloat(value.toPrecision(12));
}

export function percentOf(value, min, max) {
    return max > min ? ((value - min) / (max - min)) * 100 : 0;
}

export function dispatch(element, name, detail) {
    element.dispatchEvent(new CustomEvent(name, { detail, bubbles: false }));
}

export function wheelDirection(event) {
    // Chromium turns a vertical wheel into a horizontal one while Shift is held.
    const delta = event.deltaY !== 0 ? event.deltaY : event.shiftKey ? event.deltaX : 0;
    return delta < 0 ? 1 : delta > 0 ? -1 : 0;
}

export function freshDragState(pendingJump = null) {
    return { isDragging: false, element: null, type: null, rangeHandle: null, shift: null, pendingJump };
}

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const coreMethods = {
    /** The decimal integer in `text`, or `fallback` for null, undefined, empty or unparsable text. */
    safeParseInt(text, fallback = 0) {
        return parseInteger(text, fallback);
    },

    /** The number in `text`, or `fallback` for null, undefined, empty, unparsable or infinite text. */
    safeParseFloat(text, fallback = 0) {
        return parseNumber(text, fallback);
    },

    /** `value` with as many decimals as the written form of `step` has. */
    formatValue(value, step) {
        const decimals = (String(step).split('.')[1] ?? '').length;
        const text = Number(value).toFixed(decimals);
        // A value that rounds to zero from below reads "0", not "-0.00".
        return Number(text) === 0 ? text.replace('-', '') : text;
    },

    /** `value` on the grid of `step` from `min`, within [min, max]. */
    snapToStep(value, min, max, step) {
        if (!(step > 0)) return clamp(value, min, max);
        return clamp(tidy(Math.round((value - min) / step) * step + min), min, max);
    },

    /** Evaluates `template` as a template literal with `variables` in scope; null when it throws. */
    evaluateTemplate(template, variables) {
        if (!template) return null;
        const names = Object.keys(variables);
        try {
            const key = `${names.join(',')}\n${template}`;
            let compiled = this.templateCache.get(key);
            if (!compiled) {
                compiled = new Function(...names, `return \`${template}\`;`);
                this.templateCache.set(key, compiled);
            }
            return String(compiled(...names.map((name) => variables[name])));
        } catch (error) {
            console.warn('Template evaluation failed:', error);
            return null;
        }
    },

    /** The range, step and value(s) of a slider or knob, each falling back to its default. */
    readSlider(element) {
        const min = this.safeParseFloat(element.getAttribute('data-min'), 0);
        const max = this.safeParseFloat(element.getAttribute('data-max'), 100);
        const step = this.safeParseFloat(element.getAttribute('data-step'), 1);
        return {
            min,
            max,
            step,
            value: this.safeParseFloat(element.getAttribute('data-value'), 0),
            low: this.safeParseFloat(element.getAttribute('data-value-min'), min),
            high: this.safeParseFloat(element.getAttribute('data-value-max'), max),
        };
    },

    /** Writes a slider's or knob's value, draws it and reports it. */
    commitValue(element, value, extra = {}) {
        const { min, max, step } = this.readSlider(element);
        element.setAttribute('data-value', String(value));
        if (element.classList.contains('knob')) this.updateKnobVisuals(element);
        else this.updateSliderVisuals(element);
        dispatch(element, 'change', { value, min, max, step, ...extra });
    },

    /** `element`'s id, after giving it one when it has none. */
    idOf(element) {
        if (!element.id) {
            let id;
            do id = `vorn-${++this.idCounter}`;
            while (document.getElementById(id));
            element.id = id;
        }
        return element.id;
    },

    /**
     * Names `control` after `label`'s text unless the page already named it. The text itself, not a
     * reference to the label: a stylesheet may show labels in capitals, and a name taken by reference
     * would carry them, to be spelt out letter by letter.
     */
    nameFrom(control, label) {
        const text = label?.textContent.trim();
        if (text && !control.hasAttribute('aria-label') && !control.hasAttribute('aria-labelledby'))
            control.setAttribute('aria-label', text);
    },

    /** Writes a value text: the template's answer, else the formatted value keeping the unit shown. */
    writeValueText(element, template, variables) {
        if (!element) return;
        if (template) {
            const text = this.evaluateTemplate(template, variables);
            element.textContent = text ?? variables.value;
            return;
        }
        const unit = element.textContent.replace(/[0-9.-]/g, '');
        element.textContent = variables.value + unit;
    },
};
