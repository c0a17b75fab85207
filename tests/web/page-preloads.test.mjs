// The page's preload links in Chromium against the stand-in native side: the module preloads are exactly the
// modules the page script imports, walked from olvanto.js, and the style preloads exactly the stylesheets
// that the linked ones import, so that a module or a stylesheet added or removed fails here until the page
// preloads it (the browser then fetches them all at once, not one import level after another).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openOlvantoPage } from './support/olvantoPage.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer();

/** Every module reachable from the page's module script by static imports, as absolute addresses. */
function walkModules() {
    // Static imports and re-exports as the formatter writes them: each starts a line; what stands between
    // the keyword and the address holds no quote.
    const importPattern = /^\s*(?:import|export)\s[^'"]*?\bfrom\s*['"]([^'"]+)['"]|^\s*import\s*['"]([^'"]+)['"]/gm;
    const entry = document.querySelector('script[type="module"]').src;
    const found = new Set();
    const visit = async (address) => {
        if (found.has(address)) return;
        found.add(address);
        const response = await fetch(address);
        if (!response.ok) throw new Error(`${address}: ${response.status}`);
        const text = await response.text();
        const imports = [...text.matchAll(importPattern)].map((match) => new URL(match[1] ?? match[2], address).href);
        await Promise.all(imports.map(visit));
    };
    return visit(entry).then(() => [...found].sort());
}

function preloads({ rel, as }) {
    return [...document.querySelectorAll(`link[rel="${rel}"]`)]
        .filter((link) => as === undefined || link.getAttribute('as') === as)
        .map((link) => link.href);
}

test('the module preloads are exactly the modules the page script imports, each once', async () => {
    const { context, page, problems } = await openOlvantoPage(stage.browser, stage.server.url, { layout: true });
    const modules = await page.evaluate(walkModules);
    const listed = await page.evaluate(preloads, { rel: 'modulepreload' });
    assert.ok(modules.length > 1, modules.join('\n'));
    assert.equal(new Set(listed).size, listed.length, 'no module is listed twice');
    assert.deepEqual([...listed].sort(), modules);
    assert.deepEqual(problems, []);
    await context.close();
});

test('the style preloads are exactly the stylesheets the linked ones import, each once', async () => {
    const { context, page, problems } = await openOlvantoPage(stage.browser, stage.server.url, { layout: true });
    const imported = await page.evaluate(() => {
        const found = [];
        const visit = (sheet) => {
            for (const rule of sheet.cssRules) {
                if (rule instanceof CSSImportRule) {
                    found.push(rule.styleSheet.href);
                    visit(rule.styleSheet);
                }
            }
        };
        [...document.styleSheets].forEach(visit);
        return found.sort();
    });
    const listed = await page.evaluate(preloads, { rel: 'preload', as: 'style' });
    assert.ok(imported.length > 0);
    assert.equal(new Set(listed).size, listed.length, 'no stylesheet is listed twice');
    assert.deepEqual([...listed].sort(), imported);
    assert.deepEqual(problems, []);
    await context.close();
});
