// Opens the product's page for layout tests and pictures with the real page script against the stand-in
// native side, and puts it in the state a model gives it: the mode class on the body, the model (the
// page script then sets the container's classes and moves the controls to their compact places), the
// expanded view, the scale mode, the scale and, for pictures, a live view. `layoutProblems` measures
// what a user would see go wrong.
import { openOlvantoPage } from './olvantoPage.mjs';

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
const modelList = Object.values(models);
const scaleModes = ['select', 'edit', 'auto', 'learn'];

/**
 * Opens the page at `size` ("compact" or "expanded") with the system's colour preference `system`,
 * then arranges it (see `arrangePage`). Answers { context, page, problems } as `openOlvantoPage` does.
 */
export async function openLayoutPage(browser, server, { size = 'compact', system = 'light', viewport, mode = 'light',
    ...state } = {}) {
    const opened = await openOlvantoPage(browser, server.url, {
        viewport: viewport ?? windowSizes[size], bodyClass: mode, config: { models: modelList }, layout: true,
        beforeLoad: (page) => page.emulateMedia({ colorScheme: system }),
    });
    await arrangePage(opened.page, { mode, expanded: size === 'expanded', ...state });
    return opened;
}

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
 * Puts the page into a state as the plug-in and the user would: `mode` "light", "dark" or "" (the
 * body's mode class), `model` one of `models`, `expanded` (by the expand button), `scaleMode`
 * ("select", "edit", "auto" or "learn"), the scale as `root` and `mask`, and with `liveView` a sample
 * of notes in the rolls. Safe to call again to change the state; waits until the page shows it.
 */
export async function arrangePage(page, { mode = 'light', model = models.pitched, expanded = false, scaleMode = 'select',
    root = 0, mask = 0xab5, liveView = false } = {}) {
    const state = { mode, model: modelList.indexOf(model), expanded, scaleMode: scaleModes.indexOf(scaleMode), root, mask,
        liveView: liveView ? sampleLiveView(model) : null };
    await page.evaluate((s) => {
        document.body.className = s.mode;
        window.standIn.hostSet('model', s.model);
        window.standIn.hostSet('scalemode', s.scaleMode);
        window.standIn.emit('scaleChanged', { root: s.root, mask: s.mask });
        if (s.liveView) window.standIn.emit('liveViewChanged', s.liveView);
    }, state);
    if (await page.locator('.container').evaluate((e, wanted) => e.classList.contains('expanded') !== wanted, expanded)) {
        await page.locator('#expandView').click();
        // Away from the controls, so the status bar shows its hint rather than the help under the pointer.
        await page.mouse.move(1, 1);
    }
    await page.waitForFunction((s) => {
        const container = document.querySelector('.container');
        const name = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][s.root];
        return container.classList.contains('expanded') === s.expanded
            && container.classList.contains('counter-drums') === (s.output === 'drums')
            && container.classList.contains('cantus-drums') === (s.input === 'drums')
            && container.classList.contains(`scale-${s.scaleModeName}`)
            && document.getElementById('scale-root').textContent === name
            && document.querySelector(`.piano-key[data-pc="${s.root}"]`)?.classList.contains('root');
    }, { ...state, input: model.input, output: model.output, scaleModeName: scaleMode });
    await page.evaluate(async () => {
        await document.fonts.ready;
        // Two frames: the framework's measurements and the rolls follow the first layout. Then the
        // transitions that the new state started run to their end (the learn pulse never ends).
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        await Promise.all(document.getAnimations()
            .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
            .map((animation) => animation.finished.catch(() => {})));
    });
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
