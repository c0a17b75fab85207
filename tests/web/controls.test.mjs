// The control framework in Chromium: drawing from attributes (by script, without events), and every
// kind of user input (mouse, touch, wheel, keyboard) with the events it reports.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { accessibleControl } from './support/accessibility.mjs';
import { attributes, boxOf, fixturesDir, openFixture, pointIn, settle, takeEvents, waitForEvents }
    from './support/controlsPage.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer([fixturesDir]);

/** Runs `body` on a fresh controls page and fails on console errors or any bubbling event. */
async function withControls(body, options = {}) {
    // options: { hasTouch, clock } (see openFixture)
    const { context, page, problems } = await openFixture(stage.browser, stage.server, 'controls.html', options);
    try {
        await body(page);
        assert.deepEqual(await page.evaluate(() => window.bubbled), [], 'no framework event bubbles');
        assert.deepEqual(problems, []);
    } finally {
        await context.close();
    }
}

function near(actual, expected, message, tolerance = 0.01) {
    assert.ok(Math.abs(actual - expected) <= tolerance, `${message}: ${actual} is not ${expected}`);
}

describe('utilities', () => {
    test('parsing, formatting, snapping and note names follow their tables', async () => {
        await withControls(async (page) => {
            const cases = [
                ['safeParseInt', [null, 7], 7], ['safeParseInt', [undefined, 7], 7], ['safeParseInt', ['', 7], 7],
                ['safeParseInt', ['0', 7], 0], ['safeParseInt', ['12', 7], 12], ['safeParseInt', ['-3', 7], -3],
                ['safeParseInt', ['abc', 7], 7], ['safeParseInt', ['4.9'], 4], ['safeParseInt', ['x'], 0],
                ['safeParseFloat', ['0', 5], 0], ['safeParseFloat', ['0.35', 5], 0.35], ['safeParseFloat', ['', 5], 5],
                ['safeParseFloat', ['nope', 5], 5], ['safeParseFloat', [null], 0],
                ['formatValue', [0.35, 0.05], '0.35'], ['formatValue', [1, 0.1], '1.0'], ['formatValue', [-1, 1], '-1'],
                ['formatValue', [2.5, 1], '3'], ['formatValue', [-0.001, 0.01], '0.00'],
                ['snapToStep', [47.6, 0, 127, 1], 48], ['snapToStep', [0.337, -1, 1, 0.05], 0.35],
                ['snapToStep', [200, 0, 100, 1], 100], ['snapToStep', [-5, 0, 100, 1], 0], ['snapToStep', [4, 1, 8, 3], 4],
                ['midiNoteToName', [0], 'C-2'], ['midiNoteToName', [60], 'C3'], ['midiNoteToName', [73], 'C#4'],
                ['midiNoteToName', [127], 'G8'],
                ['midiNameToNote', ['C3'], 60], ['midiNameToNote', ['c3'], 60], ['midiNameToNote', ['Db4'], 73],
                ['midiNameToNote', ['bb2'], 58], ['midiNameToNote', ['C-2'], 0], ['midiNameToNote', ['G8'], 127],
                ['midiNameToNote', ['G#8'], null], ['midiNameToNote', ['C-3'], null], ['midiNameToNote', ['B#3'], null],
                ['midiNameToNote', ['Cb3'], null], ['midiNameToNote', ['E#3'], null], ['midiNameToNote', ['Fb3'], null],
                ['midiNameToNote', ['H3'], null], ['midiNameToNote', ['C'], null], ['midiNameToNote', [''], null],
            ];
            const answers = await page.evaluate((list) => list.map(([name, args]) => window.UI[name](...args)), cases);
            cases.forEach(([name, args, expected], index) => {
                assert.deepEqual(answers[index], expected, `${name}(${JSON.stringify(args)})`);
            });
        });
    });

    test('a template sees its variables, and one that throws is logged and answers null', async () => {
        await withControls(async (page) => {
            const warning = page.waitForEvent('console', (message) => message.type() === 'warning');
            const [good, bad] = await page.evaluate(() => [
                window.UI.evaluateTemplate('${value} of ${max}', { value: '3', max: 8 }),
                window.UI.evaluateTemplate('${missing.name}', { value: '3' }),
            ]);
            assert.equal(good, '3 of 8');
            assert.equal(bad, null);
            assert.match((await warning).text(), /^Template evaluation failed:/);
        });
    });
});

describe('drawing from attributes', () => {
    /** Appends `html` to the scratch row, lets the watcher set it up, and reads what it drew. */
    async function drawn(page, html) {
        return page.evaluate(async (markup) => {
            const scratch = document.getElementById('scratch');
            scratch.innerHTML = markup;
            await new Promise((resolve) => requestAnimationFrame(() => resolve()));
            const control = scratch.firstElementChild;
            const style = (selector) => {
                const element = control.querySelector(selector);
                return element ? { left: parseFloat(element.style.left), width: parseFloat(element.style.width) } : null;
            };
            const text = (selector) => control.querySelector(selector)?.textContent ?? null;
            return {
                fill: style('.slider-fill'), minHandle: style('.min-handle'), maxHandle: style('.max-handle'),
                value: text('.slider-value'), low: text('.slider-min-value'), high: text('.slider-max-value'),
                knob: text('.knob-center'), track: control.querySelector('.knob-track')?.getAttribute('d') ?? null,
                progress: control.querySelector('.knob-progress')?.getAttribute('d') ?? null,
                progressShown: control.querySelector('.knob-progress')?.style.display !== 'none',
                tabIndex: control.tabIndex,
            };
        }, html);
    }

    const slider = (attrs, text = '0', classes = 'slider') =>
        `<div class="${classes}" ${attrs}><div class="slider-fill"></div><span class="slider-value">${text}</span></div>`;

    test('a slider draws its fill and value text from its attributes, missing, empty or "0"', async () => {
        const cases = [
            { name: 'percent unit kept', html: slider('data-value="90"', '%'), fill: [0, 90], value: '90%' },
            { name: 'missing value is 0', html: slider('data-min="0" data-max="100"'), fill: [0, 0], value: '0' },
            { name: 'empty attributes take defaults', html: slider('data-min="" data-max="" data-step="" data-value="40"'),
              fill: [0, 40], value: '40' },
            { name: 'max "0" stays 0', html: slider('data-min="-100" data-max="0" data-value="-50"'), fill: [0, 50], value: '-50' },
            { name: 'value "0" stays 0', html: slider('data-min="-10" data-max="10" data-value="0"'), fill: [0, 50], value: '0' },
            { name: 'unparsable value falls back', html: slider('data-value="loud"'), fill: [0, 0], value: '0' },
            { name: 'two decimals from step 0.05', html: slider('data-min="-1" data-max="1" data-step="0.05" data-value="0.35"'),
              fill: [0, 67.5], value: '0.35' },
            { name: 'minus one with step 1', html: slider('data-min="-1" data-max="1" data-value="-1"'), fill: [0, 0], value: '-1' },
            { name: 'no range does not divide by zero', html: slider('data-min="5" data-max="5" data-value="5"'), fill: [0, 0], value: '5' },
            { name: 'marquee 0..8 at 8 covers the last ninth',
              html: slider('data-min="0" data-max="8" data-value="8"', '0', 'slider marquee'), fill: [800 / 9, 100 / 9], value: '8' },
            { name: 'marquee 1..8 at 1 covers the first eighth',
              html: slider('data-min="1" data-max="8" data-value="1"', '0', 'slider marquee'), fill: [0, 12.5], value: '1' },
            { name: 'marquee 1..8 at 3', html: slider('data-min="1" data-max="8" data-value="3"', '0', 'slider marquee'),
              fill: [25, 12.5], value: '3' },
            { name: 'template with rawValue', value: '3 Bars', fill: [0, 3],
              html: slider(`data-value="3" data-template="\${rawValue == 1 ? 'Bar' : rawValue + ' Bars'}"`) },
            { name: 'template with percentage and formatted value', value: '25.0|0.25', fill: [0, 25],
              html: slider('data-max="1" data-step="0.01" data-value="0.25" data-template="${percentage}|${value}"') },
            { name: 'throwing template shows the plain value', value: '40', fill: [0, 40],
              html: slider('data-value="40" data-template="${nothing.here}"') },
        ];
        await withControls(async (page) => {
            for (const item of cases) {
                const result = await drawn(page, item.html);
                near(result.fill.left, item.fill[0], `${item.name}: fill left`);
                near(result.fill.width, item.fill[1], `${item.name}: fill width`);
                assert.equal(result.value, item.value, item.name);
                assert.equal(result.tabIndex, 0, `${item.name}: focusable`);
            }
        });
    });

    test('a range slider draws its fill, both handles and both texts', async () => {
        const range = (attrs) => `<div class="slider range" data-min="0" data-max="100" ${attrs}><div class="slider-fill"></div>`
            + '<div class="min-handle"></div><div class="max-handle"></div><span class="slider-min-value"></span>'
            + '<span class="slider-max-value"></span></div>';
        const cases = [
            { name: 'missing low end sits at min', html: range('data-value-max="60"'), low: [0, '0'], high: [60, '60'] },
            { name: 'missing high end sits at max', html: range('data-value-min="20"'), low: [20, '20'], high: [100, '100'] },
            { name: 'one template for both ends', html: range('data-value-min="10" data-value-max="30" data-template="${value}st"'),
              low: [10, '10st'], high: [30, '30st'] },
            { name: 'own templates see the other end',
              html: range('data-value-min="10" data-value-max="30" data-template="x" data-template-min="${value}<${otherValue}" data-template-max="${otherRawValue + rawValue}"'),
              low: [10, '10<30'], high: [30, '40'] },
        ];
        await withControls(async (page) => {
            for (const item of cases) {
                const result = await drawn(page, item.html);
                near(result.fill.left, item.low[0], `${item.name}: fill left`);
                near(result.fill.width, item.high[0] - item.low[0], `${item.name}: fill width`);
                near(result.minHandle.left, item.low[0], `${item.name}: min handle`);
                near(result.maxHandle.left, item.high[0], `${item.name}: max handle`);
                assert.equal(result.low, item.low[1], item.name);
                assert.equal(result.high, item.high[1], item.name);
            }
        });
    });

    test('a knob draws a 270-degree track and its progress arc from its view box', async () => {
        const knob = (value, viewBox = '0 0 100 100') => `<div class="knob" data-min="0" data-max="100" data-value="${value}">`
            + `<svg class="knob-svg" viewBox="${viewBox}"><path class="knob-track"></path><path class="knob-progress"></path>`
            + '<text class="knob-center"></text></svg></div>';
        const numbers = (path) => path.match(/-?\d+(\.\d+)?/g).map(Number);
        // Radius 42 around (50, 50): the track runs from half past four back to half past seven.
        const track = [79.698, 79.698, 42, 42, 0, 1, 0, 20.302, 79.698];
        await withControls(async (page) => {
            const atMin = await drawn(page, knob(0));
            assert.equal(atMin.progressShown, false, 'no arc at the minimum');
            assert.equal(atMin.knob, '0');
            numbers(atMin.track).forEach((n, i) => near(n, track[i], `track ${i}`));

            const atMax = await drawn(page, knob(100));
            assert.equal(atMax.progressShown, true);
            assert.equal(atMax.progress, atMax.track, 'the arc covers the whole track at the maximum');

            const half = await drawn(page, knob(50));
            numbers(half.progress).forEach((n, i) => near(n, [50, 8, 42, 42, 0, 0, 0, 20.302, 79.698][i], `half ${i}`));
            assert.equal(half.tabIndex, 0);

            const wide = await drawn(page, knob(100, '0 0 200 100'));
            numbers(wide.track).forEach((n, i) => near(n, [129.698, 79.698, 42, 42, 0, 1, 0, 70.302, 79.698][i], `wide ${i}`));
        });
    });

    test('a control changed by script redraws with no event to the page', async () => {
        await withControls(async (page) => {
            const cases = [
                { id: 'plain', set: { 'data-value': '25' }, read: '.slider-value', expected: '25%' },
                { id: 'fine', set: { 'data-step': '0.5', 'data-value': '0.5' }, read: '.slider-value', expected: '0.5' },
                { id: 'bars', set: { 'data-value': '4' }, read: '.slider-value', expected: '4 Bars' },
                { id: 'range', set: { 'data-value-min': '10', 'data-value-max': '20' }, read: '.slider-max-value', expected: '20' },
                { id: 'knob', set: { 'data-value': '75' }, read: '.knob-center', expected: '75' },
                { id: 'list', set: { 'data-value': '2' }, read: '.dropdown-selected', expected: 'Three' },
                { id: 'list', set: { 'data-value': '-1' }, read: '.dropdown-selected', expected: 'Three' },
                { id: 'list', set: { 'data-value': '9' }, read: '.dropdown-selected', expected: 'Three' },
                { id: 'list', set: { 'data-value': null }, read: '.dropdown-selected', expected: 'One' },
                { id: 'radio', set: { 'data-value': '2' }, read: '.selected', expected: ' Auto ' },
                { id: 'radio', set: { 'data-value': '7' }, read: '.selected', expected: null },
                { id: 'note', set: { 'data-value': '61' }, read: 'input', expected: 'C#3' },
                { id: 'channel', set: { 'data-value': '5' }, read: 'input', expected: '5' },
            ];
            for (const item of cases) {
                const shown = await page.evaluate(async ({ id, set, read }) => {
                    const element = document.getElementById(id);
                    for (const [name, value] of Object.entries(set)) {
                        if (value === null) element.removeAttribute(name);
                        else element.setAttribute(name, value);
                    }
                    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
                    const part = element.querySelector(read);
                    return part === null ? null : (part instanceof HTMLInputElement ? part.value : part.textContent);
                }, item);
                assert.equal(shown, item.expected, `${item.id} ${JSON.stringify(item.set)}`);
            }
            const selected = await page.evaluate(() => [...document.querySelectorAll('#list .selected')].map((e) => e.textContent));
            assert.deepEqual(selected, ['One']);
            for (const [value, classes] of [['true', 'toggle-btn enabled'], ['false', 'toggle-btn disabled'], ['yes', 'toggle-btn disabled']]) {
                await page.evaluate((v) => document.getElementById('toggle').setAttribute('data-toggle', v), value);
                await settle(page);
                assert.equal(await page.evaluate(() => document.getElementById('toggle').className), classes, value);
            }
            assert.deepEqual(await takeEvents(page), []);
        });
    });

    test('the watcher redraws only the control changed, and only for the attributes it draws from', async () => {
        await withControls(async (page) => {
            const cases = [
                ['plain', 'data-value', '10', ['slider:plain']], ['plain', 'data-template', '${value}!', ['slider:plain']],
                ['plain', 'data-default', '10', []], ['plain', 'data-help', 'x', []], ['plain', 'data-value-min', '3', []],
                ['range', 'data-value-min', '3', ['slider:range']], ['range', 'data-template-max', '${value}', ['slider:range']],
                ['range', 'data-value', '3', []], ['knob', 'data-step', '5', ['knob:knob']], ['knob', 'data-value-max', '5', []],
                ['list', 'data-value', '1', ['list:list']], ['list', 'data-min', '1', []], ['radio', 'data-value', '2', ['radio:radio']],
            ];
            const drawnFor = await page.evaluate(async (list) => {
                const calls = [];
                for (const [method, kind] of [['updateSliderVisuals', 'slider'], ['updateKnobVisuals', 'knob'],
                                              ['updateDropdownSelection', 'list'], ['updateRadioSelection', 'radio']]) {
                    const original = window.UI[method].bind(window.UI);
                    window.UI[method] = (element) => { calls.push(`${kind}:${element.id}`); original(element); };
                }
                const answers = [];
                for (const [id, name, value] of list) {
                    document.getElementById(id).setAttribute(name, value);
                    await new Promise((resolve) => queueMicrotask(resolve));
                    answers.push(calls.splice(0));
                }
                return answers;
            }, cases);
            cases.forEach(([id, name, , expected], index) => assert.deepEqual(drawnFor[index], expected, `${id} ${name}`));
        });
    });

    test('controls added later are set up like those at start-up', async () => {
        await withControls(async (page) => {
            const found = await page.evaluate(async () => {
                document.getElementById('scratch').innerHTML = '<div class="slider" id="late" data-value="30">'
                    + '<div class="slider-fill"></div><span class="slider-value"></span><button class="toggle-btn" id="inner">i</button></div>'
                    + '<button class="btn" id="late-btn">b</button><div class="radio-group" id="late-radio" data-value="b">'
                    + '<button class="radio-btn" data-value="a">a</button><button class="radio-btn" data-value="b">b</button></div>'
                    + '<div class="dropdown" id="late-list" data-value="1"><div class="dropdown-trigger"><span class="dropdown-selected"></span></div>'
                    + '<div class="dropdown-menu"><div class="dropdown-item">x</div><div class="dropdown-item">y</div></div></div>'
                    + '<div class="midi-note-input" id="late-note"><input type="text" value="d#3"></div>';
                await new Promise((resolve) => requestAnimationFrame(() => resolve()));
                const byId = (id) => document.getElementById(id);
                return {
                    slider: [byId('late').tabIndex, byId('late').querySelector('.slider-value').textContent],
                    inner: byId('inner').tabIndex, button: byId('late-btn').tabIndex,
                    radio: [byId('late-radio').tabIndex, byId('late-radio').querySelector('.selected')?.textContent],
                    list: [byId('late-list').querySelector('.dropdown-trigger').tabIndex,
                           byId('late-list').querySelector('.dropdown-selected').textContent],
                    note: [byId('late-note').getAttribute('data-value'), byId('late-note').querySelector('input').value],
                };
            });
            assert.deepEqual(found, {
                slider: [0, '30'], inner: -1, button: 0, radio: [0, 'b'], list: [0, 'y'], note: ['63', 'D#3'],
            });
        });
    });
});

/** The page x of `value` along a slider of the fixture, on the whole pixel that input events carry. */
async function xOfValue(page, id, value) {
    return page.evaluate(({ elementId, v }) => {
        const slider = document.getElementById(elementId);
        const rect = slider.getBoundingClientRect();
        const min = Number(slider.dataset.min);
        const max = Number(slider.dataset.max);
        return Math.round(rect.left + rect.width * (v - min) / (max - min));
    }, { elementId: id, v: value });
}

async function setAttributes(page, id, values) {
    await page.evaluate(({ elementId, set }) => {
        for (const [name, value] of Object.entries(set)) document.getElementById(elementId).setAttribute(name, value);
    }, { elementId: id, set: values });
    await settle(page);
}

const details = (events) => events.map((event) => event.detail);
const pendingJump = (page) => page.evaluate(() => window.UI.dragState.pendingJump !== null);

describe('pointer', () => {
    test('a click on a slider moves it once, only after the double-click wait', async () => {
        await withControls(async (page) => {
            const point = await pointIn(page, '#plain', 0.75);
            await page.mouse.click(point.x, point.y);
            await page.clock.runFor(199);
            assert.deepEqual(await takeEvents(page), [], 'nothing before 200 ms');
            assert.equal((await attributes(page, 'plain', ['data-value']))['data-value'], '50');
            await page.clock.runFor(1);
            assert.deepEqual(await takeEvents(page), [{ id: 'plain', type: 'change', detail: { value: 75, min: 0, max: 100, step: 1 } }]);
            await page.clock.runFor(1000);
            assert.deepEqual(await takeEvents(page), []);
        }, { clock: true });
    });

    test('a double-click resets a slider and never moves it to the click point', async () => {
        await withControls(async (page) => {
            await setAttributes(page, 'plain', { 'data-value': '20' });
            const point = await pointIn(page, '#plain', 0.9);
            await page.mouse.dblclick(point.x, point.y);
            await page.clock.runFor(1000);
            assert.equal(await pendingJump(page), false, 'no jump left waiting');
            assert.deepEqual(details(await takeEvents(page)), [{ value: 50, min: 0, max: 100, step: 1, isDefault: true }]);
            assert.equal((await attributes(page, 'plain', ['data-value']))['data-value'], '50');
        }, { clock: true });
    });

    test('a press stays a click within 3 pixels and drags beyond, with or without modifiers', async () => {
        for (const modifiers of [[], ['Shift'], ['Control']]) {
            await withControls(async (page) => {
                const start = await pointIn(page, '#plain', 0.25);
                for (const key of modifiers) await page.keyboard.down(key);
                await page.mouse.move(start.x, start.y);
                await page.mouse.down();
                await page.mouse.move(start.x + 3, start.y);
                assert.equal(await pendingJump(page), true, `${modifiers}: still a click at 3 pixels`);
                assert.deepEqual(await takeEvents(page), []);
                await page.mouse.move(start.x + 4, start.y);
                assert.equal(await pendingJump(page), false, `${modifiers}: a drag at 4 pixels`);
                await page.mouse.move(start.x + 400, start.y + 30);
                await page.mouse.up();
                for (const key of modifiers) await page.keyboard.up(key);
                await page.clock.runFor(1000);
                assert.deepEqual(details(await takeEvents(page)).map((d) => d.value), [27, 100], `${modifiers}`);
            }, { clock: true });
        }
    });

    test('a range follows the handle pressed, the nearer end for its body, and moves whole from its middle', async () => {
        await withControls(async (page) => {
            const y = (await pointIn(page, '#range', 0.5)).y;
            const drag = async (from, ...to) => {
                await page.mouse.move(from, y);
                await page.mouse.down();
                for (const x of to) await page.mouse.move(x, y);
                await page.mouse.up();
                return details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]);
            };
            assert.deepEqual(await drag(await xOfValue(page, 'range', 48), await xOfValue(page, 'range', 20),
                                        await xOfValue(page, 'range', 100)),
                             [[48, 72], [20, 72], [71, 72]], 'the low handle, held below the high end');
            await setAttributes(page, 'range', { 'data-value-min': '48', 'data-value-max': '72' });
            assert.deepEqual(await drag(await xOfValue(page, 'range', 72), await xOfValue(page, 'range', 30),
                                        (await boxOf(page, '#range')).x + 500),
                             [[48, 72], [48, 49], [48, 127]], 'the high handle, held above the low end');

            await setAttributes(page, 'range', { 'data-value-min': '48', 'data-value-max': '72' });
            for (const [value, expected] of [[10, [10, 72]], [80, [10, 80]]]) {
                await page.mouse.click(await xOfValue(page, 'range', value), y);
                await waitForEvents(page, 1);
                assert.deepEqual(details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]), [expected], `body at ${value}`);
            }

            await setAttributes(page, 'range', { 'data-value-min': '48', 'data-value-max': '72' });
            const middle = await xOfValue(page, 'range', 60);
            const twelve = (await xOfValue(page, 'range', 12)) - (await xOfValue(page, 'range', 0));
            assert.deepEqual(await drag(middle, middle + twelve, middle + 400), [[60, 84], [103, 127]], 'moved whole');
            assert.equal(await pendingJump(page), false);

            // Not shiftable: the same press is a body press that waits.
            await page.mouse.click(await xOfValue(page, 'duration', 8.5), y);
            await waitForEvents(page, 1);
            assert.equal((await takeEvents(page)).length, 1);
        });
    });

    test('a shiftable range shows grab over its middle only, not near its ends nor over a shift button', async () => {
        await withControls(async (page) => {
            const grabAt = async (x) => {
                await page.mouse.move(x, (await pointIn(page, '#range', 0.5)).y);
                return page.evaluate(() => document.getElementById('range').classList.contains('grab'));
            };
            assert.equal(await grabAt(await xOfValue(page, 'range', 60)), true, 'middle');
            assert.equal(await grabAt(await xOfValue(page, 'range', 48.5)), false, 'next to the low end');
            assert.equal(await grabAt((await boxOf(page, '#plain')).x + 10), false, 'another control');
            // Lay the range's middle under the shift button.
            const button = await boxOf(page, '#range .range-shift[data-dir="-1"]');
            const centre = Math.round(await page.evaluate((x) => {
                const rect = document.getElementById('range').getBoundingClientRect();
                return (x - rect.left) / rect.width * 127;
            }, button.x + button.width / 2));
            await setAttributes(page, 'range', { 'data-value-min': String(2 * centre - 127), 'data-value-max': '127' });
            assert.equal(await grabAt(button.x + button.width / 2), false, 'over the shift button');
            assert.equal(await grabAt(button.x - 4), true, 'beside the shift button');
        });
    });

    test('shift buttons move the range by a step, Shift by the large step, as far as the bounds allow', async () => {
        const cases = [
            { range: [48, 72], dir: '1', modifiers: [], expected: [[49, 73]] },
            { range: [48, 72], dir: '-1', modifiers: ['Shift'], expected: [[36, 60]] },
            { range: [110, 122], dir: '1', modifiers: ['Shift'], expected: [[115, 127]] },
            { range: [5, 20], dir: '-1', modifiers: ['Shift'], expected: [[0, 15]] },
            { range: [0, 10], dir: '-1', modifiers: [], expected: [] },
        ];
        await withControls(async (page) => {
            for (const item of cases) {
                await setAttributes(page, 'range', { 'data-value-min': String(item.range[0]), 'data-value-max': String(item.range[1]) });
                await page.click(`#range .range-shift[data-dir="${item.dir}"]`, { modifiers: item.modifiers });
                assert.deepEqual(details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]), item.expected,
                                 JSON.stringify(item));
            }
            assert.equal(await pendingJump(page), false, 'a shift button press is not a body press');
        });
    });

    test('a knob takes the angle pressed, once per click, and follows a drag', async () => {
        await withControls(async (page) => {
            const svg = await boxOf(page, '#knob .knob-svg');
            const at = (degrees) => ({
                x: svg.x + svg.width / 2 + 40 * Math.cos(degrees * Math.PI / 180),
                y: svg.y + svg.height / 2 + 40 * Math.sin(degrees * Math.PI / 180),
            });
            // Degrees clockwise from the positive x axis; the arc runs from 135 through the top to 45.
            for (const [degrees, value] of [[90, 100], [91, 0], [270, 50], [180, 17], [0, 83], [45, 100], [135, 0], [60, 100], [120, 0]]) {
                const point = at(degrees);
                await page.mouse.click(point.x, point.y);
                assert.deepEqual(details(await takeEvents(page)).map((d) => d.value), [value], `${degrees} degrees`);
            }
            const top = at(270);
            const right = at(0);
            await page.mouse.move(top.x, top.y);
            await page.mouse.down();
            await page.mouse.move(right.x, right.y);
            await page.mouse.up();
            assert.deepEqual(details(await takeEvents(page)), [{ value: 50, min: 0, max: 100, step: 1 }, { value: 83, min: 0, max: 100, step: 1 }]);
        });
    });

    test('a click on another control closes open lists; a click inside a list does not', async () => {
        await withControls(async (page) => {
            const isOpen = () => page.evaluate(() => document.getElementById('list').classList.contains('open'));
            await page.click('#list .ctl-label');
            assert.equal(await isOpen(), true);
            await page.click('#chip');
            assert.equal(await isOpen(), true, 'the chip in the trigger leaves the list open');
            assert.deepEqual(await takeEvents(page), [{ id: 'chip', type: 'toggle', detail: { enabled: true } }]);
            await page.click('#toggle');
            assert.equal(await isOpen(), false);
            assert.deepEqual(await takeEvents(page), [{ id: 'toggle', type: 'toggle', detail: { enabled: true } }]);
        });
    });
});

describe('touch', () => {
    /** Sends one touch gesture through the browser's input pipeline: start, moves, end. */
    async function touchDrag(page, points) {
        const session = await page.context().newCDPSession(page);
        const [first, ...rest] = points;
        await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
        for (const point of rest) await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
        await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await session.detach();
    }

    test('a touch moves a slider at once, drags knobs and ranges, and leaves toggles and shift buttons to their taps', async () => {
        await withControls(async (page) => {
            await page.evaluate(() => {
                window.touchesCancelled = [];
                window.addEventListener('touchstart', (event) => window.touchesCancelled.push(event.defaultPrevented));
            });
            const quarter = await pointIn(page, '#plain', 0.25);
            await page.touchscreen.tap(quarter.x, quarter.y);
            assert.deepEqual(details(await takeEvents(page)).map((d) => d.value), [25], 'at once, no waiting');
            assert.equal(await pendingJump(page), false);

            const svg = await boxOf(page, '#knob .knob-svg');
            const cx = svg.x + svg.width / 2;
            const cy = svg.y + svg.height / 2;
            await touchDrag(page, [{ x: cx, y: cy - 40 }, { x: cx + 40, y: cy }]);
            assert.deepEqual(details(await takeEvents(page)).map((d) => d.value), [50, 83]);

            const y = (await pointIn(page, '#range', 0.5)).y;
            await touchDrag(page, [{ x: await xOfValue(page, 'range', 10), y }, { x: await xOfValue(page, 'range', 20), y }]);
            assert.deepEqual(details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]), [[10, 72], [20, 72]]);

            const plus = await boxOf(page, '#range .range-shift[data-dir="1"]');
            await page.touchscreen.tap(plus.x + plus.width / 2, plus.y + plus.height / 2);
            assert.deepEqual(details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]), [[21, 73]]);

            const lock = await boxOf(page, '#fine-lock');
            await page.touchscreen.tap(lock.x + lock.width / 2, lock.y + lock.height / 2);
            assert.deepEqual(await takeEvents(page), [{ id: 'fine-lock', type: 'toggle', detail: { enabled: true } }]);
            assert.deepEqual(await page.evaluate(() => window.touchesCancelled), [true, true, true, false, false]);
        }, { hasTouch: true });
    });
});

describe('touch cancelled', () => {
    test('a cancelled touch ends its drag: a mouse moving afterwards with no button held moves nothing', async () => {
        const cases = [
            { id: 'plain', start: async (page) => pointIn(page, '#plain', 0.25), later: async (page) => pointIn(page, '#plain', 0.75) },
            { id: 'range', start: async (page) => pointIn(page, '#range', 0.1), later: async (page) => pointIn(page, '#range', 0.3) },
            { id: 'knob', start: async (page) => pointIn(page, '#knob .knob-svg', 0.5, 0.1),
              later: async (page) => pointIn(page, '#knob .knob-svg', 0.9, 0.5) },
        ];
        await withControls(async (page) => {
            const session = await page.context().newCDPSession(page);
            for (const item of cases) {
                const start = await item.start(page);
                await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [start] });
                assert.equal((await takeEvents(page)).length, 1, `${item.id}: the touch moved it`);
                await session.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
                const before = await attributes(page, item.id, ['data-value', 'data-value-min', 'data-value-max']);
                const later = await item.later(page);
                await page.mouse.move(later.x, later.y);
                await page.mouse.move(later.x + 5, later.y);
                assert.deepEqual(await takeEvents(page), [], `${item.id}: nothing after the cancel`);
                assert.deepEqual(await attributes(page, item.id, ['data-value', 'data-value-min', 'data-value-max']), before);
            }
            await session.detach();
        }, { hasTouch: true });
    });
});

describe('wheel', () => {
    /** One wheel notch over `point`: up (negative delta) or down. */
    async function wheel(page, point, up) {
        await page.mouse.move(point.x, point.y);
        await page.mouse.wheel(0, up ? -100 : 100);
        await page.waitForFunction(() => window.events.length > 0 || window.wheelsSeen > 0);
    }

    test('one notch is one step on sliders, knobs, range ends and radio groups, and the page does not scroll', async () => {
        await withControls(async (page) => {
            await page.evaluate(() => {
                window.wheelsSeen = 0;
                window.wheelsCancelled = [];
                window.addEventListener('wheel', (event) => { window.wheelsSeen += 1; window.wheelsCancelled.push(event.defaultPrevented); });
            });
            const valueOf = async (fn) => {
                const events = await takeEvents(page);
                await page.evaluate(() => { window.wheelsSeen = 0; });
                return events.map((event) => fn(event.detail));
            };
            const value = (d) => d.value;
            const ends = (d) => [d.valueMin, d.valueMax];
            const rangeY = (await pointIn(page, '#range', 0.5)).y;
            const cases = [
                { point: () => pointIn(page, '#plain', 0.5), up: true, read: value, expected: [51] },
                { point: () => pointIn(page, '#plain', 0.5), up: false, read: value, expected: [50] },
                { point: () => pointIn(page, '#fine', 0.8), up: true, read: value, expected: [0.05] },
                { point: () => pointIn(page, '#knob', 0.5), up: false, read: value, expected: [24] },
                // Exactly at the control's centre: the high end.
                { point: () => pointIn(page, '#range', 0.5), up: true, read: ends, expected: [[48, 73]] },
                { point: async () => ({ x: await xOfValue(page, 'range', 5), y: rangeY }), up: false, read: ends, expected: [[47, 73]] },
                { point: async () => ({ x: await xOfValue(page, 'range', 120), y: rangeY }), up: false, read: ends, expected: [[47, 72]] },
                { point: () => pointIn(page, '#radio', 0.5), up: false, read: value, expected: ['2'] },
                { point: () => pointIn(page, '#radio', 0.5), up: true, read: value, expected: ['1'] },
            ];
            for (const [index, item] of cases.entries()) {
                await wheel(page, await item.point(), item.up);
                assert.deepEqual(await valueOf(item.read), item.expected, `case ${index}`);
            }
            // Both ends in the right half: near the low handle the low end still moves.
            await setAttributes(page, 'range', { 'data-value-min': '80', 'data-value-max': '90' });
            await wheel(page, { x: await xOfValue(page, 'range', 80) + 2, y: rangeY }, true);
            assert.deepEqual(await valueOf(ends), [[81, 90]]);
            await setAttributes(page, 'range', { 'data-value-min': '89', 'data-value-max': '90' });
            await wheel(page, { x: await xOfValue(page, 'range', 30), y: rangeY }, true);
            assert.deepEqual(await valueOf(ends), [[89, 90]], 'the low end stays a step under the high end');
            // Wrapping radio groups, both ways.
            await setAttributes(page, 'radio', { 'data-value': '3' });
            await wheel(page, await pointIn(page, '#radio', 0.5), false);
            assert.deepEqual(await valueOf((d) => [d.value, d.index, d.text]), [['0', 0, 'Select']]);
            await wheel(page, await pointIn(page, '#radio', 0.5), true);
            assert.deepEqual(await valueOf((d) => [d.value, d.index, d.text]), [['3', 3, 'Learn']]);
            // Elsewhere the wheel is left to the page.
            await wheel(page, await pointIn(page, '#toggle', 0.5), true);
            const cancelled = await page.evaluate(() => window.wheelsCancelled);
            assert.deepEqual(cancelled, [...Array(cancelled.length - 1).fill(true), false]);
        });
    });
});

describe('wheel over a range', () => {
    /** One notch over the range `id` at the x of `value` (plus `offset` pixels); answers the ends reported. */
    async function notch(page, id, value, up, offset = 0) {
        const y = (await pointIn(page, `#${id}`, 0.5)).y;
        await page.mouse.move((await xOfValue(page, id, value)) + offset, y);
        await page.mouse.wheel(0, up ? -100 : 100);
        await waitForEvents(page, 1);
        return details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]);
    }

    test("out of the handles' reach, a notch moves the end on the pointer's side of the selected span", async () => {
        // [ends, pointer at, up, ends after]: both ends in one half of the slider, the pointer beyond them.
        const cases = [
            [[10, 20], 40, true, [10, 21]], [[10, 20], 40, false, [10, 19]],
            [[100, 110], 70, false, [99, 110]], [[100, 110], 70, true, [101, 110]],
            [[10, 60], 36, true, [10, 61]], [[10, 60], 34, true, [11, 60]],
        ];
        await withControls(async (page) => {
            for (const [start, at, up, expected] of cases) {
                await setAttributes(page, 'range', { 'data-value-min': String(start[0]), 'data-value-max': String(start[1]) });
                assert.deepEqual(await notch(page, 'range', at, up), [expected], `${start} at ${at} ${up ? 'up' : 'down'}`);
            }
        });
    });

    test('ends that met at an edge never move apart the wrong way nor leave the range', async () => {
        // [ends, pointer at, up, ends after]; at [1, 1] the pointer is just right of the handles (the high end).
        const cases = [
            [[1, 1], 1, false, [1, 1]], [[1, 1], 1, true, [1, 2]],
            [[16, 16], 10, true, [16, 16]], [[16, 16], 10, false, [15, 16]],
        ];
        await withControls(async (page) => {
            for (const [start, at, up, expected] of cases) {
                await setAttributes(page, 'duration', { 'data-value-min': String(start[0]), 'data-value-max': String(start[1]) });
                assert.deepEqual(await notch(page, 'duration', at, up, 1), [expected], `${start} at ${at} ${up ? 'up' : 'down'}`);
            }
        });
    });
});

describe('keyboard', () => {
    /** Focuses `selector`, presses `key` and answers the events it reported and whether it cancelled the key. */
    async function press(page, selector, key) {
        return pressOn(page, page.locator(selector), key);
    }

    /** As `press`, on the control `locator` finds. */
    async function pressOn(page, locator, key) {
        await locator.focus();
        await page.evaluate(() => {
            window.keyCancelled = null;
            window.addEventListener('keydown', (event) => { window.keyCancelled = event.defaultPrevented; }, { once: true });
        });
        await page.keyboard.press(key);
        return { events: await takeEvents(page), cancelled: await page.evaluate(() => window.keyCancelled) };
    }

    test('slider, knob and range keys step, page, and go to the ends', async () => {
        const sliderCases = [
            ['ArrowRight', '50', 51], ['ArrowUp', '50', 51], ['ArrowLeft', '50', 49], ['ArrowDown', '50', 49],
            ['Home', '50', 0], ['End', '50', 100], ['PageUp', '50', 60], ['PageDown', '50', 40],
            ['PageUp', '95', 100], ['ArrowLeft', '0', 0],
        ];
        const rangeCases = [
            ['ArrowLeft', [48, 72], [47, 72]], ['ArrowRight', [48, 72], [49, 72]], ['ArrowUp', [48, 72], [48, 73]],
            ['ArrowDown', [48, 72], [48, 71]], ['Home', [48, 72], [0, 127]], ['End', [48, 72], [0, 0]],
            ['PageUp', [48, 72], [47, 73]], ['PageDown', [48, 72], [49, 71]], ['PageDown', [5, 6], [5, 6]],
            ['PageUp', [0, 127], [0, 127]], ['ArrowRight', [71, 72], [71, 72]], ['ArrowDown', [71, 72], [71, 72]],
            ['ArrowLeft', [0, 5], [0, 5]], ['ArrowUp', [100, 127], [100, 127]],
        ];
        await withControls(async (page) => {
            for (const id of ['plain', 'knob']) {
                for (const [key, start, expected] of sliderCases) {
                    await setAttributes(page, id, { 'data-value': start });
                    const { events, cancelled } = await press(page, `#${id}`, key);
                    assert.deepEqual(details(events), [{ value: expected, min: 0, max: 100, step: 1 }], `${id} ${key} from ${start}`);
                    assert.equal(cancelled, true);
                }
            }
            for (const [key, start, expected] of rangeCases) {
                await setAttributes(page, 'range', { 'data-value-min': String(start[0]), 'data-value-max': String(start[1]) });
                const { events } = await press(page, '#range', key);
                assert.deepEqual(details(events).map((d) => [d.valueMin, d.valueMax]), [expected], `range ${key} from ${start}`);
            }
            const fine = await press(page, '#fine', 'ArrowRight');
            assert.equal(await page.locator('#fine .slider-value').textContent(), '0.05');
            assert.deepEqual(details(fine.events), [{ value: 0.05, min: -1, max: 1, step: 0.05 }]);
            assert.deepEqual((await press(page, '#fine', 'Enter')).events, [{ id: 'fine-lock', type: 'toggle', detail: { enabled: true } }]);
            const other = await press(page, '#plain', 'a');
            assert.deepEqual(other, { events: [], cancelled: false }, 'other keys pass');
        });
    });

    test('after End puts both ends of a range at its minimum, no key takes an end out of the range or past the other', async () => {
        const noteNames = "${['C','C#','D','D#','E','F','F#','G','G#','A','A#','B'][Math.round(rawValue) % 12]}"
            + '${Math.floor(Math.round(rawValue) / 12) - 2}';
        const cases = [
            ['Duration', 'ArrowLeft', [1, 1], ['1', '1']], ['Duration', 'ArrowRight', [1, 1], ['1', '1']],
            ['Duration', 'ArrowDown', [1, 1], ['1', '1']], ['Duration', 'PageDown', [1, 1], ['1', '1']],
            ['Duration', 'ArrowUp', [1, 2], ['1', '2']], ['Duration', 'PageUp', [1, 2], ['1', '2']],
            ['Note Range', 'ArrowLeft', [0, 0], ['C-2', 'C-2']], ['Note Range', 'ArrowRight', [0, 0], ['C-2', 'C-2']],
            ['Note Range', 'ArrowDown', [0, 0], ['C-2', 'C-2']], ['Note Range', 'PageDown', [0, 0], ['C-2', 'C-2']],
            ['Note Range', 'ArrowUp', [0, 1], ['C-2', 'C#-2']],
        ];
        await withControls(async (page) => {
            await setAttributes(page, 'range', { 'data-template': noteNames });
            for (const [name, key, expected, texts] of cases) {
                const range = page.getByRole('slider', { name, exact: true });
                await range.focus();
                await page.keyboard.press('End');
                const [atEnd] = details(await takeEvents(page));
                assert.deepEqual([atEnd.valueMin, atEnd.valueMax], [atEnd.min, atEnd.min], `${name} End`);
                await page.keyboard.press(key);
                assert.deepEqual(details(await takeEvents(page)).map((d) => [d.valueMin, d.valueMax]), [expected], `${name} End, ${key}`);
                assert.deepEqual(await range.evaluate((slider) => [slider.querySelector('.slider-min-value').textContent,
                                                                    slider.querySelector('.slider-max-value').textContent]),
                                 texts, `${name} End, ${key}: shown`);
            }
        });
    });

    test('radio groups move with the arrows, wrapping; Enter chooses the focused button, or the current one again', async () => {
        // [key, group value before, value after, the button focused (else the group)]
        const cases = [
            ['ArrowLeft', '1', '0'], ['ArrowUp', '0', '3'], ['ArrowRight', '1', '2'], ['ArrowDown', '3', '0'],
            ['Home', '2', '0'], ['End', '0', '3'], ['Enter', '1', '1'], ['ArrowRight', 'none', '1'],
            ['Enter', '1', '3', 'Learn'], ['Enter', '3', '0', 'Select'], ['Enter', '2', '2', 'Auto'],
        ];
        await withControls(async (page) => {
            for (const [key, start, expected, focused] of cases) {
                await setAttributes(page, 'radio', { 'data-value': start });
                const { events, cancelled } = focused
                    ? await pressOn(page, page.getByRole('radio', { name: focused, exact: true }), key)
                    : await press(page, '#radio', key);
                assert.deepEqual(details(events).map((d) => d.value), [expected], `${key} from ${start} on ${focused ?? 'the group'}`);
                assert.equal(cancelled, true);
                assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#radio .selected')].map((b) => b.dataset.value)),
                                 [expected]);
            }
        });
    });

    test('Enter presses a button once and flips a toggle', async () => {
        await withControls(async (page) => {
            await page.evaluate(() => {
                window.clicks = 0;
                document.getElementById('button').addEventListener('click', () => { window.clicks += 1; });
            });
            assert.deepEqual((await press(page, '#button', 'Enter')).cancelled, true);
            assert.equal(await page.evaluate(() => window.clicks), 1);
            assert.deepEqual((await press(page, '#toggle', 'Enter')).events, [{ id: 'toggle', type: 'toggle', detail: { enabled: true } }]);
            assert.deepEqual((await press(page, '#toggle', 'Enter')).events, [{ id: 'toggle', type: 'toggle', detail: { enabled: false } }]);
            assert.equal(await page.evaluate(() => document.getElementById('toggle').className), 'toggle-btn disabled');
        });
    });

    test('lists open, move the highlight, pick, close by Escape, and select at once while closed', async () => {
        await withControls(async (page) => {
            const trigger = '#list .dropdown-trigger';
            const look = () => page.evaluate(() => {
                const list = document.getElementById('list');
                const items = [...list.querySelectorAll('.dropdown-item')];
                return {
                    open: list.classList.contains('open'), value: list.dataset.value,
                    highlighted: items.findIndex((item) => item.classList.contains('highlighted')),
                    text: list.querySelector('.dropdown-selected').textContent,
                };
            });
            await setAttributes(page, 'list', { 'data-value': '1' });
            assert.deepEqual((await press(page, trigger, 'Enter')).events, []);
            assert.deepEqual(await look(), { open: true, value: '1', highlighted: 1, text: 'Two' });
            for (const [key, highlighted] of [['ArrowDown', 2], ['ArrowDown', 3], ['End', 4], ['ArrowDown', 0], ['ArrowUp', 4], ['Home', 0], ['ArrowUp', 4]]) {
                const { events, cancelled } = await press(page, trigger, key);
                assert.deepEqual([events, cancelled], [[], true], key);
                assert.equal((await look()).highlighted, highlighted, `open ${key}`);
            }
            const escape = await press(page, trigger, 'Escape');
            assert.deepEqual(escape, { events: [], cancelled: true });
            assert.deepEqual(await look(), { open: false, value: '1', highlighted: 1, text: 'Two' });

            await press(page, trigger, 'Enter');
            await press(page, trigger, 'ArrowDown');
            assert.deepEqual(details((await press(page, trigger, 'Enter')).events), [{ value: 2, itemValue: 'three', text: 'Three' }]);
            assert.deepEqual(await look(), { open: false, value: '2', highlighted: 2, text: 'Three' });

            // A value naming no item (a scale list at "Custom") steps in from the nearer end.
            for (const [key, start, expected] of [['ArrowDown', '4', 0], ['ArrowUp', '0', 4], ['ArrowDown', '1', 2], ['Home', '3', 0], ['End', '1', 4],
                                                  ['ArrowUp', '-1', 4], ['ArrowDown', '-1', 0], ['ArrowUp', '9', 4], ['ArrowDown', '9', 0]]) {
                await setAttributes(page, 'list', { 'data-value': start });
                const { events } = await press(page, trigger, key);
                assert.deepEqual(details(events).map((d) => d.value), [expected], `closed ${key} from ${start}`);
                assert.equal((await look()).open, false);
            }
            assert.equal((await press(page, trigger, 'Escape')).cancelled, false, 'Escape on a closed list passes');
        });
    });
});

describe('note inputs', () => {
    const fieldState = (page, id) => page.evaluate((elementId) => {
        const container = document.getElementById(elementId);
        const field = container.querySelector('input');
        return { value: container.dataset.value, text: field.value, invalid: field.classList.contains('invalid') };
    }, id);

    /** Replaces the field's text by typing `text` key by key. */
    async function typeInto(page, id, text) {
        await page.click(`#${id} input`);
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Backspace');
        await page.keyboard.type(text);
    }

    test('typed note names show in canonical form as soon as they parse, and are reported once when left', async () => {
        await withControls(async (page) => {
            await typeInto(page, 'note', 'c');
            assert.deepEqual(await fieldState(page, 'note'), { value: '36', text: 'c', invalid: true });
            await page.keyboard.type('3');
            await page.waitForFunction(() => document.querySelector('#note input').value === 'C3');
            assert.deepEqual(await fieldState(page, 'note'), { value: '60', text: 'C3', invalid: false });
            assert.deepEqual(await takeEvents(page), [], 'nothing is sent while typing');
            await page.keyboard.press('Tab');
            assert.deepEqual(await takeEvents(page), [{ id: 'note', type: 'change', detail: { value: 60, noteName: 'C3' } }]);
        });
    });

    test('leaving a field reports valid text and puts back the last reported value for anything else', async () => {
        const cases = [
            { id: 'note', text: 'db4', invalid: false, shown: 'C#4', reported: 73 },
            { id: 'note', text: 'G8', invalid: false, shown: 'G8', reported: 127 },
            { id: 'note', text: 'C-2', invalid: false, shown: 'C-2', reported: 0 },
            { id: 'note', text: 'C-3', invalid: true, shown: 'C1', reported: null },
            { id: 'note', text: 'g#8', invalid: true, shown: 'C1', reported: null },
            { id: 'note', text: 'C3x', invalid: true, shown: 'C1', reported: null },
            { id: 'note', text: '', invalid: false, shown: 'C1', reported: null },
            { id: 'channel', text: '5', invalid: false, shown: '5', reported: 5 },
            { id: 'channel', text: ' 7 ', invalid: false, shown: '7', reported: 7 },
            { id: 'channel', text: '20', invalid: true, shown: '16', reported: null },
            { id: 'channel', text: '0', invalid: true, shown: '16', reported: null },
            { id: 'channel', text: '1.5', invalid: true, shown: '16', reported: null },
        ];
        await withControls(async (page) => {
            for (const item of cases) {
                await setAttributes(page, item.id, { 'data-value': item.id === 'note' ? '36' : '16' });
                await typeInto(page, item.id, item.text);
                assert.equal((await fieldState(page, item.id)).invalid, item.invalid, `${item.text} while typing`);
                await page.keyboard.press('Tab');
                const state = await fieldState(page, item.id);
                assert.deepEqual([state.text, state.invalid], [item.shown, false], `${item.text} when left`);
                assert.deepEqual(details(await takeEvents(page)).map((d) => d.value), item.reported === null ? [] : [item.reported], item.text);
                assert.equal(state.value, String(item.reported ?? (item.id === 'note' ? 36 : 16)), `${item.text}: value`);
            }
        });
    });

    test('arrow keys and the wheel step by one or by the large step with Shift, within the bounds; Enter leaves', async () => {
        const cases = [
            { id: 'note', start: '36', key: 'ArrowUp', expected: [37, 'C#1'] },
            { id: 'note', start: '36', key: 'Shift+ArrowUp', expected: [48, 'C2'] },
            { id: 'note', start: '5', key: 'Shift+ArrowDown', expected: [0, 'C-2'] },
            { id: 'note', start: '120', key: 'Shift+ArrowUp', expected: [127, 'G8'] },
            { id: 'channel', start: '10', key: 'Shift+ArrowUp', expected: [14, '14'] },
            { id: 'channel', start: '15', key: 'Shift+ArrowUp', expected: [16, '16'] },
            { id: 'channel', start: '1', key: 'ArrowDown', expected: [1, '1'] },
            { id: 'note', start: '36', wheel: -100, expected: [37, 'C#1'] },
            { id: 'note', start: '36', wheel: 100, shift: true, expected: [24, 'C0'] },
            { id: 'channel', start: '16', wheel: 100, shift: true, expected: [12, '12'] },
        ];
        await withControls(async (page) => {
            for (const item of cases) {
                await setAttributes(page, item.id, { 'data-value': item.start });
                if (item.key) {
                    await page.focus(`#${item.id} input`);
                    await page.keyboard.press(item.key);
                } else {
                    const box = await boxOf(page, `#${item.id} input`);
                    await page.mouse.move(box.x + 5, box.y + 5);
                    if (item.shift) await page.keyboard.down('Shift');
                    await page.mouse.wheel(0, item.wheel);
                    if (item.shift) await page.keyboard.up('Shift');
                    await waitForEvents(page, 1);
                }
                const events = await takeEvents(page);
                assert.deepEqual(details(events), [{ value: item.expected[0], noteName: item.expected[1] }], JSON.stringify(item));
            }
            await typeInto(page, 'note', 'e2');
            await page.keyboard.press('Enter');
            assert.equal(await page.evaluate(() => document.activeElement === document.querySelector('#note input')), false);
            assert.deepEqual(details(await takeEvents(page)), [{ value: 52, noteName: 'E2' }], 'Enter leaves the field and so reports it');
            await page.focus('#note input');
            await page.keyboard.press('ArrowUp');
            await page.keyboard.press('Tab');
            assert.deepEqual(details(await takeEvents(page)), [{ value: 53, noteName: 'F2' }], 'one event for one step, none for leaving');
        });
    });
});

describe('note inputs changed by the page while focused', () => {
    test('a focused note input follows a value the page writes: leaving compares with it and puts it back', async () => {
        // [input, value at focus, value the page writes, text typed, reported when left, shown after]
        const cases = [
            ['note', '36', '40', 'c1', [36], 'C1'],
            ['note', '36', '40', 'zz', [], 'E1'],
            ['note', '36', '40', '', [], 'E1'],
            ['note', '36', '40', 'e1', [], 'E1'],
            ['channel', '16', '3', '16', [16], '16'],
            ['channel', '16', '3', '99', [], '3'],
        ];
        await withControls(async (page) => {
            for (const [id, atFocus, written, typed, reported, shown] of cases) {
                await setAttributes(page, id, { 'data-value': atFocus });
                const field = page.locator(`#${id} input`);
                await field.focus();
                await setAttributes(page, id, { 'data-value': written });
                assert.equal(await field.inputValue(), { note: 'E1', channel: '3' }[id], 'shown at once');
                await page.keyboard.press('Control+A');
                await page.keyboard.press('Backspace');
                if (typed) await page.keyboard.type(typed);
                await page.keyboard.press('Tab');
                const label = `${id}: ${atFocus}, page ${written}, typed "${typed}"`;
                assert.deepEqual(details(await takeEvents(page)).map((d) => d.value), reported, label);
                assert.equal(await field.inputValue(), shown, `${label}: shown`);
                assert.equal((await attributes(page, id, ['data-value']))['data-value'], String(reported[0] ?? written), `${label}: value`);
            }
        });
    });
});

describe('double-click resets', () => {
    test('each control goes back to its default with isDefault; shift buttons, list extras and missing defaults reset nothing', async () => {
        await withControls(async (page) => {
            await page.evaluate(() => {
                window.plainEvents = [];
                for (const type of ['input', 'change']) document.addEventListener(type, (event) => { if (event.target.id === 'field') window.plainEvents.push(type); });
                document.getElementById('scratch').innerHTML = '<div class="slider" id="nodefault" data-value="30"><div class="slider-fill"></div></div>';
            });
            await settle(page);
            await page.evaluate(() => window.watch(document.getElementById('nodefault')));
            const cases = [
                { id: 'plain', set: { 'data-value': '20' }, at: ['#plain', 0.9], reset: { value: 50, min: 0, max: 100, step: 1, isDefault: true } },
                { id: 'range', set: { 'data-value-min': '10', 'data-value-max': '20' }, at: ['#range', 0.2],
                  reset: { valueMin: 48, valueMax: 72, min: 0, max: 127, step: 1, isDefault: true } },
                { id: 'duration', set: { 'data-value-min': '5', 'data-value-max': '6' }, at: ['#duration', 0.1],
                  reset: { valueMin: 1, valueMax: 16, min: 1, max: 16, step: 1, isDefault: true } },
                { id: 'knob', set: { 'data-value': '25' }, at: ['#knob .knob-svg', 0.1], reset: { value: 50, min: 0, max: 100, step: 1, isDefault: true } },
                { id: 'list', set: { 'data-value': '0' }, at: ['#list .dropdown-selected', 0.5], reset: { value: 1, itemValue: 'two', text: 'Two', isDefault: true } },
                { id: 'radio', set: { 'data-value': '1' }, at: ['#radio .radio-btn[data-value="3"]', 0.5], reset: { value: '0', index: 0, text: 'Select', isDefault: true } },
                { id: 'note', set: { 'data-value': '40' }, at: ['#note input', 0.5], reset: { value: 36, noteName: 'C1', isDefault: true } },
                { id: 'field', set: {}, at: ['#field', 0.5], reset: { value: 'hello', isDefault: true } },
                { id: 'nodefault', set: {}, at: ['#nodefault', 0.5], reset: null },
                { id: 'range', set: { 'data-value-min': '30', 'data-value-max': '40' }, at: ['#range .range-shift[data-dir="1"]', 0.5], reset: null },
                { id: 'list', set: { 'data-value': '3' }, at: ['#chip', 0.5], reset: null },
                { id: 'radio', set: { 'data-default': '9' }, at: ['#radio .radio-btn[data-value="2"]', 0.5], reset: null },
                { id: 'list', set: { 'data-default': '7', 'data-value': '3' }, at: ['#list .dropdown-selected', 0.5], reset: null },
            ];
            for (const item of cases) {
                await setAttributes(page, item.id, item.set);
                await page.evaluate(() => { document.activeElement?.blur(); });
                await takeEvents(page);
                const point = await pointIn(page, item.at[0], item.at[1]);
                await page.mouse.dblclick(point.x, point.y);
                await page.waitForFunction(() => window.UI.dragState.pendingJump === null);
                const events = await takeEvents(page);
                const resets = events.filter((event) => event.detail?.isDefault);
                assert.deepEqual(resets.map((event) => [event.id, event.detail]), item.reset ? [[item.id, item.reset]] : [],
                                 `${item.id} at ${item.at[0]}`);
                if (item.reset) assert.equal(events[events.length - 1].detail?.isDefault, true, `${item.id}: the reset comes last`);
            }
            assert.deepEqual(await page.evaluate(() => window.plainEvents), ['input', 'change']);
            assert.equal(await page.inputValue('#field'), 'hello');
            assert.deepEqual(await attributes(page, 'list', ['data-value']), { 'data-value': '3' });
        });
    });
});

describe('lists', () => {
    const listState = (page, id) => page.evaluate((elementId) => {
        const list = document.getElementById(elementId);
        const menu = list.querySelector('.dropdown-menu');
        const up = menu.classList.contains('drop-up');
        if (list.classList.contains('drop-up') !== up) throw new Error('the list and its menu disagree about drop-up');
        return { open: list.classList.contains('open'), up, maxHeight: menu.style.maxHeight };
    }, id);

    test('a trigger opens its list and closes the others; an item is picked; the focus leaving closes it', async () => {
        await withControls(async (page) => {
            await page.click('#list .ctl-label');
            assert.equal((await listState(page, 'list')).open, true);
            assert.equal(await page.evaluate(() => document.querySelector('#list .highlighted').textContent), 'One');
            await page.click('#list .dropdown-item[data-value="four"]');
            assert.deepEqual(await takeEvents(page), [{ id: 'list', type: 'change', detail: { value: 3, itemValue: 'four', text: 'Four' } }]);
            assert.deepEqual([(await listState(page, 'list')).open, await page.locator('#list .dropdown-selected').textContent()], [false, 'Four']);
            assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#list .selected')].map((item) => item.textContent)), ['Four']);

            await page.click('#list .ctl-label');
            await page.click('#far-list .dropdown-trigger');
            assert.deepEqual([(await listState(page, 'list')).open, (await listState(page, 'far-list')).open], [false, true]);
            await page.click('#far-list .dropdown-trigger');
            assert.equal((await listState(page, 'far-list')).open, false, 'its trigger closes it again');

            await page.click('#list .ctl-label');
            await page.keyboard.press('Tab');
            assert.equal((await listState(page, 'list')).open, false, 'closed when the focus left');
            assert.deepEqual(await takeEvents(page), []);
        });
    });

    test('a menu fits its room: upwards when there is more room above, never under 60 pixels', async () => {
        // Eight items of 24 pixels want 194 pixels with the border.
        const cases = [
            { height: 136, top: 53, up: false, maxHeight: '60px' },
            { height: 400, top: 300, up: true, maxHeight: '194px' },
            { height: 300, top: 180, up: true, maxHeight: '167px' },
            { height: 300, top: 100, up: false, maxHeight: '157px' },
            { height: 400, top: 250, up: true, maxHeight: '194px' },
            { height: 400, top: 20, up: false, maxHeight: '194px' },
            { height: 400, top: 20, limit: '100px', up: false, maxHeight: '100px' },
        ];
        await withControls(async (page) => {
            for (const item of cases) {
                await page.setViewportSize({ width: 1280, height: item.height });
                await page.evaluate(({ top, limit }) => {
                    document.getElementById('far-list').style.top = `${top}px`;
                    document.querySelector('#far-list .dropdown-menu').style.maxHeight = '';
                    document.getElementById('limit')?.remove();
                    if (limit) document.head.insertAdjacentHTML('beforeend', `<style id="limit">#far-list .dropdown-menu { max-height: ${limit}; }</style>`);
                }, item);
                await page.click('#far-list .dropdown-trigger');
                assert.deepEqual(await listState(page, 'far-list'), { open: true, up: item.up, maxHeight: item.maxHeight }, JSON.stringify(item));
                await page.click('#far-list .dropdown-trigger');
            }
        });
    });

    test("a trigger keeps its extras' width, rounded up, in --extras-width", async () => {
        await withControls(async (page) => {
            const measured = () => page.evaluate(() => {
                const trigger = document.querySelector('#list .dropdown-trigger');
                const extras = trigger.querySelector('.dropdown-extras');
                return [trigger.style.getPropertyValue('--extras-width'), `${Math.ceil(extras.getBoundingClientRect().width)}px`];
            });
            await page.waitForFunction(() => document.querySelector('#list .dropdown-trigger').style.getPropertyValue('--extras-width') !== '');
            const [before, expected] = await measured();
            assert.equal(before, expected);
            await page.evaluate(() => { document.getElementById('chip').style.display = 'none'; });
            await page.waitForFunction((old) => document.querySelector('#list .dropdown-trigger').style.getPropertyValue('--extras-width') !== old, before);
            const [after, expectedAfter] = await measured();
            assert.equal(after, expectedAfter);
            assert.ok(parseFloat(after) < parseFloat(before));
        });
    });
});

describe('assistive technology', () => {
    // Chromium's protocol leaves a slider's value text out of the tree it reports, so that one is read
    // from the attribute the tree is built from.
    const valueText = (page, role, name) => page.getByRole(role, { name, exact: true }).getAttribute('aria-valuetext');
    const checkedRadio = (page, group) => page.getByRole('radiogroup', { name: group, exact: true })
        .getByRole('radio', { checked: true }).allTextContents();

    const cases = [
        { kind: 'slider', role: 'slider', name: 'Plain', id: 'plain', byPage: { 'data-value': '25' }, byUser: 'ArrowRight',
          read: async (page, node) => [node.value, await valueText(page, 'slider', 'Plain')], pageSets: [25, '25%'], userSets: [26, '26%'] },
        { kind: 'slider with a template', role: 'slider', name: 'Every', id: 'bars', byPage: { 'data-value': '3' }, byUser: 'End',
          read: async (page, node) => [node.value, await valueText(page, 'slider', 'Every')], pageSets: [3, '3 Bars'], userSets: [8, '8 Bars'] },
        { kind: 'range named by its label', role: 'slider', name: 'Duration', id: 'duration',
          byPage: { 'data-value-min': '4', 'data-value-max': '9' }, byUser: 'ArrowUp',
          read: async (page, node) => [node.value, await valueText(page, 'slider', 'Duration')], pageSets: [4, '4 to 9'], userSets: [4, '4 to 10'] },
        { kind: 'knob', role: 'slider', name: 'Knob', id: 'knob', byPage: { 'data-value': '75' }, byUser: 'PageDown',
          read: async (page, node) => [node.value, await valueText(page, 'slider', 'Knob')], pageSets: [75, '75'], userSets: [65, '65'] },
        { kind: 'list named by its label', role: 'combobox', name: 'Model', id: 'list', focus: '#list .dropdown-trigger',
          byPage: { 'data-value': '2' }, byUser: 'ArrowDown', read: async (page, node) => [node.value, node.expanded],
          pageSets: ['Three Acid C#', false], userSets: ['Four Acid C#', false] },
        { kind: 'radio group', role: 'radiogroup', name: 'Mode', id: 'radio', byPage: { 'data-value': '2' }, byUser: 'ArrowRight',
          read: async (page) => checkedRadio(page, 'Mode'), pageSets: [' Auto '], userSets: ['Learn'] },
        { kind: 'toggle', role: 'button', name: 'Toggle', id: 'toggle', byPage: { 'data-toggle': 'true' }, byUser: 'Enter',
          read: async (page, node) => [node.pressed], pageSets: [true], userSets: [false] },
        { kind: 'note input', role: 'spinbutton', name: 'Note', id: 'note', focus: '#note input', byPage: { 'data-value': '61' },
          byUser: 'ArrowUp', read: async (page, node) => [node.value, node.valuetext, node.valuemin, node.valuemax],
          pageSets: [61, 'C#3', 0, 127], userSets: [62, 'D3', 0, 127] },
        { kind: 'note input in number form', role: 'spinbutton', name: 'Channel', id: 'channel', focus: '#channel input',
          byPage: { 'data-value': '5' }, byUser: 'Shift+ArrowDown', read: async (page, node) => [node.value, node.valuetext, node.valuemin, node.valuemax],
          pageSets: [5, '5', 1, 16], userSets: [1, '1', 1, 16] },
    ];

    test('each kind of control has its role and name, and its value follows a change by the page and one by the user', async () => {
        await withControls(async (page) => {
            for (const item of cases) {
                const state = async () => item.read(page, await accessibleControl(page, item.role, item.name));
                await setAttributes(page, item.id, item.byPage);
                assert.deepEqual(await state(), item.pageSets, `${item.kind}: changed by the page`);
                await page.locator(item.focus ?? `#${item.id}`).focus();
                await page.keyboard.press(item.byUser);
                await takeEvents(page);
                assert.deepEqual(await state(), item.userSets, `${item.kind}: changed by the user`);
            }
        });
    });

    test('an open list is expanded and tells which option the keys are on; options carry their selection', async () => {
        await withControls(async (page) => {
            const list = page.getByRole('combobox', { name: 'Model', exact: true });
            await setAttributes(page, 'list', { 'data-value': '1' });
            await list.focus();
            await page.keyboard.press('Enter');
            await page.keyboard.press('ArrowDown');
            assert.equal((await accessibleControl(page, 'combobox', 'Model')).expanded, true);
            const options = page.getByRole('listbox', { name: 'Model', exact: true }).getByRole('option');
            assert.deepEqual(await options.allTextContents(), ['One', 'Two', 'Three', 'Four', 'Five']);
            assert.deepEqual(await page.getByRole('option', { selected: true }).allTextContents(), ['Two']);
            const active = await list.getAttribute('aria-activedescendant');
            assert.equal(await page.locator(`[id="${active}"]`).textContent(), 'Three', 'the highlighted option');
            await page.keyboard.press('Enter');
            assert.equal((await accessibleControl(page, 'combobox', 'Model')).expanded, false);
            assert.equal(await list.getAttribute('aria-activedescendant'), null);
            await page.evaluate(() => {
                const menu = document.querySelector('#list .dropdown-menu');
                menu.insertAdjacentHTML('beforeend', '<div class="dropdown-item" data-value="six">Six</div>');
            });
            await settle(page);
            await list.focus();
            await page.keyboard.press('Enter');
            assert.deepEqual(await options.allTextContents(), ['One', 'Two', 'Three', 'Four', 'Five', 'Six'], 'an item added later is an option');
            assert.deepEqual(await page.getByRole('option', { selected: true }).allTextContents(), ['Three']);
        });
    });

    test('a note input holding text that does not parse is marked invalid until the text parses', async () => {
        await withControls(async (page) => {
            const field = page.getByRole('spinbutton', { name: 'Note', exact: true });
            await field.fill('');
            await field.focus();
            await page.keyboard.type('x');
            assert.equal((await accessibleControl(page, 'spinbutton', 'Note')).invalid, true);
            await page.keyboard.press('Backspace');
            await page.keyboard.type('d3');
            await page.waitForFunction(() => document.querySelector('#note input').value === 'D3');
            assert.equal((await accessibleControl(page, 'spinbutton', 'Note')).invalid, false);
        });
    });
});
