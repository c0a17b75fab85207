// Pictures of the control framework's test fixtures in the built-in theme: every control kind with a
// list open, and a confirmation dialog, for looking at by eye after changing the framework's drawing or
// dialogs: node tools/screenshots/framework-input.mjs. Writes PNGs into <build>/screenshots/.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openCheckedPage } from '../../tests/web/support/browser.mjs';
import { buildDir } from '../../tests/web/support/modules.mjs';
import { fixturesDir } from '../../tests/web/support/controlsPage.mjs';
import { startStaticServer } from '../../tests/web/support/staticServer.mjs';

const server = await startStaticServer([fixturesDir]);
const browser = await launchBrowser();
try {
    const { page } = await openCheckedPage(browser, `${server.url}controls.html`, { viewport: { width: 1100, height: 470 } });
    await page.waitForFunction(() => window.UI !== undefined);
    await page.click('#list .ctl-label');
    const folder = path.join(buildDir, 'screenshots');
    await mkdir(folder, { recursive: true });
    await page.screenshot({ path: path.join(folder, 'framework-input-controls.png') });
    await page.goto(`${server.url}dialogs.html`);
    await page.waitForFunction(() => window.UI !== undefined);
    await page.evaluate(() => { window.UI.showConfirm({ title: 'Replace the scale?', message: 'The learned scale is replaced.' }); });
    await page.screenshot({ path: path.join(folder, 'framework-input-confirm.png') });
    console.log(folder);
} finally {
    await browser.close();
    await server.close();
}
