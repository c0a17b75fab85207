// vorn.js: the control framework of Vorn's plug-in pages.
//
// Every control is a plain element recognised by its CSS class; its whole state lives in its data-
// attributes. The framework draws a control again whenever one of those attributes changes (whoever
// changed it) and reports what the user does as custom events on the control, none of which bubbles.
// A page script binds a control by writing its attributes and listening on it; it never has to call the
// framework. Importing this module creates the one instance, `UI`, which also offers the modal dialogs
// (dialogs.js).
//
// Everything here runs on the page's main thread: the event handlers, the attribute watcher and the
// public methods alike.
import { noteFromName, noteName } from './common/noteNames.js';
import { Dialogs } from './dialogs.js';
import { parseInteger, parseNumber, round4 } from './common/numbers.js';

/** How long a click on a slider waits before the slider jumps, in case it starts a double-click (ms). */
const doubleClickWait = 200;
/** Horizontal movement (px) within which a waiting click on a slider stays a click. */
const dragThreshold = 3;
/** The wheel moves the range end whose handle centre is this close to the pointer (px). */
const handleReach = 20;
/** Smallest half-width (px) of the middle of a shiftable range, and how far inside each end it stays. */
const middleReachMin = 8;
const middleInset = 4;
/** Space kept to the window's edge, between trigger and menu, and the smallest menu height (px). */
const listMargin = 8;
const listGap = 5;
const listMinHeight = 60;
/** PageUp and PageDown move sliders and knobs by this many steps. */
const pageSteps = 10;
/** The knob's track starts at half past seven and sweeps 270 degrees clockwise through the top. */
const knobStartAngle = 225;
const knobSweep = 270;
/** Note inputs fall back to middle C (C3 in this naming) when nothing parses. */
const defaultNote = 60;

const watchedAttributes = [
    'data-toggle',
    'data-value',
    'data-value-min',
    'data-value-max',
    'data-min',
    'data-max',
    'data-step',
    'data-template',
    'data-template-min',
    'data-template-max',
];
const rangeRedrawAttributes = new Set([
    'data-value-min',
    'data-value-max',
    'data-min',
    'data-max',
    'data-step',
    'data-template',
    'data-template-min',
    'data-template-max',
]);
const sliderRedrawAttributes = new Set(['data-value', 'data-min', 'data-max', 'data-step', 'data-template']);

function clamp(value, low, high) {
    return Math.min(Math.max(value, low), high);
}

/** Removes the floating-point noise that step arithmetic leaves (0.35000000000000003 becomes 0.35). */
function tidy(value) {
    return Number.parseFloat(value.toPrecision(12));
}

function percentOf(value, min, max) {
    return max > min ? ((value - min) / (max - min)) * 100 : 0;
}

function dispatch(element, name, detail) {
    element.dispatchEvent(new CustomEvent(name, { detail, bubbles: false }));
}

function wheelDirection(event) {
    // Chromium turns a vertical wheel into a horizontal one while Shift is held.
    const delta = event.deltaY !== 0 ? event.deltaY : event.shiftKey ? event.deltaX : 0;
    return delta < 0 ? 1 : delta > 0 ? -1 : 0;
}

function freshDragState(pendingJump = null) {
    return { isDragging: false, element: null, type: null, rangeHandle: null, shift: null, pendingJump };
}

/** The control framework: one instance per page, created when the module loads. Main thread only. */
export class UIFramework {
    /** Creates the framework and starts it (`init`). */
    constructor() {
        this.dragState = freshDragState();
        this.templateCache = new Map();
        this.noteInputsSetUp = new WeakSet();
        this.reportedNotes = new WeakMap();
        this.typedNotes = new WeakMap();
        this.dialogs = new Dialogs();
        this.idCounter = 0;
        this.init();
    }

    // ---- start-up ---------------------------------------------------------------------------------

    /** Registers the document listeners, draws every control and starts the attribute watcher. */
    init() {
        const on = (type, handler, options) => document.addEventListener(type, handler.bind(this), options);
        on('click', this.handleClick);
        on('dblclick', this.handleDoubleClick);
        on('mousedown', this.handleMouseDown);
        on('mousemove', this.handleMouseMove);
        on('mouseup', this.handleMouseUp);
        // Not passive: a touch on a slider or knob cancels the page's own gestures.
        on('touchstart', this.handleTouchStart, { passive: false });
        on('touchmove', this.handleTouchMove, { passive: false });
        on('touchend', this.handleTouchEnd);
        // A cancelled touch (the system took the gesture) ends its drag as a lifted one does.
        on('touchcancel', this.handleTouchEnd);
        on('keydown', this.handleKeyDown);
        on('focusout', this.handleFocusOut);
        on('wheel', this.handleWheel, { passive: false });
        this.dialogs.listen();
        this.dragState = freshDragState();

        const start = () => {
            this.initializeComponents();
            this.setupDataWatchers();
            this.initializeExistingElements();
        };
        // A module loads after the document is parsed; one imported earlier waits for the whole page.
        if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
        else start();
    }

    /** First drawing: list extras measured, sliders and knobs drawn, note inputs set up. */
    initializeComponents() {
        this.initializeDropdownExtras();
        document.querySelectorAll('.slider').forEach((slider) => this.updateSliderVisuals(slider));
        document.querySelectorAll('.knob').forEach((knob) => this.updateKnobVisuals(knob));
        document.querySelectorAll('.midi-note-input').forEach((input) => this.initializeMidiNoteInput(input));
    }

    /** Gives every control present its tab stop and its first drawing. */
    initializeExistingElements() {
        this.setupTree(document.body);
    }

    /** Sets up `root` and every control inside it as at start-up. */
    setupTree(root) {
        const list = root.parentElement?.closest('.dropdown');
        if (list) this.describeList(list);
        const kinds = '.slider, .knob, .dropdown, .btn, .toggle-btn, .radio-group, .midi-note-input';
        if (root.matches(kinds)) this.setupElement(root);
        root.querySelectorAll(kinds).forEach((element) => this.setupElement(element));
    }

    /** Sets up one control, whichever kinds its classes name. */
    setupElement(element) {
        const classes = element.classList;
        if (classes.contains('knob')) {
            element.tabIndex = 0;
            this.initializeKnob(element);
        }
        if (classes.contains('slider')) {
            element.tabIndex = 0;
            this.updateSliderVisuals(element);
        }
        // A button's own tabindex stands: a chip inside a list's trigger is left out of the tab order.
        if ((classes.contains('btn') || classes.contains('toggle-btn')) && !element.hasAttribute('tabindex')) {
            const insideSlider = classes.contains('toggle-btn') && element.parentElement?.closest('.slider');
            element.tabIndex = insideSlider ? -1 : 0;
        }
        if (classes.contains('toggle-btn')) {
            // Until its data-toggle is first written, the markup's class tells its state.
            const state = element.getAttribute('data-toggle');
            element.setAttribute(
                'aria-pressed',
                String(state === null ? classes.contains('enabled') : state === 'true'),
            );
        }
        if (classes.contains('dropdown')) {
            const trigger = element.querySelector('.dropdown-trigger');
            if (trigger) trigger.tabIndex = 0;
            // Clicking an item must keep the focus inside the list, or losing it would close the list first.
            const menu = element.querySelector('.dropdown-menu');
            if (menu && !menu.hasAttribute('tabindex')) menu.tabIndex = -1;
            if (element.hasAttribute('data-value')) this.updateDropdownSelection(element);
            else this.describeList(element);
        }
        if (classes.contains('radio-group')) {
            element.tabIndex = 0;
            this.updateRadioSelection(element);
        }
        if (classes.contains('midi-note-input')) this.initializeMidiNoteInput(element);
    }

    /** Keeps each list trigger's `--extras-width` equal to its extras' width, rounded up. */
    initializeDropdownExtras() {
        const extras = document.querySelectorAll('.dropdown-extras');
        if (extras.length === 0 || typeof ResizeObserver === 'undefined') return;
        this.extrasObserver = new ResizeObserver((entries) => {
            for (const entry of entries) {
                const trigger = entry.target.closest('.dropdown-trigger');
                const width = Math.ceil(entry.target.getBoundingClientRect().width);
                trigger?.style.setProperty('--extras-width', `${width}px`);
            }
        });
        extras.forEach((element) => this.extrasObserver.observe(element));
    }

    /** Starts the one mutation observer that redraws a control when its watched attributes change. */
    setupDataWatchers() {
        this.observer = new MutationObserver((records) => {
            for (const record of records) {
                if (record.type === 'attributes') this.redrawForAttribute(record.target, record.attributeName);
                else
                    record.addedNodes.forEach((node) => {
                        if (node.nodeType === Node.ELEMENT_NODE) this.setupTree(node);
                    });
            }
        });
        this.observer.observe(document.body, {
            subtree: true,
            childList: true,
            attributes: true,
            attributeFilter: watchedAttributes,
        });
    }

    /** Draws what an attribute change on `element` affects, and nothing else. */
    redrawForAttribute(element, name) {
        const classes = element.classList;
        if (name === 'data-toggle' && classes.contains('toggle-btn'))
            this.setToggleClasses(element, element.getAttribute('data-toggle') === 'true');
        if (classes.contains('slider')) {
            const isRange = classes.contains('range');
            if (isRange ? rangeRedrawAttributes.has(name) : sliderRedrawAttributes.has(name))
                this.updateSliderVisuals(element);
        }
        if (classes.contains('knob') && sliderRedrawAttributes.has(name)) this.updateKnobVisuals(element);
        if (name !== 'data-value') return;
        if (classes.contains('dropdown')) this.updateDropdownSelection(element);
        if (classes.contains('radio-group')) this.updateRadioSelection(element);
        if (classes.contains('midi-note-input')) {
            const value = this.safeParseInt(element.getAttribute('data-value'), defaultNote);
            // A value that typing did not write came from the page (the plug-in): it is what the plug-in
            // holds now, so leaving the field compares with it and invalid text goes back to it.
            if (value !== this.typedNotes.get(element)) this.reportedNotes.set(element, value);
            this.showNoteValue(element, value);
        }
    }

    // ---- utilities --------------------------------------------------------------------------------

    /** The decimal integer in `text`, or `fallback` for null, undefined, empty or unparsable text. */
    safeParseInt(text, fallback = 0) {
        return parseInteger(text, fallback);
    }

    /** The number in `text`, or `fallback` for null, undefined, empty, unparsable or infinite text. */
    safeParseFloat(text, fallback = 0) {
        return parseNumber(text, fallback);
    }

    /** `value` with as many decimals as the written form of `step` has. */
    formatValue(value, step) {
        const decimals = (String(step).split('.')[1] ?? '').length;
        const text = Number(value).toFixed(decimals);
        // A value that rounds to zero from below reads "0", not "-0.00".
        return Number(text) === 0 ? text.replace('-', '') : text;
    }

    /** `value` on the grid of `step` from `min`, within [min, max]. */
    snapToStep(value, min, max, step) {
        if (!(step > 0)) return clamp(value, min, max);
        return clamp(tidy(Math.round((value - min) / step) * step + min), min, max);
    }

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
    }

    /** The sharps name of MIDI note `n` with its octave, middle C (60) being "C3". */
    midiNoteToName(n) {
        return noteName(n);
    }

    /** The MIDI note a name such as "C#3" or "db4" stands for, or null when it names none in 0..127. */
    midiNameToNote(text) {
        return noteFromName(text);
    }

    /** The range of a note input and the step that Shift gives. */
    noteInputBounds(container) {
        if (container.getAttribute('data-format') !== 'number') return { min: 0, max: 127, large: 12 };
        return {
            min: this.safeParseInt(container.getAttribute('data-min'), 0),
            max: this.safeParseInt(container.getAttribute('data-max'), 127),
            large: this.safeParseInt(container.getAttribute('data-step-large'), 1),
        };
    }

    /** The text a note input shows for `value`: a note name, or the number in number form. */
    formatNoteInput(container, value) {
        return container.getAttribute('data-format') === 'number' ? String(value) : this.midiNoteToName(value);
    }

    /** The value typed into a note input, or null when the text does not parse within its bounds. */
    parseNoteInput(container, text) {
        if (container.getAttribute('data-format') !== 'number') return this.midiNameToNote(text);
        if (!/^\s*\d+\s*$/.test(text)) return null;
        const value = Number.parseInt(text, 10);
        const { min, max } = this.noteInputBounds(container);
        return value >= min && value <= max ? value : null;
    }

    // ---- reading and writing control state ---------------------------------------------------------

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
    }

    /** Writes a slider's or knob's value, draws it and reports it. */
    commitValue(element, value, extra = {}) {
        const { min, max, step } = this.readSlider(element);
        element.setAttribute('data-value', String(value));
        if (element.classList.contains('knob')) this.updateKnobVisuals(element);
        else this.updateSliderVisuals(element);
        dispatch(element, 'change', { value, min, max, step, ...extra });
    }

    /** Writes both ends of a range slider, draws it and reports them. */
    commitRange(slider, low, high, extra = {}) {
        const { min, max, step } = this.readSlider(slider);
        slider.setAttribute('data-value-min', String(low));
        slider.setAttribute('data-value-max', String(high));
        this.updateRangeSliderVisuals(slider);
        dispatch(slider, 'change', { valueMin: low, valueMax: high, min, max, step, ...extra });
    }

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
    }

    /** Writes a note input's value, shows it and reports it. */
    commitNote(container, value, extra = {}) {
        container.setAttribute('data-value', String(value));
        this.reportedNotes.set(container, value);
        const field = this.showNoteValue(container, value);
        dispatch(container, 'change', {
            value,
            noteName: field ? field.value : this.formatNoteInput(container, value),
            ...extra,
        });
    }

    setToggleClasses(toggle, enabled) {
        toggle.classList.toggle('enabled', enabled);
        toggle.classList.toggle('disabled', !enabled);
        toggle.setAttribute('aria-pressed', String(enabled));
    }

    // ---- accessibility ----------------------------------------------------------------------------
    //
    // Assistive technology sees the controls through WAI-ARIA: each focusable part gets its role, a name
    // from the label the control shows (unless the page named it) and its value, written by the same
    // drawing operations that draw the control, so they follow its attributes whoever changed them.

    /** `element`'s id, after giving it one when it has none. */
    idOf(element) {
        if (!element.id) {
            let id;
            do id = `vorn-${++this.idCounter}`;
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
    nameFrom(control, label) {
        const text = label?.textContent.trim();
        if (text && !control.hasAttribute('aria-label') && !control.hasAttribute('aria-labelledby'))
            control.setAttribute('aria-label', text);
    }

    /** The role, name and value of a slider, range or knob; `text` is the value as shown. */
    describeSlider(control, { min, max, value, text }) {
        control.setAttribute('role', 'slider');
        this.nameFrom(control, control.querySelector('.slider-label'));
        control.setAttribute('aria-valuemin', String(min));
        control.setAttribute('aria-valuemax', String(max));
        control.setAttribute('aria-valuenow', String(value));
        if (text) control.setAttribute('aria-valuetext', text);
        else control.removeAttribute('aria-valuetext');
    }

    /** A list as a select-only combo box: the trigger, its list box of options, which one is selected. */
    describeList(dropdown) {
        const trigger = dropdown.querySelector('.dropdown-trigger');
        const menu = dropdown.querySelector('.dropdown-menu');
        const label = dropdown.querySelector('.ctl-label');
        if (trigger) {
            trigger.setAttribute('role', 'combobox');
            trigger.setAttribute('aria-haspopup', 'listbox');
            trigger.setAttribute('aria-expanded', String(dropdown.classList.contains('open')));
            this.nameFrom(trigger, label);
            // The label names the list; left in, it would be read again as part of the value.
            if (label && trigger.contains(label)) label.setAttribute('aria-hidden', 'true');
            if (menu) trigger.setAttribute('aria-controls', this.idOf(menu));
        }
        if (menu) {
            menu.setAttribute('role', 'listbox');
            this.nameFrom(menu, label);
        }
        for (const item of this.dropdownItems(dropdown)) {
            item.setAttribute('role', 'option');
            item.setAttribute('aria-selected', String(item.classList.contains('selected')));
        }
    }

    /** Opens or closes a list, telling assistive technology which option the keys are on. */
    setListOpen(dropdown, open) {
        dropdown.classList.toggle('open', open);
        const trigger = dropdown.querySelector('.dropdown-trigger');
        trigger?.setAttribute('aria-expanded', String(open));
        if (!open) trigger?.removeAttribute('aria-activedescendant');
    }

    /** A radio group and its buttons as radios; `selected` is the checked button, or none. */
    describeRadios(group, selected) {
        group.setAttribute('role', 'radiogroup');
        for (const button of group.querySelectorAll('.radio-btn')) {
            button.setAttribute('role', 'radio');
            button.setAttribute('aria-checked', String(button === selected));
        }
    }

    /** A note input's field as a spin button holding `value`, shown as `text`. */
    describeNote(container, field, value, text) {
        const { min, max } = this.noteInputBounds(container);
        field.setAttribute('role', 'spinbutton');
        field.setAttribute('aria-valuemin', String(min));
        field.setAttribute('aria-valuemax', String(max));
        field.setAttribute('aria-valuenow', String(value));
        field.setAttribute('aria-valuetext', text);
    }

    // ---- drawing ----------------------------------------------------------------------------------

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
    }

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
    }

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
    }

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
    }

    /** The SVG path of an arc of `geometry` from angle `a1` to `a2` (degrees clockwise from twelve). */
    knobArc(geometry, a1, a2) {
        const { cx, cy, r } = geometry;
        const point = (angle) => {
            const radians = ((angle - 90) * Math.PI) / 180;
            return `${tidy(cx + r * Math.cos(radians))} ${tidy(cy + r * Math.sin(radians))}`;
        };
        return `M ${point(a2)} A ${r} ${r} 0 ${a2 - a1 <= 180 ? 0 : 1} 0 ${point(a1)}`;
    }

    /** Builds a knob's 270-degree track and draws it. */
    initializeKnob(knob) {
        const track = knob.querySelector('.knob-track');
        track?.setAttribute('d', this.knobArc(this.knobGeometry(knob), knobStartAngle, knobStartAngle + knobSweep));
        this.updateKnobVisuals(knob);
    }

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
    }

    /** Marks a list's selected item and shows its text; an index out of range changes nothing. */
    updateDropdownSelection(dropdown) {
        const items = this.dropdownItems(dropdown);
        const index = this.safeParseInt(dropdown.getAttribute('data-value'), 0);
        if (index >= 0 && index < items.length) {
            items.forEach((item) => item.classList.remove('selected'));
            items[index].classList.add('selected');
            const selected = dropdown.querySelector('.dropdown-selected');
            if (selected) selected.textContent = items[index].textContent;
        }
        this.describeList(dropdown);
    }

    /** Marks the radio button whose `data-value` equals the group's. */
    updateRadioSelection(group) {
        const value = group.getAttribute('data-value');
        let selected = null;
        for (const button of group.querySelectorAll('.radio-btn')) {
            const matches = value !== null && button.getAttribute('data-value') === value;
            button.classList.toggle('selected', matches);
            if (matches && !selected) selected = button;
        }
        this.describeRadios(group, selected);
    }

    dropdownItems(dropdown) {
        return [...dropdown.querySelectorAll('.dropdown-item')];
    }

    // ---- note inputs ------------------------------------------------------------------------------

    /** Shows `value` in a note input's field and clears its `invalid` mark; answers the field. */
    showNoteValue(container, value) {
        const field = container.querySelector('input');
        if (field) {
            field.value = this.formatNoteInput(container, value);
            field.classList.remove('invalid');
            field.removeAttribute('aria-invalid');
            this.describeNote(container, field, value, field.value);
        }
        return field;
    }

    /** Sets up a note input: its value from the attribute or the field, and its field's listeners. */
    initializeMidiNoteInput(container) {
        const field = container.querySelector('input');
        if (!field) return;
        const { min, max } = this.noteInputBounds(container);
        const attribute = container.getAttribute('data-value');
        let value =
            attribute !== null && attribute !== ''
                ? this.safeParseInt(attribute, defaultNote)
                : (this.parseNoteInput(container, field.value.toUpperCase()) ?? defaultNote);
        value = clamp(value, min, max);
        container.setAttribute('data-value', String(value));
        field.value = this.formatNoteInput(container, value);
        this.describeNote(container, field, value, field.value);
        this.reportedNotes.set(container, value);

        if (this.noteInputsSetUp.has(field)) return;
        this.noteInputsSetUp.add(field);
        field.addEventListener('focus', () => {
            this.reportedNotes.set(container, this.safeParseInt(container.getAttribute('data-value'), defaultNote));
        });
        field.addEventListener('input', () => this.handleNoteTyping(container, field));
        field.addEventListener('blur', () => this.handleNoteBlur(container, field));
        field.addEventListener('keydown', (event) => this.handleNoteKey(container, field, event));
        field.addEventListener('wheel', (event) => this.handleNoteWheel(container, event), { passive: false });
    }

    handleNoteTyping(container, field) {
        const value = this.parseNoteInput(container, field.value.toUpperCase());
        if (value !== null) {
            // The watcher then rewrites the field in its canonical form.
            this.typedNotes.set(container, value);
            container.setAttribute('data-value', String(value));
            field.classList.remove('invalid');
            field.removeAttribute('aria-invalid');
        } else if (field.value !== '') {
            field.classList.add('invalid');
            field.setAttribute('aria-invalid', 'true');
        }
    }

    handleNoteBlur(container, field) {
        this.typedNotes.delete(container);
        const value = this.parseNoteInput(container, field.value.toUpperCase());
        if (value === null) {
            // Typing may have written values on the way ("2" on the way to "20"); none of them was
            // reported, so the field goes back to the value the page last heard of.
            const reported =
                this.reportedNotes.get(container) ??
                this.safeParseInt(container.getAttribute('data-value'), defaultNote);
            container.setAttribute('data-value', String(reported));
            this.showNoteValue(container, reported);
            return;
        }
        // Leaving a field whose value was already reported (by an arrow key, or untouched) reports nothing.
        if (value === this.reportedNotes.get(container)) {
            container.setAttribute('data-value', String(value));
            this.showNoteValue(container, value);
            return;
        }
        this.commitNote(container, value);
    }

    stepNote(container, direction, large) {
        const { min, max, large: largeStep } = this.noteInputBounds(container);
        const current = this.safeParseInt(container.getAttribute('data-value'), defaultNote);
        this.commitNote(container, clamp(current + direction * (large ? largeStep : 1), min, max));
    }

    handleNoteKey(container, field, event) {
        if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
            event.preventDefault();
            this.stepNote(container, event.key === 'ArrowUp' ? 1 : -1, event.shiftKey);
        } else if (event.key === 'Enter') {
            event.preventDefault();
            field.blur();
        }
    }

    handleNoteWheel(container, event) {
        event.preventDefault();
        const direction = wheelDirection(event);
        if (direction !== 0) this.stepNote(container, direction, event.shiftKey);
    }

    // ---- pointer ----------------------------------------------------------------------------------

    /** Value of a slider under the pointer's x, snapped to its grid. */
    valueAtPointer(slider, clientX) {
        const { min, max, step } = this.readSlider(slider);
        const rect = slider.getBoundingClientRect();
        const fraction = rect.width > 0 ? clamp((clientX - rect.left) / rect.width, 0, 1) : 0;
        return this.snapToStep(min + (max - min) * fraction, min, max, step);
    }

    /** Moves a plain slider to the pointer and reports it. */
    handleSliderMove(slider, clientX) {
        this.commitValue(slider, this.valueAtPointer(slider, clientX));
    }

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
    }

    /** Moves a range whole by the pointer's travel since the press, keeping it inside its bounds. */
    handleRangeShiftMove(slider, clientX) {
        const { min, max, step } = this.readSlider(slider);
        const { startX, startMin, startMax } = this.dragState.shift;
        const width = slider.getBoundingClientRect().width;
        if (!(width > 0) || !(step > 0)) return;
        let delta = Math.round((((clientX - startX) / width) * (max - min)) / step) * step;
        delta = clamp(delta, min - startMin, max - startMax);
        this.commitRange(slider, round4(startMin + delta), round4(startMax + delta));
    }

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
    }

    /** Moves a knob to the pointer's angle and reports it. */
    handleKnobMove(knob, clientX, clientY) {
        this.commitValue(knob, this.knobValueAt(knob, clientX, clientY));
    }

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
    }

    /** Which part of a range a press at `target`/`clientX` hits: "min", "max", "shift" or null. */
    rangeHitAt(slider, target, clientX) {
        if (target.closest('.min-handle')) return 'min';
        if (target.closest('.max-handle')) return 'max';
        return this.isInRangeMiddle(slider, clientX) ? 'shift' : null;
    }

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
    }

    /** Follows the pointer with whatever is being dragged. */
    dragTo(clientX, clientY) {
        const { element, type, rangeHandle } = this.dragState;
        if (type === 'knob') this.handleKnobMove(element, clientX, clientY);
        else if (!element.classList.contains('range')) this.handleSliderMove(element, clientX);
        else if (rangeHandle === 'shift') this.handleRangeShiftMove(element, clientX);
        else this.handleRangeSliderMove(element, clientX);
    }

    /** Makes a press on a slider's body wait before it jumps, in case a double-click follows. */
    deferSliderJump(slider, clientX) {
        this.cancelPendingJump();
        const timer = setTimeout(() => {
            this.dragState.pendingJump = null;
            if (slider.classList.contains('range')) this.handleRangeSliderMove(slider, clientX, null);
            else this.handleSliderMove(slider, clientX);
        }, doubleClickWait);
        this.dragState.pendingJump = { slider, clientX, timer };
    }

    /** Cancels a slider jump that is still waiting. */
    cancelPendingJump() {
        if (this.dragState.pendingJump) clearTimeout(this.dragState.pendingJump.timer);
        this.dragState.pendingJump = null;
    }

    /** Mouse press: starts a knob or slider drag (a slider body's press waits, see `deferSliderJump`). */
    handleMouseDown(event) {
        // Only the main button: another one opens menus that swallow the release, leaving a drag behind.
        if (event.button !== 0) return;
        const target = event.target;
        if (!(target instanceof Element) || target.closest('.range-shift, .toggle-btn')) return;
        const knob = target.closest('.knob');
        if (knob) {
            this.dragState = {
                ...freshDragState(this.dragState.pendingJump),
                isDragging: true,
                element: knob,
                type: 'knob',
            };
            this.handleKnobMove(knob, event.clientX, event.clientY);
            return;
        }
        const slider = target.closest('.slider');
        if (!slider) return;
        const hit = this.beginSliderDrag(slider, target, event.clientX);
        if (hit === 'min' || hit === 'max') this.handleRangeSliderMove(slider, event.clientX, hit);
        else if (hit !== 'shift') this.deferSliderJump(slider, event.clientX);
    }

    /** Mouse move: the `grab` hint over shiftable ranges, and the drag itself. */
    handleMouseMove(event) {
        if (!this.dragState.isDragging) {
            const target = event.target instanceof Element ? event.target : null;
            const hovered = target?.closest('.slider.range[data-shiftable]');
            const onShiftButton = Boolean(target?.closest('.range-shift'));
            for (const range of document.querySelectorAll('.slider.range[data-shiftable]')) {
                const grab = range === hovered && !onShiftButton && this.isInRangeMiddle(range, event.clientX);
                range.classList.toggle('grab', grab);
            }
            return;
        }
        // No button held: the release went elsewhere (outside the window, or the drag was a touch's).
        if (event.buttons === 0) {
            this.dragState = freshDragState(this.dragState.pendingJump);
            return;
        }
        const pending = this.dragState.pendingJump;
        if (pending && pending.slider === this.dragState.element) {
            if (Math.abs(event.clientX - pending.clientX) <= dragThreshold) return;
            this.cancelPendingJump();
        }
        this.dragTo(event.clientX, event.clientY);
    }

    /** Mouse release: the drag ends (a waiting jump still fires). */
    handleMouseUp() {
        this.dragState = freshDragState(this.dragState.pendingJump);
    }

    /** Touch start: like a press, but a slider's body moves at once and the page's gesture is cancelled. */
    handleTouchStart(event) {
        const touch = event.touches[0];
        const target = event.target;
        if (!touch || !(target instanceof Element) || target.closest('.range-shift, .toggle-btn')) return;
        const knob = target.closest('.knob');
        const slider = knob ? null : target.closest('.slider');
        if (!knob && !slider) return;
        event.preventDefault();
        this.cancelPendingJump();
        if (knob) {
            this.dragState = { ...freshDragState(), isDragging: true, element: knob, type: 'knob' };
            this.handleKnobMove(knob, touch.clientX, touch.clientY);
            return;
        }
        const hit = this.beginSliderDrag(slider, target, touch.clientX);
        if (hit !== 'shift') this.dragTo(touch.clientX, touch.clientY);
    }

    /** Touch move: follows the first touch point while a slider or knob is dragged. */
    handleTouchMove(event) {
        const touch = event.touches[0];
        if (!this.dragState.isDragging || !touch) return;
        event.preventDefault();
        this.dragTo(touch.clientX, touch.clientY);
    }

    /** Touch end or cancel: the drag ends. */
    handleTouchEnd() {
        this.dragState = freshDragState(this.dragState.pendingJump);
    }

    // ---- clicks -----------------------------------------------------------------------------------

    /** Click: shift buttons, toggles, radio buttons, lists and knobs; other open lists then close. */
    handleClick(event) {
        const target = event.target;
        if (!(target instanceof Element)) return;
        const shiftButton = target.closest('.range-shift');
        const shiftRange = shiftButton?.closest('.slider.range');
        if (shiftRange) {
            this.handleRangeShiftClick(shiftRange, shiftButton, event.shiftKey);
            return;
        }
        let control = null;
        const toggle = target.closest('.toggle-btn');
        const radio = target.closest('.radio-btn');
        const radioGroup = radio?.closest('.radio-group');
        const trigger = target.closest('.dropdown-trigger');
        const item = target.closest('.dropdown-item');
        const knob = target.closest('.knob');
        if (toggle) {
            this.handleToggleClick(toggle);
            control = toggle;
        } else if (radioGroup) {
            this.handleRadioClick(radio, radioGroup);
            control = radioGroup;
        } else if (trigger) {
            const dropdown = trigger.closest('.dropdown');
            if (dropdown) this.handleDropdownTriggerClick(dropdown);
            return;
        } else if (item) {
            this.handleDropdownItemClick(item);
            return;
        } else if (knob) {
            // The press already set the knob; a click only reports a value that is still different.
            const value = this.knobValueAt(knob, event.clientX, event.clientY);
            if (value !== this.readSlider(knob).value) this.commitValue(knob, value);
            control = knob;
        } else {
            control = target.closest('.slider');
        }
        if (control && !control.closest('.dropdown')) this.closeAllDropdowns();
    }

    /** Moves a range whole by a step (Shift: `data-shift-large` steps), as far as its bounds allow. */
    handleRangeShiftClick(slider, button, large) {
        const { min, max, step, low, high } = this.readSlider(slider);
        const amount = large ? this.safeParseFloat(slider.getAttribute('data-shift-large'), 1) * step : step;
        const direction = this.safeParseFloat(button.getAttribute('data-dir'), 1) < 0 ? -1 : 1;
        const delta = clamp(direction * amount, min - low, max - high);
        if (delta !== 0) this.commitRange(slider, round4(low + delta), round4(high + delta));
    }

    /** Flips a toggle and reports its new state. */
    handleToggleClick(toggle) {
        const enabled = toggle.getAttribute('data-toggle') !== 'true';
        toggle.setAttribute('data-toggle', String(enabled));
        this.setToggleClasses(toggle, enabled);
        dispatch(toggle, 'toggle', { enabled });
    }

    /** Selects a radio button in its group and reports it. */
    handleRadioClick(button, group, extra = {}) {
        const buttons = [...group.querySelectorAll('.radio-btn')];
        buttons.forEach((other) => other.classList.toggle('selected', other === button));
        this.describeRadios(group, button);
        const value = button.getAttribute('data-value') ?? '';
        group.setAttribute('data-value', value);
        dispatch(group, 'change', { value, index: buttons.indexOf(button), text: button.textContent.trim(), ...extra });
    }

    // ---- lists ------------------------------------------------------------------------------------

    /** Opens a closed list (closing every other) or closes an open one. */
    handleDropdownTriggerClick(dropdown) {
        if (dropdown.classList.contains('open')) {
            this.setListOpen(dropdown, false);
            return;
        }
        this.openDropdown(dropdown);
    }

    openDropdown(dropdown) {
        this.closeAllDropdowns(dropdown);
        this.setListOpen(dropdown, true);
        this.fitDropdownMenu(dropdown);
        this.highlightItem(dropdown, this.safeParseInt(dropdown.getAttribute('data-value'), 0));
    }

    /** Closes every open list but `except`. */
    closeAllDropdowns(except = null) {
        document.querySelectorAll('.dropdown.open').forEach((dropdown) => {
            if (dropdown !== except) this.setListOpen(dropdown, false);
        });
    }

    /** Sizes an open list's menu to its room and opens it upwards when there is more room above. */
    fitDropdownMenu(dropdown) {
        const menu = dropdown.querySelector('.dropdown-menu');
        if (!menu) return;
        // `drop-up` goes on the menu and on the list, so a stylesheet may select either.
        menu.classList.remove('drop-up');
        dropdown.classList.remove('drop-up');
        menu.style.maxHeight = '';
        const styleLimit = Number.parseFloat(getComputedStyle(menu).maxHeight);
        let wanted = menu.scrollHeight + 2;
        if (Number.isFinite(styleLimit)) wanted = Math.min(wanted, styleLimit);
        const rect = (dropdown.querySelector('.dropdown-trigger') ?? dropdown).getBoundingClientRect();
        const below = window.innerHeight - rect.bottom - listGap - listMargin;
        const above = rect.top - listGap - listMargin;
        const up = wanted > below && above > below;
        menu.classList.toggle('drop-up', up);
        dropdown.classList.toggle('drop-up', up);
        menu.style.maxHeight = `${Math.max(listMinHeight, Math.min(wanted, up ? above : below))}px`;
    }

    highlightItem(dropdown, index) {
        const items = this.dropdownItems(dropdown);
        items.forEach((item, position) => item.classList.toggle('highlighted', position === index));
        items[index]?.scrollIntoView?.({ block: 'nearest' });
        const trigger = dropdown.querySelector('.dropdown-trigger');
        if (trigger && items[index] && dropdown.classList.contains('open'))
            trigger.setAttribute('aria-activedescendant', this.idOf(items[index]));
        else trigger?.removeAttribute('aria-activedescendant');
    }

    /** Picks a list item: selected, shown in the trigger, the list's value, the list closed, reported. */
    handleDropdownItemClick(item, extra = {}) {
        const dropdown = item.closest('.dropdown');
        if (!dropdown) return;
        const items = this.dropdownItems(dropdown);
        const index = items.indexOf(item);
        items.forEach((other) => other.classList.toggle('selected', other === item));
        const selected = dropdown.querySelector('.dropdown-selected');
        if (selected) selected.textContent = item.textContent;
        dropdown.setAttribute('data-value', String(index));
        this.setListOpen(dropdown, false);
        this.describeList(dropdown);
        dispatch(dropdown, 'change', {
            value: index,
            itemValue: item.getAttribute('data-value') ?? '',
            text: item.textContent,
            ...extra,
        });
    }

    /** Closes an open list when the focus leaves it. */
    handleFocusOut(event) {
        const dropdown = event.target instanceof Element ? event.target.closest('.dropdown') : null;
        if (!dropdown || !dropdown.classList.contains('open')) return;
        const next = event.relatedTarget;
        if (!(next instanceof Node) || !dropdown.contains(next)) this.setListOpen(dropdown, false);
    }

    // ---- double-click resets ----------------------------------------------------------------------

    /** Double-click: puts the control under the pointer back to its `data-default`. */
    handleDoubleClick(event) {
        this.cancelPendingJump();
        const target = event.target;
        if (!(target instanceof Element) || target.closest('.range-shift, .dropdown-extras')) return;
        const control = target.closest('.slider, .knob, .dropdown, .radio-group, .midi-note-input') ?? target;
        const classes = control.classList;
        const isRange = classes.contains('slider') && classes.contains('range');
        const fallback = control.getAttribute('data-default');
        if (!isRange && (fallback === null || fallback === '')) return;
        const reset = { isDefault: true };

        if (classes.contains('slider') || classes.contains('knob')) {
            const { min, max, step } = this.readSlider(control);
            if (isRange) {
                const low = this.snapToStep(
                    this.safeParseFloat(control.getAttribute('data-default-min'), min),
                    min,
                    max,
                    step,
                );
                const high = this.snapToStep(
                    this.safeParseFloat(control.getAttribute('data-default-max'), max),
                    min,
                    max,
                    step,
                );
                this.commitRange(control, low, high, reset);
                return;
            }
            const value = this.safeParseFloat(fallback, Number.NaN);
            if (!Number.isNaN(value)) this.commitValue(control, this.snapToStep(value, min, max, step), reset);
        } else if (classes.contains('midi-note-input')) {
            const { min, max } = this.noteInputBounds(control);
            this.commitNote(control, clamp(this.safeParseInt(fallback, defaultNote), min, max), reset);
        } else if (classes.contains('dropdown')) {
            const items = this.dropdownItems(control);
            const index = this.safeParseInt(fallback, -1);
            if (index >= 0 && index < items.length) this.handleDropdownItemClick(items[index], reset);
        } else if (classes.contains('radio-group')) {
            const button = [...control.querySelectorAll('.radio-btn')].find(
                (b) => b.getAttribute('data-value') === fallback,
            );
            if (button) this.handleRadioClick(button, control, reset);
        } else if (control.matches('input, textarea, select')) {
            control.value = fallback;
            control.dispatchEvent(new Event('input', { bubbles: true }));
            control.dispatchEvent(new Event('change', { bubbles: true }));
            dispatch(control, 'defaultReset', { value: fallback, isDefault: true });
        }
    }

    // ---- wheel ------------------------------------------------------------------------------------

    /** Wheel over a slider, knob or radio group: one step per event; the page does not scroll. */
    handleWheel(event) {
        const target = event.target instanceof Element ? event.target : null;
        const control = target?.closest('.slider, .knob, .radio-group');
        if (!control) return;
        event.preventDefault();
        const direction = wheelDirection(event);
        if (direction === 0) return;
        if (control.classList.contains('radio-group')) {
            this.stepRadio(control, direction < 0 ? 1 : -1);
            return;
        }
        const { min, max, step, value, low, high } = this.readSlider(control);
        if (!control.classList.contains('range')) {
            this.commitValue(control, this.snapToStep(value + direction * step, min, max, step));
            return;
        }
        if (this.wheelEndAt(control, event.clientX) === 'min')
            this.commitRange(control, this.moveRangeEnd(control, 'min', low + direction * step), high);
        else this.commitRange(control, low, this.moveRangeEnd(control, 'max', high + direction * step));
    }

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
    }

    /** Selects the radio button `offset` places from the current one, wrapping around. */
    stepRadio(group, offset) {
        const buttons = [...group.querySelectorAll('.radio-btn')];
        if (buttons.length === 0) return;
        const current = this.currentRadioIndex(group, buttons);
        this.handleRadioClick(buttons[(current + offset + buttons.length) % buttons.length], group);
    }

    currentRadioIndex(group, buttons) {
        const index = buttons.findIndex(
            (button) => button.getAttribute('data-value') === group.getAttribute('data-value'),
        );
        return Math.max(index, 0);
    }

    // ---- keyboard ---------------------------------------------------------------------------------

    /** Keys on the focused control: buttons, toggles, radio groups, sliders, ranges, knobs and lists. */
    handleKeyDown(event) {
        const target = event.target instanceof Element ? event.target : null;
        if (!target || target.closest('.midi-note-input')) return;
        const control = target.closest('.dropdown-trigger, .dropdown, .slider, .knob, .radio-group, .toggle-btn, .btn');
        if (!control) return;
        let handled;
        if (control.matches('.dropdown-trigger, .dropdown'))
            handled = this.handleListKey(control.closest('.dropdown'), event.key);
        else if (control.classList.contains('radio-group'))
            handled = this.handleRadioKey(control, event.key, target.closest('.radio-btn'));
        else if (control.classList.contains('slider') && control.classList.contains('range'))
            handled = this.handleRangeKey(control, event.key);
        else if (control.matches('.slider, .knob')) handled = this.handleSliderKey(control, event.key);
        else handled = this.handleButtonKey(control, event.key);
        if (handled) event.preventDefault();
    }

    handleButtonKey(button, key) {
        if (key !== 'Enter') return false;
        if (button.classList.contains('toggle-btn')) this.handleToggleClick(button);
        else button.click();
        return true;
    }

    /** Keys on a radio group; Enter on one of its buttons (`focused`) selects that button. */
    handleRadioKey(group, key, focused) {
        const buttons = [...group.querySelectorAll('.radio-btn')];
        if (buttons.length === 0) return false;
        if (key === 'Enter' && focused && buttons.includes(focused)) {
            this.handleRadioClick(focused, group);
            return true;
        }
        const current = this.currentRadioIndex(group, buttons);
        const last = buttons.length - 1;
        const next = {
            ArrowLeft: current === 0 ? last : current - 1,
            ArrowUp: current === 0 ? last : current - 1,
            ArrowRight: current === last ? 0 : current + 1,
            ArrowDown: current === last ? 0 : current + 1,
            Home: 0,
            End: last,
            Enter: current,
        }[key];
        if (next === undefined) return false;
        this.handleRadioClick(buttons[next], group);
        return true;
    }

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
    }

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
    }

    handleListKey(dropdown, key) {
        if (!dropdown) return false;
        const items = this.dropdownItems(dropdown);
        const isOpen = dropdown.classList.contains('open');
        const index = this.safeParseInt(dropdown.getAttribute('data-value'), 0);
        const marked = items.findIndex((item) => item.classList.contains('highlighted'));
        const highlighted = marked >= 0 ? marked : index;
        const count = items.length;
        if (key === 'Enter') {
            if (!isOpen) this.openDropdown(dropdown);
            else if (items[highlighted]) this.handleDropdownItemClick(items[highlighted]);
            return true;
        }
        if (key === 'Escape') {
            if (!isOpen) return false;
            this.setListOpen(dropdown, false);
            this.highlightItem(dropdown, index);
            return true;
        }
        // A value naming no item (a scale list at "Custom") steps in from the nearer end.
        const from = isOpen ? highlighted : index;
        const known = from >= 0 && from < count;
        const to = {
            ArrowUp: known ? (from - 1 + count) % count : count - 1,
            ArrowDown: known ? (from + 1) % count : 0,
            Home: 0,
            End: count - 1,
        }[key];
        if (to === undefined) return false;
        if (count === 0) return true;
        if (isOpen) this.highlightItem(dropdown, to);
        else this.handleDropdownItemClick(items[to]);
        return true;
    }

    // ---- modal dialogs (dialogs.js) ---------------------------------------------------------------

    /** Opens the dialog with `id`: shown, its first focusable element focused, Escape ends it. */
    openModal(id) {
        this.dialogs.openModal(id);
    }

    /** Closes the dialog with `id` and empties its form errors; an unknown id does nothing. */
    closeModal(id) {
        this.dialogs.closeModal(id);
    }

    /** Closes one dialog by its overlay. */
    closeModalElement(overlay) {
        this.dialogs.closeModalElement(overlay);
    }

    /** Builds a dialog from `options` at the end of the body and answers its overlay, not yet open. */
    createModal(options = {}) {
        return this.dialogs.createModal(options);
    }

    /** Shows an alert at once and answers its overlay; every way of closing it acts as its button. */
    showAlert(options = {}) {
        return this.dialogs.showAlert(options);
    }

    /** Shows a confirmation at once; answers true for OK and false for Cancel, close or Escape. */
    showConfirm(options = {}) {
        return this.dialogs.showConfirm(options);
    }
}

/** The page's one framework instance. */
const UI = new UIFramework();
export default UI;
