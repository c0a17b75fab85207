// The editor page's script in Chromium against a stand-in native side (fixtures/olvanto/native-standin.js):
// every control bound to its relay both ways, the range defaults, the model and kit lists with the
// routing readout and the container's state classes, the status bar's help and messages, the MIDI
// export, the two settings, the About box and the order of the start-up calls.
/* global standIn */
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { productVersion } from './support/modules.mjs';
import { openOlvantoPage } from './support/olvantoPage.mjs';
import { relayTable } from './support/relayTable.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer();

/** Opens the page for one test; the console errors it gives must match `expectedProblems`, in order. */
async function open(t, { expectedProblems = [], ...options } = {}) {
    const opened = await openOlvantoPage(stage.browser, stage.server.url, options);
    t.after(async () => {
        const { problems } = opened;
        assert.equal(problems.length, expectedProblems.length, problems.join('\n'));
        expectedProblems.forEach((pattern, index) => assert.match(problems[index], pattern));
        await opened.context.close();
    });
    return opened.page;
}

/** What the control framework sends when the user changes a control: a non-bubbling event on it. */
function userChange(page, id, type, detail) {
    return page.evaluate(({ id, type, detail }) => {
        document.getElementById(id).dispatchEvent(new CustomEvent(type, { detail }));
    }, { id, type, detail });
}

const lastSet = (page, name) => page.evaluate((relay) => standIn.relaySets.filter((set) => set.name === relay).at(-1)?.value, name);
const attribute = (page, selector, name) => page.locator(selector).getAttribute(name);
const text = (page, selector) => page.locator(selector).textContent();
const calls = (page, name) => page.evaluate((wanted) => standIn.calls.filter((call) => call.name === wanted).map((call) => call.params), name);
/** Sends the held answer and waits until the page has handled it (its next turns have run). */
const answerHeld = (page) => page.evaluate(() => new Promise((resolve) => {
    standIn.waiting.shift()();
    setTimeout(() => setTimeout(resolve, 0), 0);
}));
const containerClasses = (page) => page.evaluate(() => [...document.querySelector('.container').classList].filter((name) => name !== 'container').sort());

describe('bindings', () => {
    test('the table covers every relay the plug-in registers, each once', async (t) => {
        const page = await open(t);
        const registered = await page.evaluate(() => {
            const data = window.__JUCE__.initialisationData;
            return [...data.__juce__sliders, ...data.__juce__toggles, ...data.__juce__comboBoxes].sort();
        });
        assert.equal(relayTable.length, 47);
        assert.deepEqual(relayTable.map((row) => row.relay).sort(), registered);
    });

    test('every relay: a host change moves its control, a user change moves its parameter', async (t) => {
        const page = await open(t);
        for (const row of relayTable) {
            await t.test(row.relay, async () => {
                await page.evaluate(({ relay, host }) => standIn.hostSet(relay, host), row);
                await page.waitForFunction(({ control, attribute, shown }) =>
                    document.getElementById(control).getAttribute(attribute) === shown, row, { timeout: 2000 })
                    .catch(() => {});
                assert.equal(await attribute(page, `#${row.control}`, row.attribute), row.shown);
                await userChange(page, row.control, row.event, row.detail);
                const taken = await lastSet(page, row.relay);
                if (typeof row.taken === 'number') assert.ok(Math.abs(taken - row.taken) < 1e-6, `${row.relay} took ${taken}`);
                else assert.equal(taken, row.taken);
            });
        }
    });

    test('the plug-in\'s first values are shown once its relays answer', async (t) => {
        const page = await open(t, { config: { values: { continuity: 0.25, minnote: 36, maxnote: 96, barboundary: true, exportbars: 3 } } });
        assert.equal(await attribute(page, '#continuity', 'data-value'), '25');
        assert.equal(await attribute(page, '#noteMinMax', 'data-value-min'), '36');
        assert.equal(await attribute(page, '#noteMinMax', 'data-value-max'), '96');
        assert.equal(await attribute(page, '#barboundary', 'data-toggle'), 'true');
        assert.equal(await attribute(page, '#exportbars', 'data-value'), '3');
    });

    test('a user change sends the value alone, never a drag gesture', async (t) => {
        const page = await open(t);
        await userChange(page, 'continuity', 'change', { value: 12 });
        await userChange(page, 'noteMinMax', 'change', { valueMin: 50, valueMax: 70 });
        assert.deepEqual(await page.evaluate(() => standIn.gestures), []);
        assert.deepEqual([await lastSet(page, 'minnote'), await lastSet(page, 'maxnote')], [50, 70]);
    });

    test('the ranges reset to the plug-in\'s defaults, or to their whole range without them', async (t) => {
        const defaults = { minduration: 2 / 15, maxduration: 8 / 15, minnote: 36 / 127, maxnote: 96 / 127, continuity: 0.9 };
        const page = await open(t, { config: { behaviour: { getParameterDefaults: defaults } } });
        const read = (id) => page.evaluate((control) => {
            const element = document.getElementById(control);
            return [element.getAttribute('data-default-min'), element.getAttribute('data-default-max')];
        }, id);
        assert.deepEqual(await read('durationMinMax'), ['3', '9']);
        assert.deepEqual(await read('noteMinMax'), ['36', '96']);

        const bare = await open(t, { config: { behaviour: { getParameterDefaults: true } } });
        assert.equal(await attribute(bare, '#noteMinMax', 'data-default-min'), null);
        assert.equal(await attribute(bare, '#durationMinMax', 'data-default-max'), null);
    });
});

describe('model list, routing and state classes', () => {
    const models = [
        { name: 'Drums \u2192 Bass', input: 'drums', output: 'bass', acidStyle: true },
        { name: 'Melody \u2192 Drums', input: 'melody', output: 'drums', acidStyle: false },
        { name: 'Bass \u2192 Melody', input: 'bass', output: 'melody', acidStyle: false },
    ];
    const readout = (page) => page.evaluate(() => ['routing-in', 'routing-out', 'live-in-voice', 'live-out-voice']
        .map((id) => document.getElementById(id).textContent));

    test('the list holds the models in choice order and the readout follows the chosen one', async (t) => {
        const page = await open(t, { config: { models } });
        const items = await page.evaluate(() => [...document.querySelectorAll('#model-menu .dropdown-item')]
            .map((item) => [item.dataset.value, item.textContent]));
        assert.deepEqual(items, models.map((model, index) => [String(index), model.name]));
        assert.deepEqual(await readout(page), ['Drums', 'Bass', 'Drums', 'Bass']);
        assert.deepEqual(await containerClasses(page), ['acid-style', 'cantus-drums', 'scale-select']);

        await page.evaluate(() => standIn.hostSet('model', 1));
        await page.waitForFunction(() => document.getElementById('routing-in').textContent === 'Melody');
        assert.deepEqual(await readout(page), ['Melody', 'Drums', 'Melody', 'Drums']);
        assert.deepEqual(await containerClasses(page), ['counter-drums', 'scale-select']);
        assert.equal(await attribute(page, '#model-dropdown', 'data-value'), '1');

        // Chosen on the page: the readout follows at once, without waiting for the plug-in.
        await userChange(page, 'model-dropdown', 'change', { value: 2, itemValue: '2', text: models[2].name });
        assert.deepEqual(await readout(page), ['Bass', 'Melody', 'Bass', 'Melody']);
        assert.deepEqual(await containerClasses(page), ['scale-select']);
        assert.equal(await lastSet(page, 'model'), 2);
    });

    test('voice names the page does not know are shown as they come', async (t) => {
        const page = await open(t, { config: { models: [{ name: 'Odd', input: 'choir', output: '', acidStyle: false }] } });
        assert.deepEqual(await readout(page), ['choir', '', 'choir', '']);
    });

    for (const [name, initModels] of [['no models', []], ['a choice past the list', [models[0]]]]) {
        test(`${name}: em dashes and no state classes`, async (t) => {
            const page = await open(t, { config: { models, values: { model: 2 }, behaviour: { initModels } } });
            assert.deepEqual(await readout(page), ['\u2014', '\u2014', '', '']);
            assert.deepEqual(await containerClasses(page), ['scale-select']);
            assert.equal(await page.locator('#model-menu .dropdown-item').count(), initModels.length);
        });
    }
});

describe('kit list', () => {
    test('filled from the kit choices, showing and marking the plug-in\'s kit', async (t) => {
        const page = await open(t, { config: { values: { drumkit: 1 } } });
        const state = () => page.evaluate(() => ({
            items: [...document.querySelectorAll('#kit-menu .dropdown-item')].map((item) => [item.dataset.value, item.textContent, item.classList.contains('selected')]),
            value: document.getElementById('kit-dropdown').dataset.value,
            shown: document.querySelector('#kit-dropdown .dropdown-selected').textContent,
        }));
        assert.deepEqual(await state(), {
            items: [['0', 'General', false], ['1', 'House', true], ['2', 'Breaks', false]], value: '1', shown: 'House',
        });
        await page.evaluate(() => standIn.hostSet('drumkit', 2));
        await page.waitForFunction(() => document.getElementById('kit-dropdown').dataset.value === '2');
        assert.deepEqual((await state()).shown, 'Breaks');
        assert.deepEqual((await state()).items.map((item) => item[2]), [false, false, true]);
    });
});

describe('status bar', () => {
    const statusBar = (page) => page.locator('.status-bar');

    test('shows the help of what the pointer is over or the focus is in, the nearest first', async (t) => {
        const page = await open(t);
        await page.locator('#continuity').hover();
        await assert.doesNotReject(statusBar(page).getByText(/^How closely the generated part keeps/).waitFor());
        await page.locator('.routing-arrow').hover();
        await statusBar(page).getByText(/^The voice Olvanto listens to/).waitFor();
        await page.locator('.brand-name').hover();
        await page.waitForFunction(() => document.querySelector('.status-bar').textContent === '');
        await page.locator('#newGroove').focus();
        await statusBar(page).getByText(/^New groove: what Variation keeps/).waitFor();
    });

    test('a message holds the bar for 4000 ms, a second one restarts the time, then the help comes back', async (t) => {
        const page = await open(t, { beforeLoad: (p) => p.clock.install() });
        await page.locator('#newGroove').click();
        const groove = 'New groove from the next bar: the same input now gets something new';
        await statusBar(page).getByText(groove).waitFor();
        // Help is not followed while a message shows.
        await page.locator('#continuity').hover();
        await page.clock.runFor(3000);
        assert.equal(await statusBar(page).textContent(), groove);
        await page.locator('#midiDrag').click();
        await statusBar(page).getByText('Nothing to export yet: play the transport first').waitFor();
        await page.clock.runFor(3000);
        assert.equal(await statusBar(page).textContent(), 'Nothing to export yet: play the transport first');
        await page.clock.runFor(1100);
        // The help shown is that of the element found before the first message.
        await statusBar(page).getByText(/^New groove: what Variation keeps/).waitFor();
    });

    test('text from the plug-in is shown as text', async (t) => {
        const page = await open(t, { config: { behaviour: { exportMIDI: { success: false, error: '<b id="injected">x</b>' } } } });
        await page.locator('#midiDrag').click();
        await statusBar(page).getByText('<b id="injected">x</b>').waitFor();
        assert.equal(await page.locator('#injected').count(), 0);
    });
});

describe('MIDI export', () => {
    const exportCases = [
        ['a saved file shows its path', { success: true, filePath: '/home/u/Music/groove.mid' }, 'MIDI file saved to /home/u/Music/groove.mid'],
        ['nothing to export shows the plug-in\'s text', { success: false, error: 'Nothing to export yet: play the transport first' }, 'Nothing to export yet: play the transport first'],
        ['a failed copy shows the plug-in\'s text', { success: false, error: 'Failed to save file' }, 'Failed to save file'],
        ['a cancelled dialog shows nothing', { success: false, error: 'User cancelled' }, null],
    ];
    for (const [name, answer, shown] of exportCases) {
        test(`click: ${name}`, async (t) => {
            const page = await open(t, { config: { behaviour: { exportMIDI: { held: answer } } } });
            await page.locator('#midiDrag').hover();
            await page.locator('#midiDrag').click();
            await page.waitForFunction(() => standIn.waiting.length === 1);
            await answerHeld(page);
            if (shown) assert.equal(await text(page, '.status-bar'), shown);
            else assert.match(await text(page, '.status-bar'), /^Drag to your DAW/);
            assert.deepEqual(await calls(page, 'exportMIDI'), [[]]);
        });
    }

    test('a drag hands the file to the plug-in\'s drag, shows only failures, and is not also a click', async (t) => {
        const page = await open(t, { config: { behaviour: { exportAndDragMidi: { success: true, filePath: '/tmp/vorn_olvanto_export.mid' } } } });
        const drag = async () => {
            const box = await page.locator('#midiDrag').boundingBox();
            await page.mouse.move(box.x + 10, box.y + 10);
            await page.mouse.down();
            await page.mouse.move(box.x + 20, box.y + 20, { steps: 5 });
            await page.mouse.up();
        };
        assert.equal(await page.locator('#midiDrag').getAttribute('draggable'), 'true');
        await drag();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'exportAndDragMidi'));
        assert.match(await text(page, '.status-bar'), /^Drag to your DAW/);
        await page.evaluate(() => { standIn.behaviour.exportAndDragMidi = { success: false, error: 'Nothing to export yet: play the transport first' }; });
        await drag();
        await page.locator('.status-bar').getByText('Nothing to export yet: play the transport first').waitFor();
        assert.equal((await calls(page, 'exportAndDragMidi')).length, 2);
        assert.deepEqual(await calls(page, 'exportMIDI'), []);
        // A plain click afterwards still saves.
        await page.locator('#midiDrag').click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'exportMIDI'));
    });

    test('a drag released away from the button leaves the next click and Enter to save', async (t) => {
        const page = await open(t, { config: { behaviour: { exportAndDragMidi: { success: true, filePath: '/tmp/vorn_olvanto_export.mid' } } } });
        const dragAway = async () => {
            const box = await page.locator('#midiDrag').boundingBox();
            await page.mouse.move(box.x + 10, box.y + 10);
            await page.mouse.down();
            await page.mouse.move(box.x - 200, box.y + 300, { steps: 8 });
            await page.mouse.up();
        };
        const saves = async () => (await calls(page, 'exportMIDI')).length;
        await dragAway();
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'exportAndDragMidi').length === 1);
        await page.locator('#midiDrag').click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'exportMIDI'));
        await dragAway();
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'exportAndDragMidi').length === 2);
        await page.locator('#midiDrag').focus();
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'exportMIDI').length === 2);
        assert.equal(await saves(), 2);
    });

    test('a failed call is logged, not shown', async (t) => {
        const page = await open(t, { config: { behaviour: { exportMIDI: 'throw' } }, expectedProblems: [/^console: Error calling exportMIDI:/] });
        await page.locator('#midiDrag').hover();
        await page.locator('#midiDrag').click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'exportMIDI'));
        assert.match(await text(page, '.status-bar'), /^Drag to your DAW/);
    });

    test('the page is never a drop target', async (t) => {
        const page = await open(t);
        const refused = await page.evaluate(() => ['dragover', 'dragenter'].map((type) => {
            const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
            document.getElementById('live-panel').dispatchEvent(event);
            return [event.defaultPrevented, event.dataTransfer.dropEffect];
        }));
        assert.deepEqual(refused, [[true, 'none'], [true, 'none']]);
    });
});

describe('settings', () => {
    for (const [stored, on] of [[true, true], ['true', true], [false, false], ['yes', false], [1, false]]) {
        test(`a stored ${JSON.stringify(stored)} turns Fold and the expanded view ${on ? 'on' : 'off'}`, async (t) => {
            const page = await open(t, { config: { settings: { liveFold: stored, expandedView: stored } } });
            assert.equal(await attribute(page, '#liveFold', 'data-toggle'), String(on));
            assert.equal(await attribute(page, '#expandView', 'data-toggle'), String(on));
            assert.equal((await containerClasses(page)).includes('expanded'), on);
            assert.deepEqual(await calls(page, 'setExpandedView'), [[on]]);
        });
    }

    test('nothing stored leaves both off and asks for no window size', async (t) => {
        const page = await open(t);
        assert.deepEqual(await calls(page, 'loadSetting'), [['liveFold'], ['expandedView']]);
        assert.equal(await attribute(page, '#liveFold', 'data-toggle'), 'false');
        assert.deepEqual(await calls(page, 'setExpandedView'), []);
    });

    test('switching Fold or the view saves it; the view also sizes the window', async (t) => {
        const page = await open(t);
        await userChange(page, 'liveFold', 'toggle', { enabled: true });
        await userChange(page, 'expandView', 'toggle', { enabled: true });
        await page.waitForFunction(() => standIn.calls.filter((call) => call.name === 'saveSetting').length === 2);
        assert.deepEqual(await calls(page, 'saveSetting'), [['liveFold', true], ['expandedView', true]]);
        assert.deepEqual(await calls(page, 'setExpandedView'), [[true]]);
        assert.ok((await containerClasses(page)).includes('expanded'));
        assert.equal(await attribute(page, '#expandView', 'data-toggle'), 'true');
    });
});

describe('start-up', () => {
    test('the page\'s calls at load come in order, and it shows once its four answers are in', async (t) => {
        const page = await open(t);
        const names = await page.evaluate(() => standIn.calls.map((call) => call.name));
        assert.deepEqual(names.slice(0, 8), ['getParameterDefaults', 'initModels', 'loadSetting', 'getLiveView', 'getScales',
            'loadSetting', 'getProductInfo', 'getScale']);
        assert.equal(await page.evaluate(() => document.body.classList.contains('loading')), false);
    });

    test('the page does not wait for the calls it does not need to show itself', async (t) => {
        const page = await open(t, { config: { behaviour: { getParameterDefaults: 'silent', getProductInfo: 'silent', getLiveView: 'silent' } } });
        assert.equal(await page.evaluate(() => document.body.classList.contains('loading')), false);
        assert.equal(await text(page, '#about-version'), 'Version');
    });

    test('failed calls at load are logged with their own words and the page still shows', async (t) => {
        const page = await open(t, {
            config: { behaviour: { getParameterDefaults: 'throw', getProductInfo: 'throw', loadSetting: 'throw' } },
            expectedProblems: [/^console: Error loading parameter defaults:/, /^console: Error loading product info:/],
        });
        assert.equal(await attribute(page, '#liveFold', 'data-toggle'), 'false');
    });
});

describe('About box, links and new groove', () => {
    test('the logo opens the About box with the version and the theme list', async (t) => {
        const page = await open(t);
        assert.equal(await text(page, '#about-version'), `Version ${productVersion}`);
        assert.deepEqual(await calls(page, 'getThemes'), []);
        await page.locator('.logo').click();
        await page.waitForFunction(() => document.getElementById('about-modal').classList.contains('active'));
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'getThemes'));
        await page.locator('.modal-close').click();
        assert.equal(await page.evaluate(() => document.getElementById('about-modal').classList.contains('active')), false);
    });

    test('from the keyboard: the logo opens the About box, the focus stays in it, Escape closes it and the focus comes back', async (t) => {
        const page = await open(t);
        const focused = () => page.evaluate(() => {
            const element = document.activeElement;
            return element === document.body ? 'body' : element.getAttribute('aria-label') ?? element.id ?? element.className;
        });
        const isOpen = () => page.evaluate(() => document.getElementById('about-modal').classList.contains('active'));
        const logo = page.getByRole('button', { name: 'About Vorn Olvanto' });
        assert.equal(await logo.count(), 1);
        // The logo is the page's first tab stop.
        await page.keyboard.press('Tab');
        assert.equal(await focused(), 'About Vorn Olvanto');
        await page.keyboard.press('Enter');
        assert.equal(await isOpen(), true);
        assert.equal(await focused(), 'Close');
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'getThemes'));
        // Round the box with Tab, back with Shift+Tab; nothing behind it is reached.
        const round = [];
        for (let i = 0; i < 5; i++) {
            await page.keyboard.press('Tab');
            round.push(await focused());
        }
        assert.equal(round[3], 'Close');
        assert.equal(round[4], round[0]);
        assert.ok(round.includes('Dark Mode'), round.join(', '));
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focused(), 'Close');
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focused(), 'Dark Mode');
        assert.equal(await page.evaluate(() => document.querySelector('.container').inert), true);
        await page.keyboard.press('ArrowDown');
        // Escape closes an open theme list first, then the box.
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.press('Enter');
        await page.locator('#theme-dropdown.open').waitFor();
        await page.keyboard.press('Escape');
        assert.equal(await page.locator('#theme-dropdown.open').count(), 0);
        assert.equal(await isOpen(), true);
        await page.keyboard.press('Escape');
        assert.equal(await isOpen(), false);
        assert.equal(await focused(), 'About Vorn Olvanto');
        assert.equal(await page.evaluate(() => document.querySelector('.container').inert), false);
        assert.deepEqual(await page.evaluate(() => standIn.relaySets.filter((set) => set.name === 'model')), []);

        // Space opens it as well and stays on the page; the close button by Enter gives the focus back.
        await page.keyboard.press('Space');
        assert.equal(await isOpen(), true);
        assert.deepEqual(await calls(page, 'forwardKeyEvent'), []);
        await page.keyboard.press('Enter');
        assert.equal(await isOpen(), false);
        assert.equal(await focused(), 'About Vorn Olvanto');
    });

    test('an external link goes to the system browser, the page stays', async (t) => {
        const page = await open(t);
        const before = page.url();
        await page.locator('.logo').click();
        await page.locator('#about-website-link').click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'openURL'));
        assert.deepEqual(await calls(page, 'openURL'), [['https://vorn.example/']]);
        assert.equal(page.url(), before);
    });

    test('a theme or dark-mode change asks for the window size of the current view again', async (t) => {
        const page = await open(t);
        await page.locator('.logo').click();
        await page.locator('#theme-toggle-btn').click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'setExpandedView'));
        assert.deepEqual(await calls(page, 'setExpandedView'), [[false]]);
        assert.deepEqual(await calls(page, 'setDarkMode'), [[true]]);
    });

    test('new groove: any answer shows the message; a failure is logged', async (t) => {
        const page = await open(t, { config: { behaviour: { newGroove: 'throw' } }, expectedProblems: [/^console: Error starting a new groove:/] });
        await page.locator('#newGroove').click();
        await page.waitForFunction(() => standIn.calls.some((call) => call.name === 'newGroove'));
        assert.equal(await text(page, '.status-bar'), await page.locator('#newGroove').getAttribute('data-help'));
    });
});

describe('through the control framework', () => {
    const waitForSet = (page, name, value) => page.waitForFunction(([relay, wanted]) =>
        standIn.relaySets.some((set) => set.name === relay && Math.abs(set.value - wanted) < 1e-6), [name, value]);

    test('keys, clicks and typing on the controls reach their parameters', async (t) => {
        const page = await open(t);
        await page.locator('#continuity').focus();
        await page.keyboard.press('ArrowRight');
        await waitForSet(page, 'continuity', 0.91);
        await page.locator('#durationMinMax').focus();
        await page.keyboard.press('ArrowRight');
        await waitForSet(page, 'minduration', 2);
        await page.locator('#keepbars').click();
        await page.waitForFunction(() => standIn.relaySets.some((set) => set.name === 'keepbars' && set.value === true));
        await page.locator('#exportbars').getByRole('radio', { name: '16', exact: true }).click();
        await waitForSet(page, 'exportbars', 4);
        await page.locator('#notebd input').fill('D1');
        await page.locator('#notebd input').press('Enter');
        await waitForSet(page, 'notebd', 38);
        await page.locator('#model-dropdown .dropdown-trigger').click();
        await page.locator('#model-menu').getByText('Bass \u2192 Melody').click();
        await waitForSet(page, 'model', 2);
        assert.equal(await text(page, '#routing-in'), 'Bass');
    });

    test('a host change is drawn in the control\'s own text', async (t) => {
        const page = await open(t);
        await page.evaluate(() => {
            standIn.hostSet('continuity', 0.55);
            standIn.hostSet('minnote', 0);
            standIn.hostSet('maxnote', 127);
            standIn.hostSet('inversion', 3);
            standIn.hostSet('model', 1);
        });
        await page.locator('#continuity .slider-value').getByText('55%').waitFor();
        await page.locator('#noteMinMax .slider-min-value').getByText('C-2').waitFor();
        await page.locator('#noteMinMax .slider-max-value').getByText('G8').waitFor();
        await page.locator('#inversion .slider-value').getByText('3rd').waitFor();
        await page.locator('#model-dropdown .dropdown-selected').getByText('Melody \u2192 Drums').waitFor();
        assert.equal(await text(page, '#scale-dropdown .dropdown-selected'), 'Chromatic');
    });

    test('a double-click puts a range back to the plug-in\'s defaults', async (t) => {
        const page = await open(t, { config: { values: { minnote: 30, maxnote: 100 } } });
        // Left of the low end: the range's body, not its middle.
        await page.locator('#noteMinMax').dblclick({ position: { x: 20, y: 20 } });
        await waitForSet(page, 'minnote', 48);
        await waitForSet(page, 'maxnote', 72);
    });
});
