// What one draw of the live view costs in Debian's Chromium: the editor's page against the stand-in
// native side of the browser tests, both rolls at the expanded window's size on a 2x display, a full
// two-bar window pushed as "liveViewChanged" again and again. The time counted is the page's animation
// frame callback plus the canvases' rasterisation (forced by reading a pixel back), against the 33 ms
// of one tick of the editor's timer. Run after scripts/build.sh: node bench/live-view-draw.mjs [frames]
import { launchBrowser } from '../tests/web/support/browser.mjs';
import { openOlvantoPage } from '../tests/web/support/olvantoPage.mjs';
import { startStaticServer } from '../tests/web/support/staticServer.mjs';

const frames = Number(process.argv[2] ?? 200);
const budgetMs = 33;

// The rolls' size in the expanded window, drawn at twice the pixels.
const rollStyle = 'html body .live-canvas { display: block !important; width: 1180px !important; height: 300px !important; }';

const models = [
    { name: 'Bass \u2192 Melody', input: 'bass', output: 'melody', acidStyle: false },
    { name: 'Melody \u2192 Drums', input: 'melody', output: 'drums', acidStyle: false },
];

/** A full window: ten-note chords on every step over a wide range, input and previous window alike. */
function pitchedWindow(frame) {
    const chords = (offset, low) => Array.from({ length: 32 * 10 }, (_, i) => {
        const step = Math.floor(i / 10);
        return [step + offset, 1 + (i % 3), low + ((i * 7 + frame) % 60), 40 + (i % 88), -1];
    });
    return {
        windowStart: 32 * frame, steps: 32, playing: frame % 32,
        output: chords(0, 30), input: chords(0, 40), previousOutput: chords(-32, 30), previousInput: chords(-32, 40),
    };
}

/** Every drum lane hit on every step, the input's six lanes likewise. */
function drumWindow(frame) {
    const hits = (lanes, offset) => Array.from({ length: 32 * lanes }, (_, i) => [Math.floor(i / lanes) + offset, 1, 36 + (i % lanes), 30 + (i % 97), i % lanes]);
    return {
        windowStart: 32 * frame, steps: 32, playing: frame % 32,
        output: hits(11, 0), input: pitchedWindow(frame).input, previousOutput: hits(11, -32), previousInput: [],
    };
}

const cases = [
    ['pitched, 320 notes a roll', 0, false, pitchedWindow],
    ['pitched and folded', 0, true, pitchedWindow],
    ['drums, 352 hits', 1, false, drumWindow],
];

function percentile(sorted, p) {
    return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

const server = await startStaticServer();
const browser = await launchBrowser();
try {
    console.log(`live view draw, ${frames} frames each, rolls 1180 x 300 CSS pixels at 2x (budget ${budgetMs} ms)`);
    for (const [name, model, fold, makeView] of cases) {
        const { context, page, problems } = await openOlvantoPage(browser, server.url, {
            config: { models, values: { model }, settings: { liveFold: fold } }, deviceScaleFactor: 2,
            beforeLoad: (p) => p.addInitScript(() => {
                // Times every animation frame callback of the page, with the canvases' raster work in it.
                window.drawTimes = [];
                const request = window.requestAnimationFrame.bind(window);
                window.rawRequestAnimationFrame = request;
                window.requestAnimationFrame = (callback) => request((time) => {
                    const start = performance.now();
                    callback(time);
                    for (const canvas of document.querySelectorAll('.live-canvas')) canvas.getContext('2d').getImageData(0, 0, 1, 1);
                    window.drawTimes.push(performance.now() - start);
                });
            }),
        });
        await page.addStyleTag({ content: rollStyle });
        const times = await page.evaluate(async ({ frames, views }) => {
            const waitFrame = () => new Promise((resolve) => setTimeout(() => window.rawRequestAnimationFrame(() => resolve()), 0));
            await waitFrame();
            window.drawTimes.length = 0;
            for (let i = 0; i < frames; i++) {
                window.standIn.emit('liveViewChanged', views[i % views.length]);
                await waitFrame();
            }
            return window.drawTimes;
        }, { frames, views: Array.from({ length: 16 }, (_, i) => makeView(i)) });
        if (problems.length > 0) throw new Error(problems.join('\n'));
        const sorted = [...times].sort((a, b) => a - b);
        const median = percentile(sorted, 0.5);
        const p99 = percentile(sorted, 0.99);
        if (times.length !== frames) throw new Error(`${name}: ${times.length} draws for ${frames} views`);
        console.log(`${name.padEnd(28)} median ${median.toFixed(2)} ms  p99 ${p99.toFixed(2)} ms  max ${sorted.at(-1).toFixed(2)} ms  (${(median / budgetMs * 100).toFixed(1)} % of a tick)`);
        await context.close();
    }
} finally {
    await browser.close();
    await server.close();
}
