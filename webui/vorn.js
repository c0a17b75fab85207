// vorn.js: the control framework of Vorn's plug-in pages.
//
// Every control is a plain element recognised by its CSS class; its whole state lives in its data-
// attributes. The framework draws a control again whenever one of those attributes changes (whoever
// changed it) and reports what the user does as custom events on the control, none of which bubbles.
// A page script binds a control by writing its attributes and listening on it; it never has to call the
// framework. Importing this module creates the one instance, `UI`, which also offers the modal dialogs
// (dialogs.js). Each control kind's drawing, input handling and roles are in a module of its own under
// controls/; this file starts them and watches the attributes.
//
// Everything here runs on the page's main thread: the event handlers, the attribute watcher and the
// public methods alike.
import { Dialogs } from './dialogs.js';
import { coreMethods, defaultNote, freshDragState } from './controls/core.js';
import { sliderMethods } from './controls/slider.js';
import { rangeMethods } from './controls/range.js';
import { shiftButtonsMethods } from './controls/shiftButtons.js';
import { knobMethods } from './controls/knob.js';
import { listMethods } from './controls/list.js';
import { radioGroupMethods } from './controls/radioGroup.js';
import { toggleMethods } from './controls/toggle.js';
import { noteInputMethods } from './controls/noteInput.js';
import { dispatchMethods } from './controls/dispatch.js';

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
// A range draws from every watched attribute but the single value and the toggle state.
const rangeRedrawAttributes = new Set(
    watchedAttributes.filter((name) => name !== 'data-toggle' && name !== 'data-value'),
);
const sliderRedrawAttributes = new Set(['data-value', 'data-min', 'data-max', 'data-step', 'data-template']);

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

// Each control kind brings its own methods (controls/).
Object.assign(
    UIFramework.prototype,
    coreMethods,
    sliderMethods,
    rangeMethods,
    shiftButtonsMethods,
    knobMethods,
    listMethods,
    radioGroupMethods,
    toggleMethods,
    noteInputMethods,
    dispatchMethods,
);

/** The page's one framework instance. */
const UI = new UIFramework();
export default UI;
