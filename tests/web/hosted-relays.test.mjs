// The parameter relays of the built plug-ins as a host and a user meet them: each format (VST3 and VST2)
// loaded by the headless host (olvanto-host editor --commands) on an X server of the test's own, its editor
// open in a window and its page loaded by Chromium from the editor's own web view. Host automation of a
// slider, a toggle and a combo box reaches the page's relay states; the page moving each relay moves the
// parameter as the host reads it through the plug-in's host interface, and the plug-in tells the host of
// the edit inside a gesture, as a host recording automation needs, while it never echoes the host's own
// changes back as edits.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './support/browser.mjs';
import { eventually, hostHeard, hostValue, missingBuild, openEditor, pluginFormats, startCommandHost }
    from './support/commandHost.mjs';
import { startXvfb } from './support/xvfb.mjs';

const skip = missingBuild;

let xvfb;
let browser;
before(async () => {
    if (skip) return;
    xvfb = await startXvfb({ width: 1600, height: 1000 });
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    await xvfb?.close();
});

// Each relay kind, with a value the host sets (plain) and one the page sets, and the plain value the
// parameter then takes. The page sets a slider as a drag does, normalised over the relay's own range.
const rows = [
    { id: 'velocitylo', kind: 'slider', host: 100, page: 37 / 127, taken: 37, tolerance: 0 },
    { id: 'temperature', kind: 'slider', host: 1.5, page: (1.2 - 0.1) / 1.9, taken: 1.2, tolerance: 0.006 },
    { id: 'keepbars', kind: 'toggle', host: 1, page: false, taken: 0, tolerance: 0 },
    { id: 'norest', kind: 'toggle', host: 1, page: false, taken: 0, tolerance: 0 },
    { id: 'exportbars', kind: 'comboBox', host: 3, page: 1, taken: 1, tolerance: 0 },
    { id: 'learnmode', kind: 'comboBox', host: 1, page: 0, taken: 0, tolerance: 0 },
];

/** The relay's state as the page holds it, as a plain value (a toggle as 0 or 1). */
const relayValue = (page, { id, kind }) => page.evaluate(async ({ id, kind }) => {
    const Juce = await import('./index.js');
    if (kind === 'slider') return Juce.getSliderState(id).getScaledValue();
    if (kind === 'toggle') return Number(Juce.getToggleState(id).getValue());
    return Juce.getComboBoxState(id).getChoiceIndex();
}, { id, kind });

/** Moves the relay from the page as its control does. */
const moveRelay = (page, { id, kind, page: value }) => page.evaluate(async ({ id, kind, value }) => {
    const Juce = await import('./index.js');
    if (kind === 'slider') {
        const state = Juce.getSliderState(id);
        state.sliderDragStarted();
        state.setNormalisedValue(value);
        state.sliderDragEnded();
    } else if (kind === 'toggle') {
        Juce.getToggleState(id).setValue(value);
    } else {
        Juce.getComboBoxState(id).setChoiceIndex(value);
    }
}, { id, kind, value });

const near = (value, wanted, tolerance) => Math.abs(value - wanted) <= tolerance + 1e-6;

describe('host automation and the page meet in the parameters', { skip }, () => {
    for (const [format, plugin] of pluginFormats) {
        test(format, { timeout: 180000 }, async (t) => {
            const host = await startCommandHost(plugin, { display: xvfb.display });
            const context = await browser.newContext({ viewport: { width: 1240, height: 785 } });
            t.after(async () => {
                await context.close();
                await host.close();
            });
            await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
            const { root } = await openEditor(host);
            const page = await context.newPage();
            const problems = [];
            page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
            page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
            await page.goto(root);
            await page.waitForFunction(() => !document.body.classList.contains('loading'));

            for (const row of rows) {
                await t.test(row.id, async () => {
                    const untouched = await hostHeard(host, row.id);
                    assert.equal(await host.command(`set ${row.id} ${row.host}`), 'ok');
                    await eventually(async () => near(await relayValue(page, row), row.host, row.tolerance),
                        async () => `the page's ${row.id} relay holds ${await relayValue(page, row)}, not ${row.host}`);
                    // The host's own change is not echoed back to it as an edit.
                    const before = await hostHeard(host, row.id);
                    assert.deepEqual(before, untouched);

                    await moveRelay(page, row);
                    await eventually(async () => near(await hostValue(host, row.id), row.taken, row.tolerance),
                        async () => `the host reads ${row.id} = ${await hostValue(host, row.id)}, not ${row.taken}`);
                    // The plug-in told the host of the change, inside a gesture it also ended.
                    await eventually(async () => {
                        const heard = await hostHeard(host, row.id);
                        return heard.changes > before.changes && heard.begins > before.begins && heard.ends === heard.begins;
                    }, async () => `the host heard ${JSON.stringify(await hostHeard(host, row.id))} of ${row.id}, before ${JSON.stringify(before)}`);
                    assert.ok(near(await relayValue(page, row), row.taken, row.tolerance));
                });
            }
            assert.deepEqual(problems, []);
            assert.equal(await host.command('close'), 'closed');
            assert.deepEqual(await host.close(), { code: 0, signal: null });
        });
    }
});
