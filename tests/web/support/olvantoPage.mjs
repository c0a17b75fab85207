// Opens the editor's page (webui/OlvantoUI.html, served by file name) in Chromium against the stand-in
// native side of tests/web/fixtures/olvanto/native-standin.js, which is installed before any page
// script runs. Console errors, page errors and failed requests are collected in `problems`.
import path from 'node:path';
import { parameterTable, productVersion, repoRoot } from './modules.mjs';

export const standInScript = path.join(repoRoot, 'tests', 'web', 'fixtures', 'olvanto', 'native-standin.js');

/**
 * Opens the page. `config` goes to the stand-in (platform, behaviour, values, models, kits, settings);
 * `bodyClass` takes the place of the token the editor puts the dark or light class in; `beforeLoad`
 * runs with the page before it loads (a fake clock, styles); `ready` waits until the page shows itself.
 * Without `layout` the layout stylesheet is served empty, so that every control is shown and reachable
 * whichever view the page is in: the script's tests are about behaviour; the layout has its own tests.
 */
export async function openOlvantoPage(browser, serverUrl, {
    config = {}, viewport = { width: 1240, height: 785 }, deviceScaleFactor = 1, bodyClass = 'light',
    beforeLoad, ready = true, layout = false,
} = {}) {
    const context = await browser.newContext({ viewport, deviceScaleFactor });
    const page = await context.newPage();
    const problems = [];
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    if (!layout) await context.route('**/olvanto.css', (route) => route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
    // The editor serves the page with the dark or light class put in for the token.
    await context.route('**/OlvantoUI.html', async (route) => {
        const response = await route.fetch();
        const body = (await response.text()).replace('class="_theme_ ', `class="${bodyClass} `);
        await route.fulfill({ response, body });
    });
    await context.addInitScript(({ standInConfig, parameters }) => {
        window.standInConfig = standInConfig;
        window.standInParameters = parameters;
    }, { standInConfig: { productVersion, ...config }, parameters: parameterTable });
    await context.addInitScript({ path: standInScript });
    if (beforeLoad) await beforeLoad(page);
    await page.goto(`${serverUrl}OlvantoUI.html`);
    if (ready) await page.waitForFunction(() => !document.body.classList.contains('loading'));
    return { context, page, problems };
}
