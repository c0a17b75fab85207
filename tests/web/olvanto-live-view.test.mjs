// The page script's live view, scale keyboard, placements and keys in Chromium against the stand-in
// native side (fixtures/olvanto/native-standin.js). The rolls are read back from their canvases: the test
// gives them a known size and the theme tokens plain colours, so every pixel tells what was drawn there.
/* global standIn */
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openOlvantoPage } from './support/olvantoPage.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer();

// Canvas 662 x 120: the 22-pixel gutter, then 32 columns of 20 pixels.
const rollWidth = 662;
const rollHeight = 120;
const column = 20;
const x = (step) => 22 + step * column;
const palette = {
    accent: [255, 0, 0], muted: [0, 0, 255], 'line-soft': [0, 255, 0], line: [128, 128, 0], text: [0, 0, 0],
    faint: [90, 90, 90], 'f-core': [255, 0, 255], 'f-hats': [0, 255, 255], 'f-toms': [255, 128, 0], 'f-perc': [128, 0, 255],
};
const rollStyle = `
    html body { ${Object.entries(palette).map(([name, [r, g, b]]) => `--${name}: rgb(${r}, ${g}, ${b}) !important;`).join(' ')}
        --note-border: !important; }
    html body .piano-key { min-height: 12px; }
    html body .live-canvas { display: block !important; width: ${rollWidth}px !important; height: ${rollHeight}px !important; }`;

const models = [
    { name: 'Drums \u2192 Bass', input: 'drums', output: 'bass', acidStyle: false },
    { name: 'Melody \u2192 Drums', input: 'melody', output: 'drums', acidStyle: false },
    { name: 'Bass \u2192 Melody', input: 'bass', output: 'melody', acidStyle: false },
];
const pitched = 2;
const drumOut = 1;

async function open(t, { model = pitched, expectedProblems = [], config = {}, ...options } = {}) {
    const opened = await openOlvantoPage(stage.browser, stage.server.url, { config: { models, values: { model }, ...config }, ...options });
    t.after(async () => {
        const { problems } = opened;
        assert.equal(problems.length, expectedProblems.length, problems.join('\n'));
        expectedProblems.forEach((pattern, index) => assert.match(problems[index], pattern));
        await opened.context.close();
    });
    await opened.page.addStyleTag({ content: rollStyle });
    return opened.page;
}

const view = (fields) => ({ windowStart: 0, steps: 32, playing: -1, output: [], input: [], previousOutput: [], previousInput: [], ...fields });

/** Pushes a live-view object as the plug-in does and waits until the frame that draws it has run. */
function showView(page, liveView) {
    return page.evaluate((payload) => new Promise((resolve) => {
        standIn.emit('liveViewChanged', payload);
        setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(resolve)), 0);
    }), liveView);
}

/** Waits for the frame after the page's pending work (relay echoes, answers). */
const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(resolve)), 0)));

/** What was drawn at a point of a roll, in CSS pixels: a palette name, "empty" or "mixed". */
async function seen(page, canvasId, px, py) {
    const [r, g, b, a] = await page.evaluate(({ canvasId, px, py }) => {
        const canvas = document.getElementById(canvasId);
        const ratio = canvas.width / canvas.getBoundingClientRect().width;
        return [...canvas.getContext('2d').getImageData(Math.floor(px * ratio), Math.floor(py * ratio), 1, 1).data];
    }, { canvasId, px, py });
    if (a === 0) return 'empty';
    if (a < 250) return 'mixed';
    const found = Object.entries(palette).find(([, [pr, pg, pb]]) => Math.abs(pr - r) + Math.abs(pg - g) + Math.abs(pb - b) < 6);
    return found ? found[0] : 'mixed';
}

/** Many points of one roll at once: [[x, y, expected], ...]. */
async function assertSeen(page, canvasId, points) {
    const actual = [];
    for (const [px, py] of points) actual.push([px, py, await seen(page, canvasId, px, py)]);
    assert.deepEqual(actual, points);
}

const text = (page, selector) => page.locator(selector).textContent();
const calls = (page, name) => page.evaluate((wanted) => standIn.calls.filter((call) => call.name === wanted).map((call) => call.params), name);

describe('live view rolls', () => {
    test('the backing store follows the shown size and the device pixel ratio', async (t) => {
        const page = await open(t, { deviceScaleFactor: 1.75 });
        await showView(page, view({}));
        const size = await page.evaluate(() => ['live-in', 'live-out'].map((id) => {
            const canvas = document.getElementById(id);
            return [canvas.width, canvas.height];
        }));
        assert.deepEqual(size, [[Math.round(rollWidth * 1.75), Math.round(rollHeight * 1.75)], [1159, 210]]);
    });

    test('a pitched note lands on its step and pitch row, over the Note Range', async (t) => {
        const page = await open(t);
        // Note Range 48..72: 25 rows of 4.8 pixels; C3 (60) is row 12, from y 58.1 for 4 pixels.
        await showView(page, view({ output: [[4, 2, 60, 127, -1]] }));
        await assertSeen(page, 'live-out', [
            [x(4) + 2, 60, 'accent'], [x(5) + 15, 61.5, 'accent'],
            [x(4) + 2, 56, 'line-soft'], [x(4) + 2, 63, 'line-soft'],
            [x(3) + 10, 60, 'empty'], [x(6) + 10, 60, 'line-soft'],
        ]);
        // A host change of the Note Range redraws the roll: 60..63 gives four rows of 30 pixels.
        await page.evaluate(() => { standIn.hostSet('minnote', 60); standIn.hostSet('maxnote', 63); });
        await page.waitForFunction(() => document.getElementById('noteMinMax').dataset.valueMax === '63');
        await nextFrame(page);
        await assertSeen(page, 'live-out', [[x(4) + 2, 95, 'accent'], [x(4) + 2, 60, 'line-soft']]);
    });

    test('the grid: beats 2 and 4 shaded, the bar line, the playhead', async (t) => {
        const page = await open(t);
        await showView(page, view({ playing: 20 }));
        await assertSeen(page, 'live-out', [
            [x(0) + 10, 30, 'empty'], [x(4) + 10, 30, 'line-soft'], [x(8) + 10, 30, 'empty'], [x(12) + 70, 30, 'line-soft'],
            [Math.round(x(16)) - 1, 30, 'line'], [Math.round(x(16)), 30, 'line'],
            [x(20), 30, 'text'], [x(20) + 10, 30, 'line'], [x(21) + 2, 30, 'line-soft'],
        ]);
        await showView(page, view({ playing: -1 }));
        await assertSeen(page, 'live-out', [[x(20), 30, 'line-soft'], [x(20) + 10, 30, 'line-soft']]);
    });

    test('notes are cut at the gutter and at the right edge, and fade with their velocity', async (t) => {
        const page = await open(t);
        await showView(page, view({
            output: [[-2, 4, 60, 127, -1], [30, 8, 60, 127, -1], [10, 1, 72, 0, -1]],
            previousOutput: [[-2, 4, 60, 127, -1]],
        }));
        await assertSeen(page, 'live-out', [
            [10, 60, 'empty'], [x(0) + 10, 60, 'accent'], [x(31) + 19, 60, 'accent'], [x(10) + 5, 2, 'mixed'],
        ]);
        const alpha = await page.evaluate(() => document.getElementById('live-out').getContext('2d').getImageData(227, 2, 1, 1).data[3]);
        assert.ok(Math.abs(alpha - 0.45 * 255) < 3, `alpha ${alpha}`);
    });

    test('drum voices are drawn in lanes of their family colours; unknown lanes are skipped', async (t) => {
        const page = await open(t, { model: drumOut });
        // Eleven output lanes of 10.9 pixels: SD (1) is core, CH (2) hats, LT (4) toms, CY (10) perc.
        await showView(page, view({
            output: [[0, 1, 38, 127, 1], [2, 1, 42, 127, 2], [4, 1, 43, 127, 4], [6, 1, 49, 127, 10], [8, 1, 36, 127, -1], [10, 1, 36, 127, 11]],
            input: [[0, 1, 60, 127, -1]],
        }));
        const row = rollHeight / 11;
        const middle = (laneIndex) => laneIndex * row + row / 2;
        await assertSeen(page, 'live-out', [
            [x(0) + 9, middle(1), 'f-core'], [x(2) + 9, middle(2), 'f-hats'], [x(4) + 9, middle(4), 'f-toms'], [x(6) + 9, middle(10), 'f-perc'],
            [x(0) + 9, middle(0), 'empty'], [x(8) + 9, middle(0), 'empty'], [x(10) + 9, middle(10), 'empty'],
        ]);
        // The input of a melody model is pitched: one note widens to a range of 14, [53, 67], rows of 8 pixels.
        await assertSeen(page, 'live-in', [[x(0) + 9, (67 - 60) * 8 + 4, 'muted'], [x(0) + 9, (67 - 60) * 8 - 2, 'empty']]);
    });

    test('a drum input is drawn in its six lanes', async (t) => {
        const page = await open(t, { model: 0 });
        await showView(page, view({ input: [[0, 1, 36, 127, 0], [4, 1, 49, 127, 5]] }));
        await assertSeen(page, 'live-in', [[x(0) + 9, 10, 'f-core'], [x(4) + 9, 110, 'f-perc'], [x(4) + 9, 10, 'line-soft']]);
    });

    test('a sequence of views: each draws its own notes and the readout of its bars', async (t) => {
        const page = await open(t);
        assert.equal(await text(page, '#live-bars'), 'Start the transport to play along');
        await showView(page, view({ windowStart: 32, playing: 3, output: [[0, 2, 60, 127, -1]] }));
        assert.equal(await text(page, '#live-bars'), 'Bars 3\u20134');
        await assertSeen(page, 'live-out', [[x(0) + 10, 60, 'accent'], [x(8) + 10, 60, 'empty']]);
        await showView(page, view({ windowStart: 64, playing: 0, output: [[8, 2, 60, 127, -1]] }));
        assert.equal(await text(page, '#live-bars'), 'Bars 5\u20136');
        await assertSeen(page, 'live-out', [[x(0) + 10, 60, 'line'], [x(8) + 10, 60, 'accent']]);
        await showView(page, view({ windowStart: 64, playing: -1 }));
        assert.equal(await text(page, '#live-bars'), 'Start the transport to play along');
        // A payload without an output array is not a view: the last one stays.
        await showView(page, { windowStart: 96, output: 'none' });
        assert.equal(await text(page, '#live-bars'), 'Start the transport to play along');
    });

    test('malformed notes are skipped and the others drawn', async (t) => {
        const page = await open(t);
        await showView(page, view({ output: [['4', 2, 60, 127, -1], [4, 2], null, 7, [4, 2, 60, 'loud', -1], [10, 2, 60, 127, -1]], input: 'none' }));
        await assertSeen(page, 'live-out', [[x(4) + 2, 60, 'line-soft'], [x(10) + 2, 60, 'accent']]);
    });

    // A pitch of 1e16 once widened the input range one semitone at a time for ever: 1e16 - 1 is 1e16.
    test('notes outside MIDI\'s 0..127 are skipped: they neither hang the page nor stretch the rolls', { timeout: 20000 }, async (t) => {
        const page = await open(t);
        const outside = [[2, 2, 1e16, 127, -1], [4, 2, -5, 127, -1], [6, 2, 128, 127, -1], [2, 2, -1e16, 127, -1]];
        await showView(page, view({ input: [...outside, [8, 2, 60, 127, -1]], output: [...outside, [10, 2, 60, 127, -1]] }));
        // The input roll spans 53..67 around its one note, in 8-pixel rows.
        await assertSeen(page, 'live-in', [[x(2) + 2, 4, 'empty'], [x(2) + 2, 116, 'empty'], [x(8) + 2, 60, 'muted']]);
        // The output roll keeps the Note Range; nothing is pinned at its ends.
        await assertSeen(page, 'live-out', [[x(2) + 2, 2, 'empty'], [x(2) + 2, 118, 'empty'], [x(10) + 2, 60, 'accent']]);
    });

    test('the first view comes from getLiveView at load', async (t) => {
        const page = await open(t, { config: { behaviour: { getLiveView: view({ windowStart: 0, playing: 5, output: [[1, 1, 60, 127, -1]] }) } } });
        await nextFrame(page);
        assert.equal(await text(page, '#live-bars'), 'Bars 1\u20132');
        await assertSeen(page, 'live-out', [[x(1) + 5, 60, 'accent']]);
    });
});

describe('folded rolls', () => {
    const fold = (page, enabled) => page.evaluate((on) => document.getElementById('liveFold')
        .dispatchEvent(new CustomEvent('toggle', { detail: { enabled: on } })), enabled);

    test('Fold gives each pitch played a row of its own, highest first', async (t) => {
        const page = await open(t);
        const notes = [[0, 2, 60, 127, -1], [4, 2, 64, 127, -1], [8, 2, 67, 127, -1]];
        await showView(page, view({ output: notes }));
        await fold(page, true);
        await nextFrame(page);
        // Three rows of 40 pixels, notes 14 pixels tall in the middle of their row: 67, 64, 60.
        await assertSeen(page, 'live-out', [
            [x(8) + 5, 20, 'accent'], [x(4) + 5, 60, 'accent'], [x(0) + 5, 100, 'accent'],
            [x(0) + 5, 88, 'empty'], [x(0) + 5, 112, 'empty'], [x(1) + 19, 40, 'line-soft'],
        ]);
        await fold(page, false);
        await nextFrame(page);
        // Unfolded, over 48..72: 64 is row 8 (38.9 to 42.9).
        await assertSeen(page, 'live-out', [[x(4) + 5, 41, 'accent'], [x(4) + 5, 60, 'line-soft']]);
        assert.deepEqual(await calls(page, 'saveSetting'), [['liveFold', true], ['liveFold', false]]);
    });

    test('while playing, the rows are the pitches sounding in the 32 steps up to the playhead', async (t) => {
        const page = await open(t, { config: { settings: { liveFold: true } } });
        // 62 still sounds across the turn of the window; 55 ended a window ago; 70 has not started yet.
        await showView(page, view({
            playing: 4,
            previousOutput: [[-6, 4, 62, 127, -1], [-30, 2, 55, 127, -1]],
            output: [[2, 1, 64, 127, -1], [10, 1, 70, 127, -1]],
        }));
        // Rows 64 and 62, 60 pixels each; 70 is not a row, so its note is not drawn.
        await assertSeen(page, 'live-out', [[x(2) + 5, 30, 'accent'], [x(10) + 5, 30, 'empty'], [x(10) + 5, 90, 'empty']]);
    });

    test('with nothing sounding in the last 32 steps the roll falls back to the whole range', async (t) => {
        const page = await open(t, { config: { settings: { liveFold: true } } });
        await showView(page, view({ playing: 5, previousOutput: [[-30, 2, 60, 127, -1]], output: [[10, 2, 62, 127, -1]] }));
        // Over 48..72, 62 is row 10: 48.5 to 52.5.
        await assertSeen(page, 'live-out', [[x(10) + 5, 50, 'accent']]);
    });

    test('names only where they fit: every fourth of 40 pitches on 3-pixel rows', async (t) => {
        const page = await open(t, { config: { settings: { liveFold: true } } });
        await page.evaluate(() => {
            // The names of the last draw of the output roll: every draw starts by clearing it.
            window.labels = [];
            const clearRect = CanvasRenderingContext2D.prototype.clearRect;
            CanvasRenderingContext2D.prototype.clearRect = function (...area) {
                if (this.canvas.id === 'live-out') window.labels = [];
                return clearRect.apply(this, area);
            };
            const fillText = CanvasRenderingContext2D.prototype.fillText;
            CanvasRenderingContext2D.prototype.fillText = function (label, ...rest) {
                if (this.canvas.id === 'live-out') window.labels.push(label);
                return fillText.call(this, label, ...rest);
            };
        });
        await showView(page, view({ output: Array.from({ length: 40 }, (_, i) => [i % 32, 1, 40 + i, 127, -1]) }));
        const labels = await page.evaluate(() => window.labels);
        assert.deepEqual(labels, [79, 75, 71, 67, 63, 59, 55, 51, 47, 43].map((note) => standInName(note)));
    });
});

/** A root-relative mask laid on a root: rotated left by it, within 12 bits. */
function rotate(mask, root) {
    return ((mask << root) | (mask >> (12 - root))) & 0xfff;
}

/** The note names the page writes: sharps, octave floor(note / 12) - 2. */
function standInName(note) {
    return `${['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][note % 12]}${Math.floor(note / 12) - 2}`;
}

describe('scale keyboard', () => {
    const cMajor = 0b101010110101;
    const keys = (page) => page.evaluate(() => [...document.querySelectorAll('#scale-keys .piano-key')]
        .sort((a, b) => a.dataset.pc - b.dataset.pc)
        .map((key) => `${key.classList.contains('root') ? 'R' : ''}${key.classList.contains('in-scale') ? 'x' : '.'}`).join(' '));
    const setMode = async (page, mode) => {
        await page.evaluate((index) => standIn.hostSet('scalemode', index), mode);
        await page.waitForFunction((index) => document.getElementById('scalemode').dataset.value === String(index), mode);
    };
    const key = (page, pc) => page.locator(`#scale-keys .piano-key[data-pc="${pc}"]`);
    const scaleCalls = (page) => calls(page, 'setScale');

    test('the keyboard has seven white and five black keys in pitch-class order', async (t) => {
        const page = await open(t);
        const built = await page.evaluate(() => [...document.querySelectorAll('#scale-keys .piano-keys > .piano-key')]
            .map((element) => [element.className, element.dataset.pc, element.textContent, element.getAttribute('style') ?? '']));
        assert.deepEqual(built, [
            ...[[0, 'C'], [2, 'D'], [4, 'E'], [5, 'F'], [7, 'G'], [9, 'A'], [11, 'B']].map(([pc, name]) => ['piano-key white in-scale' + (pc === 0 ? ' root' : ''), String(pc), name, '']),
            ...[[1, 1], [3, 2], [6, 4], [8, 5], [10, 6]].map(([pc, gap]) => ['piano-key black in-scale', String(pc), '', `left: calc(${Number((100 / 7 * gap).toFixed(4))}%);`]),
        ]);
    });

    test('"scaleChanged" redraws the keys, the root badge, the list and the keys\' help', async (t) => {
        const page = await open(t);
        await page.evaluate((mask) => standIn.emit('scaleChanged', { root: 2, mask }), rotate(cMajor, 2));
        await page.waitForFunction(() => document.getElementById('scale-root').textContent === 'D');
        assert.equal(await keys(page), '. x Rx . x . x x . x . x');
        assert.equal(await page.locator('#scale-dropdown').getAttribute('data-value'), '21');
        assert.equal(await key(page, 2).getAttribute('data-help'), 'D (root). Click to move the scale to this root');
        assert.equal(await key(page, 6).getAttribute('data-help'), 'F# (in scale). Click to move the scale to this root');
        assert.equal(await key(page, 0).getAttribute('data-help'), 'C. Click to move the scale to this root');
        // A payload that is no scale object changes nothing.
        await page.evaluate(() => standIn.emit('scaleChanged', null));
        await nextFrame(page);
        assert.equal(await text(page, '#scale-root'), 'D');
    });

    test('notes that are no known scale on this root show "Custom"', async (t) => {
        const page = await open(t);
        await page.evaluate(() => standIn.emit('scaleChanged', { root: 0, mask: 0b1001 }));
        await page.waitForFunction(() => document.getElementById('scale-dropdown').dataset.value === '-1');
        assert.equal(await text(page, '#scale-dropdown .dropdown-selected'), 'Custom');
        assert.equal(await page.locator('#scale-menu .selected').count(), 0);
    });

    test('Edit: a click puts a key in or out with one "setScale"; the root ignores a click', async (t) => {
        const page = await open(t, { config: { behaviour: {} } });
        await page.evaluate((mask) => { standIn.scale = { root: 0, mask }; standIn.emit('scaleChanged', standIn.scale); }, cMajor);
        await setMode(page, 1);
        assert.ok((await page.evaluate(() => document.querySelector('.container').className)).includes('scale-edit'));
        await key(page, 4).click();
        assert.equal(await keys(page), 'Rx . x . . x . x . x . x');
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'setScale'));
        assert.deepEqual(await scaleCalls(page), [[0, cMajor ^ 0b10000]]);
        await key(page, 0).click();
        await nextFrame(page);
        assert.deepEqual((await scaleCalls(page)).length, 1);
        // Shift+Click on a key outside the scale makes it the root and puts it in.
        await key(page, 1).click({ modifiers: ['Shift'] });
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setScale').length === 2);
        assert.deepEqual((await scaleCalls(page))[1], [1, (cMajor ^ 0b10000) | 0b10]);
        assert.equal(await keys(page), 'x Rx x . . x . x . x . x');
        assert.match(await key(page, 5).getAttribute('data-help'), /^F \(in scale\)\. Click to put it in or out of the scale, Shift\+Click or double-click to make it the root$/);
    });

    test('Edit: a double-click makes the key the root', async (t) => {
        const page = await open(t);
        await page.evaluate((mask) => { standIn.scale = { root: 0, mask }; standIn.emit('scaleChanged', standIn.scale); }, cMajor);
        await setMode(page, 1);
        await key(page, 7).dblclick();
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setScale').length === 3);
        assert.deepEqual(await scaleCalls(page), [[0, cMajor ^ 0b10000000], [0, cMajor], [7, cMajor]]);
        assert.equal(await text(page, '#scale-root'), 'G');
    });

    test('Select: a click moves the whole scale to the key; the list lays a scale on the root', async (t) => {
        const page = await open(t);
        await page.evaluate((mask) => { standIn.scale = { root: 0, mask }; standIn.emit('scaleChanged', standIn.scale); }, cMajor);
        await page.waitForFunction(() => document.getElementById('scale-dropdown').dataset.value === '21');
        await key(page, 2).click();
        await page.waitForFunction(() => document.getElementById('scale-root').textContent === 'D');
        assert.equal(await keys(page), '. x Rx . x . x x . x . x');
        // Romanian Minor has the notes of Dorian #4, which comes first in the list: that is what it shows.
        await page.evaluate(() => document.getElementById('scale-dropdown')
            .dispatchEvent(new CustomEvent('change', { detail: { value: 36, itemValue: '36', text: 'Romanian Minor' } })));
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setScale').length === 2);
        assert.deepEqual((await scaleCalls(page))[1], [2, rotate(1741, 2)]);
        assert.equal(await text(page, '#scale-root'), 'D');
        assert.equal(await page.locator('#scale-dropdown').getAttribute('data-value'), '8');
    });

    for (const [mode, message] of [[2, 'In Auto mode the scale follows the notes coming in'], [3, 'In Learn mode the scale is played in on the learn channel']]) {
        test(`${mode === 2 ? 'Auto' : 'Learn'}: a click changes nothing and says why`, async (t) => {
            const page = await open(t);
            await setMode(page, mode);
            await key(page, 4).click();
            await page.locator('.status-bar').getByText(message).waitFor();
            assert.deepEqual(await scaleCalls(page), []);
        });
    }

    test('the keys\' help follows the learn mode, at once for the key under the pointer', async (t) => {
        const page = await open(t);
        await setMode(page, 3);
        await key(page, 0).hover();
        await page.locator('.status-bar').getByText('C (root). Hold a key on the learn channel for the root, press others to put them in or out').waitFor();
        await page.evaluate(() => standIn.hostSet('learnmode', 1));
        await page.locator('.status-bar').getByText('C (root). Press keys on the learn channel to put them in or out, the root to start over').waitFor();
    });

    test('Auto with a drum input is refused before the control framework sees the click', async (t) => {
        const page = await open(t, { model: 0 });
        await page.evaluate(() => {
            window.autoClicksSeen = 0;
            document.addEventListener('click', (event) => { if (event.target.closest('.scale-auto')) window.autoClicksSeen++; });
        });
        await page.locator('#scalemode .scale-auto').click();
        await page.locator('.status-bar').getByText('Auto needs a pitched input: this model follows drums').waitFor();
        assert.equal(await page.evaluate(() => window.autoClicksSeen), 0);
        assert.equal(await page.locator('#scalemode').getAttribute('data-value'), '0');
        assert.deepEqual(await page.evaluate(() => standIn.relaySets.filter((set) => set.name === 'scalemode')), []);
    });

    test('Auto with a drum input is refused by the keys and the wheel too, with the same message', async (t) => {
        const refused = 'Auto needs a pitched input: this model follows drums';
        const modeSets = (page) => page.evaluate(() => standIn.relaySets.filter((set) => set.name === 'scalemode').map((set) => set.value));
        const selected = (page) => page.locator('#scalemode .radio-btn.selected').textContent();
        const ways = [
            ['ArrowRight from Edit', 1, async (page) => {
                await page.locator('#scalemode').focus();
                await page.keyboard.press('ArrowRight');
            }],
            ['End from Edit', 1, async (page) => {
                await page.locator('#scalemode').focus();
                // Learn is last, Auto before it: End then ArrowLeft passes through Learn to Auto.
                await page.keyboard.press('End');
                await page.keyboard.press('ArrowLeft');
            }],
            ['a wheel notch down from Edit', 1, async (page) => {
                await page.locator('#scalemode').hover();
                await page.mouse.wheel(0, 100);
            }],
            ['a wheel notch up from Learn', 3, async (page) => {
                await page.locator('#scalemode').hover();
                await page.mouse.wheel(0, -100);
            }],
        ];
        for (const [way, from, choose] of ways) {
            await t.test(way, async (t) => {
                const page = await open(t, { model: 0 });
                await setMode(page, from);
                const before = await modeSets(page);
                await choose(page);
                await page.locator('.status-bar').getByText(refused, { exact: true }).waitFor();
                await nextFrame(page);
                assert.equal(await page.locator('#scalemode').getAttribute('data-value') === '2', false);
                assert.notEqual(await selected(page), 'Auto');
                assert.equal((await modeSets(page)).slice(before.length).includes(2), false);
                assert.equal(await page.evaluate(() => document.querySelector('.container').classList.contains('scale-auto')), false);
            });
        }
        // With a pitched input the same key reaches Auto.
        const page = await open(t);
        await setMode(page, 1);
        await page.locator('#scalemode').focus();
        await page.keyboard.press('ArrowRight');
        await page.waitForFunction(() => standIn.relaySets.some((set) => set.name === 'scalemode' && set.value === 2));
    });

    test('from the keyboard: one tab stop for the keys, arrows round the octave, Enter and Space work a key', async (t) => {
        const page = await open(t);
        await setMode(page, 1);
        const focused = () => page.evaluate(() => {
            const element = document.activeElement;
            return [element.getAttribute('role'), element.getAttribute('aria-label')];
        });
        // Back from the scale list: the keyboard's stop is its root.
        await page.locator('#scale-dropdown .dropdown-trigger').focus();
        await page.keyboard.press('Shift+Tab');
        assert.deepEqual(await focused(), ['button', 'C (root)']);
        assert.equal(await page.getByRole('group', { name: 'Scale keyboard' }).getByRole('button').count(), 12);
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await focused(), ['button', 'B (in scale)']);
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        assert.deepEqual(await focused(), ['button', 'C# (in scale)']);
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setScale').length === 1);
        assert.deepEqual(await focused(), ['button', 'C#']);
        await page.keyboard.press('Space');
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setScale').length === 2);
        await page.keyboard.press('Shift+Enter');
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setScale').length === 3);
        assert.deepEqual(await scaleCalls(page), [[0, 4095 ^ 2], [0, 4095], [1, 4095]]);
        assert.equal(await text(page, '#scale-root'), 'C#');
        // Space worked the key; it did not also go to the host.
        assert.deepEqual(await calls(page, 'forwardKeyEvent'), []);
        // Away and back: the stop stays on the key last used.
        await page.keyboard.press('Tab');
        await page.keyboard.press('Shift+Tab');
        assert.deepEqual(await focused(), ['button', 'C# (root)']);
    });

    test('an answer the page has moved past since draws nothing over the newer scale', async (t) => {
        const page = await open(t);
        await setMode(page, 1);
        // Both answers wait: the first tells the scale of the first press, the second that of the second.
        await page.evaluate(() => { standIn.behaviour.setScale = { held: { root: 0, mask: 4095 ^ 2 } }; });
        await key(page, 1).click();
        await page.evaluate(() => { standIn.behaviour.setScale = { held: { root: 2, mask: 4095 ^ 2 } }; });
        await key(page, 2).click({ modifiers: ['Shift'] });
        assert.deepEqual(await scaleCalls(page), [[0, 4095 ^ 2], [2, 4095 ^ 2]]);
        assert.equal(await text(page, '#scale-root'), 'D');
        // The plug-in answers the newer call first.
        await page.evaluate(async () => {
            const [older, newer] = standIn.waiting.splice(0);
            newer();
            older();
            await new Promise((resolve) => setTimeout(resolve, 50));
        });
        assert.equal(await text(page, '#scale-root'), 'D');
        assert.equal(await keys(page), 'x . Rx x x x x x x x x x');
    });

    test('through the control framework: a mode button and a scale picked from the list', async (t) => {
        const page = await open(t);
        await page.evaluate(() => standIn.emit('scaleChanged', { root: 2, mask: 4095 }));
        await page.waitForFunction(() => document.getElementById('scale-root').textContent === 'D');
        await page.locator('#scalemode').getByRole('radio', { name: 'Edit', exact: true }).click();
        await page.waitForFunction(() => document.querySelector('.container').classList.contains('scale-edit'));
        assert.deepEqual(await page.evaluate(() => standIn.relaySets.filter((set) => set.name === 'scalemode')), [{ name: 'scalemode', value: 1 }]);
        await page.locator('#scale-dropdown .dropdown-trigger').click();
        await page.locator('#scale-menu').getByText('Romanian Minor', { exact: true }).click();
        await page.locator('#scale-dropdown .dropdown-selected').getByText('Dorian #4', { exact: true }).waitFor();
        assert.deepEqual(await scaleCalls(page), [[2, rotate(1741, 2)]]);
        assert.equal(await text(page, '#scale-root'), 'D');
    });

    test('an answer of "setScale" that is no scale object leaves the page\'s own scale', async (t) => {
        const page = await open(t, { config: { behaviour: { setScale: true } } });
        await page.evaluate((mask) => standIn.emit('scaleChanged', { root: 0, mask }), cMajor);
        await page.waitForFunction(() => document.getElementById('scale-dropdown').dataset.value === '21');
        await key(page, 9).click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'setScale'));
        await nextFrame(page);
        assert.equal(await text(page, '#scale-root'), 'A');
    });
});

describe('placement and the expanded view', () => {
    const where = (page) => page.evaluate(() => Object.fromEntries(['model-dropdown', 'noteMinMax', 'variation', 'density', 'kit-dropdown', 'lock', 'barboundary', 'fourfloor']
        .map((id) => {
            const element = id === 'barboundary' ? document.getElementById(id).closest('.chip-group') : document.getElementById(id);
            const slot = element.closest('[id^="slot-"]');
            return [id, slot ? slot.id : `home:${element.previousSibling?.nodeType === Node.COMMENT_NODE ? element.previousSibling.data : '?'}`];
        })));
    const home = (id) => `home:${id}`;

    test('compact pitched, compact drums and expanded: each control in its place', async (t) => {
        const page = await open(t);
        assert.deepEqual(await where(page), {
            'model-dropdown': 'slot-model', noteMinMax: 'slot-noterange', variation: 'slot-pitch-variation', density: 'slot-pitch-density',
            'kit-dropdown': home('kit-dropdown'), lock: home('lock'), barboundary: home('barboundary'), fourfloor: home('fourfloor'),
        });
        await page.evaluate((index) => standIn.hostSet('model', index), drumOut);
        await page.waitForFunction(() => document.querySelector('.container').classList.contains('counter-drums'));
        assert.deepEqual(await where(page), {
            'model-dropdown': 'slot-model', noteMinMax: home('noteMinMax'), variation: 'slot-drum-variation', density: 'slot-drum-density',
            'kit-dropdown': 'slot-kit', lock: 'slot-lock', barboundary: 'slot-barboundary', fourfloor: 'slot-fourfloor',
        });
        await page.evaluate(() => document.getElementById('expandView').dispatchEvent(new CustomEvent('toggle', { detail: { enabled: true } })));
        const ids = ['model-dropdown', 'noteMinMax', 'variation', 'density', 'kit-dropdown', 'lock', 'barboundary', 'fourfloor'];
        assert.deepEqual(await where(page), Object.fromEntries(ids.map((id) => [id, home(id)])));
        // Keep stays beside Bar Boundary wherever the group goes.
        assert.equal(await page.evaluate(() => document.getElementById('keepbars').parentElement === document.getElementById('barboundary').parentElement), true);
        assert.deepEqual(await calls(page, 'setExpandedView'), [[true]]);
    });
});

describe('space bar and text focus', () => {
    test('on Linux and Windows the space bar goes to the host, except from a text field', async (t) => {
        for (const platform of ['linux', 'windows']) {
            const page = await open(t, { config: { platform: [platform] } });
            await page.locator('#newGroove').focus();
            await page.keyboard.press('Space');
            await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'forwardKeyEvent').length === 2);
            assert.deepEqual(await calls(page, 'forwardKeyEvent'), [['Space', 'down'], ['Space', 'up']]);
            // The button lost the focus and was not pressed.
            assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
            assert.deepEqual(await calls(page, 'newGroove'), []);
            await page.locator('#notebd input').focus();
            await page.keyboard.press('Space');
            await nextFrame(page);
            assert.equal((await calls(page, 'forwardKeyEvent')).length, 2);
            assert.match(await page.locator('#notebd input').inputValue(), / /);
        }
    });

    test('on macOS the space bar stays on the page and text focus is reported', async (t) => {
        const page = await open(t, { config: { platform: ['macos'] } });
        await page.locator('#notebd input').focus();
        await page.locator('#newGroove').focus();
        await page.keyboard.press('Space');
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'setTextInputFocused').length >= 3);
        assert.deepEqual((await calls(page, 'setTextInputFocused')).slice(0, 3), [[true], [false], [false]]);
        assert.deepEqual(await calls(page, 'forwardKeyEvent'), []);
    });
});
