// Scale: the keyboard, the scale list and the four scale modes.
import { callNative } from '../common/native.js';
import { pitchClassNames } from '../common/noteNames.js';
import { isObject, onBackendEvent } from './backend.js';
import { bindRadioGroup } from './bindings.js';
import { byId, container, menuItem, setText } from './dom.js';
import { onKeyActivation } from './keys.js';
import { helpChanged, showStatusMessage } from './statusBar.js';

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
        helpChanged(key);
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

/** Counts the page's scale changes, so that only the answer to the latest one is drawn. */
let scaleCallCount = 0;

/** The page's one way to change the scale: drawn at once, then as the plug-in took it. An answer to a change
    the page has made another one since is not drawn: it would put the older scale back over the newer. */
function setScale(root, mask) {
    const bounded = (mask | (1 << root)) & 0xfff;
    scaleState = { root, mask: bounded };
    renderScale();
    const call = ++scaleCallCount;
    callNative('setScale', root, bounded).then(
        (answer) => {
            const taken = readScale(answer);
            if (!taken || call !== scaleCallCount) return;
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

export function initScale() {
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
