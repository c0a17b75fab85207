// Drives a WebKitGTK browser of the plug-in's own WebKit through WebDriver, for the tests that must see
// the page as the plug-in's window shows it: Debian's WebKitWebDriver (webkit2gtk-driver) on a private
// Xvfb display, told to start the MiniBrowser of libwebkit2gtk-4.0, the library the plug-in's web view
// links (the driver's own default is the 4.1 one). selenium-webdriver talks to the driver. The browser's
// HOME and XDG folders point at a scratch folder, so nothing it keeps touches the user's own.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { buildDir, parameterTable, productVersion, webuiDir } from './modules.mjs';
import { standInScript } from './olvantoPage.mjs';
import { startStaticServer } from './staticServer.mjs';
import { startXvfb } from './xvfb.mjs';

const requireFromBuild = createRequire(path.join(buildDir, 'node', 'package.json'));
const { WebDriver } = requireFromBuild('selenium-webdriver');
const { Executor, HttpClient } = requireFromBuild('selenium-webdriver/http');

export const webDriverProgram = process.env.OLVANTO_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
/** The browser of libwebkit2gtk-4.0-37, in the library's own folder. */
export const miniBrowserProgram = process.env.OLVANTO_WEBKIT_BROWSER
    ?? `/usr/lib/${os.arch() === 'arm64' ? 'aarch64' : 'x86_64'}-linux-gnu/webkit2gtk-4.0/MiniBrowser`;
/** The library the plug-in's web view links, which the browser must map. */
export const pluginWebKitLibrary = 'libwebkit2gtk-4.0.so.37';

/** Why the WebKit tests cannot run here, or false. */
export const missingWebKit = [webDriverProgram, miniBrowserProgram].every((file) => existsSync(file))
    ? false : 'needs webkit2gtk-driver and libwebkit2gtk-4.0-37 (scripts/install-deps.sh)';

/** How long the driver and the browser may take to start, and a page to show a state. */
const startTimeoutMs = 30000;
const waitTimeoutMs = 10000;

async function freePort() {
    const server = createServer();
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

async function waitUntilListening(url, driverExited) {
    const deadline = Date.now() + startTimeoutMs;
    while (Date.now() < deadline) {
        if (await Promise.race([driverExited.then(() => true), new Promise((resolve) => setTimeout(resolve, 100, false))])) {
            throw new Error('WebKitWebDriver ended before it listened');
        }
        try {
            const response = await fetch(`${url}/status`);
            if (response.ok) return;
        } catch {
            // not listening yet
        }
    }
    throw new Error(`WebKitWebDriver did not listen within ${startTimeoutMs} ms`);
}

/** The ids of the processes `pid` started, from the kernel's list of its threads' children. */
function childProcesses(pid) {
    try {
        return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    } catch {
        return [];
    }
}

/** Whether the process `pid` runs: it exists and has not ended unreaped (a zombie). */
function isRunning(pid) {
    try {
        return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
    } catch {
        return false;
    }
}

/**
 * Starts Xvfb, the driver and a browser session. Answers { driver, browserLibraries(), setViewport(size),
 * close() }: `browserLibraries` lists the WebKit libraries the running browser maps.
 */
export async function startWebKit() {
    const scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-webkit-'));
    const xvfb = await startXvfb({ width: 1600, height: 1000 });
    const port = await freePort();
    const env = {
        ...process.env, DISPLAY: xvfb.display, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config'),
        XDG_CACHE_HOME: path.join(scratch, '.cache'), XDG_DATA_HOME: path.join(scratch, '.local', 'share'),
        TMPDIR: scratch, NO_AT_BRIDGE: '1',
    };
    delete env.WAYLAND_DISPLAY;
    const server = spawn(webDriverProgram, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'], env });
    const serverExited = once(server, 'exit');
    let driver;
    let browsers = [];
    const close = async () => {
        await driver?.quit().catch(() => {});
        if (server.exitCode === null && server.signalCode === null) {
            server.kill('SIGTERM');
            const timer = setTimeout(() => server.kill('SIGKILL'), 10000);
            await serverExited;
            clearTimeout(timer);
        }
        // The browser and its web process may still be writing their caches into the scratch folder.
        const deadline = Date.now() + startTimeoutMs;
        while (browsers.some(isRunning) && Date.now() < deadline) {
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
        await xvfb.close();
        await rm(scratch, { recursive: true, force: true, maxRetries: 10 });
    };
    try {
        const url = `http://127.0.0.1:${port}`;
        await waitUntilListening(url, serverExited);
        driver = await WebDriver.createSession(new Executor(new HttpClient(url)), {
            'webkitgtk:browserOptions': { binary: miniBrowserProgram, args: ['--automation'] },
        });
        browsers = childProcesses(server.pid);
    } catch (error) {
        await close();
        throw error;
    }

    const browserLibraries = () => childProcesses(server.pid).flatMap((pid) => {
        try {
            const maps = readFileSync(`/proc/${pid}/maps`, 'utf8');
            return [...new Set(maps.match(/libwebkit2gtk-[\d.]+\.so\.\d+/g) ?? [])];
        } catch {
            return [];
        }
    });

    // The browser's window has a tool bar above the page: the window is made that much larger than the
    // page is to be. The page takes a new size a moment after the driver has set the window's.
    const pageSize = () => driver.executeScript('return [innerWidth, innerHeight]');
    const setViewport = async ({ width, height }) => {
        const shows = ([shownWidth, shownHeight]) => shownWidth === width && shownHeight === height;
        for (let attempt = 0; attempt < 3; ++attempt) {
            const [shownWidth, shownHeight] = await pageSize();
            if (shows([shownWidth, shownHeight])) return;
            const window = await driver.manage().window().getRect();
            await driver.manage().window().setRect({
                x: 0, y: 0, width: window.width + width - shownWidth, height: window.height + height - shownHeight,
            });
            await driver.wait(async () => shows(await pageSize()), waitTimeoutMs).catch(() => {});
        }
        throw new Error(`the page is ${(await pageSize()).join(' x ')}, not ${width} x ${height}`);
    };
    return { driver, browserLibraries, setViewport, close };
}

/**
 * Serves the editor's page for the WebKit browser as the Chromium tests get it (olvantoPage.mjs): the
 * stand-in native side with `config` before any page script, the mode class in place of the editor's
 * token, and a record of what goes wrong in the page (errors, console errors, resources that fail to
 * load) in window.pageProblems. Answers { url, close } with `url` the page's.
 */
export async function startOlvantoPageServer({ config = {}, bodyClass = 'light' } = {}) {
    const folder = await mkdtemp(path.join(os.tmpdir(), 'olvanto-webkit-page-'));
    const watch = `<script>
window.pageProblems = [];
addEventListener('error', (event) => {
    const source = event.target;
    pageProblems.push(source === window ? 'page error: ' + event.message : 'request failed: ' + (source.src || source.href));
}, true);
addEventListener('unhandledrejection', (event) => pageProblems.push('page error: ' + event.reason));
const consoleError = console.error.bind(console);
console.error = (...parts) => { pageProblems.push('console: ' + parts.join(' ')); consoleError(...parts); };
window.standInConfig = ${JSON.stringify({ productVersion, ...config })};
window.standInParameters = ${JSON.stringify(parameterTable)};
</script>
<script src="${path.basename(standInScript)}"></script>`;
    const page = (await readFile(path.join(webuiDir, 'OlvantoUI.html'), 'utf8'))
        .replace('<head>', `<head>\n${watch}`)
        .replace('class="_theme_ ', `class="${bodyClass} `);
    await writeFile(path.join(folder, 'OlvantoUI.html'), page);
    const server = await startStaticServer([folder, path.dirname(standInScript)]);
    return {
        url: `${server.url}OlvantoUI.html`,
        close: async () => {
            await server.close();
            await rm(folder, { recursive: true, force: true });
        },
    };
}

/** Answers what went wrong in the page so far: its record, and the fonts that failed to load. */
export async function pageProblems(driver) {
    return driver.executeScript(() => [
        ...window.pageProblems,
        ...[...document.fonts].filter((font) => font.status === 'error').map((font) => `font failed: ${font.family}`),
    ]);
}

/**
 * Clicks the element `selector` selects from a script: the 4.1 driver cannot send pointer input to the
 * 4.0 browser (it answers "unsupported operation"), and the pointer then stays off the controls.
 */
export async function clickInPage(driver, selector) {
    await driver.executeScript((s) => document.querySelector(s).click(), selector);
}

/** Waits until the page function `check` answers true for `argument`. */
export async function waitInPage(driver, check, argument, what) {
    await driver.wait(() => driver.executeScript(check, argument), waitTimeoutMs, `the page did not show ${what}`);
}
