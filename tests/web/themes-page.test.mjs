// Themes end to end through the real editor (build/tests/olvanto_editor_page_host: the processor and its
// editor, the web view headless) over a scratch home: a theme the user put in the maker-wide theme folder, with
// a font, an image and a layout beside it, is listed in the About dialog, chosen, then served from the theme
// folder and applied; the page served afterwards is rewritten for it, and the editor opened again takes the
// layout's annotated size. The page's own script is not in this tree yet, so the test starts the theme script
// on the editor's page as the page script will.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, openCheckedPage } from './support/browser.mjs';
import { nodeModulesDir } from './support/modules.mjs';
import { startNativeHost } from './support/nativeHost.mjs';

// A 1 x 1 PNG.
const pixel = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkaPhfDwAE/wH+2mXU0AAAAABJRU5ErkJggg==', 'base64');

let home;
let browser;
before(async () => {
    home = await mkdtemp(path.join(os.tmpdir(), 'olvanto-themes-'));
    const maker = path.join(home, '.config', 'Vorn');
    const themes = path.join(maker, 'Themes');
    await mkdir(themes, { recursive: true });
    // A blank and a plus sign in the names: each must survive the escaping to the page and back.
    await writeFile(path.join(themes, 'Ocean Blue.css'), [
        '/*',
        ' * @theme Ocean',
        ' */',
        '@font-face { font-family: "Wave Sans"; src: url("Wave+Sans.woff2") format("woff2"); }',
        'body { --ocean-probe: theme; background: rgb(10, 40, 80) url("Sea%20Shell.png"); font-family: "Wave Sans"; }',
        '',
    ].join('\n'));
    await writeFile(path.join(themes, 'Ocean Blue.olvanto.css'),
        '/*\n * @compact 900x600\n * @expanded 1300x820\n */\nbody { --ocean-layout-probe: layout; }\n');
    await copyFile(path.join(nodeModulesDir, 'inter-ui', 'variable', 'InterVariable.woff2'),
        path.join(themes, 'Wave+Sans.woff2'));
    await writeFile(path.join(themes, 'Sea Shell.png'), pixel);
    await writeFile(path.join(maker, '.settings'), JSON.stringify({ theme: 'light' }));
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    if (home) await rm(home, { recursive: true, force: true });
});

/** Opens an editor over the shared home: the size it opened at and its root. */
async function openEditor(t) {
    const host = await startNativeHost('olvanto_editor_page_host', [], { home });
    t.after(() => host.close());
    return { root: host.root, window: host.lines.find((line) => line.startsWith('window ')) };
}

/** Loads the editor's page and starts the theme script on it; answers the page's text as it was served. */
async function openEditorPage(page, root) {
    const served = await page.goto(root);
    await page.evaluate(async () => {
        await import('./vorn.js');
        const themes = await import('./themes.js');
        window.themeChanges = 0;
        themes.initThemes({ changed: () => { window.themeChanges++; } });
        themes.showWhenReady([themes.loadThemes()]);
        document.getElementById('about-modal').classList.add('active');
    });
    await page.waitForFunction(() => !document.body.classList.contains('loading'));
    return served.text();
}

function linkHref(page, id) {
    return page.evaluate((linkId) => document.getElementById(linkId).getAttribute('href'), id);
}

function waitForStyle(page, property, value) {
    return page.waitForFunction(([name, wanted]) =>
        getComputedStyle(document.body).getPropertyValue(name).trim() === wanted, [property, value]);
}

test('a theme from the user\'s folder is listed, chosen, served, applied and sizes the next editor', async (t) => {
    const first = await openEditor(t);
    assert.equal(first.window, 'window 832x520');

    const { context, page, problems } = await openCheckedPage(browser);
    t.after(() => context.close());
    // The page names no icon, so Chromium asks the server's origin for one, outside the editor's root.
    await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    const themeResponses = new Map();
    page.on('response', (response) => {
        const { pathname } = new URL(response.url());
        if (pathname.includes('/themes/')) {
            themeResponses.set(pathname.split('/themes/')[1], [response.status(), response.headers()['content-type']]);
        }
    });

    const firstPage = await openEditorPage(page, first.root);
    assert.match(firstPage, /<body class="light loading">/);
    assert.match(firstPage, /id="theme-css" href="studio.css"/);
    assert.match(firstPage, /id="layout-css" href="olvanto.css"/);

    const items = page.locator('#theme-menu .dropdown-item');
    await items.nth(1).waitFor({ state: 'attached' });
    assert.deepEqual(await items.allTextContents(), ['Studio', 'Ocean']);

    await page.locator('#theme-dropdown .dropdown-trigger').click();
    await page.locator('#theme-menu .dropdown-item', { hasText: 'Ocean' }).click();
    await page.waitForFunction(() => window.themeChanges === 1);
    assert.equal(await linkHref(page, 'theme-css'), 'themes/Ocean%20Blue.css');
    assert.equal(await linkHref(page, 'layout-css'), 'themes/Ocean%20Blue.olvanto.css');

    await waitForStyle(page, '--ocean-probe', 'theme');
    await waitForStyle(page, '--ocean-layout-probe', 'layout');
    await page.waitForFunction(async () => {
        await document.fonts.load('16px "Wave Sans"');
        return document.fonts.check('16px "Wave Sans"');
    });
    await page.waitForFunction(() => {
        const image = new Image();
        image.src = getComputedStyle(document.body).backgroundImage.replace(/^url\("(.*)"\)$/, '$1');
        return image.decode().then(() => image.naturalWidth === 1, () => false);
    });
    assert.deepEqual(Object.fromEntries(themeResponses), {
        'Ocean%20Blue.css': [200, 'text/css'],
        'Ocean%20Blue.olvanto.css': [200, 'text/css'],
        'Wave+Sans.woff2': [200, 'font/woff2'],
        'Sea%20Shell.png': [200, 'image/png'],
    });

    // The next page is drawn in the theme from its first frame.
    const nextPage = await openEditorPage(page, first.root);
    assert.match(nextPage, /id="theme-css" href="themes\/Ocean%20Blue.css"/);
    assert.match(nextPage, /id="layout-css" href="themes\/Ocean%20Blue.olvanto.css"/);
    await page.waitForFunction(() =>
        document.querySelector('#theme-dropdown .dropdown-selected').textContent === 'Ocean');
    // Loading the page again ends the first page's event stream, which the browser reports as failed.
    assert.deepEqual(problems.filter((problem) => !problem.includes('__webview__/events')
        && !problem.includes('ERR_INCOMPLETE_CHUNKED_ENCODING')), []);

    const reopened = await openEditor(t);
    assert.equal(reopened.window, 'window 900x600');
    const product = path.join(home, '.config', 'Vorn', 'Olvanto');
    await mkdir(product, { recursive: true });
    await writeFile(path.join(product, '.settings'), JSON.stringify({ expandedView: true }));
    const expanded = await openEditor(t);
    assert.equal(expanded.window, 'window 1300x820');
});

test('theme requests that could leave the theme folders are answered with nothing', async (t) => {
    const { root } = await openEditor(t);
    const requests = ['themes/..%2F.settings', 'themes/%2E%2E%2F.settings', 'themes/.settings', 'themes/C%3A.settings',
        'themes/Missing.css', 'themes', 'themes/%C0%AE%C0%AE%2F.settings', 'themes/Sea%20Shell.PNG'];
    for (const request of requests) {
        const response = await fetch(`${root}${request}`);
        assert.equal(response.status, 404, request);
    }
    const served = await fetch(`${root}themes/Sea%20Shell.png?v=1`);
    assert.equal(served.status, 200);
    assert.equal(served.headers.get('content-type'), 'image/png');
});
