// The editor's page as assistive technology and a keyboard user meet it: every control has its role and
// a name taken from what the page shows, the values read as the page shows them, and Tab reaches them.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { accessibleControl, accessibleNodesOf } from './support/accessibility.mjs';
import { openOlvantoPage } from './support/olvantoPage.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer();

async function withPage(body) {
    const { context, page, problems } = await openOlvantoPage(stage.browser, stage.server.url);
    try {
        await body(page);
        assert.deepEqual(problems, []);
    } finally {
        await context.close();
    }
}

// The framework's controls by the part that takes the focus, and the role each is given.
const controlKinds = [
    ['.slider', 'slider'], ['.knob', 'slider'], ['.dropdown-trigger', 'combobox'], ['.radio-group', 'radiogroup'],
    ['.radio-btn', 'radio'], ['.toggle-btn', 'button'], ['.btn:not(.dropdown-trigger)', 'button'],
    ['.midi-note-input input', 'spinbutton'],
];

describe("the editor page's controls", () => {
    test('every control shown has its role and a name', async () => {
        await withPage(async (page) => {
            let shown = 0;
            for (const [selector, role] of controlKinds) {
                for (const { element, accessible } of await accessibleNodesOf(page, `.container ${selector}`)) {
                    if (!accessible) continue;
                    shown += 1;
                    assert.equal(accessible.role, role, `${element}: role`);
                    assert.notEqual(accessible.name.trim(), '', `${element}: name`);
                }
            }
            assert.ok(shown >= 60, `${shown} controls checked`);
        });
    });

    test('names come from the labels shown, values read as the page shows them', async () => {
        const cases = [
            { role: 'slider', name: 'Continuity', attribute: 'aria-valuetext', expected: '90%' },
            { role: 'slider', name: 'Every', attribute: 'aria-valuetext', expected: 'Bar' },
            { role: 'slider', name: 'Duration', attribute: 'aria-valuetext', expected: '1 to 16' },
            { role: 'slider', name: 'Note Range', attribute: 'aria-valuetext', expected: 'C2 to C4' },
            { role: 'slider', name: 'Inversion', attribute: 'aria-valuetext', expected: 'Root' },
            { role: 'combobox', name: 'Scale', read: (node) => node.value, expected: 'Chromatic C' },
            { role: 'combobox', name: 'Kit', read: (node) => node.expanded, expected: false },
            { role: 'radiogroup', name: 'Scale Mode', read: (node) => node.name, expected: 'Scale Mode' },
            { role: 'radiogroup', name: 'Export', read: (node) => node.name, expected: 'Export' },
            { role: 'spinbutton', name: 'Learn Ch', read: (node) => [node.value, node.valuemin, node.valuemax], expected: [16, 1, 16] },
            { role: 'spinbutton', name: 'Bass Drum', read: (node) => [node.value, node.valuetext], expected: [36, 'C1'] },
            { role: 'button', name: 'Expand', read: (node) => node.pressed, expected: false },
            { role: 'button', name: 'No Rest', read: (node) => node.pressed, expected: false },
        ];
        await withPage(async (page) => {
            for (const item of cases) {
                const node = await accessibleControl(page, item.role, item.name);
                const answer = item.attribute
                    ? await page.getByRole(item.role, { name: item.name, exact: true }).getAttribute(item.attribute)
                    : item.read(node);
                assert.deepEqual(answer, item.expected, `${item.role} ${item.name}`);
            }
        });
    });

    test('Tab reaches every slider, list, radio group and note input', async () => {
        await withPage(async (page) => {
            const wanted = await page.evaluate(() => [...document.querySelectorAll(
                '.container .slider, .container .dropdown-trigger, .container .radio-group, .container .midi-note-input input')]
                .filter((element) => element.checkVisibility())
                .map((element) => element.id || element.closest('[id]').id));
            const reached = new Set();
            for (let presses = 0; presses < 200 && reached.size < wanted.length; presses += 1) {
                await page.keyboard.press('Tab');
                const id = await page.evaluate(() => {
                    const focused = document.activeElement;
                    const control = focused?.closest('.slider, .dropdown, .radio-group, .midi-note-input');
                    return control ? (focused.matches('.slider, .radio-group') ? focused.id : control.id) : null;
                });
                if (id) reached.add(id);
            }
            assert.deepEqual(wanted.filter((id) => !reached.has(id)), [], 'not reached by Tab');
            assert.ok(wanted.length >= 40, `${wanted.length} controls`);
        });
    });
});
