// Pictures of what the page script draws, for looking at by eye: the live view's two rolls (a pitched
// window, the same folded, a drum window) and the scale keyboard, light and dark, against the browser
// tests' stand-in native side. node tools/screenshots/page-script.mjs; writes PNGs into <build>/screenshots/.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { buildDir } from '../../tests/web/support/modules.mjs';
import { launchBrowser } from '../../tests/web/support/browser.mjs';
import { openOlvantoPage } from '../../tests/web/support/olvantoPage.mjs';
import { startStaticServer } from '../../tests/web/support/staticServer.mjs';

const outputDir = path.join(buildDir, 'screenshots');

const models = [
    { name: 'Bass \u2192 Melody', input: 'bass', output: 'melody', acidStyle: false },
    { name: 'Melody \u2192 Drums', input: 'melody', output: 'drums', acidStyle: false },
];

// A bass line heard, a melody answering in two-note chords; the view turns over at step 32.
const bass = [0, 4, 8, 12, 16, 20, 24, 28].map((step, i) => [step, 3, [36, 36, 43, 41, 36, 38, 43, 46][i], 100, -1]);
const melody = [0, 2, 5, 8, 10, 13, 16, 18, 21, 24, 27, 30].flatMap((step, i) => {
    const pitch = [60, 64, 67, 65, 64, 62, 60, 67, 69, 72, 71, 67][i];
    return [[step, 2, pitch, 70 + (i * 9) % 57, -1], [step, 2, pitch - 5, 60, -1]];
});
const drums = Array.from({ length: 32 }, (_, step) => [
    ...(step % 4 === 0 ? [[step, 1, 36, 120, 0]] : []),
    ...(step % 8 === 4 ? [[step, 1, 38, 110, 1]] : []),
    ...(step % 2 === 0 ? [[step, 1, 42, 60 + (step % 4) * 15, 2]] : []),
    ...(step % 16 === 14 ? [[step, 1, 46, 90, 3]] : []),
    ...(step === 30 ? [[step, 1, 50, 100, 6], [step + 1, 1, 47, 100, 5]] : []),
]).flat();
const view = (output, input) => ({
    windowStart: 32, steps: 32, playing: 19, output, input, previousOutput: [[-2, 4, 67, 90, -1]], previousInput: [],
});

// The layout stylesheet places the rolls; here they get the expanded window's size of their own.
const rollStyle = 'html body .live-canvas { display: block !important; width: 900px !important; height: 150px !important; }'
    + ' html body .live-roll { display: block !important; } html body .piano { width: 420px; height: 90px; }';

await mkdir(outputDir, { recursive: true });
const server = await startStaticServer();
const browser = await launchBrowser();
try {
    for (const mode of ['light', 'dark']) {
        for (const [name, model, fold, output, input] of [
            ['pitched', 0, false, melody, bass], ['folded', 0, true, melody, bass], ['drums', 1, false, drums, melody],
        ]) {
            const { context, page, problems } = await openOlvantoPage(browser, server.url, {
                bodyClass: mode, viewport: { width: 1240, height: 785 }, deviceScaleFactor: 2,
                config: { models, values: { model }, settings: { liveFold: fold }, behaviour: { getLiveView: view(output, input) } },
            });
            await page.addStyleTag({ content: rollStyle });
            await page.evaluate(() => new Promise((resolve) => {
                window.standIn.emit('scaleChanged', { root: 9, mask: 0b101010110101 });
                window.standIn.emit('liveViewChanged', window.standIn.behaviour.getLiveView);
                setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(resolve)), 0);
            }));
            await page.locator('.live-rolls').screenshot({ path: path.join(outputDir, `page-live-${name}-${mode}.png`) });
            if (name === 'pitched') await page.locator('#scale-keys').screenshot({ path: path.join(outputDir, `page-scale-${mode}.png`) });
            if (problems.length > 0) throw new Error(problems.join('\n'));
            await context.close();
        }
    }
    console.log(`pictures in ${outputDir}`);
} finally {
    await browser.close();
    await server.close();
}
