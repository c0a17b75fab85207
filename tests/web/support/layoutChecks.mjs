// What the layout tests share between the browser engines: the editor's window sizes, the models, the
// table of views every engine must fit, and the functions that run inside the page to put it into a
// state, to tell when it shows that state, and to measure what a user would see go wrong. The page
// functions close over nothing, so that Playwright's evaluate and WebDriver's execute script can both
// send them to the page.

/** The editor's default window sizes. */
export const windowSizes = {
    compact: { width: 832, height: 520 },
    expanded: { width: 1240, height: 785 },
};

/** Models as the catalog describes them, in the order of the model list. */
export const models = {
    drums: { name: 'Melody \u2192 Drums (lakh)', input: 'melody', output: 'drums', acidStyle: false },
    acidDrums: { name: 'Bass \u2192 Drums (acid)', input: 'bass', output: 'drums', acidStyle: true },
    pitched: { name: 'Drums \u2192 Bass (4/4)', input: 'drums', output: 'bass', acidStyle: false },
    melodic: { name: 'Melody \u2192 Fx', input: 'melody', output: 'fx', acidStyle: false },
};
export const modelList = Object.values(models);
const scaleModes = ['select', 'edit', 'auto', 'learn'];

/** Every view that must fit its window: each size in each mode, for a drum and a pitched model. */
export const layoutViews = ['compact', 'expanded'].flatMap((size) => ['light', 'dark'].flatMap((mode) =>
    [['drum', models.acidDrums], ['pitched', models.pitched]].map(([kind, model]) => ({ size, mode, kind, model }))));

/**
 * Two bars of notes for the rolls, with the playhead in the second bar: a drum beat on the side whose
 * voice is drums and a line of notes inside the default Note Range on the other.
 */
function sampleLiveView(model) {
    const drums = [];
    const line = [];
    for (const bar of [0, 16]) {
        for (const step of [0, 4, 8, 12]) drums.push([bar + step, 1, 36, 110, 0]);
        for (const step of [4, 12]) drums.push([bar + step, 1, 38, 100, 1]);
        for (let step = 0; step < 16; step += 2) drums.push([bar + step, 1, 42, 70 + (step % 4) * 10, 2]);
        [[0, 2, 48], [3, 1, 55], [6, 2, 53], [8, 3, 60], [12, 1, 58], [14, 2, 51]]
            .forEach(([step, length, note]) => line.push([bar + step, length, note, 90 + (step % 3) * 12, -1]));
    }
    const [input, output] = model.output === 'drums' ? [line, drums] : [drums, line];
    return { windowStart: 32, steps: 32, playing: 21, input, output, previousInput: [], previousOutput: [] };
}

/**
 * The state a page is to show, as the page functions take it: `mode` "light", "dark" or "" (the body's
 * mode class), `model` one of `models`, `expanded`, `scaleMode` ("select", "edit", "auto" or "learn"),
 * the scale as `root` and `mask`, and with `liveView` a sample of notes in the rolls.
 */
export function pageState({ mode = 'light', model = models.pitched, expanded = false, scaleMode = 'select', root = 0,
    mask = 0xab5, liveView = false } = {}) {
    return {
        mode, model: modelList.indexOf(model), input: model.input, output: model.output, expanded,
        scaleMode: scaleModes.indexOf(scaleMode), scaleModeName: scaleMode, root, mask,
        liveView: liveView ? sampleLiveView(model) : null,
    };
}

/** In the page: sets what the plug-in sets for state `s` (of `pageState`); the expanded view is the user's click. */
export function applyPageState(s) {
    document.body.className = s.mode;
    window.standIn.hostSet('model', s.model);
    window.standIn.hostSet('scalemode', s.scaleMode);
    window.standIn.emit('scaleChanged', { root: s.root, mask: s.mask });
    if (s.liveView) window.standIn.emit('liveViewChanged', s.liveView);
    return document.querySelector('.container').classList.contains('expanded') !== s.expanded;
}

/** In the page: whether the page shows state `s`. */
export function pageShowsState(s) {
    const container = document.querySelector('.container');
    const name = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][s.root];
    return container.classList.contains('expanded') === s.expanded
        && container.classList.contains('counter-drums') === (s.output === 'drums')
        && container.classList.contains('cantus-drums') === (s.input === 'drums')
        && container.classList.contains(`scale-${s.scaleModeName}`)
        && document.getElementById('scale-root').textContent === name
        && document.querySelector(`.piano-key[data-pc="${s.root}"]`)?.classList.contains('root');
}

/** In the page: settles once the font is in, the page has laid out, and the transitions have run. */
export async function settlePage() {
    await document.fonts.ready;
    // Two frames: the framework's measurements and the rolls follow the first layout. Then the
    // transitions that the new state started run to their end (the learn pulse never ends).
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    await Promise.all(document.getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => {})));
}

/**
 * In the page: measures it as it is shown and answers a list of problems, each a readable line:
 * controls that overlap one another or leave the window, texts that are cut off (by their own box, by
 * a box that clips them or by the window) and boxes whose content overflows them (nothing may scroll).
 */
export function findLayoutProblems() {
    const problems = [];
    const slack = 0.5;
    const name = (element) => {
        const id = element.id ? `#${element.id}` : '';
        const classes = [...element.classList].map((c) => `.${c}`).join('');
        const text = element.textContent.trim().slice(0, 24);
        return `${element.tagName.toLowerCase()}${id}${classes}${text ? ` "${text}"` : ''}`;
    };
    const shown = (element) => {
        if (element.getClientRects().length === 0) return false;
        const rect = element.getBoundingClientRect();
        return rect.width > 0 && rect.height > 0 && getComputedStyle(element).visibility !== 'hidden';
    };
    const inside = (inner, outer) => inner.left >= outer.left - slack && inner.top >= outer.top - slack
        && inner.right <= outer.right + slack && inner.bottom <= outer.bottom + slack;
    const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };

    const controlSelector = ['.logo', '.btn', '.slider', '.dropdown', '.radio-group', '.radio-btn', '.chip-group',
        '.toggle-btn', '.midi-note-input', '.piano', '.live-canvas', '.status-bar', '.routing', '.range-shift'].join(',');
    const controls = [...document.querySelectorAll(controlSelector)].filter(shown);
    for (const control of controls) {
        if (!inside(control.getBoundingClientRect(), view)) problems.push(`leaves the window: ${name(control)}`);
    }
    for (let i = 0; i < controls.length; ++i) {
        for (let j = i + 1; j < controls.length; ++j) {
            const a = controls[i];
            const b = controls[j];
            if (a.contains(b) || b.contains(a)) continue;
            const ra = a.getBoundingClientRect();
            const rb = b.getBoundingClientRect();
            const width = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
            const height = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
            if (width > slack && height > slack) problems.push(`overlap: ${name(a)} and ${name(b)}`);
        }
    }

    // A text is readable when all of it lies inside every box that clips it, and inside the window.
    const labelSelector = ['.brand-name', '.routing-label', '.routing-voice', '.ghost-btn:not(.icon-btn)',
        '.slider-label', '.slider-value', '.range-values', '.ctl-label', '.dropdown-selected', '.trigger-chip',
        '.trigger-badge', '.chip', '.radio-btn', '.panel-title', '.panel-sub', '.track-tag', '.track-name',
        '.piano-key-name', '.live-roll-label', '.live-roll-voice', '.live-bars', '.midi-note-input input'].join(',');
    for (const label of document.querySelectorAll(labelSelector)) {
        if (!shown(label)) continue;
        let text;
        if (label.tagName === 'INPUT') {
            if (label.scrollWidth > label.clientWidth + 1) problems.push(`cut off: ${name(label.parentElement)} "${label.value}"`);
            continue;
        }
        if (label.textContent.trim() === '') continue;
        // A box that clips its own text (with an ellipsis, say) is wider inside than out.
        const own = getComputedStyle(label);
        if (own.display !== 'inline' && (label.scrollWidth > label.clientWidth + 1 || label.scrollHeight > label.clientHeight + 1)) {
            problems.push(`cut off: ${name(label)} (${label.scrollWidth} x ${label.scrollHeight} in ${label.clientWidth} x ${label.clientHeight})`);
            continue;
        }
        const range = document.createRange();
        range.selectNodeContents(label);
        text = range.getBoundingClientRect();
        // WebKit leaves the inline-end padding out of scrollWidth, so a text that runs into the padding,
        // where its ellipsis already shows, passes the test above: it must fit between the paddings.
        if (own.display !== 'inline' && own.overflowX !== 'visible') {
            const left = label.getBoundingClientRect().left + label.clientLeft + parseFloat(own.paddingLeft);
            const right = left + label.clientWidth - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight);
            if (text.left < left - slack || text.right > right + slack) {
                problems.push(`cut off: ${name(label)} (${text.width.toFixed(1)} wide in ${(right - left).toFixed(1)})`);
                continue;
            }
        }
        for (let box = label; box && box !== document.body; box = box.parentElement) {
            const style = getComputedStyle(box);
            if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
            if (!inside(text, box.getBoundingClientRect())) {
                problems.push(`cut off: ${name(label)}${box === label ? '' : ` by ${name(box)}`}`);
                break;
            }
        }
        if (!inside(text, view)) problems.push(`text leaves the window: ${name(label)}`);
    }

    // Nothing scrolls: neither the document nor any box has more content than room for it.
    const root = document.scrollingElement;
    if (root.scrollHeight > innerHeight || root.scrollWidth > innerWidth) {
        problems.push(`the page scrolls: ${root.scrollWidth} x ${root.scrollHeight}`);
    }
    for (const box of document.querySelectorAll('.container, .panel, .g-cell, .scale-controls, .drum-grid, .live-rolls')) {
        if (!shown(box)) continue;
        if (box.scrollHeight > box.clientHeight + 1 || box.scrollWidth > box.clientWidth + 1) {
            problems.push(`content overflows: ${name(box).slice(0, 60)} (${box.scrollWidth} x ${box.scrollHeight} in ${box.clientWidth} x ${box.clientHeight})`);
        }
    }
    return problems;
}
