// Takes pictures of the controls fixture with a list open, and of a confirmation over it (framework
// drawing, theme stylesheets as they stand) into build/screenshots/, to look at after changing the
// framework's drawing or dialogs.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openCheckedPage } from '../support/browser.mjs';
import { buildDir } from '../support/modules.mjs';
import { fixturesDir } from '../support/controlsPage.mjs';
import { startStaticServer } from '../support/staticServer.mjs';

const server = await startStaticServer([fixturesDir]);
const browser = await launchBrowser();
try {
    const { page } = await openCheckedPage(browser, `${server.url}controls.html`, { viewport: { width: 800, height: 420 } });
    await page.waitForFunction(() => window.UI !== undefined);
    await page.click('#list .dropdown-trigger');
    const folder = path.join(buildDir, 'screenshots');
    await mkdir(folder, { recursive: true });
    await page.screenshot({ path: path.join(folder, 'controls.png') });
    await page.goto(`${server.url}dialogs.html`);
    await page.waitForFunction(() => window.UI !== undefined);
    await page.evaluate(() => { window.UI.showConfirm({ title: 'Replace the scale?', message: 'The learned scale is replaced.' }); });
    await page.screenshot({ path: path.join(folder, 'confirm.png') });
    console.log(folder);
} finally {
    await browser.close();
    await server.close();
}
