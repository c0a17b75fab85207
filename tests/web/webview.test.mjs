// The web view's native side as the framework's page module sees it, in Chromium: native calls answered
// at once and later, the plug-in's events, the page's events, and the refusals a foreign page meets.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openCheckedPage } from './support/browser.mjs';
import { startFixture } from './support/webviewFixture.mjs';

let browser;
let fixture;
before(async () => {
    fixture = await startFixture();
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    assert.equal(await fixture?.close(), 0, 'the fixture ends cleanly');
});

async function openModulePage() {
    const opened = await openCheckedPage(browser, `${fixture.root}module.html`);
    await opened.page.getByText('ready').waitFor();
    return opened;
}

describe('native functions', () => {
    test('a call passes its arguments and gets the answer', async () => {
        const { context, page, problems } = await openModulePage();
        const answer = await page.evaluate(() => window.Juce.getNativeFunction('echo')('text', 42, { list: [1, null, true] }));
        assert.deepEqual(answer, ['text', 42, { list: [1, null, true] }]);
        assert.deepEqual(problems, []);
        await context.close();
    });

    test('an answer that comes later resolves its own promise, after quicker ones', async () => {
        const { context, page, problems } = await openModulePage();
        const order = await page.evaluate(async () => {
            const seen = [];
            const later = window.Juce.getNativeFunction('later');
            const echo = window.Juce.getNativeFunction('echo');
            await Promise.all([
                later(300, 'slow').then((value) => seen.push(value)),
                echo('quick').then(([value]) => seen.push(value)),
            ]);
            return seen;
        });
        assert.deepEqual(order, ['quick', 'slow']);
        assert.deepEqual(problems, []);
        await context.close();
    });

    test('after a reload, an answer meant for the old page does not resolve the new page\'s call', async () => {
        const { context, page, problems } = await openModulePage();
        await page.evaluate(async () => {
            window.Juce.getNativeFunction('later')(300, 'for the old page');
            await window.Juce.getNativeFunction('echo')('sent');
        });
        await page.reload();
        await page.getByText('ready').waitFor();
        const answer = await page.evaluate(() => window.Juce.getNativeFunction('later')(800, 'for the new page'));
        assert.equal(answer, 'for the new page');
        // The reload cuts the old page's event stream; nothing else may fail.
        assert.deepEqual(problems.filter((problem) => !problem.includes('__webview__/events')), []);
        await context.close();
    });

    test('many calls at once are all answered, each with its own result', async () => {
        const { context, page } = await openModulePage();
        const answers = await page.evaluate(() => {
            const echo = window.Juce.getNativeFunction('echo');
            return Promise.all(Array.from({ length: 200 }, (_, i) => echo(i).then(([value]) => value)));
        });
        assert.deepEqual(answers, Array.from({ length: 200 }, (_, i) => i));
        await context.close();
    });
});

describe('events', () => {
    test('the page receives the plug-in\'s events in order', async () => {
        const { context, page, problems } = await openModulePage();
        const received = await page.evaluate(async () => {
            const seen = [];
            window.__JUCE__.backend.addEventListener('fixtureEvent', (payload) => seen.push(payload));
            await window.Juce.getNativeFunction('emit')('fixtureEvent', { text: 'hi "there"\n' }, 3);
            while (seen.length < 3) await new Promise((resolve) => setTimeout(resolve, 10));
            return seen;
        });
        assert.deepEqual(received, [0, 1, 2].map((i) => ({ text: 'hi "there"\n', i })));
        assert.deepEqual(problems, []);
        await context.close();
    });

    test('the plug-in hears the page\'s events', async () => {
        const { context, page } = await openModulePage();
        await page.evaluate(() => window.__JUCE__.backend.emitEvent('pageEvent', { from: 'page', n: 7 }));
        await fixture.waitForLine((line) => line === 'event pageEvent {"from": "page", "n": 7}');
        await context.close();
    });

    test('the page module is told the registered functions and the platform', async () => {
        const { context, page } = await openModulePage();
        const data = await page.evaluate(() => window.__JUCE__.initialisationData);
        assert.deepEqual(data.__juce__platform, ['linux']);
        assert.deepEqual([...data.__juce__functions].sort(), ['echo', 'emit', 'later', 'report']);
        assert.deepEqual(data.__juce__registeredGlobalEventIds, ['pageEvent']);
        await context.close();
    });
});

describe('frames', () => {
    test('a frame inside the page shares the page\'s native side and takes nothing from it', { timeout: 20000 }, async () => {
        const { context, page, problems } = await openCheckedPage(browser, `${fixture.root}framed.html`);
        await page.getByText('ready').waitFor();
        const frame = page.frameLocator('iframe[title="inner page"]');
        await frame.getByText('ready').waitFor();
        const inner = page.frames().find((f) => f !== page.mainFrame());

        assert.deepEqual(await inner.evaluate(() => window.Juce.getNativeFunction('echo')('inner')), ['inner']);
        const outer = await page.evaluate(async () => {
            const seen = [];
            window.__JUCE__.backend.addEventListener('fixtureEvent', (payload) => seen.push(payload.i));
            await window.Juce.getNativeFunction('emit')('fixtureEvent', {}, 2);
            while (seen.length < 2) await new Promise((resolve) => setTimeout(resolve, 10));
            return { answer: await window.Juce.getNativeFunction('echo')('outer'), seen };
        });
        assert.deepEqual(outer, { answer: ['outer'], seen: [0, 1] });
        assert.deepEqual(problems, []);
        await context.close();
    });
});

describe('safety', () => {
    test('a page of another origin can neither read the view\'s files nor post to it', async () => {
        const { context, page } = await openCheckedPage(browser);
        await page.route('http://other.test/**', (route) => route.fulfill({ contentType: 'text/html', body: '<p>other</p>' }));
        await page.goto('http://other.test/');
        const read = await page.evaluate(async (root) => {
            // The foreign page knows the root here, token and all; it still gets nothing.
            const message = JSON.stringify({ eventId: 'pageEvent', payload: 'from another origin' });
            // Chromium may block it before it leaves; if not, the server refuses it.
            await fetch(`${root}__webview__/messages`, { method: 'POST', mode: 'no-cors', body: JSON.stringify([message]) })
                .catch(() => 'blocked');
            return fetch(`${root}module.html`).then(() => 'read', () => 'blocked');
        }, fixture.root);
        assert.equal(read, 'blocked', 'cross-origin headers name the view\'s own origin only');

        // A page of the view's own posts after it: once the plug-in has heard that, it would have heard
        // the foreign message before.
        const own = await openModulePage();
        await own.page.evaluate(() => window.__JUCE__.backend.emitEvent('pageEvent', 'from the view'));
        await fixture.waitForLine((line) => line === 'event pageEvent "from the view"');
        assert.ok(!fixture.lines.some((line) => line.includes('from another origin')));
        await own.context.close();
        await context.close();
    });
});
