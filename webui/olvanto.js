// The editor page's script: ties OlvantoUI.html to the plug-in. It binds every control to the relay of
// its parameter, fills the model and kit lists, keeps the routing readout and the container's state
// classes in step with the model, shows help and messages in the status bar, exports MIDI by click and
// by drag, keeps the fold and view settings, wires the About box, draws the live view's two rolls and
// the scale keyboard, moves controls between their panels and the compact view's places, and lets the
// space bar reach the host. It runs once per page load, on the page's one script thread; every native
// call answers asynchronously, and the plug-in's events arrive between them.
import * as Juce from './index.js';
import { callNative } from './common/native.js';
import { noteName, pitchClassNames } from './common/noteNames.js';
import { readNumber, round4 } from './common/numbers.js';
import './vorn.js';
import { initThemes, loadThemes, showWhenReady, updateDarkModeToggle } from './themes.js';

// ---------------------------------------------------------------------------------------------------
// Shared state

const container = document.querySelector('.container');
const helpInfo = document.querySelector('.status-bar');

/** The last live-view object from the plug-in, or null before the first. */
let liveView = null;
let liveFold = false;
let liveRenderPending = false;

/** One entry per model, in the order of the "model" parameter's choices: { name, input, output, acidStyle }. */
let models = [];
let modelState = null;

let currentHelpElement = null;
let statusMessageTimer = null;

/** Readers of the Note Range's two ends, in notes. */
let noteRange = { min: () => 48, max: () => 72 };

/** The movable controls: { element, marker, pitched, drums } (ids of their compact places, or null). */
let compactPlaces = [];

/** Ranges bound so far, for their defaults: [element, minId, maxId]. */
const rangeSliders = [];

const statusMessageMs = 4000;
const emDash = '\u2014';

const byId = (id) => document.getElementById(id);

// ---------------------------------------------------------------------------------------------------
// Native calls

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

/** Listens to an event the plug-in pushes; a page without the native side has none to listen to. */
function onBackendEvent(name, listener) {
    window.__JUCE__?.backend?.addEventListener(name, listener);
}

function platformNames() {
    const names = window.__JUCE__?.initialisationData?.__juce__platform;
    return Array.isArray(names) ? names : [];
}

// ---------------------------------------------------------------------------------------------------
// Normalised mapping between the relays and the controls' own ranges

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

// ---------------------------------------------------------------------------------------------------
// Bindings: the plug-in's value is written into the control's attributes (the control framework
// redraws it); the control's own events carry the user's changes back. No drag gestures are sent.

function bindSlider(id) {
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

function bindRangeSlider(id, minId, maxId, onChange = () => {}) {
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

function bindNoteInput(id) {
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

function bindToggle(id, onChange = () => {}) {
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

function bindRadioGroup(id, onChange = () => {}) {
    const element = byId(id);
    if (!element) return;
    const state = Juce.getComboBoxState(id);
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
function applyRangeDefaults() {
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

// ---------------------------------------------------------------------------------------------------
// Model list, routing readout and the container's state classes

const voiceNames = { drums: 'Drums', bass: 'Bass', melody: 'Melody', fx: 'FX' };
const voiceName = (voice) => voiceNames[voice] ?? String(voice ?? '');

function currentModel() {
    if (!modelState) return null;
    const index = modelState.getChoiceIndex();
    return index >= 0 && index < models.length ? models[index] : null;
}

function updateModel() {
    const dropdown = byId('model-dropdown');
    if (modelState && dropdown) dropdown.dataset.value = String(modelState.getChoiceIndex());
    const model = currentModel();
    const input = model ? voiceName(model.input) : emDash;
    const output = model ? voiceName(model.output) : emDash;
    container?.classList.toggle('cantus-drums', model?.input === 'drums');
    container?.classList.toggle('counter-drums', model?.output === 'drums');
    placeControls();
    container?.classList.toggle('acid-style', model?.acidStyle === true);
    setText('routing-in', input);
    setText('routing-out', output);
    setText('live-in-voice', model ? input : '');
    setText('live-out-voice', model ? output : '');
    scheduleLiveRender();
}

function setText(id, text) {
    const element = byId(id);
    if (element) element.textContent = text;
}

function menuItem(text, index) {
    const item = document.createElement('div');
    item.className = 'dropdown-item';
    item.textContent = text;
    item.dataset.value = String(index);
    return item;
}

function initModelList() {
    modelState = Juce.getComboBoxState('model');
    modelState.valueChangedEvent.addListener(updateModel);
    modelState.propertiesChangedEvent.addListener(updateModel);
    byId('model-dropdown')?.addEventListener('change', (event) => {
        const index = parseInt(event.detail?.value, 10);
        if (!Number.isFinite(index)) return;
        modelState.setChoiceIndex(index);
        updateModel();
    });
}

function loadModels() {
    return callNative('initModels').then(
        (answer) => {
            models = Array.isArray(answer) ? answer.filter(isObject) : [];
            byId('model-menu')?.replaceChildren(
                ...models.map((model, index) => menuItem(String(model.name ?? ''), index)),
            );
            updateModel();
        },
        (error) => console.error('Error loading models:', error),
    );
}

function initKitList() {
    const state = Juce.getComboBoxState('drumkit');
    const dropdown = byId('kit-dropdown');
    const menu = byId('kit-menu');
    const updateKits = () => {
        if (!dropdown || !menu) return;
        const choices = Array.isArray(state.properties?.choices) ? state.properties.choices : [];
        if (menu.children.length !== choices.length) {
            menu.replaceChildren(...choices.map((choice, index) => menuItem(String(choice), index)));
        }
        const index = state.getChoiceIndex();
        dropdown.dataset.value = String(index);
        const selected = dropdown.querySelector('.dropdown-selected');
        if (selected) selected.textContent = index >= 0 && index < choices.length ? String(choices[index]) : '';
        for (const item of menu.children) item.classList.toggle('selected', item.dataset.value === String(index));
    };
    updateKits();
    state.valueChangedEvent.addListener(updateKits);
    state.propertiesChangedEvent.addListener(updateKits);
    dropdown?.addEventListener('change', (event) => {
        const index = parseInt(event.detail?.value, 10);
        if (Number.isFinite(index)) state.setChoiceIndex(index);
    });
}

// ---------------------------------------------------------------------------------------------------
// Status bar: the help of what is under the pointer or in focus, and messages that hold it for a while

function nearestHelp(target) {
    for (let element = target; element && element.nodeType === Node.ELEMENT_NODE; element = element.parentElement) {
        if (element.dataset?.help) return element;
    }
    return null;
}

function showHelpOf(element) {
    if (helpInfo) helpInfo.textContent = element?.dataset?.help ?? '';
}

function updateHelpInfo(target) {
    if (statusMessageTimer) return;
    currentHelpElement = nearestHelp(target);
    showHelpOf(currentHelpElement);
}

function showStatusMessage(message) {
    clearTimeout(statusMessageTimer);
    if (helpInfo) helpInfo.textContent = String(message);
    statusMessageTimer = setTimeout(() => {
        statusMessageTimer = null;
        showHelpOf(currentHelpElement);
    }, statusMessageMs);
}

function initStatusBar() {
    document.addEventListener('pointerover', (event) => updateHelpInfo(event.target));
    document.addEventListener('focusin', (event) => updateHelpInfo(event.target));
}

// ---------------------------------------------------------------------------------------------------
// MIDI export: a drag hands the file to the host, a click saves it where the user says

function exportMidi(name) {
    return callNative(name).then(
        (answer) => {
            if (!isObject(answer)) return;
            if (answer.success === true) {
                if (name === 'exportMIDI' && answer.filePath)
                    showStatusMessage(`MIDI file saved to ${answer.filePath}`);
            } else if (typeof answer.error === 'string' && answer.error !== '' && answer.error !== 'User cancelled') {
                showStatusMessage(answer.error);
            }
        },
        (error) => console.error(`Error calling ${name}:`, error),
    );
}

function initMidiExport() {
    const button = byId('midiDrag');
    if (button) {
        button.draggable = true;
        // A press that became a drag ends in a click as well once the browser's own drag is cancelled;
        // that click must not open the save dialog over the drag the plug-in started. Only the click of
        // that same press is dropped: a drag released outside the button gives none, so the mark goes
        // once the press has ended, and a click from the keyboard (detail 0) is never a drag's.
        let dragged = false;
        button.addEventListener('pointerdown', () => {
            dragged = false;
        });
        button.addEventListener('dragstart', (event) => {
            event.preventDefault();
            dragged = true;
            exportMidi('exportAndDragMidi');
        });
        const pressEnded = () => {
            if (dragged)
                setTimeout(() => {
                    dragged = false;
                }, 0);
        };
        document.addEventListener('pointerup', pressEnded, true);
        document.addEventListener('pointercancel', pressEnded, true);
        button.addEventListener('click', (event) => {
            event.preventDefault();
            if (dragged && event.detail !== 0) {
                dragged = false;
                return;
            }
            dragged = false;
            exportMidi('exportMIDI');
        });
    }
    // The page is never a drop target.
    const refuseDrop = (event) => {
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
    };
    document.addEventListener('dragover', refuseDrop, { passive: false });
    document.addEventListener('dragenter', refuseDrop, { passive: false });
}

// ---------------------------------------------------------------------------------------------------
// Settings kept by the plug-in for every instance: Fold and the expanded view

const settingIsOn = (value) => value === true || value === 'true';

function loadSetting(key, apply) {
    return callNative('loadSetting', key).then(
        (answer) => {
            if (isObject(answer) && answer.success === true) apply(settingIsOn(answer.value));
        },
        () => {},
    );
}

function initFoldSetting() {
    byId('liveFold')?.addEventListener('toggle', (event) => {
        const enabled = event.detail?.enabled === true;
        setLiveFold(enabled);
        callNative('saveSetting', 'liveFold', enabled).catch((error) =>
            console.error('Error saving fold setting:', error),
        );
    });
    return loadSetting('liveFold', setLiveFold);
}

function initExpandedView() {
    byId('expandView')?.addEventListener('toggle', (event) => {
        const enabled = event.detail?.enabled === true;
        setExpandedView(enabled);
        callNative('saveSetting', 'expandedView', enabled).catch((error) =>
            console.error('Error saving expanded view setting:', error),
        );
    });
    return loadSetting('expandedView', setExpandedView);
}

// ---------------------------------------------------------------------------------------------------
// About box, themes and links

function requestWindowSize() {
    callNative('setExpandedView', container?.classList.contains('expanded') === true).catch((error) =>
        console.error('Error resizing window:', error),
    );
}

function initAbout() {
    initThemes({
        changed: () => {
            scheduleLiveRender();
            requestWindowSize();
        },
    });
    for (const id of ['theme-css', 'layout-css']) byId(id)?.addEventListener('load', scheduleLiveRender);
    const logo = document.querySelector('.logo');
    const openAbout = (event) => {
        event.preventDefault();
        byId('about-modal')?.classList.add('active');
        updateDarkModeToggle();
        loadThemes();
    };
    logo?.addEventListener('click', openAbout);
    if (logo) onKeyActivation(logo, openAbout);
    initAboutFocus();
    document.addEventListener('click', (event) => {
        const link = event.target instanceof Element ? event.target.closest('a.external') : null;
        if (!link) return;
        event.preventDefault();
        callNative('openURL', link.href).catch((error) => console.error('Error opening URL:', error));
    });
}

const focusableSelector = 'a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

/** Elements that act as buttons without being ones: Space works them instead of reaching the host. */
const ownSpaceSelector = '.logo, .piano-key';

/**
 * Makes an element that is no button work like one from the keyboard: Enter when pressed, Space when
 * released, as a button does.
 */
function onKeyActivation(element, action) {
    element.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') action(event);
        else if (isSpace(event)) event.preventDefault();
    });
    element.addEventListener('keyup', (event) => {
        if (isSpace(event)) action(event);
    });
}

/**
 * The About box is modal for the keyboard too: while it is open the page behind it is inert, the focus
 * is inside it, Tab and Shift+Tab go round inside it and Escape closes it, as the framework's dialogs do.
 * Its close button only takes the class away, so the class is watched; once closed, the focus goes back
 * to where it was when the box opened.
 */
function initAboutFocus() {
    const overlay = byId('about-modal');
    if (!overlay) return;
    let returnFocus = null;
    const focusable = () =>
        [...overlay.querySelectorAll(focusableSelector)].filter(
            (element) => !element.disabled && element.getClientRects().length > 0,
        );
    const opened = () => {
        returnFocus =
            document.activeElement instanceof HTMLElement && document.activeElement !== document.body
                ? document.activeElement
                : document.querySelector('.logo');
        container?.setAttribute('inert', '');
        focusable()[0]?.focus();
    };
    const closed = () => {
        container?.removeAttribute('inert');
        const focusWasInside = overlay.contains(document.activeElement) || document.activeElement === document.body;
        if (focusWasInside && returnFocus?.isConnected) returnFocus.focus();
        returnFocus = null;
    };
    let open = false;
    new MutationObserver(() => {
        const active = overlay.classList.contains('active');
        if (active === open) return;
        open = active;
        if (active) opened();
        else closed();
    }).observe(overlay, { attributes: true, attributeFilter: ['class'] });
    document.addEventListener('keydown', (event) => {
        if (!overlay.classList.contains('active')) return;
        if (event.key === 'Escape') {
            // An open list inside takes its own Escape first, whichever listener runs first.
            if (event.defaultPrevented || overlay.querySelector('.dropdown.open')) return;
            event.preventDefault();
            overlay.classList.remove('active');
        } else if (event.key === 'Tab') {
            const elements = focusable();
            event.preventDefault();
            if (elements.length === 0) return;
            const current = elements.indexOf(document.activeElement);
            const next = event.shiftKey
                ? current <= 0
                    ? elements.length - 1
                    : current - 1
                : current < 0 || current === elements.length - 1
                  ? 0
                  : current + 1;
            elements[next].focus();
        }
    });
}

function loadProductVersion() {
    return callNative('getProductInfo').then(
        (answer) => {
            if (isObject(answer) && answer.productVersion !== undefined && answer.productVersion !== null) {
                setText('about-version', `Version ${answer.productVersion}`);
            }
        },
        (error) => console.error('Error loading product info:', error),
    );
}

// ---------------------------------------------------------------------------------------------------
// Live view: the input and output rolls of the current two-bar window

const liveSteps = 32;
const gutter = 22;
const labelFont = '600 9px InterVariable, Inter, sans-serif';

const lane = (name, color) => ({ name, color });
const drumLanes = {
    input: [
        lane('BD', '--f-core'),
        lane('SD', '--f-core'),
        lane('CH', '--f-hats'),
        lane('OH', '--f-hats'),
        lane('P1', '--f-toms'),
        lane('P2', '--f-perc'),
    ],
    output: [
        lane('BD', '--f-core'),
        lane('SD', '--f-core'),
        lane('CH', '--f-hats'),
        lane('OH', '--f-hats'),
        lane('LT', '--f-toms'),
        lane('MT', '--f-toms'),
        lane('HT', '--f-toms'),
        lane('RS', '--f-core'),
        lane('CP', '--f-core'),
        lane('CB', '--f-perc'),
        lane('CY', '--f-perc'),
    ],
};

/** Requests one redraw at the next animation frame; any number of requests before it cost one draw. */
function scheduleLiveRender() {
    if (liveRenderPending) return;
    liveRenderPending = true;
    requestAnimationFrame(() => {
        liveRenderPending = false;
        renderLiveView();
    });
}

function setLiveView(view) {
    if (!isObject(view) || !Array.isArray(view.output)) return;
    liveView = view;
    scheduleLiveRender();
}

function refreshLiveView() {
    return callNative('getLiveView').then(setLiveView, (error) => console.error('Error loading live view:', error));
}

function setLiveFold(fold) {
    liveFold = fold === true;
    const toggle = byId('liveFold');
    if (toggle) toggle.dataset.toggle = String(liveFold);
    scheduleLiveRender();
}

/** The theme's colours, read once per draw: a token the theme lacks draws in "#888". */
function readColors() {
    const style = getComputedStyle(document.body);
    const color = (name) => style.getPropertyValue(name).trim() || '#888';
    return {
        color,
        noteBorder: style.getPropertyValue('--note-border').trim(),
    };
}

const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);

const isMidiNote = (value) => isNumber(value) && value >= 0 && value <= 127;

/**
 * Notes of a view array: only well-formed notes ([start, length, note, velocity, lane] of numbers, the
 * note in MIDI's 0..127) are drawn. A pitch outside would stretch the rolls' ranges without end.
 */
function notesOf(list) {
    if (!Array.isArray(list)) return [];
    return list.filter(
        (note) =>
            Array.isArray(note) && isNumber(note[0]) && isNumber(note[1]) && isMidiNote(note[2]) && isNumber(note[3]),
    );
}

function inputRange(input) {
    if (input.length === 0) return [48, 72];
    let low = Infinity;
    let high = -Infinity;
    for (const note of input) {
        low = Math.min(low, note[2]);
        high = Math.max(high, note[2]);
    }
    while (high - low < 12) {
        low -= 1;
        high += 1;
    }
    return [low - 1, high + 1];
}

function renderLiveView() {
    const model = currentModel();
    const input = notesOf(liveView?.input);
    const output = notesOf(liveView?.output);
    const previousInput = notesOf(liveView?.previousInput);
    const previousOutput = notesOf(liveView?.previousOutput);
    const playing = liveView ? Number(liveView.playing) : -1;
    const ends = [noteRange.min(), noteRange.max()];
    const colors = readColors();
    renderRoll(byId('live-in'), {
        notes: input,
        previous: previousInput,
        voice: model?.input,
        range: inputRange(input),
        noteColor: '--muted',
        lanes: drumLanes.input,
        playing,
        colors,
    });
    renderRoll(byId('live-out'), {
        notes: output,
        previous: previousOutput,
        voice: model?.output,
        range: [Math.min(...ends), Math.max(...ends)],
        noteColor: '--accent',
        lanes: drumLanes.output,
        playing,
        colors,
    });
    const bars = byId('live-bars');
    if (bars) {
        const active = liveView && (input.length > 0 || output.length > 0 || playing >= 0);
        const first = active ? Math.floor(Number(liveView.windowStart) / 16) + 1 : 0;
        bars.textContent =
            active && Number.isFinite(first) ? `Bars ${first}\u2013${first + 1}` : 'Start the transport to play along';
    }
}

/**
 * Sizes the backing store to the shown size in device pixels and clears all of it; drawing is then in
 * CSS pixels. The whole store is cleared, not the shown size: at scalings such as 175 % the store is a
 * fraction of a pixel larger, and an uncleared last row would build up frame by frame.
 */
function prepareCanvas(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const width = Math.max(1, Math.round(rect.width * ratio));
    const height = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const context = canvas.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    return { context, width: rect.width, height: rect.height };
}

function renderRoll(canvas, roll) {
    if (!canvas) return;
    const { context, width, height } = prepareCanvas(canvas);
    const column = (width - gutter) / liveSteps;
    const geometry = { context, width, height, column, x: (step) => gutter + step * column, colors: roll.colors };
    context.save();
    context.beginPath();
    context.rect(gutter, 0, Math.max(0, width - gutter), height);
    context.clip();
    drawGrid(geometry, roll.playing);
    context.restore();
    if (roll.voice === 'drums') {
        drawDrumLanes(geometry, roll);
        return;
    }
    const pitches = liveFold ? foldedPitches(roll) : [];
    if (pitches.length > 0) drawFolded(geometry, roll, pitches);
    else drawPitchRange(geometry, roll);
}

function drawGrid({ context, height, column, x, colors }, playing) {
    context.fillStyle = colors.color('--line-soft');
    for (let step = 0; step < liveSteps; step += 4) {
        if ((step / 4) % 2 === 1) context.fillRect(x(step), 0, 4 * column, height);
    }
    context.fillStyle = colors.color('--line');
    context.fillRect(Math.round(x(16)) - 1, 0, 2, height);
    if (playing >= 0 && playing < liveSteps) {
        context.fillRect(x(playing), 0, column, height);
        context.fillStyle = colors.color('--text');
        context.fillRect(x(playing), 0, 1.5, height);
    }
}

/** Draws the notes clipped to the area right of the gutter, so a note from before the window is cut there. */
function withNoteClip({ context, width, height }, draw) {
    context.save();
    context.beginPath();
    context.rect(gutter, 0, Math.max(0, width - gutter), height);
    context.clip();
    draw();
    context.restore();
}

function drawNote(context, x, y, width, height, fill, velocity, border) {
    const w = Math.max(2, width);
    const h = Math.max(2, height);
    context.globalAlpha = 0.45 + 0.55 * Math.max(0, Math.min(1, velocity / 127));
    context.fillStyle = fill;
    context.fillRect(x, y, w, h);
    if (border && w > 3 && h > 3) {
        context.strokeStyle = border;
        context.lineWidth = 1;
        context.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
    }
    context.globalAlpha = 1;
}

function drawLabel(context, text, y, baseline, colors) {
    context.font = labelFont;
    context.fillStyle = colors.color('--faint');
    context.textBaseline = baseline;
    context.fillText(text, 4, y);
}

function drawDrumLanes(geometry, roll) {
    const { context, height, column, x, colors } = geometry;
    const lanes = roll.lanes;
    const row = height / lanes.length;
    lanes.forEach((entry, index) => drawLabel(context, entry.name, (index + 0.5) * row, 'middle', colors));
    const laneColors = lanes.map((entry) => colors.color(entry.color));
    withNoteClip(geometry, () => {
        for (const note of roll.notes) {
            const laneIndex = Number(note[4]);
            if (!Number.isInteger(laneIndex) || laneIndex < 0 || laneIndex >= lanes.length) continue;
            drawNote(
                context,
                x(note[0]) + 1,
                laneIndex * row + 1.5,
                Math.max(column - 2, note[1] * column - 2),
                row - 3,
                laneColors[laneIndex],
                note[3],
                colors.noteBorder,
            );
        }
    });
}

function drawPitchRange(geometry, roll) {
    const { context, height, column, x, colors } = geometry;
    const [low, high] = roll.range;
    const rows = Math.max(1, high - low + 1);
    const row = height / rows;
    drawLabel(context, noteName(high), 3, 'top', colors);
    drawLabel(context, noteName(low), height - 2, 'bottom', colors);
    const fill = colors.color(roll.noteColor);
    withNoteClip(geometry, () => {
        for (const note of roll.notes) {
            const pitch = Math.min(high, Math.max(low, note[2]));
            drawNote(
                context,
                x(note[0]) + 1,
                (high - pitch) * row + 0.5,
                note[1] * column - 2,
                Math.max(4, row - 1),
                fill,
                note[3],
                colors.noteBorder,
            );
        }
    });
}

/**
 * The pitches a folded roll shows, highest first. While playing: those sounding in the 32 steps up to the
 * playhead, over both windows, so a row stays while the view turns over. Stopped: this window's, or the
 * previous window's when this one has none.
 */
function foldedPitches({ notes, previous, playing }) {
    let chosen;
    if (playing >= 0) {
        chosen = [...previous, ...notes].filter(
            (note) => note[0] + note[1] > playing - liveSteps && note[0] <= playing,
        );
    } else {
        chosen = notes.length > 0 ? notes : previous;
    }
    return [...new Set(chosen.map((note) => note[2]))].sort((a, b) => b - a);
}

function drawFolded(geometry, roll, pitches) {
    const { context, width, height, column, x, colors } = geometry;
    const row = height / pitches.length;
    const bar = Math.min(row - 1, 14);
    context.fillStyle = colors.color('--line-soft');
    for (let i = 1; i < pitches.length; i++) context.fillRect(gutter, Math.round(i * row), width - gutter, 1);
    const every = Math.ceil(11 / row);
    pitches.forEach((pitch, i) => {
        if (i % every === 0) drawLabel(context, noteName(pitch), (i + 0.5) * row, 'middle', colors);
    });
    const rowOf = new Map(pitches.map((pitch, index) => [pitch, index]));
    const fill = colors.color(roll.noteColor);
    withNoteClip(geometry, () => {
        for (const note of roll.notes) {
            const index = rowOf.get(note[2]);
            if (index === undefined) continue;
            drawNote(
                context,
                x(note[0]) + 1,
                index * row + (row - bar) / 2,
                note[1] * column - 2,
                Math.max(3, bar),
                fill,
                note[3],
                colors.noteBorder,
            );
        }
    });
}

function initLiveView() {
    onBackendEvent('liveViewChanged', setLiveView);
    const rolls = document.querySelector('.live-rolls');
    if (rolls && typeof ResizeObserver === 'function') new ResizeObserver(scheduleLiveRender).observe(rolls);
    window.matchMedia?.('(prefers-color-scheme: dark)').addEventListener?.('change', scheduleLiveRender);
    scheduleLiveRender();
    return refreshLiveView();
}

// ---------------------------------------------------------------------------------------------------
// Scale: the keyboard, the scale list and the four scale modes

/** The scale as the page shows it: root 0..11, mask of absolute pitch classes (bit i = pitch class i). */
let scaleState = { root: 0, mask: 0xfff };
/** The known scales, { name, mask } with the mask relative to the root. */
let scales = [];
let scaleMode = 0;
let learnMode = 0;
const scaleModes = ['select', 'edit', 'auto', 'learn'];
const keyElements = [];
/** The key that holds the keyboard's one tab stop once the focus has been in it; the root before. */
let keyTabStop = null;

const whiteKeys = [0, 2, 4, 5, 7, 9, 11];
/** Black keys by pitch class, over the gap after the white key of that position. */
const blackKeys = [
    [1, 1],
    [3, 2],
    [6, 4],
    [8, 5],
    [10, 6],
];

function rotate(mask, shift) {
    const s = ((shift % 12) + 12) % 12;
    return ((mask << s) | (mask >> (12 - s))) & 0xfff;
}

function findScale(root, mask) {
    const relative = rotate(mask, -root);
    return scales.findIndex((scale) => scale.mask === relative);
}

/** A scale object from the plug-in, made whole: root into 0..11, the mask cut to 12 bits. */
function readScale(answer) {
    if (!isObject(answer)) return null;
    const root = parseInt(answer.root, 10);
    const mask = parseInt(answer.mask, 10);
    if (!Number.isFinite(root) || !Number.isFinite(mask)) return null;
    return { root: ((root % 12) + 12) % 12, mask: mask & 0xfff };
}

function actionText() {
    switch (scaleMode) {
        case 0:
            return 'Click to move the scale to this root';
        case 1:
            return 'Click to put it in or out of the scale, Shift+Click or double-click to make it the root';
        case 2:
            return 'The scale follows the notes coming in';
        default:
            return learnMode === 1
                ? 'Press keys on the learn channel to put them in or out, the root to start over'
                : 'Hold a key on the learn channel for the root, press others to put them in or out';
    }
}

function renderScale() {
    const { root, mask } = scaleState;
    const index = findScale(root, mask);
    const action = actionText();
    keyElements.forEach((key, pc) => {
        const inScale = (mask & (1 << pc)) !== 0;
        key.classList.toggle('in-scale', inScale);
        key.classList.toggle('root', pc === root);
        const state = pc === root ? ' (root)' : inScale ? ' (in scale)' : '';
        key.dataset.help = `${pitchClassNames[pc]}${state}. ${action}`;
        key.setAttribute('aria-label', `${pitchClassNames[pc]}${state}`);
        key.tabIndex = pc === (keyTabStop ?? root) ? 0 : -1;
        if (key === currentHelpElement && !statusMessageTimer) showHelpOf(key);
    });
    setText('scale-root', pitchClassNames[root]);
    const dropdown = byId('scale-dropdown');
    if (!dropdown) return;
    dropdown.dataset.value = String(index);
    if (index === -1) {
        for (const item of byId('scale-menu')?.children ?? []) item.classList.remove('selected');
        const selected = dropdown.querySelector('.dropdown-selected');
        if (selected) selected.textContent = 'Custom';
    }
}

/** The page's one way to change the scale: drawn at once, then as the plug-in took it. */
function setScale(root, mask) {
    const bounded = (mask | (1 << root)) & 0xfff;
    scaleState = { root, mask: bounded };
    renderScale();
    callNative('setScale', root, bounded).then(
        (answer) => {
            const taken = readScale(answer);
            if (!taken) return;
            scaleState = taken;
            renderScale();
        },
        (error) => console.error('Error setting scale:', error),
    );
}

function buildKeyboard() {
    const keys = document.querySelector('#scale-keys .piano-keys');
    if (!keys) return;
    const span = (className, text) => {
        const element = document.createElement('span');
        element.className = className;
        if (text) element.textContent = text;
        return element;
    };
    for (const pc of whiteKeys) {
        const key = document.createElement('div');
        key.className = 'piano-key white';
        key.dataset.pc = String(pc);
        key.append(span('piano-root-mark'), span('piano-key-name', pitchClassNames[pc]));
        keyElements[pc] = key;
        keys.append(key);
    }
    for (const [pc, gap] of blackKeys) {
        const key = document.createElement('div');
        key.className = 'piano-key black';
        key.dataset.pc = String(pc);
        key.style.left = `calc(100% / 7 * ${gap})`;
        key.append(span('piano-root-mark'));
        keyElements[pc] = key;
        keys.append(key);
    }
    for (const key of keyElements) {
        key.setAttribute('role', 'button');
        onKeyActivation(key, onKeyClick);
        key.addEventListener('keydown', moveKeyFocus);
    }
}

/** One tab stop for the twelve keys; the arrows go from key to key in pitch order, round the octave. */
function moveKeyFocus(event) {
    const from = keyOf(event);
    if (from === null) return;
    const to = { ArrowLeft: from - 1, ArrowDown: from - 1, ArrowRight: from + 1, ArrowUp: from + 1, Home: 0, End: 11 }[
        event.key
    ];
    if (to === undefined) return;
    event.preventDefault();
    keyTabStop = (to + 12) % 12;
    renderScale();
    keyElements[keyTabStop].focus();
}

function keyOf(event) {
    const key = event.target instanceof Element ? event.target.closest('.piano-key') : null;
    const pc = key ? parseInt(key.dataset.pc, 10) : NaN;
    return Number.isInteger(pc) && pc >= 0 && pc < 12 ? pc : null;
}

function onKeyClick(event) {
    const key = keyOf(event);
    if (key === null) return;
    const { root, mask } = scaleState;
    switch (scaleMode) {
        case 0:
            setScale(key, rotate(mask, key - root));
            break;
        case 1:
            if (event.shiftKey) setScale(key, mask);
            else if (key !== root) setScale(root, mask ^ (1 << key));
            break;
        case 2:
            showStatusMessage('In Auto mode the scale follows the notes coming in');
            break;
        default:
            showStatusMessage('In Learn mode the scale is played in on the learn channel');
    }
}

function onKeyDoubleClick(event) {
    const key = keyOf(event);
    // Its two clicks before have put the key out and back in: it now becomes the root.
    if (key !== null && scaleMode === 1) setScale(key, scaleState.mask);
}

function setScaleModeClasses() {
    if (!container) return;
    scaleModes.forEach((name, index) => container.classList.toggle(`scale-${name}`, index === scaleMode));
}

const autoNeedsPitch = 'Auto needs a pitched input: this model follows drums';
const autoRefused = () => container?.classList.contains('cantus-drums') === true;

/**
 * Auto follows a pitched input, so with a drum input it is refused whichever way it is chosen. A click is
 * kept from the control framework; keys, the wheel and anything else that selects the button reach the
 * group's "change", which is stopped before the binding sees it, and the mode before is drawn again.
 */
function refuseAutoWithDrumInput() {
    const group = byId('scalemode');
    group?.querySelector('.scale-auto')?.addEventListener(
        'click',
        (event) => {
            if (!autoRefused()) return;
            event.preventDefault();
            event.stopPropagation();
            showStatusMessage(autoNeedsPitch);
        },
        { capture: true },
    );
    // Registered before the binding's listener, so it runs first.
    group?.addEventListener('change', (event) => {
        if (!autoRefused() || parseInt(event.detail?.value, 10) !== 2) return;
        event.stopImmediatePropagation();
        const kept = String(scaleMode);
        group.dataset.value = kept;
        for (const button of group.querySelectorAll('.radio-btn'))
            button.classList.toggle('selected', button.dataset.value === kept);
        showStatusMessage(autoNeedsPitch);
    });
}

function initScale() {
    buildKeyboard();
    const keys = byId('scale-keys');
    keys?.addEventListener('click', onKeyClick);
    keys?.addEventListener('dblclick', onKeyDoubleClick);
    byId('scale-dropdown')?.addEventListener('change', (event) => {
        const known = scales[parseInt(event.detail?.value, 10)];
        if (known) setScale(scaleState.root, rotate(known.mask, scaleState.root));
    });
    refuseAutoWithDrumInput();
    bindRadioGroup('scalemode', (index) => {
        scaleMode = index;
        setScaleModeClasses();
        renderScale();
    });
    bindRadioGroup('learnmode', (index) => {
        learnMode = index;
        renderScale();
    });
    onBackendEvent('scaleChanged', (payload) => {
        const scale = readScale(payload);
        if (!scale) return;
        scaleState = scale;
        renderScale();
    });
    renderScale();
    return callNative('getScales')
        .then((answer) => {
            if (Array.isArray(answer)) {
                scales = answer
                    .filter(isObject)
                    .map((scale) => ({ name: String(scale.name ?? ''), mask: parseInt(scale.mask, 10) & 0xfff }));
                byId('scale-menu')?.replaceChildren(...scales.map((scale, index) => menuItem(scale.name, index)));
            }
            return callNative('getScale');
        })
        .then((answer) => {
            const scale = readScale(answer);
            if (scale) scaleState = scale;
        })
        .catch((error) => console.error('Error loading scales:', error))
        .finally(renderScale);
}

// ---------------------------------------------------------------------------------------------------
// Placement: the compact view's places, the expanded view

/** Movable controls: id, the element that moves, its place for a pitched and for a drum voice. */
const placeTable = [
    ['model-dropdown', (element) => element, 'slot-model', 'slot-model'],
    ['noteMinMax', (element) => element, 'slot-noterange', null],
    ['variation', (element) => element, 'slot-pitch-variation', 'slot-drum-variation'],
    ['density', (element) => element, 'slot-pitch-density', 'slot-drum-density'],
    ['kit-dropdown', (element) => element, null, 'slot-kit'],
    ['lock', (element) => element, null, 'slot-lock'],
    // Bar Boundary moves with its chip group (Keep beside it), which colours it when on.
    ['barboundary', (element) => element.closest('.chip-group') ?? element, null, 'slot-barboundary'],
    ['fourfloor', (element) => element, null, 'slot-fourfloor'],
];

function buildCompactPlaces() {
    compactPlaces = [];
    for (const [id, pick, pitched, drums] of placeTable) {
        const control = byId(id);
        if (!control) continue;
        const element = pick(control);
        const marker = document.createComment(id);
        element.before(marker);
        compactPlaces.push({ element, marker, pitched, drums });
    }
}

function placeControls() {
    const expanded = container?.classList.contains('expanded') === true;
    const drums = container?.classList.contains('counter-drums') === true;
    for (const { element, marker, pitched, drums: drumPlace } of compactPlaces) {
        const place = expanded ? null : byId(drums ? drumPlace : pitched);
        if (place) {
            if (element.parentNode !== place) place.append(element);
        } else if (marker.nextSibling !== element) {
            marker.after(element);
        }
    }
}

function setExpandedView(expanded) {
    container?.classList.toggle('expanded', expanded === true);
    const toggle = byId('expandView');
    if (toggle) toggle.dataset.toggle = String(expanded === true);
    placeControls();
    requestWindowSize();
}

// ---------------------------------------------------------------------------------------------------
// Keys: the space bar starts and stops the host's transport while the page has the keyboard

function isSpace(event) {
    return (
        event.code === 'Space' || (typeof event.key === 'string' && event.key.length === 1 && event.key.trim() === '')
    );
}

function forwardSpace(event) {
    if (!isSpace(event)) return;
    // A blank typed into a field stays there, and one pressed on the logo or a scale key works that.
    if (event.target instanceof HTMLInputElement) return;
    if (event.target instanceof Element && event.target.closest(ownSpaceSelector)) return;
    event.preventDefault();
    const down = event.type === 'keydown';
    if (down && document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
    callNative('forwardKeyEvent', 'Space', down ? 'down' : 'up').catch((error) =>
        console.error('Error forwarding key:', error),
    );
}

function takesText(element) {
    if (!element) return false;
    if (element instanceof HTMLTextAreaElement || element.isContentEditable) return true;
    return (
        element instanceof HTMLInputElement &&
        !['button', 'checkbox', 'radio', 'range', 'submit'].includes(element.type)
    );
}

function reportTextFocus() {
    callNative('setTextInputFocused', takesText(document.activeElement)).catch((error) =>
        console.error('Error setting text input focus:', error),
    );
}

function initPlatform() {
    const platforms = platformNames();
    // The plug-in posts the key to the host's window on Windows and on Linux (X11); elsewhere the
    // host's own key handling sees it.
    if (platforms.includes('windows') || platforms.includes('linux')) {
        document.addEventListener('keydown', forwardSpace);
        document.addEventListener('keyup', forwardSpace);
    }
    if (platforms.includes('macos')) {
        document.addEventListener('focusin', reportTextFocus);
        // During "focusout" the old element still has the focus.
        document.addEventListener('focusout', () => setTimeout(reportTextFocus, 0));
    }
}

// ---------------------------------------------------------------------------------------------------
// Start-up, top to bottom, once

for (const id of [
    'continuity',
    'topp',
    'temperature',
    'variation',
    'lock',
    'repeat',
    'density',
    'playeverybar',
    'shiftbar',
    'maxpoly',
    'inversion',
    'velocitylo',
    'velocitymid',
    'velocityhi',
]) {
    bindSlider(id);
}
for (const drumClass of ['bd', 'sd', 'ch', 'oh', 'pc1', 'pc2']) bindSlider(`minvel${drumClass}`);

bindRangeSlider('durationMinMax', 'minduration', 'maxduration');
// The output roll is drawn over the Note Range.
noteRange = bindRangeSlider('noteMinMax', 'minnote', 'maxnote', scheduleLiveRender);
applyRangeDefaults();

for (const drumLane of ['bd', 'sd', 'ch', 'oh', 'lt', 'mt', 'ht', 'rs', 'cp', 'cb', 'cy'])
    bindNoteInput(`note${drumLane}`);
bindNoteInput('learnchannel');

for (const id of ['norest', 'acidstyle', 'fourfloor', 'barboundary', 'keepbars', 'chordhold']) bindToggle(id);

byId('newGroove')?.addEventListener('click', () => {
    callNative('newGroove').then(
        () => showStatusMessage('New groove from the next bar: the same input now gets something new'),
        (error) => console.error('Error starting a new groove:', error),
    );
});
bindRadioGroup('exportbars');

buildCompactPlaces();
initModelList();
initKitList();
const modelsLoaded = loadModels();
initStatusBar();
initMidiExport();
const liveFoldLoaded = initFoldSetting();
initLiveView();
const scaleLoaded = initScale();
const expandedViewLoaded = initExpandedView();
placeControls();
initAbout();
initPlatform();
loadProductVersion();
showWhenReady([modelsLoaded, liveFoldLoaded, scaleLoaded, expandedViewLoaded]);
