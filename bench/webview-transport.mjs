// The web view transport measured from Chromium through the framework's page module, against the
// fixture program (tools/webview-fixture): native-call round trips, the event rate the page keeps up
// with, and serving a 350 KB file (the Inter font). Bounded in count and time; loopback only.
//
//   node bench/webview-transport.mjs [--calls N] [--events N] [--fetches N]
import { parseArgs } from 'node:util';
import path from 'node:path';
import { launchBrowser } from '../tests/web/support/browser.mjs';
import { nodeModulesDir } from '../tests/web/support/modules.mjs';
import { startFixture } from '../tests/web/support/webviewFixture.mjs';

const { values } = parseArgs({
    options: {
        calls: { type: 'string', default: '2000' },
        events: { type: 'string', default: '20000' },
        fetches: { type: 'string', default: '200' },
    },
});

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const summary = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return `p50 ${quantile(sorted, 0.5).toFixed(3)} ms, p99 ${quantile(sorted, 0.99).toFixed(3)} ms (n=${sorted.length})`;
};

const fixture = await startFixture({ args: ['--pages', path.join(nodeModulesDir, 'inter-ui', 'variable')] });
const browser = await launchBrowser();
try {
    const page = await (await browser.newContext()).newPage();
    await page.goto(`${fixture.root}module.html`);
    await page.getByText('ready').waitFor();

    const callTimes = await page.evaluate(async (count) => {
        const echo = window.Juce.getNativeFunction('echo');
        for (let i = 0; i < 50; ++i) await echo(i); // warm-up
        const times = [];
        for (let i = 0; i < count; ++i) {
            const start = performance.now();
            await echo(i, 'argument');
            times.push(performance.now() - start);
        }
        return times;
    }, Number(values.calls));
    console.log(`native call round trip: ${summary(callTimes)}`);

    const events = await page.evaluate(async (count) => {
        let received = 0;
        let done;
        const all = new Promise((resolve) => { done = resolve; });
        window.__JUCE__.backend.addEventListener('benchEvent', () => { if (++received === count) done(); });
        const start = performance.now();
        await window.Juce.getNativeFunction('emit')('benchEvent', { value: 0.5, text: 'level' }, count);
        const emitted = performance.now() - start;
        await Promise.race([all, new Promise((resolve) => setTimeout(resolve, 30000))]);
        return { received, emitted, total: performance.now() - start };
    }, Number(values.events));
    console.log(`events: ${events.received} of ${values.events} received in ${events.total.toFixed(1)} ms `
        + `(${Math.round(events.received / (events.total / 1000))} events/s; emitting took ${events.emitted.toFixed(1)} ms)`);

    const fetchTimes = await page.evaluate(async (count) => {
        const times = [];
        let bytes = 0;
        for (let i = 0; i < count + 10; ++i) {
            const start = performance.now();
            const body = await (await fetch('InterVariable.woff2', { cache: 'no-store' })).arrayBuffer();
            if (i >= 10) times.push(performance.now() - start); // the first ones warm up
            bytes = body.byteLength;
        }
        return { times, bytes };
    }, Number(values.fetches));
    console.log(`serving a ${Math.round(fetchTimes.bytes / 1024)} KB file: ${summary(fetchTimes.times)}`);
} finally {
    await browser.close();
    await fixture.close();
}
