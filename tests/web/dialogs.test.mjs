// The control framework's modal dialogs in Chromium: alerts, confirmations and dialogs built or found
// in the page, every way of ending them, the answers they give and where the focus goes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fixturesDir, openFixture } from './support/controlsPage.mjs';
import { useBrowserAndServer } from './support/sharedBrowser.mjs';

const stage = useBrowserAndServer([fixturesDir]);

async function withDialogs(body) {
    const { context, page, problems } = await openFixture(stage.browser, stage.server, 'dialogs.html');
    try {
        await body(page);
        assert.deepEqual(problems, []);
    } finally {
        await context.close();
    }
}

const focused = (page) => page.evaluate(() => {
    const element = document.activeElement;
    return element?.id || element?.getAttribute('data-modal-action') || element?.className || null;
});
const isActive = (page, id) => page.evaluate((overlayId) => document.getElementById(overlayId)?.classList.contains('active') ?? null, id);
const waitRemoved = (page, id) => page.waitForFunction((overlayId) => document.getElementById(overlayId) === null, id);

/** Every way of ending a dialog from the user's side. */
const endings = {
    primary: (page) => page.click('.modal-overlay.active .modal-footer [data-primary="true"]'),
    cancel: (page) => page.click('.modal-overlay.active [data-modal-action="cancel"]'),
    close: (page) => page.getByRole('button', { name: 'Close' }).click(),
    escape: (page) => page.keyboard.press('Escape'),
    enter: (page) => page.keyboard.press('Enter'),
    tabEnter: (page) => page.keyboard.press('Tab').then(() => page.keyboard.press('Enter')),
    tabTabEnter: async (page) => {
        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        await page.keyboard.press('Enter');
    },
    overlay: (page) => page.mouse.click(5, 5),
};

describe('alerts', () => {
    test('an alert opens at once, shows its texts as text, and every ending closes it, removes it and gives the focus back', async () => {
        await withDialogs(async (page) => {
            for (const way of ['primary', 'close', 'escape', 'enter', 'overlay']) {
                await page.focus('#opener');
                const id = await page.evaluate(() => window.UI.showAlert({ title: '<b>Saved</b>', message: 'Done <i>now</i>', type: 'success', buttonLabel: 'Fine' }).id);
                assert.match(id, /^modal-\d+/);
                const dialog = page.getByRole('dialog', { name: '<b>Saved</b>' });
                assert.equal(await dialog.isVisible(), true);
                assert.equal(await dialog.locator('.alert.alert-success').textContent(), 'Done <i>now</i>');
                assert.equal(await dialog.locator('.modal-footer .btn').textContent(), 'Fine');
                assert.equal(await dialog.evaluate((element) => element.className), 'modal modal-sm');
                assert.equal(await focused(page), 'modal-close', `${way}: the first focusable element has the focus`);
                await endings[way](page);
                assert.equal(await isActive(page, id), false, `${way}: closed at once`);
                await waitRemoved(page, id);
                assert.equal(await focused(page), 'opener', `${way}: focus given back`);
            }
        });
    });

    test('two alerts are two overlays, each removed after its own button', async () => {
        await withDialogs(async (page) => {
            const [first, second] = await page.evaluate(() => [window.UI.showAlert({ message: 'one' }).id, window.UI.showAlert({ message: 'two' }).id]);
            assert.notEqual(first, second, 'alerts opened in the same millisecond still have their own ids');
            assert.equal(await page.locator('.modal-overlay.active').count(), 2);
            await page.click(`#${second} [data-primary="true"]`);
            await waitRemoved(page, second);
            assert.equal(await isActive(page, first), true, 'the first alert stays');
            await page.keyboard.press('Escape');
            await waitRemoved(page, first);
        });
    });
});

describe('confirmations', () => {
    test('a confirmation answers once: true for OK, false for every other ending; the overlay does not end it', async () => {
        const cases = [
            ['primary', true], ['cancel', false], ['close', false], ['escape', false], ['enter', false],
            ['tabEnter', false], ['tabTabEnter', true],
        ];
        await withDialogs(async (page) => {
            for (const [way, expected] of cases) {
                await page.focus('#opener');
                const id = await page.evaluate(() => {
                    window.answers = [];
                    window.UI.showConfirm({ title: 'Replace?', message: 'The <old> one goes', confirmLabel: 'Replace' })
                        .then((answer) => window.answers.push(answer));
                    return document.querySelector('.modal-overlay.active').id;
                });
                const dialog = page.getByRole('dialog', { name: 'Replace?' });
                assert.deepEqual(await dialog.locator('.modal-footer .btn').allTextContents(), ['Cancel', 'Replace']);
                assert.equal(await dialog.locator('.alert.alert-info').textContent(), 'The <old> one goes');
                await endings.overlay(page);
                assert.equal(await isActive(page, id), true, 'an overlay click leaves a confirmation open');
                await endings[way](page);
                await page.waitForFunction(() => window.answers.length > 0, null, { timeout: 3000 }).catch(() => { throw new Error(`no answer after ${way}`); });
                await waitRemoved(page, id);
                assert.deepEqual(await page.evaluate(() => window.answers), [expected], way);
                assert.equal(await focused(page), 'opener', `${way}: focus given back`);
            }
        });
    });

    test('a second press on OK before the dialog is gone answers nothing more', async () => {
        await withDialogs(async (page) => {
            const id = await page.evaluate(() => {
                window.answers = [];
                window.UI.showConfirm({}).then((answer) => window.answers.push(answer));
                return document.querySelector('.modal-overlay.active').id;
            });
            await page.evaluate((overlayId) => {
                const ok = document.querySelector(`#${overlayId} [data-modal-action="confirm"]`);
                ok.click();
                ok.click();
                document.querySelector(`#${overlayId} [data-modal-action="cancel"]`).click();
            }, id);
            await waitRemoved(page, id);
            assert.deepEqual(await page.evaluate(() => window.answers), [true]);
        });
    });

    test('the focus stays inside an open dialog and goes round with Tab and Shift+Tab', async () => {
        await withDialogs(async (page) => {
            await page.focus('#opener');
            await page.evaluate(() => { window.UI.showConfirm({ title: 'Go?' }); });
            const order = [];
            for (let i = 0; i < 4; i++) {
                order.push(await focused(page));
                await page.keyboard.press('Tab');
            }
            assert.deepEqual(order, ['modal-close', 'cancel', 'confirm', 'modal-close']);
            await page.keyboard.press('Shift+Tab');
            assert.equal(await focused(page), 'modal-close');
            await page.keyboard.press('Shift+Tab');
            assert.equal(await focused(page), 'confirm', 'Shift+Tab from the first goes to the last');
            await page.evaluate(() => document.getElementById('other').focus());
            assert.equal(await focused(page), 'modal-close', 'focus taken outside comes back in');
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => document.querySelector('.modal-overlay[id^="modal-"]') === null);
            assert.equal(await focused(page), 'opener');
        });
    });
});

describe('built and page dialogs', () => {
    test('createModal builds the markup closed; openModal shows it and focuses its first field; closeModal empties its errors', async () => {
        await withDialogs(async (page) => {
            const built = await page.evaluate(() => {
                const overlay = window.UI.createModal({
                    id: 'built', title: 'Export', body: '<p class="lead">Pick <b>bars</b></p>', size: 'lg',
                    buttons: [{ label: 'Later', action: 'later', class: 'ghost' }, { label: 'Go', action: 'go', primary: true }, { label: 'Plain' }],
                });
                const modal = overlay.querySelector('.modal');
                return {
                    parent: overlay.parentElement === document.body && document.body.lastElementChild === overlay,
                    overlay: overlay.className, active: overlay.classList.contains('active'), modal: modal.className,
                    title: modal.querySelector('.modal-header .modal-title').textContent,
                    close: [modal.querySelector('.modal-close').getAttribute('data-modal-close'), modal.querySelector('.modal-close').getAttribute('aria-label'),
                            modal.querySelector('.modal-close').textContent],
                    body: modal.querySelector('.modal-body').innerHTML,
                    buttons: [...modal.querySelectorAll('.modal-footer button')].map((b) => [b.className, b.getAttribute('data-modal-action'), b.getAttribute('data-primary'), b.textContent]),
                    defaults: (() => { const other = window.UI.createModal(); const answer = [other.id, other.querySelector('.modal').className, other.querySelector('.modal-title').textContent]; other.remove(); return answer; })(),
                };
            });
            assert.deepEqual(built, {
                parent: true, overlay: 'modal-overlay', active: false, modal: 'modal modal-lg', title: 'Export',
                close: ['built', 'Close', '\u00d7'], body: '<p class="lead">Pick <b>bars</b></p>',
                buttons: [['btn ghost', 'later', null, 'Later'], ['btn', 'go', 'true', 'Go'], ['btn', '', null, 'Plain']],
                defaults: [built.defaults[0], 'modal modal-md', 'Modal'],
            });
            assert.match(built.defaults[0], /^modal-\d+/);

            await page.focus('#opener');
            await page.evaluate(() => window.UI.openModal('page-dialog'));
            assert.equal(await focused(page), 'name', 'the first focusable element is the field');
            await page.evaluate(() => { window.UI.closeModal('page-dialog'); window.UI.closeModal('no-such-dialog'); });
            assert.deepEqual(await page.evaluate(() => [document.getElementById('page-dialog').className, document.getElementById('name-error').textContent]),
                             ['modal-overlay', '']);
            assert.equal(await focused(page), 'opener');
        });
    });

    test('a built dialog closes by its close button, Escape or its overlay as asked, and stays in the page', async () => {
        await withDialogs(async (page) => {
            for (const [way, closeOnOverlayClick, closes] of [['close', true, true], ['escape', true, true], ['overlay', true, true], ['overlay', false, false]]) {
                await page.evaluate((overlayClick) => {
                    document.getElementById('built')?.remove();
                    window.UI.createModal({ id: 'built', title: 'Built', closeOnOverlayClick: overlayClick, buttons: [{ label: 'Go', action: 'go' }] });
                    window.UI.openModal('built');
                }, closeOnOverlayClick);
                await endings[way](page);
                assert.equal(await isActive(page, 'built'), !closes, `${way}, overlay click ${closeOnOverlayClick}`);
                await page.evaluate(() => window.UI.closeModal('built'));
            }
            assert.equal(await page.locator('#built').count(), 1, 'closing is not removing');
        });
    });

    test("a dialog's Escape goes with it: a later Escape leaves the same dialog shown by its class alone", async () => {
        await withDialogs(async (page) => {
            await page.evaluate(() => { window.UI.openModal('page-dialog'); window.UI.closeModal('page-dialog'); });
            // Shown the way a page shows its own About box, without openModal.
            await page.evaluate(() => document.getElementById('page-dialog').classList.add('active'));
            await page.keyboard.press('Escape');
            assert.equal(await isActive(page, 'page-dialog'), true);
        });
    });
});
