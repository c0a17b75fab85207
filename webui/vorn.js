// vorn.js: the control framework of Vorn's plug-in pages.
//
// Every control is a plain element recognised by its CSS class; its whole state lives in its data-
// attributes. The framework draws a control again whenever one of those attributes changes (whoever
// changed it) and reports what the user does as custom events on the control, none of which bubbles.
// A page script binds a control by writing its attributes and listening on it; it never has to call the
// framework. Importing this module creates the one instance, `UI`, which also offers the modal dialogs
// (dialogs.js).
//
// Each control kind is a module under controls/ exporting one kind object: its `selector`, the
// `watches` attributes it draws from, and the hooks it implements, each called with this instance:
//   start(ui)                          once, before the first set-up
//   setup(ui, element)                 tab stop, roles, first drawing; for controls added later too
//   draw(ui, element)                  the whole drawing
//   redraw(ui, element, attribute)     one of its watched attributes changed
//   contentAdded(ui, element)          nodes were added inside it
//   press(ui, element, event, point)   mouse or touch press; `point` is { x, y, touch }
//   drag(ui, element, x, y)            the pointer moved while the kind's press drags
//   hover(ui, event)                   any mouse move outside a drag, wherever the pointer is
//   wheel(ui, element, direction, event), keydown(ui, element, event) (answers whether it handled it),
//   click(ui, element, event) (answers whether it acted on the control), controlClicked(ui, control)
//   (another control acted on a click), doubleClick(ui, element, event), focusOut(ui, element, event)
// controls/dispatch.js hands each document event to one kind; this file starts the kinds, watches the
// attributes and offers the methods pages, themes and tests call.
//
// Everything here runs on the page's main thread: the event handlers, the attribute watcher and the
// public methods alike.
import { Dialogs } from './dialogs.js';
import { noteFromName, noteName } from './common/noteNames.js';
import { parseInteger, parseNumber } from './common/numbers.js';
import { evaluateTemplate, formatValue, freshDragState, snapToStep } from './controls/core.js';
import { ControlEvents, kindOf, kindUnder } from './controls/dispatch.js';
import { noteInputKind } from './controls/noteInput.js';
import { shiftButtonsKind } from './controls/shiftButtons.js';
import { toggleKind } from './controls/toggle.js';
import { listKind } from './controls/list.js';
import { buttonKind } from './controls/button.js';
import { radioGroupKind } from './controls/radioGroup.js';
import { knobKind } from './controls/knob.js';
import { rangeKind } from './controls/range.js';
import { sliderKind } from './controls/slider.js';
import { fieldKind } from './controls/field.js';

// Kinds that sit inside others, or are special cases of them, come first: shift buttons and toggle
// chips sit in sliders and list triggers, a list's trigger is also a button, a range is a slider, and a
// form field counts as one only outside every other control (a note input's field is the note input's).
const kinds = [
    noteInputKind,
    shiftButtonsKind,
    toggleKind,
    listKind,
    buttonKind,
    radioGroupKind,
    knobKind,
    rangeKind,
    sliderKind,
    fieldKind,
];
const setupSelector = kinds
    .filter((kind) => kind.setup)
    .map((kind) => kind.selector)
    .join(', ');
const watchedAttributes = [...new Set(kinds.flatMap((kind) => kind.watches ?? []))];

/** The control framework: one instance per page, created when the module loads. Main thread only. */
export class UIFramework {
    /** Creates the framework and starts it (`init`). */
    constructor() {
        this.dragState = freshDragState();
        this.dialogs = new Dialogs();
        this.init();
    }

    /** Registers the document listeners, sets up every control and starts the attribute watcher. */
    init() {
        new ControlEvents(this, kinds).listen();
        this.dialogs.listen();

        const start = () => {
            for (const kind of kinds) kind.start?.(this);
            this.setupDataWatchers();
            this.setupTree(document.body);
        };
        // A module loads after the document is parsed; one imported earlier waits for the whole page.
        if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
        else start();
    }

    /** Sets up `root` and every control inside it as at start-up; the control around it hears of it. */
    setupTree(root) {
        const host = root.parentElement ? kindUnder(kinds, root.parentElement, 'contentAdded') : null;
        host?.kind.contentAdded(this, host.element);
        if (root.matches(setupSelector)) this.setupElement(root);
        root.querySelectorAll(setupSelector).forEach((element) => this.setupElement(element));
    }

    /** Sets up one control as its kind does. */
    setupElement(element) {
        kindOf(kinds, element, 'setup')?.setup(this, element);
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
        const kind = kindOf(kinds, element, 'redraw');
        if (kind?.watches.includes(name)) kind.redraw(this, element, name);
    }

    /** Draws a control as its kind does. */
    drawControl(element) {
        kindOf(kinds, element, 'draw')?.draw(this, element);
    }

    /** Draws a slider's fill and value text (a range as a range). */
    updateSliderVisuals(slider) {
        this.drawControl(slider);
    }

    /** Draws a knob's progress arc and value text. */
    updateKnobVisuals(knob) {
        this.drawControl(knob);
    }

    /** Marks a list's selected item and shows its text. */
    updateDropdownSelection(dropdown) {
        this.drawControl(dropdown);
    }

    /** Marks the radio button whose `data-value` equals the group's. */
    updateRadioSelection(group) {
        this.drawControl(group);
    }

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
        return formatValue(value, step);
    }

    /** `value` on the grid of `step` from `min`, within [min, max]. */
    snapToStep(value, min, max, step) {
        return snapToStep(value, min, max, step);
    }

    /** Evaluates `template` as a template literal with `variables` in scope; null when it throws. */
    evaluateTemplate(template, variables) {
        return evaluateTemplate(template, variables);
    }

    /** The sharps name of MIDI note `n` with its octave, middle C (60) being "C3". */
    midiNoteToName(n) {
        return noteName(n);
    }

    /** The MIDI note a name such as "C#3" or "db4" stands for, or null when it names none in 0..127. */
    midiNameToNote(text) {
        return noteFromName(text);
    }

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
