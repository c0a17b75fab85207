// Bindings: the plug-in's value is written into the control's attributes (the control framework redraws
// it); the control's own events carry the user's changes back. No drag gestures are sent. Values cross
// normalised (0..1) and are mapped to and from the controls' own ranges here.
import * as Juce from '../index.js';
import { callNative } from '../common/native.js';
import { readNumber, round4 } from '../common/numbers.js';
import { isObject } from './backend.js';
import { byId } from './dom.js';

/** Ranges bound so far, for their defaults: [element, minId, maxId]. */
const rangeSliders = [];

/** The control's UI range from its own attributes; a missing, zero or unreadable step counts as 1. */
function getRange(element) {
    const step = readNumber(element, 'data-step', 1);
    return {
        min: readNumber(element, 'data-min', 0),
        max: readNumber(element, 'data-max', 100),
        step: step === 0 ? 1 : step,
    };
}

function toUiValue(element, normalised) {
    const { min, max, step } = getRange(element);
    return round4(Math.round((normalised * (max - min)) / step) * step + min);
}

function toNormalised(element, value) {
    const { min, max } = getRange(element);
    if (max === min) return 0;
    return Math.min(1, Math.max(0, (value - min) / (max - min)));
}

/** A number the control framework reported, or null when it is not one. */
function reportedNumber(value) {
    if (value === undefined || value === null || value === '') return null;
    const number = Number(value);
    return Number.isFinite(number) ? number : null;
}

export function bindSlider(id) {
    const element = byId(id);
    if (!element) return;
    const state = Juce.getSliderState(id);
    const show = () => {
        element.dataset.value = String(toUiValue(element, state.getNormalisedValue()));
    };
    show();
    state.valueChangedEvent.addListener(show);
    // The normalised value depends on the range the plug-in reports with its properties.
    state.propertiesChangedEvent.addListener(show);
    element.addEventListener('change', (event) => {
        const value = reportedNumber(event.detail?.value);
        if (value !== null) state.setNormalisedValue(toNormalised(element, value));
    });
}

export function bindRangeSlider(id, minId, maxId, onChange = () => {}) {
    const element = byId(id);
    if (!element) return { min: () => 0, max: () => 0 };
    const minState = Juce.getSliderState(minId);
    const maxState = Juce.getSliderState(maxId);
    const show = (state, attribute) => () => {
        element.setAttribute(attribute, String(toUiValue(element, state.getNormalisedValue())));
        onChange();
    };
    const showMin = show(minState, 'data-value-min');
    const showMax = show(maxState, 'data-value-max');
    showMin();
    showMax();
    minState.valueChangedEvent.addListener(showMin);
    minState.propertiesChangedEvent.addListener(showMin);
    maxState.valueChangedEvent.addListener(showMax);
    maxState.propertiesChangedEvent.addListener(showMax);
    element.addEventListener('change', (event) => {
        const low = reportedNumber(event.detail?.valueMin);
        const high = reportedNumber(event.detail?.valueMax);
        if (low !== null) minState.setNormalisedValue(toNormalised(element, low));
        if (high !== null) maxState.setNormalisedValue(toNormalised(element, high));
        // The plug-in does not echo what it took as asked, so the page's own change counts here.
        if (low !== null || high !== null) onChange();
    });
    rangeSliders.push([element, minId, maxId]);
    const end = (attribute, fallback) => () => readNumber(element, attribute, fallback());
    return {
        min: end('data-value-min', () => getRange(element).min),
        max: end('data-value-max', () => getRange(element).max),
    };
}

export function bindNoteInput(id) {
    const element = byId(id);
    if (!element) return;
    const state = Juce.getSliderState(id);
    const bounds = () => ({ min: readNumber(element, 'data-min', 0), max: readNumber(element, 'data-max', 127) });
    const show = () => {
        const { min, max } = bounds();
        element.dataset.value = String(Math.round(state.getNormalisedValue() * (max - min) + min));
    };
    show();
    state.valueChangedEvent.addListener(show);
    state.propertiesChangedEvent.addListener(show);
    element.addEventListener('change', (event) => {
        const value = reportedNumber(event.detail?.value);
        const { min, max } = bounds();
        if (value !== null && max !== min) {
            state.setNormalisedValue(Math.min(1, Math.max(0, (value - min) / (max - min))));
        }
    });
}

export function bindToggle(id, onChange = () => {}) {
    const element = byId(id);
    if (!element) return;
    const state = Juce.getToggleState(id);
    const show = () => {
        const value = state.getValue() === true;
        element.dataset.toggle = String(value);
        onChange(value);
    };
    show();
    state.valueChangedEvent.addListener(show);
    element.addEventListener('toggle', (event) => {
        const enabled = event.detail?.enabled === true;
        state.setValue(enabled);
        onChange(enabled);
    });
}

export function bindRadioGroup(id, onChange = () => {}) {
    const element = byId(id);
    if (!element) return;
    const state = Juce.getComboBoxState(element.dataset.param);
    const show = () => {
        const index = state.getChoiceIndex();
        element.dataset.value = String(index);
        onChange(index);
    };
    show();
    state.valueChangedEvent.addListener(show);
    // The choice index is read against the number of choices, which come with the properties.
    state.propertiesChangedEvent.addListener(show);
    element.addEventListener('change', (event) => {
        const index = parseInt(event.detail?.value, 10);
        if (!Number.isFinite(index)) return;
        state.setChoiceIndex(index);
        onChange(index);
    });
}

/** The ranges' defaults are the plug-in's, asked for once: their double-click then restores them. */
export function applyRangeDefaults() {
    return callNative('getParameterDefaults').then(
        (defaults) => {
            if (!isObject(defaults)) return;
            for (const [element, minId, maxId] of rangeSliders) {
                const { min, max } = getRange(element);
                const write = (parameterId, attribute) => {
                    const normalised = reportedNumber(defaults[parameterId]);
                    if (normalised !== null)
                        element.setAttribute(attribute, String(round4(normalised * (max - min) + min)));
                };
                write(minId, 'data-default-min');
                write(maxId, 'data-default-max');
            }
        },
        (error) => console.error('Error loading parameter defaults:', error),
    );
}

/** The parameter IDs a control names (data-param); a range names its two ends, low first. */
export function parametersOf(element) {
    return (element.dataset.param ?? '').split(/\s+/).filter(Boolean);
}

/** The kind of binding a control takes, from its markup: the same classes the control framework draws by. */
export function bindingKindOf(element) {
    const classes = element.classList;
    if (classes.contains('slider')) return classes.contains('range') ? 'range' : 'slider';
    if (classes.contains('midi-note-input')) return 'note';
    if (classes.contains('toggle-btn')) return 'toggle';
    if (classes.contains('radio-group')) return 'radio';
    if (classes.contains('dropdown')) return 'dropdown';
    return null;
}

/** Binds every control that names its parameters by its kind, kind after kind, in the page's order. The
    dropdowns are left to the model and kit lists, and the controls in `boundElsewhere` (element ids) to the
    parts of the page that react to them; `onChange` holds a range's change callback by element id. Returns
    the ranges' ends by element id. */
export function bindParameterControls({ boundElsewhere = [], onChange = {} } = {}) {
    const controls = [...document.querySelectorAll('[data-param]')].filter(
        (element) => !boundElsewhere.includes(element.id),
    );
    const ofKind = (kind) => controls.filter((element) => bindingKindOf(element) === kind);
    for (const element of ofKind('slider')) bindSlider(element.id);
    const ranges = {};
    for (const element of ofKind('range')) {
        const [minId, maxId] = parametersOf(element);
        ranges[element.id] = bindRangeSlider(element.id, minId, maxId, onChange[element.id]);
    }
    for (const element of ofKind('note')) bindNoteInput(element.id);
    for (const element of ofKind('toggle')) bindToggle(element.id);
    for (const element of ofKind('radio')) bindRadioGroup(element.id);
    return ranges;
}
