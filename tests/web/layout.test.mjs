// The page's layout stylesheet in Chromium: the compact and the expanded window fit every control,
// readable and without scrolling, in light and dark, for a drum and a pitched model; the places of the
// panels and of the compact controls; what each model dims or hides; the drum map's columns, lines and
// brackets; the scale keyboard's colours and keys; a theme's layout built on this one.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { layoutViews } from './support/layoutChecks.mjs';
import { arrangePage, boxOf, layoutProblems, models, openLayoutPage, windowSizes } from './support/layoutPage.mjs';
import { repoRoot } from './support/modules.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const fixtureDir = path.join(repoRoot, 'tests', 'web', 'fixtures', 'layout');

const stage = useBrowserAndServer([fixtureDir]);

/** Opens the page in `state`, runs `check` on it and fails on any console error or failed request. */
async function withPage(state, check) {
    const { context, page, problems } = await openLayoutPage(stage.browser, stage.server, state);
    try {
        await check(page);
        assert.deepEqual(problems, []);
    } finally {
        await context.close();
    }
}

const near = (actual, expected, what, tolerance = 1) =>
    assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);

describe('every view fits its window', () => {
    for (const { size, mode, kind, model } of layoutViews) {
        test(`${size}, ${mode}, ${kind} model: no overlap, nothing outside, every label readable, no scrolling`, async () => {
            await withPage({ size, mode, model }, async (page) => {
                assert.deepEqual(await layoutProblems(page), []);
            });
        });
    }

    test('switching from a pitched to a drum model in the compact window shows the drum row in the scale panel\'s stead', async () => {
        await withPage({ size: 'compact', model: models.pitched }, async (page) => {
            assert.ok(await page.locator('.scale-panel').isVisible());
            assert.ok(await page.locator('.compact-drums').isHidden());
            await arrangePage(page, { model: models.drums });
            assert.ok(await page.locator('.scale-panel').isHidden());
            assert.ok(await page.locator('.compact-drums').isVisible());
            assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [832, 520]);
            assert.deepEqual(await layoutProblems(page), []);
        });
    });
});

describe('page frame', () => {
    // [view, window, the container's expected width]
    const frames = [
        ['compact', { width: 832, height: 520 }, 832],
        ['compact', { width: 1000, height: 600 }, 832],
        ['expanded', { width: 1240, height: 785 }, 1240],
        ['expanded', { width: 1400, height: 900 }, 1240],
    ];
    for (const [size, viewport, width] of frames) {
        test(`${size} in ${viewport.width} x ${viewport.height}: the page is ${width} wide, centred, and fills the height`, async () => {
            await withPage({ size, viewport }, async (page) => {
                const container = await boxOf(page, '.container');
                near(container.width, width, 'width');
                near(container.left, (viewport.width - width) / 2, 'left');
                near(container.height, viewport.height, 'height');
                const live = await boxOf(page, '.live-view');
                const status = await boxOf(page, '.status-bar');
                near(status.top - live.bottom, 10, 'gap above the status bar');
                near(viewport.height - status.bottom, 11, 'bottom padding');
            });
        });
    }

    test('the compact window hides the full panels and shows the model list in the header, without its label', async () => {
        await withPage({ size: 'compact' }, async (page) => {
            for (const selector of ['.gen-panel', '.voice-panel', '.drum-map', '.routing', '.learn-channel', '.compact-drums']) {
                assert.ok(await page.locator(selector).isHidden(), selector);
            }
            const place = await boxOf(page, '#slot-model');
            assert.deepEqual([place.width, place.height], [300, 32]);
            assert.deepEqual(await boxOf(page, '#model-dropdown'), place);
            assert.ok(await page.locator('#model-dropdown .ctl-label').isHidden());
        });
    });

    test('the expanded window puts the panels in two columns under the header, the live view and the status bar across both', async () => {
        await withPage({ size: 'expanded' }, async (page) => {
            for (const selector of ['.compact-drums', '.header-model', '.compact-slot']) {
                assert.ok(await page.locator(selector).first().isHidden(), selector);
            }
            const left = 15;
            const right = 1240 - 15;
            const [header, gen, voice, scale, drums, live, status] = await Promise.all(
                ['.app-header', '.gen-panel', '.voice-panel', '.scale-panel', '.drum-map', '.live-view', '.status-bar']
                    .map((selector) => boxOf(page, selector)));
            for (const [what, box] of [['header', header], ['live view', live], ['status bar', status]]) {
                near(box.left, left, `${what} left`);
                near(box.right, right, `${what} right`);
            }
            for (const [what, box] of [['generation', gen], ['voice', voice], ['scale', scale]]) {
                near(box.left, left, `${what} left`);
                near(box.right, right - 392 - 10, `${what} right`);
            }
            near(gen.top, header.bottom + 10, 'generation under the header');
            near(voice.top, gen.bottom + 10, 'voice under generation');
            near(scale.top, voice.bottom + 10, 'scale under voice');
            near(drums.width, 392, 'drum map width');
            near(drums.right, right, 'drum map right');
            near(drums.top, gen.top, 'drum map top');
            near(drums.bottom, scale.bottom, 'drum map bottom');
            near(live.top, scale.bottom + 10, 'live view under the panels');
        });
    });
});

/**
 * Checks that each element of `cells` [selector, column, columns spanned, row, rows spanned] fills its
 * cells of the grid of `columns` equal columns and rows of 40 pixels inside `panel`'s padding.
 */
async function expectGrid(page, panel, { columns, columnGap, rowGap, padding }, cells) {
    const box = await boxOf(page, panel);
    const inner = box.width - 2 - 2 * padding;
    const column = (inner - (columns - 1) * columnGap) / columns;
    for (const [selector, col, cols, row, rows] of cells) {
        const cell = await boxOf(page, selector);
        near(cell.left, box.left + 1 + padding + (col - 1) * (column + columnGap), `${selector} left`);
        near(cell.width, cols * column + (cols - 1) * columnGap, `${selector} width`);
        near(cell.top, box.top + 1 + padding + (row - 1) * (40 + rowGap), `${selector} top`);
        near(cell.height, rows * 40 + (rows - 1) * rowGap, `${selector} height`);
    }
}

describe('compact places', () => {
    test('pitched model: keyboard, scale list and modes, Note Range, Variation and Density share one grid', async () => {
        await withPage({ size: 'compact', model: models.pitched }, async (page) => {
            await expectGrid(page, '.scale-panel', { columns: 6, columnGap: 12, rowGap: 10, padding: 12 }, [
                ['#scale-keys', 1, 2, 1, 2],
                ['#scale-dropdown', 3, 2, 1, 1],
                ['#scalemode', 3, 2, 2, 1],
                ['#noteMinMax', 5, 2, 1, 1],
                ['#variation', 5, 1, 2, 1],
                ['#density', 6, 1, 2, 1],
            ]);
        });
    });

    test('drum model: kit, Variation, Density over Lock, Bar Boundary with Keep, Force', async () => {
        await withPage({ size: 'compact', model: models.drums }, async (page) => {
            await expectGrid(page, '.compact-drums', { columns: 6, columnGap: 10, rowGap: 9, padding: 12 }, [
                ['#kit-dropdown', 1, 2, 1, 1],
                ['#variation', 3, 2, 1, 1],
                ['#density', 5, 2, 1, 1],
                ['#lock', 1, 2, 2, 1],
                ['#slot-barboundary > .chip-group', 3, 2, 2, 1],
                ['#slot-fourfloor', 5, 2, 2, 1],
            ]);
            // The kit list keeps its label out of the drum map's head.
            assert.ok(await page.locator('#kit-dropdown .ctl-label').isVisible());
        });
    });

    test('the sixth-wide Variation and Density tighten their slider; the drum row\'s do not', async () => {
        await withPage({ size: 'compact', model: models.pitched }, async (page) => {
            const style = (selector) => page.evaluate((s) => {
                const label = getComputedStyle(document.querySelector(`${s} .slider-label`));
                const value = getComputedStyle(document.querySelector(`${s} .slider-value`));
                const content = getComputedStyle(document.querySelector(`${s} .slider-content`));
                return [content.columnGap, content.paddingLeft, label.fontSize, label.letterSpacing, label.padding,
                    value.fontSize, value.padding];
            }, selector);
            const tight = ['4px', '4px', '9px', '0.27px', '3px 5px', '12px', '2px 4px'];
            assert.deepEqual(await style('#variation'), tight);
            assert.deepEqual(await style('#density'), tight);
            await arrangePage(page, { model: models.drums });
            assert.notDeepEqual(await style('#variation'), tight);
        });
    });
});

describe('what applies to the model', () => {
    // What each model shows, dims or hides, transcribed from the table of rules: [model, selector, state].
    const drumOut = [
        ['.scale-panel', 'dimmed'], ['#noteMinMax', 'dimmed'], ['#maxpoly', 'dimmed'], ['#inversion', 'dimmed'],
        ['#repeat', 'hidden'], ['#chordhold', 'hidden'],
        ['#kit-dropdown', 'shown'], ['#notebd', 'shown'], ['#barboundary', 'shown'], ['#lock', 'shown'], ['#fourfloor', 'shown'],
    ];
    const pitchOut = [
        ['.scale-panel', 'shown'], ['#noteMinMax', 'shown'], ['#maxpoly', 'shown'], ['#inversion', 'shown'],
        ['#repeat', 'shown'], ['#chordhold', 'shown'],
        ['#kit-dropdown', 'dimmed'], ['#notecy', 'dimmed'], ['#barboundary', 'dimmed'], ['#lock', 'hidden'], ['#fourfloor', 'hidden'],
        ['.panel-sub .drum-out-ctl', 'dimmed'],
    ];
    const drumIn = [['#minvelbd', 'shown'], ['.panel-sub .drum-in-ctl', 'shown'], ['.radio-btn.scale-auto', 'dimmed']];
    const pitchIn = [['#minvelpc2', 'dimmed'], ['.panel-sub .drum-in-ctl', 'dimmed'], ['.radio-btn.scale-auto', 'shown']];
    const cases = [
        ['melody to drums', models.drums, [...drumOut, ...pitchIn, ['#acidstyle', 'hidden']]],
        ['bass to drums, acid', models.acidDrums, [...drumOut, ...pitchIn, ['#acidstyle', 'shown']]],
        ['drums to bass', models.pitched, [...pitchOut, ...drumIn, ['#acidstyle', 'hidden']]],
        ['melody to fx', models.melodic, [...pitchOut, ...pitchIn, ['#acidstyle', 'hidden']]],
    ];
    for (const [name, model, expected] of cases) {
        test(`${name}: each control shown, dimmed or hidden as it applies`, async () => {
            await withPage({ size: 'expanded', model }, async (page) => {
                const states = await page.evaluate((selectors) => selectors.map((selector) => {
                    const element = document.querySelector(selector);
                    // The threshold sliders are dimmed with their cell.
                    const dimmedBox = element.closest('.lane-thr') ?? element;
                    if (element.getClientRects().length === 0) return 'hidden';
                    return Number(getComputedStyle(dimmedBox).opacity) === 0.35 ? 'dimmed' : 'shown';
                }), expected.map(([selector]) => selector));
                assert.deepEqual(expected.map(([selector], i) => [selector, states[i]]), expected);
            });
        });
    }

    test('Auto is refused with the not-allowed cursor for a drum input; a lit Acid chip is amber', async () => {
        await withPage({ size: 'expanded', model: models.pitched }, async (page) => {
            assert.equal(await page.locator('.radio-btn.scale-auto').evaluate((e) => getComputedStyle(e).cursor), 'not-allowed');
            await arrangePage(page, { model: models.acidDrums });
            await page.locator('#acidstyle').evaluate((e) => e.setAttribute('data-toggle', 'true'));
            await page.waitForFunction(() => {
                const chip = getComputedStyle(document.getElementById('acidstyle')).backgroundColor;
                const amber = getComputedStyle(document.body).getPropertyValue('--amber').trim();
                const probe = document.createElement('div');
                probe.style.color = amber;
                document.body.append(probe);
                const wanted = getComputedStyle(probe).color;
                probe.remove();
                return chip === wanted;
            });
        });
    });

    // [scale mode, the keys' cursor, whether the keyboard pulses]
    const modes = [['select', 'pointer', false], ['edit', 'pointer', false], ['auto', 'default', false], ['learn', 'default', true]];
    for (const [scaleMode, cursor, pulses] of modes) {
        test(`scale mode ${scaleMode}: keys show the ${cursor} cursor${pulses ? ' and the keyboard pulses' : ''}`, async () => {
            await withPage({ size: 'compact', scaleMode }, async (page) => {
                const key = page.locator('.piano-key.white').nth(2);
                assert.equal(await key.evaluate((e) => getComputedStyle(e).cursor), cursor);
                await key.hover();
                const filter = cursor === 'pointer' ? 'brightness(0.92)' : 'none';
                await page.waitForFunction((wanted) => getComputedStyle(document.querySelectorAll('.piano-key.white')[2]).filter === wanted, filter);
                const animation = await page.locator('#scale-keys').evaluate((e) => {
                    const style = getComputedStyle(e);
                    return [style.animationName, style.animationDuration, style.animationIterationCount, style.animationDirection];
                });
                assert.deepEqual(animation, pulses ? ['learn-pulse', '1s', 'infinite', 'alternate'] : ['none', '0s', '1', 'normal']);
            });
        });
    }
});

describe('drum map', () => {
    const tracksInOrder = ['notebd', 'notesd', 'noters', 'notecp', 'notech', 'noteoh', 'notelt', 'notemt', 'noteht', 'notecb', 'notecy'];

    /** Answers each lane group's box, bottom line width and family colour, and each track's box. */
    const readMap = (page) => page.evaluate(() => ({
        groups: [...document.querySelectorAll('.lane-group')].map((group) => {
            const { left, top, right, bottom } = group.getBoundingClientRect();
            return { left, top, right, bottom, line: getComputedStyle(group).borderBottomWidth };
        }),
        tracks: Object.fromEntries([...document.querySelectorAll('.track .midi-note-input')].map((input) => {
            const { left, top, bottom } = input.closest('.track').getBoundingClientRect();
            return [input.id, { left, top, middle: (top + bottom) / 2 }];
        })),
    }));

    test('expanded: the lane groups stand in one column in their order, each with a line under it but the last', async () => {
        await withPage({ size: 'expanded', model: models.drums }, async (page) => {
            const { groups, tracks } = await readMap(page);
            assert.equal(groups.length, 6);
            for (const group of groups) near(group.left, groups[0].left, 'group left');
            for (let i = 1; i < groups.length; ++i) near(groups[i].top, groups[i - 1].bottom, `group ${i + 1} top`);
            assert.deepEqual(groups.map((group) => group.line), ['1px', '1px', '1px', '1px', '1px', '0px']);
            const tops = tracksInOrder.map((id) => tracks[id].top);
            assert.deepEqual([...tops].sort((a, b) => a - b), tops);
        });
    });

    test('shown in the compact window by a theme: two columns, BD to OH in the first, toms and percussion in the second', async () => {
        await withPage({ size: 'compact', model: models.drums }, async (page) => {
            await page.addStyleTag({ content: '.container:not(.expanded) .drum-map { display: flex; flex: none; height: 300px; }'
                + ' .container:not(.expanded) .compact-drums, .container:not(.expanded) .live-view { display: none; }' });
            const { groups, tracks } = await readMap(page);
            const columnOf = (group) => (Math.abs(group.left - groups[0].left) < 1 ? 1 : 2);
            assert.deepEqual(groups.map(columnOf), [1, 1, 1, 1, 2, 2]);
            near(groups[4].left - groups[0].right, 28, 'column gap');
            near(groups[4].top, groups[0].top, 'second column top');
            assert.deepEqual(groups.map((group) => group.line), ['1px', '1px', '1px', '0px', '1px', '0px']);
            // Six rows stretched over the free height, each group as many rows as it has drums.
            near(groups[3].bottom - groups[0].top, (tracks.notecy.middle - tracks.notecb.middle) * 6, 'six rows', 3);
        });
    });

    test('a group of several drums is bracketed from the middle of its first drum to the middle of its last', async () => {
        await withPage({ size: 'expanded', model: models.drums }, async (page) => {
            const brackets = await page.evaluate(() => [...document.querySelectorAll('.lane-group')].map((group) => {
                const style = getComputedStyle(group, '::before');
                if (style.content === 'none') return null;
                const box = group.getBoundingClientRect();
                const tracks = [...group.querySelectorAll('.track')].map((track) => {
                    const { top, bottom } = track.getBoundingClientRect();
                    return (top + bottom) / 2;
                });
                const areaBottom = box.bottom - parseFloat(getComputedStyle(group).borderBottomWidth);
                return { top: box.top + parseFloat(style.top), bottom: areaBottom - parseFloat(style.bottom),
                    first: tracks[0], last: tracks.at(-1), width: style.width };
            }));
            assert.deepEqual(brackets.map((bracket) => bracket !== null), [false, true, false, false, true, true]);
            for (const bracket of brackets.filter(Boolean)) {
                near(bracket.top, bracket.first, 'bracket top', 1.5);
                near(bracket.bottom, bracket.last, 'bracket bottom', 1.5);
                assert.equal(bracket.width, '6px');
            }
        });
    });

    test('tags and threshold sliders take their family\'s colour', async () => {
        await withPage({ size: 'expanded', mode: 'dark', model: models.pitched }, async (page) => {
            const colours = await page.evaluate(() => ['core', 'hats', 'toms', 'perc'].map((family) => {
                const group = document.querySelector(`.lane-group.${family}`);
                return [getComputedStyle(group.querySelector('.track-tag')).backgroundColor,
                    getComputedStyle(group.querySelector('.lane-thr .slider-fill')).borderRightColor];
            }));
            // The dark set's family colours.
            const expected = ['rgb(255, 107, 53)', 'rgb(255, 201, 77)', 'rgb(53, 211, 198)', 'rgb(255, 93, 143)'];
            assert.deepEqual(colours, expected.map((colour) => [colour, colour]));
        });
    });
});

describe('scale keyboard', () => {
    // [body class, system preference, white key, black key, key lines]: the body class beats the system.
    const light = ['rgb(245, 243, 239)', 'rgb(30, 27, 24)', 'rgb(30, 27, 24)'];
    const dark = ['rgb(164, 156, 145)', 'rgb(15, 14, 17)', 'rgb(15, 14, 17)'];
    const cases = [['light', 'dark', light], ['dark', 'light', dark], ['', 'dark', dark], ['', 'light', light]];
    for (const [mode, system, [white, black, line]] of cases) {
        test(`body class "${mode}" on a ${system} system: keys in the ${white === light[0] ? 'light' : 'dark'} colours`, async () => {
            // D major: C and D# are out of the scale.
            await withPage({ size: 'compact', mode, system, root: 2, mask: 0xad6 }, async (page) => {
                const colours = await page.evaluate(() => [
                    getComputedStyle(document.querySelector('.piano-key[data-pc="0"]')).backgroundColor,
                    getComputedStyle(document.querySelector('.piano-key[data-pc="3"]')).backgroundColor,
                    getComputedStyle(document.getElementById('scale-keys')).backgroundColor,
                ]);
                assert.deepEqual(colours, [white, black, line]);
            });
        });
    }

    test('the root is filled with the toms colour and marked with a dot; other keys carry no dot', async () => {
        await withPage({ size: 'expanded', root: 2, mask: 0xad6 }, async (page) => {
            const keys = await page.evaluate(() => [...document.querySelectorAll('.piano-key')].map((key) => [
                key.dataset.pc, getComputedStyle(key).backgroundColor,
                getComputedStyle(key.querySelector('.piano-root-mark')).visibility]));
            const root = keys.find(([pc]) => pc === '2');
            assert.deepEqual(root.slice(1), ['rgb(13, 127, 121)', 'visible']);
            assert.deepEqual(keys.filter(([pc]) => pc !== '2').map(([, , mark]) => mark), Array(11).fill('hidden'));
        });
    });

    test('each black key is centred on the gap between its two white keys and is 58 % as tall', async () => {
        for (const size of ['compact', 'expanded']) {
            await withPage({ size }, async (page) => {
                const keys = await page.evaluate(() => {
                    const box = (e) => e.getBoundingClientRect();
                    const whites = [...document.querySelectorAll('.piano-key.white')].map(box);
                    const blacks = [...document.querySelectorAll('.piano-key.black')].map(box);
                    return { whites, blacks, height: document.querySelector('.piano-keys').getBoundingClientRect().height };
                });
                [1, 2, 4, 5, 6].forEach((gap, i) => {
                    const black = keys.blacks[i];
                    const middle = (keys.whites[gap - 1].right + keys.whites[gap].left) / 2;
                    near((black.left + black.right) / 2, middle, `${size}: black key ${i + 1} centre`);
                    near(black.height, keys.height * 0.58, `${size}: black key ${i + 1} height`);
                });
            });
        }
    });
});

test('the Note Range\'s shift buttons sit at its right end, clear of its values', async () => {
    for (const size of ['compact', 'expanded']) {
        await withPage({ size, model: models.pitched }, async (page) => {
            const slider = await boxOf(page, '#noteMinMax');
            const values = await boxOf(page, '#noteMinMax .range-values');
            const buttons = await page.locator('#noteMinMax .range-shift').evaluateAll((elements) =>
                elements.map((e) => { const { left, right, top, bottom, width, height } = e.getBoundingClientRect(); return { left, right, top, bottom, width, height }; }));
            assert.deepEqual(buttons.map(({ width, height }) => [width, height]), [[18, 21], [18, 21]]);
            near(slider.right - 1 - buttons[1].right, 6, `${size}: right inset`);
            near(buttons[1].left - buttons[0].right, 2, `${size}: gap`);
            near((buttons[0].top + buttons[0].bottom) / 2, (slider.top + slider.bottom) / 2, `${size}: centred`);
            assert.ok(values.right <= buttons[0].left, `${size}: values end at ${values.right}, buttons start at ${buttons[0].left}`);
        });
    }
});

test('a list that opens upwards shows its menu 5 pixels above its trigger, one that opens downwards 5 below', async () => {
    await withPage({ size: 'expanded' }, async (page) => {
        for (const up of [false, true]) {
            const [trigger, menu] = await page.evaluate((dropUp) => {
                const list = document.getElementById('model-dropdown');
                list.classList.add('open');
                list.classList.toggle('drop-up', dropUp);
                const box = (e) => { const { top, bottom } = e.getBoundingClientRect(); return { top, bottom }; };
                const answer = [box(list.querySelector('.dropdown-trigger')), box(list.querySelector('.dropdown-menu'))];
                list.classList.remove('open', 'drop-up');
                return answer;
            }, up);
            near(up ? trigger.top - menu.bottom : menu.top - trigger.bottom, 5, up ? 'above' : 'below');
        }
    });
});

test('a theme\'s layout that imports the built-in one gets it underneath its own rules', async () => {
    await withPage({ size: 'expanded', model: models.pitched }, async (page) => {
        await page.evaluate(() => new Promise((resolve, reject) => {
            const link = document.getElementById('layout-css');
            link.addEventListener('load', resolve, { once: true });
            link.addEventListener('error', reject, { once: true });
            link.href = 'themes/Night.olvanto.css';
        }));
        await page.waitForFunction(() => getComputedStyle(document.querySelector('.routing')).backgroundColor === 'rgb(1, 2, 3)');
        const container = await page.locator('.container').evaluate((e) => getComputedStyle(e).display);
        assert.equal(container, 'grid');
        assert.deepEqual(await layoutProblems(page), []);
        near((await boxOf(page, '.drum-map')).width, 392, 'drum map width');
    });
});

test('the window sizes the tests use are the editor\'s defaults', () => {
    assert.deepEqual(windowSizes, { compact: { width: 832, height: 520 }, expanded: { width: 1240, height: 785 } });
});
