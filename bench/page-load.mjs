// How long the editor's page takes to start in Debian's Chromium: from navigation until the page drops its
// "loading" class, over fresh browser contexts so that no load finds anything cached.
//
// By default the page comes from the real editor's loopback server (the editor render host of this build), as
// a user meets it, with no request intercepted. Each --host PROGRAM adds another build's render host; the
// loads then go round the hosts in turn, so that the machine's load falls on all of them alike.
// --stand-in serves the page files from the tests' static server against the stand-in native side instead
// (every request then goes through a Playwright route, which costs time of its own).
// --waterfall prints, for the last load of each host, when each request started and ended.
//
// Run after scripts/build.sh:
//   node bench/page-load.mjs [--loads N] [--host PROGRAM]... [--stand-in] [--waterfall]
import os from 'node:os';
import { parseArgs } from 'node:util';
import { launchBrowser } from '../tests/web/support/browser.mjs';
import { editorHostProgram, startEditorHost } from '../tests/web/support/editorHost.mjs';
import { openOlvantoPage } from '../tests/web/support/olvantoPage.mjs';
import { startStaticServer } from '../tests/web/support/staticServer.mjs';

const { values: options } = parseArgs({
    options: {
        loads: { type: 'string', default: '30' },
        host: { type: 'string', multiple: true, default: [] },
        'stand-in': { type: 'boolean', default: false },
        waterfall: { type: 'boolean', default: false },
    },
});
const loads = Number(options.loads);
// Loads left out of the figures at first: the first page a host serves also pays for the host's start.
const warmUpLoads = 2;

function percentile(sorted, p) {
    return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

/** Notes, on the page's own clock (zero at navigation start), when the page drops "loading". */
function noteShown() {
    new MutationObserver(() => {
        if (document.body && !document.body.classList.contains('loading') && window.shownAt === undefined)
            window.shownAt = performance.now();
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['class'] });
}

function readWaterfall() {
    return performance.getEntriesByType('resource').map((entry) => ({
        name: new URL(entry.name).pathname.split('/').slice(-2).join('/'),
        start: entry.startTime,
        end: entry.responseEnd,
    }));
}

function printWaterfall(label, entries) {
    console.log(`${label}, last load's requests (start - end, ms):`);
    for (const { name, start, end } of entries.sort((a, b) => a.start - b.start)) {
        console.log(`  ${start.toFixed(1).padStart(7)} - ${end.toFixed(1).padStart(7)}  ${name}`);
    }
}

/** A shown page's time and requests; fails on what went wrong while it loaded. */
async function readLoad(page, problems) {
    const time = await page.evaluate(() => window.shownAt);
    const waterfall = await page.evaluate(readWaterfall);
    if (problems.length > 0) throw new Error(problems.join('\n'));
    return { time, waterfall };
}

/** One load from the real editor at `root`; answers { time, waterfall }. */
async function loadFromEditor(browser, root) {
    const context = await browser.newContext({ viewport: { width: 1240, height: 785 } });
    try {
        const page = await context.newPage();
        const problems = [];
        page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
        page.on('console', (message) => {
            if (message.type() === 'error' && !/favicon\.ico/.test(message.location().url)) problems.push(message.text());
        });
        await page.addInitScript(noteShown);
        await page.goto(root);
        await page.waitForFunction(() => window.shownAt !== undefined, null, { timeout: 10000 });
        return await readLoad(page, problems);
    } finally {
        await context.close();
    }
}

/** One load from the static server against the stand-in native side; answers { time, waterfall }. */
async function loadFromStandIn(browser, url) {
    const { context, page, problems } = await openOlvantoPage(browser, url, { layout: true, beforeLoad: (p) => p.addInitScript(noteShown) });
    try {
        return await readLoad(page, problems);
    } finally {
        await context.close();
    }
}

const sources = [];
const browser = await launchBrowser();
try {
    if (options['stand-in']) {
        const server = await startStaticServer();
        sources.push({ label: 'stand-in server', load: () => loadFromStandIn(browser, server.url), close: server.close });
    } else {
        for (const program of [editorHostProgram, ...options.host]) {
            const host = await startEditorHost({ program });
            if (!host.root) throw new Error(`${program} has no editor with a web view`);
            sources.push({ label: program, load: () => loadFromEditor(browser, host.root), close: host.close });
        }
    }
    const times = sources.map(() => []);
    const last = [];
    for (let i = 0; i < warmUpLoads + loads; i++) {
        for (const [index, source] of sources.entries()) {
            const { time, waterfall } = await source.load();
            if (i >= warmUpLoads) times[index].push(time);
            last[index] = waterfall;
        }
    }
    console.log(`${new Date().toISOString()}, load average ${os.loadavg().map((value) => value.toFixed(1)).join(' ')}`);
    for (const [index, source] of sources.entries()) {
        const sorted = [...times[index]].sort((a, b) => a - b);
        console.log(`page load, ${loads} loads: median ${percentile(sorted, 0.5).toFixed(1)} ms  p90 ` +
            `${percentile(sorted, 0.9).toFixed(1)} ms  min ${sorted[0].toFixed(1)} ms  (${source.label})`);
        if (options.waterfall) printWaterfall(source.label, last[index]);
    }
} finally {
    await browser.close();
    for (const source of sources) await source.close();
}
