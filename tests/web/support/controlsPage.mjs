// Opens the controls fixture and records what the framework reports: every "change", "toggle" and
// "defaultReset" on the element that dispatched it, and any custom event that reached the document
// (none should: the framework's events do not bubble).
import path from 'node:path';
import { openCheckedPage } from './browser.mjs';
import { repoRoot } from './modules.mjs';

export const fixturesDir = path.join(repoRoot, 'tests', 'web', 'fixtures');

/**
 * Opens `file` from the fixtures, waits for the framework and starts the event log. With `clock`, the
 * page's timers run only when the test moves the page's clock on (page.clock.runFor).
 */
export async function openFixture(browser, server, file, { clock = false, ...options } = {}) {
    const opened = await openCheckedPage(browser, undefined, options);
    if (clock) await opened.page.clock.install();
    await opened.page.goto(`${server.url}${file}`);
    await opened.page.waitForFunction(() => window.UI !== undefined);
    if (clock) await opened.page.clock.pauseAt(await opened.page.evaluate(() => Date.now() + 1000));
    await opened.page.evaluate(() => {
        window.events = [];
        window.bubbled = [];
        const types = ['change', 'toggle', 'defaultReset'];
        const watch = (element) => {
            for (const type of types) {
                element.addEventListener(type, (event) => {
                    if (event.target === element) {
                        window.events.push({ id: element.id, type, detail: event instanceof CustomEvent ? event.detail : null });
                    }
                });
            }
        };
        document.querySelectorAll('[id]').forEach(watch);
        window.watch = watch;
        for (const type of types) {
            document.addEventListener(type, (event) => { if (event instanceof CustomEvent) window.bubbled.push(type); });
        }
    });
    return opened;
}

/** Answers the events logged since the last call and clears the log. */
export async function takeEvents(page) {
    return page.evaluate(() => window.events.splice(0));
}

/** Waits until at least `count` events are logged. */
export async function waitForEvents(page, count) {
    await page.waitForFunction((n) => window.events.length >= n, count);
}

/**
 * Lets the attribute watcher deliver what the last script changed: its records arrive in a microtask
 * queued by the first change, so a microtask queued now runs after them (no timer, so a paused page
 * clock does not hold it up).
 */
export async function settle(page) {
    await page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
}

/** The page box of the element `selector` names. */
export async function boxOf(page, selector) {
    const box = await page.locator(selector).first().boundingBox();
    if (!box) throw new Error(`no box for ${selector}`);
    return box;
}

/** The x of `fraction` of the way along the element, and its vertical middle. */
export async function pointIn(page, selector, fraction, yFraction = 0.5) {
    const box = await boxOf(page, selector);
    return { x: box.x + box.width * fraction, y: box.y + box.height * yFraction };
}

/** The attributes named in `names` of the element with `id`. */
export async function attributes(page, id, names) {
    return page.evaluate(({ id: elementId, names: list }) => {
        const element = document.getElementById(elementId);
        return Object.fromEntries(list.map((name) => [name, element.getAttribute(name)]));
    }, { id, names });
}
