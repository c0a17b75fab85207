// The theme script in Chromium against a stand-in native side (fixtures/themes/native-stub.js): the
// About dialog's theme list, switching the two stylesheet links, dark mode, saving both choices, and
// keeping the page hidden until its start-up is done.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { openCheckedPage } from './support/browser.mjs';
import { repoRoot, webuiDir } from './support/modules.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const fixtureDir = path.join(repoRoot, 'tests', 'web', 'fixtures', 'themes');
const frameworkMissing = !/^export default /m.test(readFileSync(path.join(webuiDir, 'vorn.js'), 'utf8'))
    && 'the control framework is not in this tree yet';

const studio = { file: '', name: 'Studio', href: 'studio.css', layout: 'olvanto.css' };
const night = { file: 'Night.css', name: 'Night', href: 'themes/Night.css', layout: 'themes/Night.olvanto.css' };
const solo = { file: 'Solo.css', name: 'Solo', href: 'themes/Solo.css', layout: '' };
const themeList = (selected, themes = [studio, night, solo]) => ({ themes, selected });

const stage = useBrowserAndServer([fixtureDir]);

/**
 * Opens a fixture page with the theme script imported as window.themes. `behaviour` sets the stand-in
 * native side's answers; `expectedProblems` lists patterns of the console errors the case must give.
 */
async function openPage(t, {
    file = 'about.html', bodyClass = 'light', system = 'light', behaviour = {}, keepLoading = false,
    fakeClock = false, expectedProblems = [],
} = {}) {
    const opened = await openCheckedPage(stage.browser, null);
    const { page, problems } = opened;
    const warnings = [];
    page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
    const stylesheetRequests = [];
    page.on('request', (request) => { if (request.url().endsWith('.css')) stylesheetRequests.push(path.basename(request.url())); });
    t.after(async () => {
        assert.equal(problems.length, expectedProblems.length, problems.join('\n'));
        expectedProblems.forEach((pattern, index) => assert.match(problems[index].replace(/^console: /, ''), pattern));
        await opened.context.close();
    });
    // A fake clock runs on by itself until paused; it is paused once the page is up (below).
    const clockStart = Date.parse('2026-01-01T00:00:00Z');
    if (fakeClock) await page.clock.install({ time: clockStart });
    await page.emulateMedia({ colorScheme: system });
    await page.goto(`${stage.server.url}${file}`);
    await page.evaluate(async ({ behaviour, bodyClass, keepLoading }) => {
        Object.assign(window.nativeStub.behaviour, behaviour);
        document.body.className = bodyClass;
        if (keepLoading) document.body.classList.add('loading');
        window.themes = await import('./themes.js');
        window.changes = 0;
    }, { behaviour, bodyClass, keepLoading });
    if (fakeClock) await page.clock.pauseAt(clockStart + 3600 * 1000);
    stylesheetRequests.length = 0;
    return { page, warnings, stylesheetRequests };
}

/** What the page shows of the theme mechanism. */
function readState(page) {
    return page.evaluate(() => {
        const menu = document.getElementById('theme-menu');
        const toggle = document.getElementById('theme-toggle-btn');
        const linkState = (id) => {
            const element = document.getElementById(id);
            return { href: element.getAttribute('href'), disabled: element.disabled };
        };
        return {
            items: [...menu.children].map((item) => [item.className, item.dataset.value, item.textContent]),
            value: document.getElementById('theme-dropdown').dataset.value,
            shown: document.querySelector('#theme-dropdown .dropdown-selected').textContent,
            theme: linkState('theme-css'),
            layout: linkState('layout-css'),
            body: document.body.className,
            toggle: [toggle.dataset.toggle, toggle.textContent],
            calls: window.nativeStub.calls.map(({ name, params }) => [name, ...params]),
            changes: window.changes,
        };
    });
}

/** Picks a list item the way the control framework reports it: a non-bubbling "change" on the list. */
function pickTheme(page, detail) {
    return page.evaluate((pickDetail) => {
        document.getElementById('theme-dropdown').dispatchEvent(new CustomEvent('change', { detail: pickDetail }));
    }, detail);
}

function startThemes(page) {
    return page.evaluate(async () => {
        window.themes.initThemes({ changed: () => { window.changes++; } });
        await window.themes.loadThemes();
        window.nativeStub.calls.length = 0;
    });
}

/** Resolves once a custom property the fixture themes set has the given value on the body. */
function waitForProbe(page, name, value) {
    return page.waitForFunction(([probe, wanted]) =>
        getComputedStyle(document.body).getPropertyValue(probe).trim() === wanted, [name, value]);
}

describe('the theme list', () => {
    const cases = [
        { name: 'a stored shared theme is selected and linked with its layout', selected: 'Night.css', index: 1,
            theme: { href: 'themes/Night.css', disabled: false }, layout: { href: 'themes/Night.olvanto.css', disabled: false } },
        { name: 'a stored theme no longer on disk shows the built-in theme', selected: 'Gone.css', index: 0,
            theme: { href: 'studio.css', disabled: false }, layout: { href: 'olvanto.css', disabled: false } },
        { name: 'a stored product-specific theme switches the layout off', selected: 'Solo.css', index: 2,
            theme: { href: 'themes/Solo.css', disabled: false }, layout: { href: 'olvanto.css', disabled: true } },
    ];
    for (const { name, selected, index, theme, layout } of cases) {
        test(`fills from "getThemes": ${name}`, async (t) => {
            const { page } = await openPage(t, { behaviour: { getThemes: themeList(selected) } });
            await page.evaluate(() => window.themes.loadThemes());
            const state = await readState(page);
            assert.deepEqual(state.items, ['Studio', 'Night', 'Solo'].map((text, position) =>
                [position === index ? 'dropdown-item selected' : 'dropdown-item', String(position), text]));
            assert.equal(state.value, String(index));
            assert.equal(state.shown, ['Studio', 'Night', 'Solo'][index]);
            assert.deepEqual(state.theme, theme);
            assert.deepEqual(state.layout, layout);
            assert.deepEqual(state.calls, [['getThemes']]);
        });
    }

    test('each load shows the list anew, with a theme added on disk meanwhile', async (t) => {
        const { page } = await openPage(t, { behaviour: { getThemes: themeList('') } });
        await page.evaluate(() => window.themes.loadThemes());
        const paper = { file: 'Paper.css', name: 'Paper', href: 'themes/Paper.css', layout: '' };
        await page.evaluate(async (answer) => {
            window.nativeStub.behaviour.getThemes = answer;
            await window.themes.loadThemes();
        }, themeList('', [studio, night, paper, solo]));
        const state = await readState(page);
        assert.deepEqual(state.items.map(([, , text]) => text), ['Studio', 'Night', 'Paper', 'Solo']);
        assert.deepEqual(state.theme, { href: 'studio.css', disabled: false });
    });

    const badAnswers = [
        { name: 'no answer', answer: null, problems: [] },
        { name: 'an answer without themes', answer: { selected: 'Night.css' }, problems: [] },
        { name: 'themes that are not a list', answer: { themes: 'Night.css', selected: '' }, problems: [] },
        { name: 'a call that fails', answer: 'throw', problems: [/^Error loading themes:/] },
    ];
    for (const { name, answer, problems } of badAnswers) {
        test(`${name} leaves the list and the links as they were`, async (t) => {
            const { page } = await openPage(t, { behaviour: { getThemes: themeList('Night.css') }, expectedProblems: problems });
            await page.evaluate(() => window.themes.loadThemes());
            const before = await readState(page);
            await page.evaluate(async (bad) => {
                window.nativeStub.behaviour.getThemes = bad;
                await window.themes.loadThemes();
            }, answer);
            const state = await readState(page);
            assert.deepEqual({ ...state, calls: [] }, { ...before, calls: [] });
            assert.deepEqual(state.calls, [['getThemes'], ['getThemes']]);
        });
    }
});

describe('choosing a theme', () => {
    test('switches both links at once without reloading the page, saves it, then runs the change callback', async (t) => {
        const { page } = await openPage(t, { behaviour: { getThemes: themeList(''), selectTheme: { held: { success: true } } } });
        await startThemes(page);
        await page.evaluate(() => { window.notReloaded = true; });
        await pickTheme(page, { value: 1, itemValue: '1', text: 'Night' });
        const atOnce = await readState(page);
        assert.deepEqual([atOnce.theme.href, atOnce.layout.href], ['themes/Night.css', 'themes/Night.olvanto.css']);
        assert.deepEqual(atOnce.calls, [['selectTheme', 'Night.css']]);
        assert.equal(atOnce.changes, 0, 'the callback waits for the answer');
        await page.evaluate(() => window.nativeStub.waiting.shift()());
        await page.waitForFunction(() => window.changes === 1);
        await waitForProbe(page, '--probe-theme', 'night');
        await waitForProbe(page, '--probe-layout', 'night');
        assert.equal(await page.evaluate(() => window.notReloaded), true);
    });

    test('a product-specific theme switches the layout off; a shared one afterwards switches it on at its address', async (t) => {
        const { page } = await openPage(t, { behaviour: { getThemes: themeList('') } });
        await startThemes(page);
        await pickTheme(page, { value: 2 });
        assert.deepEqual((await readState(page)).layout, { href: 'olvanto.css', disabled: true });
        await waitForProbe(page, '--probe-theme', 'solo');
        await pickTheme(page, { value: 1 });
        assert.deepEqual((await readState(page)).layout, { href: 'themes/Night.olvanto.css', disabled: false });
        await waitForProbe(page, '--probe-layout', 'night');
        await page.waitForFunction(() => window.changes === 2);
    });

    test('picking the theme already linked changes no address and loads no stylesheet again', async (t) => {
        const { page, stylesheetRequests } = await openPage(t, { behaviour: { getThemes: themeList('Night.css') } });
        await startThemes(page);
        await waitForProbe(page, '--probe-layout', 'night');
        stylesheetRequests.length = 0;
        await page.evaluate(() => {
            window.hrefWrites = 0;
            new MutationObserver((records) => { window.hrefWrites += records.length; })
                .observe(document.head, { attributes: true, attributeFilter: ['href'], subtree: true });
        });
        await pickTheme(page, { value: 1 });
        await page.waitForFunction(() => window.changes === 1);
        assert.equal(await page.evaluate(() => window.hrefWrites), 0);
        assert.deepEqual(stylesheetRequests, []);
    });

    test('a pick that names no theme changes nothing and saves nothing', async (t) => {
        const { page } = await openPage(t, { behaviour: { getThemes: themeList('') } });
        await startThemes(page);
        const before = await readState(page);
        for (const detail of [{ value: 3 }, { value: -1 }, {}, null]) await pickTheme(page, detail);
        assert.deepEqual(await readState(page), before);
    });
});

describe('dark mode', () => {
    const starts = [
        { name: 'a page served light on a dark system', bodyClass: 'light', system: 'dark', dark: false },
        { name: 'a page served dark', bodyClass: 'dark', system: 'light', dark: true },
        { name: 'a page without a mode class on a dark system', bodyClass: '', system: 'dark', dark: true },
    ];
    for (const { name, bodyClass, system, dark } of starts) {
        test(`the toggle switches ${name} and back, saving each choice, and the framework never sees the click`, async (t) => {
            const { page } = await openPage(t, { bodyClass, system });
            await startThemes(page);
            const toggle = page.locator('#theme-toggle-btn');
            const shows = (on) => [String(on), on ? 'On' : 'Off'];
            assert.deepEqual((await readState(page)).toggle, shows(dark));
            await toggle.click();
            let state = await readState(page);
            assert.equal(state.body, dark ? 'light' : 'dark');
            assert.deepEqual(state.toggle, shows(!dark));
            assert.deepEqual(state.calls, [['setDarkMode', !dark]]);
            assert.equal(state.changes, 1, 'the callback runs at once');
            await toggle.click();
            state = await readState(page);
            assert.equal(state.body, dark ? 'dark' : 'light');
            assert.deepEqual(state.toggle, shows(dark));
            assert.deepEqual(state.calls, [['setDarkMode', !dark], ['setDarkMode', dark]]);
            assert.equal(await page.evaluate(() => window.frameworkToggleFlips), 0);
        });
    }

    test('Enter on the focused toggle switches the mode once, as a click does, and the framework never sees it', async (t) => {
        const { page } = await openPage(t, { bodyClass: 'light' });
        await startThemes(page);
        const toggle = page.locator('#theme-toggle-btn');
        await toggle.focus();
        await toggle.press('Enter');
        const state = await readState(page);
        assert.deepEqual([state.body, ...state.toggle], ['dark', 'true', 'On']);
        assert.deepEqual(state.calls, [['setDarkMode', true]]);
        assert.equal(await page.evaluate(() => window.frameworkToggleFlips), 0);
        await toggle.press('Tab');
        assert.equal((await readState(page)).body, 'dark', 'other keys pass');
    });
});

describe('a failed save shows nothing broken', () => {
    const cases = [
        { name: 'a theme whose saving fails is still shown, without the change callback', behaviour: { selectTheme: 'throw' },
            act: (page) => pickTheme(page, { value: 1 }), console: ['error', /^Error saving theme:/], changes: 0 },
        { name: 'a theme the plug-in could not store is still shown, and the page follows it', act: (page) => pickTheme(page, { value: 1 }),
            behaviour: { selectTheme: { success: false, error: 'Could not save the theme' } },
            console: ['warning', /^Error saving theme: Could not save the theme$/], changes: 1 },
        { name: 'dark mode whose saving fails is still switched', behaviour: { setDarkMode: 'throw' },
            act: (page) => page.locator('#theme-toggle-btn').click(), console: ['error', /^Error saving dark mode:/], changes: 1 },
        { name: 'dark mode the plug-in could not store is still switched',
            behaviour: { setDarkMode: { success: false, error: 'Could not save dark mode' } },
            act: (page) => page.locator('#theme-toggle-btn').click(),
            console: ['warning', /^Error saving dark mode: Could not save dark mode$/], changes: 1 },
    ];
    for (const { name, behaviour, act, console: [kind, pattern], changes } of cases) {
        test(name, async (t) => {
            const { page } = await openPage(t, {
                behaviour: { getThemes: themeList(''), ...behaviour },
                expectedProblems: kind === 'error' ? [pattern] : [],
            });
            await startThemes(page);
            const logged = page.waitForEvent('console', (message) => message.type() === kind && pattern.test(message.text()));
            await act(page);
            await logged;
            const state = await readState(page);
            if (behaviour.selectTheme) assert.equal(state.theme.href, 'themes/Night.css');
            if (behaviour.setDarkMode) assert.deepEqual([state.body, ...state.toggle], ['dark', 'true', 'On']);
            assert.equal(state.changes, changes);
        });
    }
});

describe('showing the page', () => {
    /** Resolves once the body has lost the class "loading", watching the attribute (no polling). */
    const shown = (page) => page.evaluate(() => new Promise((resolve) => {
        const done = () => !document.body.classList.contains('loading');
        if (done()) return resolve();
        const observer = new MutationObserver(() => {
            if (done()) {
                observer.disconnect();
                resolve();
            }
        });
        observer.observe(document.body, { attributes: true, attributeFilter: ['class'] });
    }));
    const isLoading = (page) => page.evaluate(() => document.body.classList.contains('loading'));
    // Counts the removals of "loading", to tell a second showing from the first.
    const countShowings = (page) => page.evaluate(() => {
        window.showings = 0;
        const list = document.body.classList;
        const remove = list.remove.bind(list);
        list.remove = (...tokens) => {
            if (tokens.includes('loading')) window.showings++;
            remove(...tokens);
        };
    });

    test('waits for every promise, a rejected one included, and for the fonts; the timer then shows nothing again', async (t) => {
        const { page } = await openPage(t, { keepLoading: true, fakeClock: true });
        await countShowings(page);
        await page.evaluate(() => {
            window.release = {};
            const pending = ['first', 'second'].map((key) => new Promise((resolve, reject) => { window.release[key] = { resolve, reject }; }));
            window.themes.showWhenReady(pending);
            window.release.first.resolve();
        });
        await page.evaluate(() => Promise.resolve());
        assert.equal(await isLoading(page), true, 'one promise is still open');
        await page.evaluate(() => window.release.second.reject(new Error('no answer')));
        await shown(page);
        await page.clock.runFor(2500);
        assert.equal(await page.evaluate(() => window.showings), 1);
    });

    const timeouts = [
        { name: 'a promise still open after the default 2500 milliseconds delays the showing no longer', args: [], timeout: 2500 },
        { name: 'a promise still open after the given timeout delays the showing no longer', args: [400], timeout: 400 },
    ];
    for (const { name, args, timeout } of timeouts) {
        test(`${name}, and its settling later shows nothing again`, async (t) => {
            const { page } = await openPage(t, { keepLoading: true, fakeClock: true });
            await countShowings(page);
            await page.evaluate((extra) => {
                const late = new Promise((resolve) => { window.settleLate = resolve; });
                window.themes.showWhenReady([late], ...extra);
            }, args);
            await page.clock.runFor(timeout - 1);
            assert.equal(await isLoading(page), true);
            await page.clock.runFor(1);
            await shown(page);
            await page.evaluate(async () => {
                window.settleLate();
                await document.fonts.ready;
                await new Promise((resolve) => { queueMicrotask(resolve); });
            });
            assert.equal(await page.evaluate(() => window.showings), 1);
        });
    }

    test('the page is shown when its first native call fails', async (t) => {
        const { page } = await openPage(t, {
            keepLoading: true, fakeClock: true, behaviour: { getThemes: 'throw' }, expectedProblems: [/^Error loading themes:/],
        });
        await page.evaluate(() => {
            window.themes.initThemes();
            window.themes.showWhenReady([window.themes.loadThemes()]);
        });
        await shown(page);
    });

    test('a page without an About dialog loads no themes and is still shown', async (t) => {
        const { page } = await openPage(t, { file: 'bare.html', bodyClass: 'dark', keepLoading: true });
        const calls = await page.evaluate(async () => {
            window.themes.initThemes({ changed: () => { window.changes++; } });
            const loaded = window.themes.loadThemes();
            window.themes.showWhenReady([loaded]);
            await loaded;
            window.themes.updateDarkModeToggle();
            return window.nativeStub.calls;
        });
        assert.deepEqual(calls, []);
        await shown(page);
        assert.equal(await page.evaluate(() => document.body.className), 'dark');
    });
});

describe('with the control framework', { skip: frameworkMissing }, () => {
    test('an item picked in the open list switches the theme, and the dark-mode toggle answers only the theme script', async (t) => {
        const { page } = await openPage(t, { behaviour: { getThemes: themeList('') } });
        await page.evaluate(async () => {
            await import('./vorn.js');
            window.frameworkToggles = 0;
            document.getElementById('theme-toggle-btn').addEventListener('toggle', () => { window.frameworkToggles++; });
        });
        await startThemes(page);
        await page.locator('#theme-dropdown .dropdown-trigger').click();
        await page.locator('#theme-menu .dropdown-item', { hasText: 'Night' }).click();
        let state = await readState(page);
        assert.deepEqual([state.theme.href, state.layout.href, state.shown, state.value], ['themes/Night.css', 'themes/Night.olvanto.css', 'Night', '1']);
        assert.deepEqual(state.calls, [['selectTheme', 'Night.css']]);
        await waitForProbe(page, '--probe-layout', 'night');

        const toggle = page.locator('#theme-toggle-btn');
        await toggle.click();
        await page.waitForFunction(() => document.getElementById('theme-toggle-btn').classList.contains('enabled'));
        await toggle.press('Enter');
        await page.waitForFunction(() => document.getElementById('theme-toggle-btn').classList.contains('disabled'));
        state = await readState(page);
        assert.deepEqual([state.body, ...state.toggle], ['light', 'false', 'Off']);
        assert.deepEqual(state.calls.slice(1), [['setDarkMode', true], ['setDarkMode', false]]);
        assert.equal(await page.evaluate(() => window.frameworkToggles), 0);
    });
});
