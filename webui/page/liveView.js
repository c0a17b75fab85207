// Live view: the input and output rolls of the current two-bar window, drawn again at the next animation
// frame whenever the view, the model, the Note Range, the fold, the size or the theme changes.
import { callNative } from '../common/native.js';
import { isObject, onBackendEvent } from './backend.js';
import { byId } from './dom.js';
import { drumLanes, renderRoll } from './liveViewDrawing.js';

/** The last live-view object from the plug-in, or null before the first. */
let liveView = null;
let liveFold = false;
let liveRenderPending = false;
/** The model shown: its voices pick how each roll is drawn. */
let liveModel = null;

/** Readers of the Note Range's two ends, in notes. */
let noteRange = { min: () => 48, max: () => 72 };

/** Where the output roll's range comes from: the Note Range's two ends. */
export function setNoteRange(reader) {
    noteRange = reader;
    scheduleLiveRender();
}

/** The model changed: the rolls follow its voices. */
export function setLiveModel(model) {
    liveModel = model;
    scheduleLiveRender();
}

/** Requests one redraw at the next animation frame; any number of requests before it cost one draw. */
export function scheduleLiveRender() {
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

export function setLiveFold(fold) {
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
    const model = liveModel;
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
        fold: liveFold,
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
        fold: liveFold,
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

export function initLiveView() {
    onBackendEvent('liveViewChanged', setLiveView);
    const rolls = document.querySelector('.live-rolls');
    if (rolls && typeof ResizeObserver === 'function') new ResizeObserver(scheduleLiveRender).observe(rolls);
    window.matchMedia?.('(prefers-color-scheme: dark)').addEventListener?.('change', scheduleLiveRender);
    scheduleLiveRender();
    return refreshLiveView();
}
