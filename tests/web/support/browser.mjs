// Starts Debian's Chromium (or the one named by OLVANTO_CHROMIUM, else the first on PATH) headless for the
// browser tests. The sandbox stays on except when running as root, where Chromium refuses to start with it.
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from './modules.mjs';

function findChromium() {
    if (process.env.OLVANTO_CHROMIUM) return process.env.OLVANTO_CHROMIUM;
    for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
        const candidate = path.join(dir, 'chromium');
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch {
            // not in this folder
        }
    }
    return '/usr/bin/chromium';
}

export async function launchBrowser() {
    return chromium.launch({
        executablePath: findChromium(),
        headless: true,
        chromiumSandbox: process.getuid?.() !== 0,
        // A closed network: no background connections, no component or sync traffic.
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
}

/** Opens a page that fails the test on any console error or failed request; `hasTouch` for touch input. */
export async function openCheckedPage(browser, url, { viewport, hasTouch } = {}) {
    const context = await browser.newContext({ ...(viewport ? { viewport } : {}), ...(hasTouch ? { hasTouch } : {}) });
    const page = await context.newPage();
    const problems = [];
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    if (url) await page.goto(url);
    return { context, page, problems };
}
