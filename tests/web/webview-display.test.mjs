// The framework's own web view (WebKitGTK) under a private X display: it shows a page that the layer
// serves, the page's native calls, events and relays reach the plug-in side, navigation away is refused, and a
// picture of the window is saved to build/screenshots/webview-display.png for a person to look at.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, stat } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDir } from './support/modules.mjs';
import { startFixture } from './support/webviewFixture.mjs';
import { startXvfb } from './support/xvfb.mjs';

const run = promisify(execFile);
const pictures = path.join(buildDir, 'screenshots');

let xvfb;
let scratch;
before(async () => {
    xvfb = await startXvfb();
    scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-webview-display-'));
});
after(async () => {
    await xvfb?.close();
    if (scratch) await rm(scratch, { recursive: true, force: true });
});

test('the web view shows the served page, whose calls and events reach the plug-in side', { timeout: 60000 }, async () => {
    // The browser keeps its profile and caches under the user's folders: point them at a scratch folder.
    const env = {
        DISPLAY: xvfb.display,
        HOME: scratch,
        XDG_CONFIG_HOME: path.join(scratch, 'config'),
        XDG_CACHE_HOME: path.join(scratch, 'cache'),
        XDG_DATA_HOME: path.join(scratch, 'data'),
    };
    const fixture = await startFixture({ args: ['--show', '--page', 'index.html'], env });
    try {
        await fixture.waitForLine((line) => line === 'call report ["echo", ["from the page", 42]]', 30000);
        await fixture.waitForLine((line) => line === 'call report ["event", {"text": "hello", "i": 0}]');
        await fixture.waitForLine((line) => line === 'host level 0.8000');
        await fixture.waitForLine((line) => line === 'host hold 1.0000');
        await fixture.waitForLine((line) => line === 'host mode 1.0000');
        await fixture.waitForLine((line) => line === 'call report ["stayed", true]');

        await mkdir(pictures, { recursive: true });
        const picture = path.join(pictures, 'webview-display.png');
        await run('import', ['-display', xvfb.display, '-window', 'root', picture]);
        assert.ok((await stat(picture)).size > 10000, 'a picture with something on it');
    } finally {
        assert.equal(await fixture.close(), 0);
    }
});
