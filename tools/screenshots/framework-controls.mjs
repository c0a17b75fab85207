// Pictures of every shared control in the built-in theme, light and dark, of the About dialog over
// them, and of the product's page in the theme, for looking at by eye: node tools/screenshots/framework-controls.mjs
// Writes PNGs into <build>/screenshots/.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openCheckedPage } from '../../tests/web/support/browser.mjs';
import { buildDir, repoRoot } from '../../tests/web/support/modules.mjs';
import { startStaticServer } from '../../tests/web/support/staticServer.mjs';

const outputDir = path.join(buildDir, 'screenshots');
const fixtureDir = path.join(repoRoot, 'tests', 'web', 'fixtures', 'theme');

await mkdir(outputDir, { recursive: true });
const server = await startStaticServer([fixtureDir]);
const browser = await launchBrowser();
try {
    for (const mode of ['light', 'dark']) {
        const { context, page, problems } = await openCheckedPage(browser, `${server.url}controls.html`,
            { viewport: { width: 1240, height: 960 } });
        await page.evaluate(async (bodyClass) => {
            document.body.className = bodyClass;
            await document.fonts.ready;
        }, mode);
        // Two Tabs: the second header button shows the keyboard focus ring.
        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        const controls = path.join(outputDir, `framework-controls-${mode}.png`);
        await page.screenshot({ path: controls, fullPage: true });
        await page.evaluate(() => document.getElementById('about-modal').classList.add('active'));
        const about = path.join(outputDir, `framework-about-${mode}.png`);
        await page.screenshot({ path: about });
        // The product's own page in the theme, as served (the mode put in), with its start-up done. It
        // names no icon, so the browser asks for one that no page file provides.
        await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
        await page.goto(`${server.url}OlvantoUI.html`);
        await page.evaluate(async (bodyClass) => {
            document.body.className = bodyClass;
            await document.fonts.ready;
        }, mode);
        const product = path.join(outputDir, `framework-page-${mode}.png`);
        await page.screenshot({ path: product, fullPage: true });
        if (problems.length) throw new Error(problems.join('\n'));
        console.log(`${controls}\n${about}\n${product}`);
        await context.close();
    }
} finally {
    await browser.close();
    await server.close();
}
