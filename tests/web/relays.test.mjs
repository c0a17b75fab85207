// The parameter relays through the real transport: a test page that imports the page module talks to
// a native test host (build/tests/olvanto_relay_page_host) that binds a slider, a toggle and a combo
// box relay to parameters of a small processor. The host's two native functions play the host's part:
// "hostSetParameter" sets a parameter from another thread, "hostState" answers the parameters' values
// and what the host heard (gestures and changes made on the message thread).
/* global relayPage */
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openCheckedPage } from './support/browser.mjs';
import { startNativeHost } from './support/nativeHost.mjs';

let host;
let browser;
before(async () => {
    host = await startNativeHost('olvanto_relay_page_host');
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    await host?.close();
});

/** Opens the test page and waits until every relay state has had the plug-in's first answer. */
async function openRelayPage() {
    const opened = await openCheckedPage(browser);
    const warnings = [];
    opened.page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
    await opened.page.goto(`${host.root}relays.html`);
    await opened.page.waitForFunction(() => {
        const updates = window.relayPage?.updates;
        return updates && updates.level > 0 && updates.hold > 0 && updates.mode > 0;
    });
    return { ...opened, warnings };
}

/** Waits until the host's parameters have the values in `expected` (and its log at least `logLength`
    lines), and answers the host's state. */
async function waitForHost(page, { logLength = 0, ...expected }) {
    const handle = await page.waitForFunction(async ([values, lines]) => {
        const state = await window.relayPage.hostState();
        const reached = state.log.length >= lines && Object.entries(values).every(([key, value]) => state[key] === value);
        return reached ? state : null;
    }, [expected, logLength]);
    return handle.jsonValue();
}

/** Waits until the page shows `text` in the output labelled `label`. */
async function waitForShown(page, label, text) {
    const output = page.getByLabel(label, { exact: true });
    await output.waitFor();
    await page.waitForFunction(([element, expected]) => element.textContent === expected,
        [await output.elementHandle(), text]);
}

test('on load each state gets its parameter\'s properties and current value', async () => {
    const { context, page, problems, warnings } = await openRelayPage();
    const states = await page.evaluate(() => ({
        slider: { value: relayPage.slider.getScaledValue(), properties: relayPage.slider.properties },
        toggle: { value: relayPage.toggle.getValue(), properties: relayPage.toggle.properties },
        comboBox: { index: relayPage.comboBox.getChoiceIndex(), properties: relayPage.comboBox.properties },
    }));
    assert.equal(states.slider.value, 25);
    // The number of steps is the parameter's own answer, which for a float parameter is the framework's.
    const { numSteps, ...range } = states.slider.properties;
    assert.ok(Number.isInteger(numSteps));
    assert.deepEqual(range, { start: 0, end: 100, skew: 0.5, name: 'Level', label: '%', interval: 0.5, parameterIndex: 0 });
    assert.deepEqual(states.toggle, { value: false, properties: { name: 'Hold', parameterIndex: 1 } });
    assert.deepEqual(states.comboBox,
        { index: 1, properties: { name: 'Mode', parameterIndex: 2, choices: ['Off', 'Low', 'Mid', 'High'] } });
    await waitForShown(page, 'Level', '25');
    await waitForShown(page, 'Hold', 'false');
    await waitForShown(page, 'Mode', 'Low');
    assert.deepEqual(warnings.filter((text) => text.includes('unknown to the backend')), []);
    assert.deepEqual(problems, []);
    await context.close();
});

test('page changes reach the parameters as the host sees them, a drag as one gesture', async () => {
    const { context, page, problems } = await openRelayPage();

    await page.evaluate(() => relayPage.slider.setNormalisedValue(0.8));
    let state = await waitForHost(page, { level: 64 });
    assert.deepEqual(state.log, ['begin 0', '0=0.8000', 'end 0']);

    await page.evaluate(() => {
        relayPage.slider.sliderDragStarted();
        relayPage.slider.setNormalisedValue(0.6);
        relayPage.slider.setNormalisedValue(0.4);
        relayPage.slider.sliderDragEnded();
    });
    state = await waitForHost(page, { logLength: 7 });
    assert.equal(state.level, 16);
    assert.deepEqual(state.log.slice(3), ['begin 0', '0=0.6000', '0=0.4000', 'end 0']);

    await page.evaluate(() => relayPage.toggle.setValue(true));
    await page.evaluate(() => relayPage.comboBox.setChoiceIndex(3));
    state = await waitForHost(page, { hold: true, mode: 3 });
    assert.deepEqual(state.log.slice(7), ['begin 1', '1=1.0000', 'end 1', 'begin 2', '2=1.0000', 'end 2']);

    assert.deepEqual(problems, []);
    await context.close();
});

test('parameter changes on another thread reach the page, and a new page asks for them again', async () => {
    const { context, page, problems } = await openRelayPage();

    await page.evaluate(() => relayPage.hostSetParameter('level', 0.3));
    await page.evaluate(() => relayPage.hostSetParameter('hold', 0));
    await page.evaluate(() => relayPage.hostSetParameter('mode', 0));
    await waitForShown(page, 'Level', '9');
    await waitForShown(page, 'Hold', 'false');
    await waitForShown(page, 'Mode', 'Off');

    await page.evaluate(() => relayPage.hostSetParameter('mode', 2 / 3));
    await waitForShown(page, 'Mode', 'Mid');

    assert.deepEqual(problems, []);
    await context.close();

    // A new page (the editor reopened) asks for the current values.
    const reopened = await openRelayPage();
    await waitForShown(reopened.page, 'Level', '9');
    await waitForShown(reopened.page, 'Hold', 'false');
    await waitForShown(reopened.page, 'Mode', 'Mid');
    assert.deepEqual(reopened.problems, []);
    await reopened.context.close();
});
