// The editor end to end, as a user works it in a host: the built VST3 with its shipped models, hosted by
// build/tests/olvanto_hosted_editor_driver on an X server of the test's own while it plays a drum groove of
// the corpus in real time, its editor's page driven in Chromium. One session: pick a model, move Density,
// switch Keep, move and edit the scale on the keyboard, start a new groove, export MIDI through the save
// dialog (typed into with xdotool), pick a theme and switch dark mode, expand the view and fold the rolls,
// then close and reopen the editor. Each step is checked on the plug-in as the host sees it (its
// parameters' names, values and texts, the groove seed in its saved state), in the settings files and on
// disk. Leaves a picture of the reopened page in build/test-pictures/editor-e2e-reopened.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { launchBrowser } from './support/browser.mjs';
import { buildDir, repoRoot } from './support/modules.mjs';
import { startXvfb } from './support/xvfb.mjs';

const run = promisify(execFile);
const driverProgram = path.join(buildDir, 'tests', 'olvanto_hosted_editor_driver');
const plugin = path.join(buildDir, 'plugin', 'VornOlvanto_artefacts', 'RelWithDebInfo', 'VST3', 'Vorn Olvanto.vst3');
const groove = path.join(buildDir, 'tools', 'corpus', 'corpus', 'songs', 'house_01_drums.mid');
const skip = [driverProgram, plugin, groove].every((file) => existsSync(file)) ? false : 'needs a build (scripts/build.sh)';

/** A user's own theme in the shared themes folder, so the About box lists a second one: the built-in theme
    under another name (a theme is a whole stylesheet). */
const nightTheme = async () => (await readFile(path.join(repoRoot, 'webui', 'studio.css'), 'utf8'))
    .replace('@theme Studio', '@theme Night');

let xvfb;
let browser;
let scratch;
before(async () => {
    if (skip) return;
    xvfb = await startXvfb({ width: 1600, height: 1000 });
    browser = await launchBrowser();
    scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-e2e-'));
    await mkdir(path.join(scratch, 'Music'));
    await mkdir(path.join(scratch, '.config', 'Vorn', 'Themes'), { recursive: true });
    await writeFile(path.join(scratch, '.config', 'Vorn', 'Themes', 'Night.css'), await nightTheme());
});
after(async () => {
    await browser?.close();
    await xvfb?.close();
    if (scratch) await rm(scratch, { recursive: true, force: true });
});

/** Starts the driver; answers { command(line, prefix), close }. Each command's answer is the line it names. */
async function startDriver() {
    const env = { ...process.env, DISPLAY: xvfb.display, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config'), TMPDIR: scratch };
    const child = spawn(driverProgram, [plugin, groove], { stdio: ['pipe', 'pipe', 'inherit'], env });
    const exited = once(child, 'exit');
    const lines = [];
    let wake = () => {};
    createInterface({ input: child.stdout }).on('line', (line) => { lines.push(line); wake(); });
    const nextLine = async (prefix, timeoutMs = 30000) => {
        const deadline = Date.now() + timeoutMs;
        for (;;) {
            const index = lines.findIndex((line) => line.startsWith(prefix));
            if (index >= 0) return lines.splice(index, 1)[0].slice(prefix.length);
            if (Date.now() > deadline || child.exitCode !== null) throw new Error(`the driver never said "${prefix}"`);
            await Promise.race([new Promise((resolve) => { wake = resolve; }), new Promise((resolve) => setTimeout(resolve, 100))]);
        }
    };
    await nextLine('ready');
    return {
        command: (line, prefix) => { child.stdin.write(`${line}\n`); return nextLine(prefix); },
        close: async () => {
            child.stdin.end();
            const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
            await exited;
            clearTimeout(timer);
        },
    };
}

/** The plug-in's parameters as the host sees them, by name: { value, text }. */
async function hostParameters(driver) {
    const list = JSON.parse(await driver.command('params', 'params '));
    return Object.fromEntries(list.map(({ name, value, text }) => [name, { value, text }]));
}

/** Waits until `check` answers true, asking again every 50 ms, for at most 10 s. */
async function eventually(check, what) {
    const deadline = Date.now() + 10000;
    while (!(await check())) {
        if (Date.now() > deadline) assert.fail(`never happened: ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

/** Waits until the host sees the parameter's text as wanted. */
async function hostSees(driver, name, wanted) {
    const deadline = Date.now() + 10000;
    for (;;) {
        const { text } = (await hostParameters(driver))[name];
        if (wanted instanceof RegExp ? wanted.test(text) : text === wanted) return;
        if (Date.now() > deadline) assert.fail(`the host sees ${name} = "${text}", not ${wanted}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

/** Opens the editor and its page; answers { page, size, problems }. */
async function openEditor(driver, context) {
    const root = await driver.command('open', 'root ');
    const size = (await driver.command('', 'size ')).split(' ').map(Number);
    const page = await context.newPage();
    await page.setViewportSize({ width: size[0], height: size[1] });
    const problems = [];
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.goto(root);
    await page.waitForFunction(() => !document.body.classList.contains('loading'));
    return { page, size, problems };
}

const settings = async (...folders) => JSON.parse(await readFile(path.join(scratch, '.config', 'Vorn', ...folders, '.settings'), 'utf8'));

/** Waits until the settings file in that folder (the maker's, or 'Olvanto') holds the wanted keys. */
async function settingsHold(folder, wanted) {
    const deadline = Date.now() + 10000;
    for (;;) {
        const held = await settings(...folder).catch(() => ({}));
        if (Object.entries(wanted).every(([key, value]) => (value instanceof RegExp ? value.test(String(held[key])) : held[key] === value))) return;
        if (Date.now() > deadline) assert.fail(`the settings hold ${JSON.stringify(held)}, not ${JSON.stringify(wanted)}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

/** The top-level window with that title on the test's X server, once it shows: { x, y, width, height }. */
async function waitForWindow(title) {
    const env = { ...process.env, DISPLAY: xvfb.display };
    const deadline = Date.now() + 15000;
    for (;;) {
        const { stdout } = await run('xdotool', ['search', '--name', `^${title}$`], { env }).catch(() => ({ stdout: '' }));
        const id = stdout.trim().split('\n')[0];
        if (id) {
            const shape = await run('xdotool', ['getwindowgeometry', '--shell', id], { env });
            const value = (key) => Number(new RegExp(`${key}=(\\d+)`).exec(shape.stdout)[1]);
            return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
        }
        if (Date.now() > deadline) assert.fail(`no window "${title}"`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

const xdo = (...args) => run('xdotool', args, { env: { ...process.env, DISPLAY: xvfb.display } });

test('a user session in the hosted editor changes the plug-in as the host sees it and is kept across a reopen', { skip, timeout: 180000 }, async () => {
    const driver = await startDriver();
    const context = await browser.newContext({ viewport: { width: 1240, height: 785 } });
    await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    try {
        let { page, size, problems } = await openEditor(driver, context);
        assert.deepEqual(size, [832, 520]);

        // The expanded view, which shows every control; the window grows when the editor opens again.
        await page.locator('#expandView').click();
        await page.waitForFunction(() => document.querySelector('.container').classList.contains('expanded'));
        await page.setViewportSize({ width: 1240, height: 785 });

        // A model: Drums -> Melody, chosen from the list by its name.
        await page.locator('#model-dropdown .dropdown-trigger').click();
        await page.locator('#model-menu .dropdown-item', { hasText: /Drums.*Melody/ }).first().click();
        await page.waitForFunction(() => document.getElementById('routing-out').textContent === 'Melody');
        await hostSees(driver, 'Model', /^Drums → Melody/);

        // Density to its least with the keyboard; Keep on with a click.
        await page.locator('#density').focus();
        await page.keyboard.press('Home');
        await hostSees(driver, 'Density', '0%');
        await page.locator('#keepbars').click();
        await hostSees(driver, 'Keep Bars', 'On');

        // The scale keyboard: in Select a key moves the root; in Edit a key leaves the scale.
        await page.locator('#scalemode .radio-btn[data-value="0"]').click();
        await page.locator('#scale-keys .piano-key[data-pc="2"]').click();
        await hostSees(driver, 'Scale Root', 'D');
        await page.locator('#scalemode .radio-btn[data-value="1"]').click();
        await hostSees(driver, 'Scale Mode', 'Edit');
        await page.locator('#scale-keys .piano-key[data-pc="4"]').click();
        await page.locator('#scale-dropdown .dropdown-selected').getByText('Custom', { exact: true }).waitFor();

        // The status bar tells what the pointer is over; a new groove answers, and the rolls follow the render.
        await page.locator('#newGroove').hover();
        await page.locator('.status-bar').getByText(/^New groove: /).waitFor();
        const seedBefore = await driver.command('seed', 'seed ');
        await page.locator('#newGroove').click();
        await eventually(async () => (await driver.command('seed', 'seed ')) !== seedBefore, 'a new groove seed in the saved state');
        await page.waitForFunction(() => document.getElementById('live-bars').textContent.trim() !== '—');

        // Export through the save dialog: a name typed without an extension gets ".mid".
        await page.waitForFunction(() => document.getElementById('live-bars').textContent !== '');
        await page.locator('#midiDrag').click();
        const dialog = await waitForWindow('Save MIDI File');
        await xdo('mousemove', String(dialog.x + Math.round(dialog.width / 2)), String(dialog.y + dialog.height - 65), 'click', '1');
        await xdo('type', '--delay', '20', 'take');
        await xdo('mousemove', String(dialog.x + dialog.width - 55), String(dialog.y + dialog.height - 24), 'click', '1');
        const saved = path.join(scratch, 'Music', 'take.mid');
        await page.locator('.status-bar').getByText(`MIDI file saved to ${saved}`).waitFor({ timeout: 15000 });
        assert.ok((await stat(saved)).size > 22, 'the file holds a track');

        // The About box: the theme list holds the user's theme; picking it and dark mode are saved for every
        // plug-in of the maker.
        await page.locator('.logo').click();
        await page.locator('#about-modal.active').waitFor();
        await page.locator('#theme-dropdown .dropdown-trigger').click();
        await page.locator('#theme-menu .dropdown-item', { hasText: 'Night' }).click();
        await page.waitForFunction(() => /Night\.css/.test(document.getElementById('theme-css').getAttribute('href')));
        const darkBefore = await page.locator('#theme-toggle-btn').textContent();
        await page.locator('#theme-toggle-btn').click();
        const dark = darkBefore === 'Off';
        await page.locator('#theme-toggle-btn').getByText(dark ? 'On' : 'Off', { exact: true }).waitFor();
        await settingsHold([], { theme: dark ? 'dark' : 'light', themeFile: /Night\.css$/ });
        await page.locator('#about-modal .modal-close').click();

        // The folded rolls.
        await page.locator('#liveFold').click();
        await settingsHold(['Olvanto'], { expandedView: true, liveFold: true });
        assert.deepEqual(problems, []);

        // Closed and opened again: the window's size, the fold, the theme and the parameters are kept.
        await page.close();
        assert.equal(await driver.command('close', 'closed'), '');
        ({ page, size, problems } = await openEditor(driver, context));
        assert.deepEqual(size, [1240, 785]);
        assert.equal(await page.locator('#expandView').getAttribute('data-toggle'), 'true');
        assert.equal(await page.locator('#liveFold').getAttribute('data-toggle'), 'true');
        assert.ok(await page.evaluate(() => document.querySelector('.container').classList.contains('expanded')));
        assert.equal(await page.evaluate(() => document.body.classList.contains('dark')), dark);
        const host = await hostParameters(driver);
        assert.match(host.Model.text, /^Drums → Melody/);
        assert.equal(host.Density.text, '0%');
        assert.equal(host['Keep Bars'].text, 'On');
        assert.equal(host['Scale Root'].text, 'D');
        assert.equal(await page.locator('#density .slider-value').textContent(), '0%');
        await mkdir(path.join(buildDir, 'test-pictures'), { recursive: true });
        await page.screenshot({ path: path.join(buildDir, 'test-pictures', 'editor-e2e-reopened.png') });
        assert.deepEqual(problems, []);
    } finally {
        await context.close();
        await driver.close();
    }
});
