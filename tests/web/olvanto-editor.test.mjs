// The editor's page against the real editor behind the web view layer: the real processor with the shipped
// models and its editor, served headless by build/tests/olvanto_editor_render_host, while a render thread
// plays it in real time. Every bound control moves its parameter as the host sees it and a host change
// moves the control; the model list drives the routing readout and the state classes; the status bar
// shows help and the export's error; and, with the transport running, the rolls show the notes the
// processor generated. Leaves build/test-pictures/olvanto-editor-live.png (the page) and
// olvanto-editor-rolls.png (the two rolls) to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser } from './support/browser.mjs';
import { hostValue, startEditorHost } from './support/editorHost.mjs';
import { buildDir } from './support/modules.mjs';
import { relayTable } from './support/relayTable.mjs';

const host = await startEditorHost();
const skip = host.root ? false : 'the processor has no editor in this build yet';

let browser;
before(async () => { if (!skip) browser = await launchBrowser(); });
after(async () => {
    await browser?.close();
    await host.close();
});

// The rolls' size, which the layout stylesheet gives them in the product.
const rollStyle = 'html body .live-canvas { display: block !important; width: 900px !important; height: 150px !important; }';

async function openEditorPage(t) {
    const context = await browser.newContext({ viewport: { width: 1240, height: 785 } });
    const page = await context.newPage();
    const problems = [];
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    // The layout stylesheet served empty: every control shown and reachable in either view (the layout
    // has its own tests).
    await context.route('**/olvanto.css', (route) => route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
    t.after(async () => {
        assert.deepEqual(problems, []);
        await context.close();
    });
    await page.goto(host.root);
    await page.waitForFunction(() => !document.body.classList.contains('loading'));
    await page.addStyleTag({ content: rollStyle });
    return page;
}

/** Waits until `check` answers true, asking again every 25 ms, for at most `timeoutMs`. */
async function eventually(check, what, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        if (await check()) return;
        if (Date.now() > deadline) throw new Error(`never happened: ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 25));
    }
}

/** Calls a native function of the editor from the page, through the page module. */
const callNative = (page, name, ...args) => page.evaluate(async ({ name, args }) => {
    const Juce = await import('./index.js');
    return Juce.getNativeFunction(name)(...args);
}, { name, args });

const plain = (value) => (typeof value === 'boolean' ? Number(value) : value);

describe('the page against the real editor', { skip }, () => {
    // Before the transport has ever run there is nothing to export.
    test('an export before anything played shows the editor\'s error in the status bar', async (t) => {
        const page = await openEditorPage(t);
        await page.locator('#midiDrag').click();
        await page.locator('.status-bar').getByText('Nothing to export yet: play the transport first').waitFor();
    });

    test('hovering a control shows its help text', async (t) => {
        const page = await openEditorPage(t);
        await page.locator('#newGroove').hover();
        await page.locator('.status-bar').getByText(/^New groove: what Variation keeps/).waitFor();
    });

    test('every relay: a host change moves its control, a user change moves the parameter the host sees', async (t) => {
        const page = await openEditorPage(t);
        for (const row of relayTable) {
            await t.test(row.relay, async () => {
                assert.equal(await host.command(`set ${row.relay} ${plain(row.host)}`), 'ok');
                await page.waitForFunction(({ control, attribute, shown }) =>
                    document.getElementById(control).getAttribute(attribute) === shown, row, { timeout: 5000 })
                    .catch(() => {});
                assert.equal(await page.locator(`#${row.control}`).getAttribute(row.attribute), row.shown);
                await page.evaluate(({ control, event, detail }) =>
                    document.getElementById(control).dispatchEvent(new CustomEvent(event, { detail })), row);
                const wanted = plain(row.taken);
                await eventually(async () => Math.abs(await hostValue(host, row.relay) - wanted) < 1e-4,
                    `${row.relay} = ${wanted} (it is ${await hostValue(host, row.relay)})`);
            });
        }
    });

    test('choosing a model updates the routing readout and the state classes', async (t) => {
        const page = await openEditorPage(t);
        const models = await callNative(page, 'initModels');
        assert.equal(await page.locator('#model-menu .dropdown-item').count(), models.length);
        const classes = () => page.evaluate(() => ['cantus-drums', 'counter-drums']
            .filter((name) => document.querySelector('.container').classList.contains(name)));
        const voice = { drums: 'Drums', bass: 'Bass', melody: 'Melody', fx: 'FX' };
        for (const [input, output, expected] of [['melody', 'drums', ['counter-drums']], ['drums', 'bass', ['cantus-drums']],
            ['bass', 'melody', []]]) {
            const index = models.findIndex((model) => model.input === input && model.output === output);
            assert.ok(index >= 0, `a shipped ${input} to ${output} model`);
            await page.locator('#model-dropdown .dropdown-trigger').click();
            await page.locator('#model-menu .dropdown-item').nth(index).click();
            await page.locator('#routing-out').getByText(voice[output], { exact: true }).waitFor();
            assert.equal(await page.locator('#routing-in').textContent(), voice[input]);
            assert.deepEqual(await classes(), expected);
            assert.equal(await hostValue(host, 'model'), index);
        }
    });

    test('a key of the scale keyboard moves the plug-in\'s scale', async (t) => {
        const page = await openEditorPage(t);
        assert.equal(await host.command('set scalemode 0'), 'ok');
        await page.waitForFunction(() => document.querySelector('.container').classList.contains('scale-select'));
        await page.locator('#scale-keys .piano-key[data-pc="2"]').click();
        await eventually(async () => await hostValue(host, 'scaleroot') === 2, 'the scale root D');
        assert.equal(await page.locator('#scale-root').textContent(), 'D');
        assert.deepEqual(await callNative(page, 'getScale'), { root: 2, mask: 4095 });
        // Edit: the key E goes out of the chromatic scale, which is then no known scale.
        assert.equal(await host.command('set scalemode 1'), 'ok');
        await page.waitForFunction(() => document.querySelector('.container').classList.contains('scale-edit'));
        await page.locator('#scale-keys .piano-key[data-pc="4"]').click();
        await eventually(async () => (await callNative(page, 'getScale')).mask === (4095 & ~(1 << 4)), 'E out of the scale');
        await page.locator('#scale-dropdown .dropdown-selected').getByText('Custom', { exact: true }).waitFor();
    });

    // Keys only: Tab and Shift+Tab to move, the controls' own keys to change them.
    test('from the keyboard alone: every control is reached and each change is the plug-in\'s', async (t) => {
        const page = await openEditorPage(t);
        for (const [id, value] of [['scalemode', 0], ['continuity', 0.5], ['minduration', 1], ['maxduration', 16], ['model', 0], ['exportbars', 2]]) {
            assert.equal(await host.command(`set ${id} ${value}`), 'ok');
        }
        // C chromatic, whatever the tests before left.
        await callNative(page, 'setScale', 0, 4095);
        await page.reload();
        await page.waitForFunction(() => !document.body.classList.contains('loading'));
        await page.waitForFunction(() => document.getElementById('continuity').dataset.value === '50'
            && document.getElementById('exportbars').dataset.value === '2');
        const focused = () => page.evaluate(() => {
            const element = document.activeElement;
            if (!element || element === document.body) return 'body';
            const owner = element.closest('[id]');
            const visible = element.getClientRects().length > 0 && !element.closest('[inert]');
            return `${owner?.id ?? ''}|${element.getAttribute('aria-label') ?? ''}${visible ? '' : '|hidden'}`;
        });

        // The whole page forwards, then back: the same stops in reverse, each shown and none behind a box.
        const forwards = [];
        for (let i = 0; i < 120; i++) {
            await page.keyboard.press('Tab');
            const now = await focused();
            if (now === forwards[0] || now === 'body') break;
            forwards.push(now);
        }
        assert.ok(forwards.length < 120, 'the walk comes round');
        assert.deepEqual(forwards.filter((stop) => stop.endsWith('|hidden')), []);
        const ids = forwards.map((stop) => stop.split('|')[0]);
        for (const id of ['newGroove', 'expandView', 'midiDrag', 'model-dropdown', 'continuity', 'durationMinMax',
            'noteMinMax', 'scale-keys', 'scale-dropdown', 'scalemode', 'learnmode', 'learnchannel', 'kit-dropdown', 'notebd',
            'minvelbd', 'liveFold', 'exportbars']) {
            assert.ok(ids.includes(id), `${id} in ${ids.join(' ')}`);
        }
        assert.equal(forwards[0], '|About Vorn Olvanto');
        assert.equal(ids.filter((id) => id === 'scale-keys').length, 1, 'the keyboard is one stop');
        const backwards = [];
        for (let i = 0; i < forwards.length - 1; i++) {
            await page.keyboard.press('Shift+Tab');
            backwards.push(await focused());
        }
        // From the first stop, where the walk came round to, back to the last and on.
        assert.deepEqual(backwards, forwards.slice(1).reverse());

        const tabTo = async (wanted, key = 'Tab') => {
            for (let i = 0; i < 120; i++) {
                if ((await focused()).startsWith(wanted)) return;
                await page.keyboard.press(key);
            }
            assert.fail(`${wanted} never got the focus`);
        };
        const hostHas = (id, wanted) => eventually(async () => Math.abs(await hostValue(host, id) - wanted) < 1e-4,
            `${id} = ${wanted}`);

        // The About box: in with Enter, round inside with Tab, out with Escape, back on the logo.
        await tabTo('|About Vorn Olvanto', 'Shift+Tab');
        await page.keyboard.press('Enter');
        await page.locator('#about-modal.active').waitFor();
        await page.locator('#about-version').getByText(/^Version /).waitFor();
        for (let i = 0; i < 6; i++) {
            await page.keyboard.press('Tab');
            assert.ok(await page.evaluate(() => document.getElementById('about-modal').contains(document.activeElement)));
        }
        await page.keyboard.press('Escape');
        assert.equal(await focused(), '|About Vorn Olvanto');

        await tabTo('model-dropdown');
        await page.keyboard.press('ArrowDown');
        await hostHas('model', 1);
        await tabTo('continuity');
        await page.keyboard.press('ArrowRight');
        await hostHas('continuity', 0.51);
        // The new model brought its own durations: the key moves the low end up from those, once the page
        // shows them.
        const lowestDuration = await hostValue(host, 'minduration');
        await page.waitForFunction((low) => document.getElementById('durationMinMax').dataset.valueMin === String(low),
            lowestDuration);
        await tabTo('durationMinMax');
        await page.keyboard.press('ArrowRight');
        await hostHas('minduration', lowestDuration + 1);
        await tabTo('scale-keys');
        assert.equal(await focused(), 'scale-keys|C (root)');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('Enter');
        await hostHas('scaleroot', 2);
        await page.locator('#scale-root').getByText('D', { exact: true }).waitFor();
        await tabTo('scalemode');
        await page.keyboard.press('ArrowRight');
        await hostHas('scalemode', 1);
        await tabTo('exportbars');
        await page.keyboard.press('ArrowRight');
        await hostHas('exportbars', 3);
        // Shift+Tab back to the keyboard: its stop is the key last used, and Edit now puts keys in or out.
        await tabTo('scale-keys', 'Shift+Tab');
        assert.equal(await focused(), 'scale-keys|D (root)');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('Enter');
        await eventually(async () => (await callNative(page, 'getScale')).mask === (4095 & ~(1 << 3)), 'D# out of the scale');
    });

    test('with the transport running, the rolls show the notes the processor generated', async (t) => {
        const page = await openEditorPage(t);
        const models = await callNative(page, 'initModels');
        const index = models.findIndex((model) => model.input === 'drums' && model.output === 'bass');
        assert.equal(await host.command(`set model ${index}`), 'ok');
        // Every bar plays, whatever the tests before left.
        assert.equal(await host.command('set playeverybar 1'), 'ok');
        assert.equal(await host.command('set shiftbar 0'), 'ok');
        await page.locator('#routing-out').getByText('Bass', { exact: true }).waitFor();
        assert.equal(await host.command('play'), 'ok');
        // Into the second window, well past its middle, so that it holds notes of both voices.
        await eventually(async () => {
            const view = await callNative(page, 'getLiveView');
            return view.windowStart >= 32 && view.playing >= 24 && view.output.length > 0;
        }, 'a live view with generated notes', 30000);
        await page.locator('#live-bars').getByText(/^Bars \d+\u2013\d+$/).waitFor();
        const pictures = path.join(buildDir, 'test-pictures');
        await mkdir(pictures, { recursive: true });
        await page.screenshot({ path: path.join(pictures, 'olvanto-editor-live.png'), fullPage: true });
        await page.locator('.live-rolls').screenshot({ path: path.join(pictures, 'olvanto-editor-rolls.png') });
        assert.equal(await host.command('stop'), 'ok');
        await page.locator('#live-bars').getByText(/^Bars \d+\u2013\d+$/).waitFor();

        // Stopped, the page keeps the last window. With the grid made transparent every note's middle is
        // the note's own colour; compare with the editor's own answer.
        await page.addStyleTag({ content: 'html body { --line-soft: transparent !important; --line: transparent !important; --text: transparent !important; }' });
        await page.setViewportSize({ width: 1200, height: 785 });
        // Stopping sends the view at once and the released notes after it: wait until it holds still.
        let view = null;
        await eventually(async () => {
            const latest = await callNative(page, 'getLiveView');
            const still = latest.playing === -1 && JSON.stringify(latest) === JSON.stringify(view);
            view = latest;
            return still;
        }, 'the stopped view holding still');
        await page.waitForFunction(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
        const misses = await page.evaluate((liveView) => {
            const style = getComputedStyle(document.body);
            const rgbOf = (token) => {
                const probe = document.createElement('canvas').getContext('2d');
                probe.fillStyle = style.getPropertyValue(token).trim() || '#888';
                probe.fillRect(0, 0, 1, 1);
                return [...probe.getImageData(0, 0, 1, 1).data].slice(0, 3);
            };
            const check = (canvasId, notes, middleOf, token) => {
                const canvas = document.getElementById(canvasId);
                const { width, height } = canvas.getBoundingClientRect();
                const column = (width - 22) / 32;
                const wanted = rgbOf(token);
                const context = canvas.getContext('2d');
                return notes.filter((note) => note[0] >= 0 && note[0] + 0.5 < 32).flatMap((note) => {
                    // A pixel inside the note's left end: every note is at least 2 pixels wide.
                    const x = 22 + note[0] * column + 2;
                    const y = middleOf(note, height);
                    const [r, g, b, a] = context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
                    const near = a > 0 && Math.abs(r - wanted[0]) + Math.abs(g - wanted[1]) + Math.abs(b - wanted[2]) < 12;
                    return near ? [] : [{ canvasId, note, at: [x, y], seen: [r, g, b, a], wanted }];
                });
            };
            const ends = ['data-value-min', 'data-value-max'].map((name) => Number(document.getElementById('noteMinMax').getAttribute(name)));
            const [low, high] = [Math.min(...ends), Math.max(...ends)];
            const rows = high - low + 1;
            const pitched = (note, height) => (high - Math.min(high, Math.max(low, note[2]))) * (height / rows) + 0.5 + Math.max(4, height / rows - 1) / 2;
            const inputLane = (note, height) => note[4] * (height / 6) + 1.5 + (height / 6 - 3) / 2;
            const laneTokens = ['--f-core', '--f-core', '--f-hats', '--f-hats', '--f-toms', '--f-perc'];
            return [
                ...check('live-out', liveView.output, pitched, '--accent'),
                ...laneTokens.flatMap((token, lane) => check('live-in', liveView.input.filter((note) => note[4] === lane), inputLane, token)),
            ];
        }, view);
        assert.ok(view.output.length > 0 && view.input.length > 0, JSON.stringify(view));
        assert.deepEqual(misses, []);
    });
});
