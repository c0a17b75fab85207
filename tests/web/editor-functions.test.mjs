// The editor's native functions as its page calls them: Chromium loads the real editor's page and page
// module from a native host (build/tests/olvanto_editor_page_host) that runs the real processor and
// editor with a headless web view, and calls every function through the page module.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openCheckedPage } from './support/browser.mjs';
import { productVersion } from './support/modules.mjs';
import { startNativeHost } from './support/nativeHost.mjs';

let host;
let browser;
before(async () => {
    host = await startNativeHost('olvanto_editor_page_host');
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    await host?.close();
});

/** Opens the editor's page and loads its page module as window.Juce. */
async function openEditorPage() {
    const opened = await openCheckedPage(browser);
    // The page names no icon, so Chromium asks the server's origin for one, outside the editor's root.
    await opened.context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    await opened.page.goto(host.root);
    await opened.page.evaluate(async () => { window.Juce = await import('./index.js'); });
    return opened;
}

/** Calls the native functions in order, each with its arguments, and answers their answers. */
function callAll(page, calls) {
    return page.evaluate(async (list) => {
        const answers = [];
        for (const [name, ...args] of list) answers.push(await window.Juce.getNativeFunction(name)(...args));
        return answers;
    }, calls);
}

const notFound = { success: false, error: 'Setting not found' };
const notSaved = { success: false, error: 'Failed to save setting' };
const nothingToExport = { success: false, error: 'Nothing to export yet: play the transport first' };

test('every function answers the page as promised, whatever arguments it is given', async () => {
    const { context, page, problems } = await openEditorPage();
    const cases = [
        [['getProductInfo'], { productVersion }],
        [['initModels'], []],
        [['openURL'], { success: false, error: 'Failed to open URL in default browser' }],
        [['openURL', 'https://example.invalid/$(id)'], { success: false, error: 'Failed to open URL in default browser' }],
        [['loadSetting', 'liveFold'], notFound],
        [['saveSetting', '', true], notSaved],
        [['saveSetting', 'liveFold'], notSaved],
        [['saveSetting', 'liveFold', { open: [true, 2] }], { success: true }],
        [['loadSetting', 'liveFold'], { success: true, value: { open: [true, 2] } }],
        [['loadSetting'], notFound],
        [['getScale'], { root: 0, mask: 4095 }],
        [['setScale', 14, 0], { root: 2, mask: 4 }],
        [['setScale', 5], { root: 2, mask: 4 }],
        [['setScale', '9', 1e300], { root: 9, mask: 4095 }],
        [['getScale'], { root: 9, mask: 4095 }],
        [['setExpandedView', true], true],
        [['setExpandedView'], true],
        [['newGroove'], true],
        [['setTextInputFocused', false], true],
        [['forwardKeyEvent', 'Space', 'DOWN'], true],
        [['forwardKeyEvent', 'Space'], true],
        [['exportAndDragMidi'], nothingToExport],
        [['exportMIDI'], nothingToExport],
    ];
    const answers = await callAll(page, cases.map(([call]) => call));
    cases.forEach(([call, expected], i) => assert.deepEqual(answers[i], expected, JSON.stringify(call)));
    assert.deepEqual(problems, []);
    await context.close();
});

test('the data functions answer the whole tables', async () => {
    const { context, page, problems } = await openEditorPage();
    const [scales, defaults, live] = await callAll(page, [['getScales'], ['getParameterDefaults'], ['getLiveView']]);

    assert.equal(scales.length, 38);
    assert.deepEqual(Object.keys(scales[0]), ['name', 'mask']);
    assert.equal(scales[0].mask, 4095);
    assert.ok(scales.every(({ mask }) => (mask & 1) === 1 && mask < 4096));

    assert.ok(Object.keys(defaults).length > 40);
    assert.ok(Object.values(defaults).every((value) => typeof value === 'number' && value >= 0 && value <= 1));
    assert.ok('variation' in defaults && 'model' in defaults);

    assert.deepEqual(Object.keys(live), ['windowStart', 'steps', 'playing', 'output', 'input', 'previousOutput', 'previousInput']);
    assert.deepEqual(live, { windowStart: 0, steps: 32, playing: -1, output: [], input: [], previousOutput: [], previousInput: [] });
    assert.deepEqual(problems, []);
    await context.close();
});
