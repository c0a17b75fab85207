// Pictures of the page's layout, for looking at by eye: the compact and the expanded window, light and
// dark, with a drum model and with a pitched one. node tools/screenshots/layout.mjs
// Writes PNGs into <build>/screenshots/ and prints what the layout checks of the tests would report.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser } from '../../tests/web/support/browser.mjs';
import { layoutProblems, models, openLayoutPage } from '../../tests/web/support/layoutPage.mjs';
import { buildDir } from '../../tests/web/support/modules.mjs';
import { startStaticServer } from '../../tests/web/support/staticServer.mjs';

const outputDir = path.join(buildDir, 'screenshots');
const views = [];
for (const size of ['compact', 'expanded']) {
    for (const mode of ['light', 'dark']) {
        for (const kind of ['drums', 'pitched']) views.push({ size, mode, kind });
    }
}

await mkdir(outputDir, { recursive: true });
const server = await startStaticServer();
const browser = await launchBrowser();
try {
    for (const { size, mode, kind } of views) {
        const model = kind === 'drums' ? models.acidDrums : models.pitched;
        const { context, page, problems } = await openLayoutPage(browser, server, { size, mode, model, root: 2, liveView: true });
        const file = path.join(outputDir, `layout-${size}-${mode}-${kind}.png`);
        await page.screenshot({ path: file });
        const found = [...problems, ...await layoutProblems(page)];
        console.log(file);
        for (const problem of found) console.log(`  ${problem}`);
        await context.close();
    }
} finally {
    await browser.close();
    await server.close();
}
