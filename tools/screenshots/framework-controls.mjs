// Pictures of every shared control in the built-in theme, light and dark, and of the About dialog
// over the page, for looking at by eye: node tools/screenshots/framework-controls.mjs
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
        const controls = path.join(outputDir, `framework-controls-${mode}.png`);
        await page.screenshot({ path: controls, fullPage: true });
        await page.evaluate(() => document.getElementById('about-modal').classList.add('active'));
        const about = path.join(outputDir, `framework-about-${mode}.png`);
        await page.screenshot({ path: about });
        if (problems.length) throw new Error(problems.join('\n'));
        console.log(`${controls}\n${about}`);
        await context.close();
    }
} finally {
    await browser.close();
    await server.close();
}
