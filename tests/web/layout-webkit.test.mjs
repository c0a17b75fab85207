// The page's layout in WebKitGTK, the engine of the plug-in's own window: every view fits its window,
// readable, with nothing overlapping, outside or scrolling, by the same checks as in Chromium. When a
// view fails, its picture is left in <build>/screenshots/ to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { layoutViews } from './support/layoutChecks.mjs';
import { openWebKitLayoutPage, startLayoutPageServer, webKitLayoutProblems } from './support/layoutPageWebKit.mjs';
import { buildDir } from './support/modules.mjs';
import { missingWebKit, pluginWebKitLibrary, startWebKit } from './support/webkit.mjs';

const screenshotDir = path.join(buildDir, 'screenshots');

describe('every view fits its window in WebKitGTK', { skip: missingWebKit }, () => {
    let webkit;
    let server;

    before(async () => {
        webkit = await startWebKit();
        server = await startLayoutPageServer();
    });

    // Both close even when one of them fails to.
    after(async () => {
        await Promise.all([webkit?.close(), server?.close()]);
    });

    test('the browser runs on the WebKit library the plug-in\'s web view links', async () => {
        // A loaded machine may still be starting the browser's processes when the session answers.
        const deadline = Date.now() + 10000;
        while (webkit.browserLibraries().length === 0 && Date.now() < deadline) {
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        assert.deepEqual(webkit.browserLibraries(), [pluginWebKitLibrary]);
    });

    for (const { size, mode, kind, model } of layoutViews) {
        test(`${size}, ${mode}, ${kind} model: no overlap, nothing outside, every label readable, no scrolling`, async () => {
            await openWebKitLayoutPage(webkit, server, { size, mode, model });
            const problems = await webKitLayoutProblems(webkit.driver);
            if (problems.length > 0) {
                await mkdir(screenshotDir, { recursive: true });
                const picture = path.join(screenshotDir, `layout-webkit-${size}-${mode}-${kind}.png`);
                await writeFile(picture, await webkit.driver.takeScreenshot(), 'base64');
                problems.push(`picture: ${picture}`);
            }
            assert.deepEqual(problems, []);
        });
    }
});
