// The browser-test support itself: pages are served under the resource provider's flat names and the
// framework's page module loads in Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openCheckedPage } from './support/browser.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer();

test('the static server answers packaged files by their flat names, typed, and nothing outside', async () => {
    const moduleAnswer = await fetch(`${stage.server.url}deep/folder/index.js`);
    assert.equal(moduleAnswer.status, 200);
    assert.equal(moduleAnswer.headers.get('content-type'), 'text/javascript');
    const font = await fetch(`${stage.server.url}InterVariable.woff2`);
    assert.equal(font.headers.get('content-type'), 'font/woff2');
    assert.ok((await font.arrayBuffer()).byteLength > 100000);
    for (const name of ['..%2Fpackage.json', '.hidden', 'nothing-here.js']) {
        assert.equal((await fetch(`${stage.server.url}${name}`)).status, 404, name);
    }
});

test('the page module imports in Chromium without a native side', async () => {
    const { context, page } = await openCheckedPage(stage.browser, `${stage.server.url}index.js`);
    const kinds = await page.evaluate(async (url) => {
        const juce = await import(url);
        return typeof juce.getNativeFunction;
    }, `${stage.server.url}index.js`);
    assert.equal(kinds, 'function');
    await context.close();
});
