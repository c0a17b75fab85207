// How long the editor's page takes to start in Debian's Chromium: from navigation until the page drops its
// "loading" class, against the stand-in native side of the browser tests, over fresh browser contexts so
// that no run finds the scripts cached. Run after scripts/build.sh: node bench/page-load.mjs [loads]
import { launchBrowser } from '../tests/web/support/browser.mjs';
import { openOlvantoPage } from '../tests/web/support/olvantoPage.mjs';
import { startStaticServer } from '../tests/web/support/staticServer.mjs';

const loads = Number(process.argv[2] ?? 30);

function percentile(sorted, p) {
    return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

const server = await startStaticServer();
const browser = await launchBrowser();
try {
    const times = [];
    for (let i = 0; i < loads; i++) {
        const { context, page, problems } = await openOlvantoPage(browser, server.url, {
            layout: true,
            // Notes, on the page's own clock (zero at navigation start), when the page drops "loading".
            beforeLoad: (p) => p.addInitScript(() => {
                new MutationObserver(() => {
                    if (document.body && !document.body.classList.contains('loading') && window.shownAt === undefined)
                        window.shownAt = performance.now();
                }).observe(document, { attributes: true, subtree: true, attributeFilter: ['class'] });
            }),
        });
        times.push(await page.evaluate(() => window.shownAt));
        if (problems.length > 0) throw new Error(problems.join('\n'));
        await context.close();
    }
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`page load, ${loads} loads: median ${percentile(sorted, 0.5).toFixed(1)} ms  p90 ${percentile(sorted, 0.9).toFixed(1)} ms  min ${sorted[0].toFixed(1)} ms`);
} finally {
    await browser.close();
    await server.close();
}
