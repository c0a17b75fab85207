// Opens the product's page for layout tests and pictures, in the state that the page script puts it in
// for a model: the mode class on the body, the container's state classes, the scale keyboard's keys and
// the movable controls in their compact places. `arrangePage` does what the page script does to the
// document (no native side is needed); `layoutProblems` measures what a user would see go wrong.
import { openCheckedPage } from './browser.mjs';

/** The editor's default window sizes. */
export const windowSizes = {
    compact: { width: 832, height: 520 },
    expanded: { width: 1240, height: 785 },
};

/** Models as the catalog describes them: the voice heard, the voice played, the name in the list. */
export const models = {
    drums: { input: 'melody', output: 'drums', acid: false, name: 'Melody \u2192 Drums (lakh)' },
    acidDrums: { input: 'bass', output: 'drums', acid: true, name: 'Bass \u2192 Drums (acid)' },
    pitched: { input: 'drums', output: 'bass', acid: false, name: 'Drums \u2192 Bass (4/4)' },
    melodic: { input: 'melody', output: 'fx', acid: false, name: 'Melody \u2192 Fx' },
};

/**
 * Opens the page at `size` ("compact" or "expanded") with the system's colour preference `system`,
 * then arranges it (see `arrangePage`). Answers what `openCheckedPage` answers.
 */
export async function openLayoutPage(browser, server, { size = 'compact', system = 'light', viewport, ...state } = {}) {
    const opened = await openCheckedPage(browser, undefined, { viewport: viewport ?? windowSizes[size] });
    await opened.page.emulateMedia({ colorScheme: system });
    // The page names no icon; the browser asks for one anyway.
    await opened.context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    await opened.page.goto(`${server.url}OlvantoUI.html`);
    await arrangePage(opened.page, { expanded: size === 'expanded', ...state });
    return opened;
}

/**
 * Puts the page into the state the page script gives it: `mode` "light", "dark" or "" (the body's mode
 * class), `model` one of `models` (or null for none), `expanded`, `scaleMode` ("select", "edit", "auto"
 * or "learn") and the scale as `root` and `mask`. Safe to call again to change the state.
 */
export async function arrangePage(page, { mode = 'light', model = models.pitched, expanded = false, scaleMode = 'select',
    root = 0, mask = 0xab5 } = {}) {
    await page.evaluate(async (state) => {
        await import('./vorn.js');
        const byId = (id) => document.getElementById(id);
        const container = document.querySelector('.container');
        if (!window.layoutPlaces) {
            // The keyboard: seven white keys, then five black keys over the gaps after white keys 1, 2, 4, 5, 6.
            const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
            const keys = document.querySelector('#scale-keys .piano-keys');
            for (const pc of [0, 2, 4, 5, 7, 9, 11]) {
                const key = document.createElement('div');
                key.className = 'piano-key white';
                key.dataset.pc = String(pc);
                key.innerHTML = `<span class="piano-root-mark"></span><span class="piano-key-name">${names[pc]}</span>`;
                keys.append(key);
            }
            [[1, 1], [3, 2], [6, 4], [8, 5], [10, 6]].forEach(([pc, gap]) => {
                const key = document.createElement('div');
                key.className = 'piano-key black';
                key.dataset.pc = String(pc);
                key.style.left = `calc(100% / 7 * ${gap})`;
                key.innerHTML = '<span class="piano-root-mark"></span>';
                keys.append(key);
            });
            // The movable controls, each with a marker at home: [element, pitched place, drum place].
            const movable = [
                [byId('model-dropdown'), 'slot-model', 'slot-model'],
                [byId('noteMinMax'), 'slot-noterange', null],
                [byId('variation'), 'slot-pitch-variation', 'slot-drum-variation'],
                [byId('density'), 'slot-pitch-density', 'slot-drum-density'],
                [byId('kit-dropdown'), null, 'slot-kit'],
                [byId('lock'), null, 'slot-lock'],
                [byId('barboundary').parentElement, null, 'slot-barboundary'],
                [byId('fourfloor'), null, 'slot-fourfloor'],
            ];
            window.layoutPlaces = movable.map(([element, pitched, drums]) => {
                const marker = document.createComment(element.id || 'barboundary');
                element.before(marker);
                return { element, marker, pitched, drums };
            });
        }
        document.body.className = state.mode;
        const model = state.model;
        container.classList.toggle('cantus-drums', model?.input === 'drums');
        container.classList.toggle('counter-drums', model?.output === 'drums');
        container.classList.toggle('acid-style', model?.acid === true);
        container.classList.toggle('expanded', state.expanded);
        for (const name of ['select', 'edit', 'auto', 'learn']) container.classList.toggle(`scale-${name}`, name === state.scaleMode);
        byId('expandView').setAttribute('data-toggle', String(state.expanded));
        for (const { element, marker, pitched, drums } of window.layoutPlaces) {
            const place = state.expanded ? null : (model?.output === 'drums' ? drums : pitched);
            if (place) {
                if (element.parentElement !== byId(place)) byId(place).append(element);
            } else if (marker.nextSibling !== element) {
                marker.after(element);
            }
        }
        // What the page script writes for a model: the list's text, the readout and the rolls' voices.
        const dash = '\u2014';
        document.querySelector('#model-dropdown .dropdown-selected').textContent = model?.name ?? 'Select Model';
        byId('routing-in').textContent = model?.input ?? dash;
        byId('routing-out').textContent = model?.output ?? dash;
        byId('live-in-voice').textContent = model?.input ?? '';
        byId('live-out-voice').textContent = model?.output ?? '';
        byId('live-bars').textContent = 'Bars 3\u20134';
        for (const key of document.querySelectorAll('.piano-key')) {
            const pc = Number(key.dataset.pc);
            key.classList.toggle('in-scale', ((state.mask >> pc) & 1) === 1);
            key.classList.toggle('root', pc === state.root);
        }
        byId('scale-root').textContent = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][state.root];
        await document.fonts.ready;
        // Two frames: the framework's measurements (list extras) follow the first layout. Then the
        // transitions that the new state started run to their end (the learn pulse never ends).
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        await Promise.all(document.getAnimations()
            .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
            .map((animation) => animation.finished.catch(() => {})));
    }, { mode, model, expanded, scaleMode, root, mask });
}

/**
 * Measures the page as it is shown and answers a list of problems, each a readable line: controls
 * that overlap one another or leave the window, texts that are cut off (by their own box, by a box
 * that clips them or by the window) and boxes whose content overflows them (nothing may scroll).
 */
export async function layoutProblems(page) {
    return page.evaluate(() => {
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
    });
}

/** Answers the bounding box of the element `selector` selects, in CSS pixels of the window. */
export async function boxOf(page, selector) {
    return page.evaluate((s) => {
        const { left, top, width, height, right, bottom } = document.querySelector(s).getBoundingClientRect();
        return { left, top, width, height, right, bottom };
    }, selector);
}
