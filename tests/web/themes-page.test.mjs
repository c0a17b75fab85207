// Themes end to end: a theme the user put in the maker-wide theme folder, with a font, an image and a layout
// beside it, is listed in the About dialog, chosen, then served from the theme folder and applied; the page
// served afterwards is rewritten for it, and a plug-in window opened again takes the layout's annotated size.
// The native side is build/tests/olvanto_theme_page_host (the web layer's theme functions and a resource
// provider that answers as the editor's does) over a scratch home.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, openCheckedPage } from './support/browser.mjs';
import { nodeModulesDir, webuiDir } from './support/modules.mjs';
import { startNativeHost } from './support/nativeHost.mjs';

const fontDir = path.join(nodeModulesDir, 'inter-ui', 'variable');
// A 1 x 1 PNG.
const pixel = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkaPhfDwAE/wH+2mXU0AAAAABJRU5ErkJggg==', 'base64');

let home;
let browser;
before(async () => {
    home = await mkdtemp(path.join(os.tmpdir(), 'olvanto-themes-'));
    const themes = path.join(home, '.config', 'Vorn', 'Themes');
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
    await copyFile(path.join(fontDir, 'InterVariable.woff2'), path.join(themes, 'Wave+Sans.woff2'));
    await writeFile(path.join(themes, 'Sea Shell.png'), pixel);
    await writeFile(path.join(home, '.config', 'Vorn', '.settings'), JSON.stringify({ theme: 'light' }));
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    if (home) await rm(home, { recursive: true, force: true });
});

/** Opens a plug-in window's native side over the shared home: its printed window sizes and its root. */
async function openHost(t) {
    const host = await startNativeHost('olvanto_theme_page_host', [webuiDir, fontDir], { home });
    t.after(() => host.close());
    const window = host.lines.find((line) => line.startsWith('window '));
    return { root: host.root, window };
}

/** The page once its first data has come (the body's "loading" class gone). */
async function openThemePage(browserContext, root) {
    const { page } = browserContext;
    const served = await page.goto(root);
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

test('a theme from the user\'s folder is listed, chosen, served, applied and sizes the next window', async (t) => {
    const first = await openHost(t);
    assert.equal(first.window, 'window compact 832x520 expanded 1240x785');

    const opened = await openCheckedPage(browser);
    t.after(() => opened.context.close());
    const { page, problems } = opened;
    const themeResponses = new Map();
    page.on('response', (response) => {
        const { pathname } = new URL(response.url());
        if (pathname.includes('/themes/')) {
            themeResponses.set(pathname.split('/themes/')[1], [response.status(), response.headers()['content-type']]);
        }
    });

    const firstPage = await openThemePage(opened, first.root);
    assert.match(firstPage, /<body class="light loading">/);
    assert.match(firstPage, /id="theme-css" href="studio.css"/);
    assert.match(firstPage, /id="layout-css" href="olvanto.css"/);

    await page.getByRole('button', { name: 'About' }).click();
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
    const nextPage = await openThemePage(opened, first.root);
    assert.match(nextPage, /id="theme-css" href="themes\/Ocean%20Blue.css"/);
    assert.match(nextPage, /id="layout-css" href="themes\/Ocean%20Blue.olvanto.css"/);
    assert.equal(await page.locator('#theme-dropdown .dropdown-selected').textContent(), 'Ocean');
    // Loading the page again ends the first page's event stream, which the browser reports as failed.
    assert.deepEqual(problems.filter((problem) => !problem.includes('__webview__/events')
        && !problem.includes('ERR_INCOMPLETE_CHUNKED_ENCODING')), []);

    const second = await openHost(t);
    assert.equal(second.window, 'window compact 900x600 expanded 1300x820');
});

test('theme requests that could leave the theme folders are answered with nothing', async (t) => {
    const host = await openHost(t);
    const requests = ['themes/..%2F.settings', 'themes/%2E%2E%2F.settings', 'themes/.settings', 'themes/C%3A.settings',
        'themes/Missing.css', 'themes', 'themes/%C0%AE%C0%AE%2F.settings'];
    for (const request of requests) {
        const response = await fetch(`${host.root}${request}`);
        assert.equal(response.status, 404, request);
    }
    const served = await fetch(`${host.root}themes/Sea%20Shell.png`);
    assert.equal(served.status, 200);
    assert.equal(served.headers.get('content-type'), 'image/png');
});
