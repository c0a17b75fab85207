// Takes a picture of the controls fixture (framework drawing only, theme stylesheets as they stand)
// into build/screenshots/controls.png, to look at after changing the framework's drawing.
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
    const out = path.join(buildDir, 'screenshots', 'controls.png');
    await mkdir(path.dirname(out), { recursive: true });
    await page.screenshot({ path: out });
    console.log(out);
} finally {
    await browser.close();
    await server.close();
}
