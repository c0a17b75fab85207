// Closing the editor of a built plug-in while its page is talking to it: each format (VST3 and VST2) in the
// headless host (olvanto-host editor --commands) on an X server of the test's own while it plays a drum
// groove of the corpus, the page loaded by Chromium from the editor's own web view. The page has a native
// call waiting (the MIDI export's save dialog, open) and keeps fetching its files, calling native functions
// and moving relays while the host closes the window. The close answers in time, the dialog goes with the
// window, the host goes on answering, a reopened editor serves a working page, and the host ends cleanly.
// Without a display the editor the host builds serves its page and goes with the close. The checks that the
// VST2 build cannot pass (the framework's VST2 wrapper, see the README) are skipped there with the reason;
// the reopening below still shows that the VST2 editor goes once the host opens the editor again.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { launchBrowser } from './support/browser.mjs';
import { eventually, hostValue, missingBuild, openEditor, pluginFormats, startCommandHost } from './support/commandHost.mjs';
import { buildDir } from './support/modules.mjs';
import { startXvfb } from './support/xvfb.mjs';

const run = promisify(execFile);
const groove = path.join(buildDir, 'tools', 'corpus', 'corpus', 'songs', 'house_01_drums.mid');
const skip = missingBuild || (existsSync(groove) ? false : 'needs the corpus (scripts/build.sh)');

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

/** Whether a top-level window with that title shows on the test's X server. */
async function windowShows(title) {
    const { stdout } = await run('xdotool', ['search', '--name', `^${title}$`], { env: { ...process.env, DISPLAY: xvfb.display } })
        .catch(() => ({ stdout: '' }));
    return stdout.trim() !== '';
}

/** Whether nothing listens at a closed editor's address any more. */
const serverIsGone = (root) => fetch(root, { signal: AbortSignal.timeout(2000) }).then(() => false, () => true);

// The framework's VST2 wrapper on Linux, asked to close an editor while a component of it is modal (the
// save dialog), ends the modal state and leaves the editor's deletion to a timer of the plug-in's message
// loop; while an editor exists that loop runs only in the host's idle calls to the editor, which a host
// stops with the window. The editor, its dialog and its server then live on until the editor is opened
// again or the plug-in is released.
const vst2Deferral = 'VST2: the wrapper defers deleting an editor with a modal dialog to a message loop that stops with the window';

/** Loads the editor's page from its root and waits until it has started. */
async function loadPage(context, root) {
    const page = await context.newPage();
    await page.goto(root);
    await page.waitForFunction(() => !document.body.classList.contains('loading'));
    return page;
}

/** Calls "exportMIDI" from the page and answers whether its answer is still outstanding after a while: once
    the transport has played something, the call waits for the save dialog it opens. */
const exportIsPending = (page) => page.evaluate(async () => {
    const Juce = await import('./index.js');
    const answer = Juce.getNativeFunction('exportMIDI')();
    const outcome = await Promise.race([answer, new Promise((resolve) => setTimeout(() => resolve('pending'), 500))]);
    return outcome === 'pending';
});

/** Starts the page talking to the editor without pause, until the page goes: its own files fetched, native
    calls made and relays moved, none waited for in turn. */
const startTalking = (page) => page.evaluate(async () => {
    const Juce = await import('./index.js');
    const density = Juce.getSliderState('density');
    const keep = Juce.getToggleState('keepbars');
    const bars = Juce.getComboBoxState('exportbars');
    let turn = 0;
    const talk = () => {
        turn += 1;
        fetch(`olvanto.js?turn=${turn}`).catch(() => {});
        fetch(`./?turn=${turn}`).catch(() => {});
        Juce.getNativeFunction('getLiveView')().catch?.(() => {});
        Juce.getNativeFunction('initModels')().catch?.(() => {});
        density.sliderDragStarted();
        density.setNormalisedValue((turn % 10) / 10);
        density.sliderDragEnded();
        keep.setValue(turn % 2 === 0);
        bars.setChoiceIndex(turn % 5);
        setTimeout(talk, 2);
    };
    talk();
});

describe('closing the editor while its page talks to it', { skip }, () => {
    for (const [format, plugin] of pluginFormats) {
        test(format, { timeout: 180000 }, async (t) => {
            const host = await startCommandHost(plugin, { display: xvfb.display, input: groove });
            const context = await browser.newContext({ viewport: { width: 1240, height: 785 } });
            t.after(async () => {
                await context.close();
                await host.close();
            });
            await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));

            const first = await openEditor(host);
            const page = await loadPage(context, first.root);
            // The groove has to have played before there is anything to export.
            await eventually(() => exportIsPending(page), () => 'the export never waited for its save dialog', 30000);
            await eventually(() => windowShows('Save MIDI File'), () => 'no save dialog', 10000);
            await startTalking(page);
            await new Promise((resolve) => setTimeout(resolve, 300));

            const closing = Date.now();
            assert.equal(await host.command('close'), 'closed');
            assert.ok(Date.now() - closing < 10000, `the close took ${Date.now() - closing} ms`);
            await t.test('the editor, its save dialog and its server go with the window', { skip: format === 'VST2' && vst2Deferral }, async () => {
                await eventually(async () => !(await windowShows('Save MIDI File')), () => 'the save dialog outlived the editor', 5000);
                await eventually(() => serverIsGone(first.root), () => 'the closed editor\'s server still answers', 5000);
            });

            // The host goes on: it answers, and the editor opened again serves a page whose relays follow it.
            assert.equal(await host.command('set velocitylo 90'), 'ok');
            assert.equal(await hostValue(host, 'velocitylo'), 90);
            await page.close();
            const second = await openEditor(host);
            assert.notEqual(second.root, first.root);
            const reopened = await loadPage(context, second.root);
            // However the close went, the editor opened again has none of the old one's left.
            await eventually(async () => !(await windowShows('Save MIDI File')), () => 'the old save dialog is still open');
            await eventually(() => serverIsGone(first.root), () => 'the old editor\'s server still answers');
            const shown = () => reopened.evaluate(async () => (await import('./index.js')).getSliderState('velocitylo').getScaledValue());
            await eventually(async () => (await shown()) === 90, async () => `the reopened page's velocitylo is ${await shown()}`);
            await reopened.close();
            assert.equal(await host.command('close'), 'closed');
            assert.deepEqual(await host.close(), { code: 0, signal: null });
        });
    }
});

// Without a display the host never shows the window, so a VST2 host never tells the plug-in the editor is
// open or closed (it only asks for its size, which builds it), nor makes the idle calls that run the
// plug-in's message loop while an editor exists.
const vst2Unopened = 'VST2: an editor built for its size but never opened stops the plug-in\'s message loop until the plug-in goes';

describe('without a display', { skip }, () => {
    for (const [format, plugin] of pluginFormats) {
        test(format, { timeout: 120000 }, async (t) => {
            const host = await startCommandHost(plugin);
            t.after(() => host.close());
            const { root } = await openEditor(host);
            await t.test('the editor serves its page and goes with the close', { skip: format === 'VST2' && vst2Unopened }, async () => {
                const answer = await fetch(root, { signal: AbortSignal.timeout(15000) });
                assert.equal(answer.status, 200);
                assert.equal(await host.command('close'), 'closed');
                await eventually(() => serverIsGone(root), () => 'the closed editor\'s server still answers', 5000);
            });
            assert.deepEqual(await host.close(), { code: 0, signal: null });
        });
    }
});
