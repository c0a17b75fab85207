// The built-in theme, the framework stylesheet and the font, in Chromium: the colour tokens of each
// mode and how a mode is chosen, the opening state, the status bar's hint, the list trigger's extras
// and the font actually drawn.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { openCheckedPage } from './support/browser.mjs';
import { repoRoot, webuiDir } from './support/modules.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const fixtureDir = path.join(repoRoot, 'tests', 'web', 'fixtures', 'theme');

// Every theme's colour tokens: name, light value, dark value.
const colourTokens = [
    ['--bg', '#e7e3dd', '#131215'],
    ['--chassis', '#f5f3ef', '#201e23'],
    ['--rail', '#ddd8d0', '#2a272e'],
    ['--well', '#d5cfc6', '#0f0e11'],
    ['--line', 'rgba(40, 32, 24, 0.18)', 'rgba(255, 255, 255, 0.10)'],
    ['--line-soft', 'rgba(40, 32, 24, 0.10)', 'rgba(255, 255, 255, 0.055)'],
    ['--sheen', 'rgba(255, 255, 255, 0.7)', 'rgba(255, 255, 255, 0.07)'],
    ['--tick', 'rgba(40, 32, 24, 0.16)', 'rgba(255, 255, 255, 0.14)'],
    ['--text', '#1e1b18', '#f3efe8'],
    ['--muted', '#5c554c', '#a49c91'],
    ['--faint', '#918879', '#6d6558'],
    ['--amber', '#c2620a', '#ffb020'],
    ['--amber-dim', 'rgba(194, 98, 10, 0.20)', 'rgba(255, 176, 32, 0.22)'],
    ['--cyan', '#0e7c8c', '#2fd3d3'],
    ['--cyan-dim', 'rgba(14, 124, 140, 0.20)', 'rgba(47, 211, 211, 0.20)'],
    ['--magenta', '#ba2f78', '#ff5ea8'],
    ['--magenta-dim', 'rgba(186, 47, 120, 0.20)', 'rgba(255, 94, 168, 0.20)'],
    ['--red', '#c62828', '#ff4d4d'],
    ['--green', '#14804a', '#2fd07d'],
    ['--f-core', '#d94f13', '#ff6b35'],
    ['--f-core-dim', 'rgba(217, 79, 19, 0.22)', 'rgba(255, 107, 53, 0.24)'],
    ['--f-hats', '#a37800', '#ffc94d'],
    ['--f-hats-dim', 'rgba(163, 120, 0, 0.22)', 'rgba(255, 201, 77, 0.22)'],
    ['--f-toms', '#0d7f79', '#35d3c6'],
    ['--f-toms-dim', 'rgba(13, 127, 121, 0.22)', 'rgba(53, 211, 198, 0.22)'],
    ['--f-perc', '#c2306a', '#ff5d8f'],
    ['--f-perc-dim', 'rgba(194, 48, 106, 0.22)', 'rgba(255, 93, 143, 0.22)'],
    ['--gen-bg', '#d9660f', '#ff8a1f'],
    ['--gen-text', '#ffffff', '#1a1005'],
    ['--on-color', '#ffffff', '#1a1005'],
];

// The body's layout tokens name colour tokens of the mode in force.
const aliasTokens = [['--accent', '--amber'], ['--accent-dim', '--amber-dim'], ['--well-text', '--muted']];

const fixedTokens = [['--radius', '7px'], ['--radius-sm', '5px'], ['--t', '0.12s ease'], ['--cell', '40px']];

// Which set a page shows: the body class beats the system preference; without one the system decides.
const modes = [
    { name: 'light class on a dark system', bodyClass: 'light', system: 'dark', dark: false, scheme: 'light' },
    { name: 'dark class on a light system', bodyClass: 'dark', system: 'light', dark: true, scheme: 'dark' },
    { name: 'no class on a dark system', bodyClass: '', system: 'dark', dark: true, scheme: 'light dark' },
    { name: 'no class on a light system', bodyClass: '', system: 'light', dark: false, scheme: 'light dark' },
];

const stage = useBrowserAndServer([fixtureDir]);

async function openControls(t, { bodyClass = '', system = 'light' } = {}) {
    const opened = await openCheckedPage(stage.browser, `${stage.server.url}controls.html`);
    t.after(async () => {
        assert.deepEqual(opened.problems, []);
        await opened.context.close();
    });
    await opened.page.emulateMedia({ colorScheme: system });
    await opened.page.evaluate((name) => { document.body.className = name; }, bodyClass);
    return opened.page;
}

describe('colour tokens', () => {
    for (const mode of modes) {
        test(`${mode.name} shows the ${mode.dark ? 'dark' : 'light'} set`, async (t) => {
            const page = await openControls(t, mode);
            const expected = colourTokens.map(([name, light, dark]) => [name, mode.dark ? dark : light]);
            const result = await page.evaluate(({ expected, aliasTokens, fixedTokens }) => {
                const probe = document.createElement('div');
                document.body.append(probe);
                const resolve = (colour) => {
                    probe.style.color = colour;
                    return getComputedStyle(probe).color;
                };
                const colours = expected.map(([name, value]) => [name, resolve(`var(${name})`), resolve(value)]);
                const aliases = aliasTokens.map(([name, target]) => [name, resolve(`var(${name})`), resolve(`var(${target})`)]);
                const body = getComputedStyle(document.body);
                const fixed = fixedTokens.map(([name]) => [name, body.getPropertyValue(name).trim()]);
                const background = [body.backgroundColor, resolve(expected[0][1])];
                probe.remove();
                return { colours, aliases, fixed, background, scheme: body.colorScheme };
            }, { expected, aliasTokens, fixedTokens });
            for (const [name, actual, wanted] of [...result.colours, ...result.aliases]) {
                assert.equal(actual, wanted, name);
            }
            assert.deepEqual(result.fixed, fixedTokens);
            assert.equal(result.background[0], result.background[1], 'the page background is --bg');
            assert.equal(result.scheme, mode.scheme);
        });
    }

    test('the family classes tint a slider, and a slider without one falls back to the muted colours', async (t) => {
        const page = await openControls(t);
        const tints = await page.evaluate(() => {
            const edge = (className) => {
                const slider = document.createElement('div');
                slider.className = `slider ${className}`;
                slider.innerHTML = '<div class="slider-fill"></div>';
                document.body.append(slider);
                const fill = getComputedStyle(slider.firstChild);
                const answer = [fill.borderRightColor, fill.backgroundColor];
                slider.remove();
                return answer;
            };
            const resolve = (colour) => {
                const probe = document.createElement('div');
                probe.style.color = colour;
                document.body.append(probe);
                const answer = getComputedStyle(probe).color;
                probe.remove();
                return answer;
            };
            return [
                [edge('gen-ctl'), [resolve('var(--amber)'), resolve('var(--amber-dim)')]],
                [edge('pat-ctl'), [resolve('var(--cyan)'), resolve('var(--cyan-dim)')]],
                [edge('var-ctl'), [resolve('var(--magenta)'), resolve('var(--magenta-dim)')]],
                [edge(''), [resolve('var(--muted)'), resolve('var(--line-soft)')]],
            ];
        });
        for (const [actual, expected] of tints) assert.deepEqual(actual, expected);
    });
});

test('the loading class hides every child of the body and leaves the background', async (t) => {
    const page = await openControls(t, { bodyClass: 'dark loading' });
    const hidden = await page.evaluate(() => [...document.body.children]
        .filter((child) => getComputedStyle(child).visibility !== 'hidden').map((child) => child.className));
    assert.deepEqual(hidden, []);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(19, 18, 21)');
    await page.evaluate(() => document.body.classList.remove('loading'));
    assert.equal(await page.locator('.app-header').isVisible(), true);
    assert.equal(await page.getByRole('button', { name: 'MIDI' }).isVisible(), true);
});

test('the empty status bar shows the hint in the faint colour, and any text replaces it', async (t) => {
    const page = await openControls(t, { bodyClass: 'light' });
    const hint = (id) => page.evaluate((barId) => {
        const after = getComputedStyle(document.getElementById(barId), '::after');
        return { content: after.content, colour: after.color };
    }, id);
    const faint = await page.evaluate(() => {
        const probe = document.createElement('div');
        probe.style.color = '#918879';
        document.body.append(probe);
        return getComputedStyle(probe).color;
    });
    assert.deepEqual(await hint('status-empty'),
        { content: '"Hover a control for details \u2014 double-click resets to default"', colour: faint });
    assert.equal((await hint('status-text')).content, 'none');
    await page.evaluate(() => { document.getElementById('status-empty').textContent = 'Density'; });
    assert.equal((await hint('status-empty')).content, 'none');
});

test('a list trigger keeps its text clear of the measured extras, even when they are empty and hidden', async (t) => {
    const page = await openControls(t);
    const layout = (width) => page.evaluate((extrasWidth) => {
        const trigger = document.getElementById('extras-empty-trigger');
        if (extrasWidth !== null) trigger.style.setProperty('--extras-width', extrasWidth);
        return {
            extras: getComputedStyle(trigger.querySelector('.dropdown-extras')).display,
            padding: getComputedStyle(trigger.querySelector('.dropdown-selected')).paddingRight,
        };
    }, width);
    assert.deepEqual(await layout(null), { extras: 'none', padding: '6px' });
    assert.deepEqual(await layout('37px'), { extras: 'none', padding: '43px' });
});

test('text is drawn in the compiled-in Inter variable font', async (t) => {
    const page = await openControls(t);
    const faces = await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].map((face) => ({
            family: face.family.replaceAll('"', ''), style: face.style, weight: face.weight, status: face.status,
        }));
    });
    assert.deepEqual(faces, [{ family: 'InterVariable', style: 'normal', weight: '100 900', status: 'loaded' }]);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    for (const selector of ['.brand-name', '.slider-label', '.status-bar#status-text']) {
        const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
        const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
        assert.ok(fonts.length > 0 && fonts.every((font) => font.isCustomFont && /^Inter/.test(font.familyName)),
            `${selector}: ${JSON.stringify(fonts)}`);
    }
});

test('the theme names itself Studio on the first line after the opening rule of its first comment', async () => {
    const text = await readFile(path.join(webuiDir, 'studio.css'), 'utf8');
    const lines = text.slice(text.indexOf('/*'), text.indexOf('*/')).split('\n');
    assert.match(lines[0], /^\/\* =+$/);
    assert.equal(lines[1], ' * @theme Studio');
    assert.equal(text.indexOf('/*'), 0);
});
