// Shared by every control kind: reading and formatting values, templates, names, reporting events and
// the drag state. Nothing here knows one kind from another.
import { readNumber } from '../common/numbers.js';

/** How long a press that may start a double-click waits before it acts (ms). */
export const doubleClickWait = 200;
/** Horizontal movement (px) within which a waiting press stays a click. */
export const dragThreshold = 3;

const templateCache = new Map();
let idCounter = 0;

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

/** Reports `name` on `element`; the framework's events never bubble. */
export function dispatch(element, name, detail) {
    element.dispatchEvent(new CustomEvent(name, { detail, bubbles: false }));
}

/** 1 for a wheel turned up, -1 for down, 0 for none. */
export function wheelDirection(event) {
    // Chromium turns a vertical wheel into a horizontal one while Shift is held.
    const delta = event.deltaY !== 0 ? event.deltaY : event.shiftKey ? event.deltaX : 0;
    return delta < 0 ? 1 : delta > 0 ? -1 : 0;
}

/** `value` with as many decimals as the written form of `step` has. */
export function formatValue(value, step) {
    const decimals = (String(step).split('.')[1] ?? '').length;
    const text = Number(value).toFixed(decimals);
    // A value that rounds to zero from below reads "0", not "-0.00".
    return Number(text) === 0 ? text.replace('-', '') : text;
}

/** `value` on the grid of `step` from `min`, within [min, max]. */
export function snapToStep(value, min, max, step) {
    if (!(step > 0)) return clamp(value, min, max);
    return clamp(tidy(Math.round((value - min) / step) * step + min), min, max);
}

/** Evaluates `template` as a template literal with `variables` in scope; null when it throws. */
export function evaluateTemplate(template, variables) {
    if (!template) return null;
    const names = Object.keys(variables);
    try {
        const key = `${names.join(',')}\n${template}`;
        let compiled = templateCache.get(key);
        if (!compiled) {
            compiled = new Function(...names, `return \`${template}\`;`);
            templateCache.set(key, compiled);
        }
        return String(compiled(...names.map((name) => variables[name])));
    } catch (error) {
        console.warn('Template evaluation failed:', error);
        return null;
    }
}

/** The range, step and value(s) of a slider or knob, each falling back to its default. */
export function readSlider(element) {
    const min = readNumber(element, 'data-min', 0);
    const max = readNumber(element, 'data-max', 100);
    return {
        min,
        max,
        step: readNumber(element, 'data-step', 1),
        value: readNumber(element, 'data-value', 0),
        low: readNumber(element, 'data-value-min', min),
        high: readNumber(element, 'data-value-max', max),
    };
}

/** A control's `data-default`, or null when it has none or an empty one. */
export function readDefault(element) {
    const fallback = element.getAttribute('data-default');
    return fallback === null || fallback === '' ? null : fallback;
}

/** `element`'s id, after giving it one when it has none. */
export function idOf(element) {
    if (!element.id) {
        let id;
        do id = `vorn-${++idCounter}`;
        while (document.getElementById(id));
        element.id = id;
    }
    return element.id;
}

/**
 * Names `control` after `label`'s text unless the page already named it. The text itself, not a
 * reference to the label: a stylesheet may show labels in capitals, and a name taken by reference
 * would carry them, to be spelt out letter by letter.
 */
export function nameFrom(control, label) {
    const text = label?.textContent.trim();
    if (text && !control.hasAttribute('aria-label') && !control.hasAttribute('aria-labelledby'))
        control.setAttribute('aria-label', text);
}

/** Writes a value text: the template's answer, else the formatted value keeping the unit shown. */
export function writeValueText(element, template, variables) {
    if (!element) return;
    if (template) {
        const text = evaluateTemplate(template, variables);
        element.textContent = text ?? variables.value;
        return;
    }
    const unit = element.textContent.replace(/[0-9.-]/g, '');
    element.textContent = variables.value + unit;
}

/**
 * The drag state: which control is being dragged, by which kind, what that kind keeps for the drag
 * (`hold`), and a press still waiting to act. The waiting press outlives the drag: a click waits too.
 */
export function freshDragState(pendingJump = null) {
    return { isDragging: false, element: null, kind: null, hold: null, pendingJump };
}

/** Starts dragging `element`; its `kind` gets the moves. */
export function startDrag(ui, element, kind, hold = null) {
    ui.dragState = { ...freshDragState(ui.dragState.pendingJump), isDragging: true, element, kind, hold };
}

export function endDrag(ui) {
    ui.dragState = freshDragState(ui.dragState.pendingJump);
}

/**
 * Makes a press at `clientX` on `element` wait before `action` runs, in case a double-click follows;
 * moving past the drag threshold or a double-click cancels it.
 */
export function deferPress(ui, element, clientX, action) {
    cancelDeferredPress(ui);
    const timer = setTimeout(() => {
        ui.dragState.pendingJump = null;
        action();
    }, doubleClickWait);
    ui.dragState.pendingJump = { element, clientX, timer };
}

export function cancelDeferredPress(ui) {
    if (ui.dragState.pendingJump) clearTimeout(ui.dragState.pendingJump.timer);
    ui.dragState.pendingJump = null;
}
