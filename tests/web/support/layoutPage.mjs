// Opens the product's page in Chromium for layout tests and pictures with the real page script against
// the stand-in native side, and puts it in the state a model gives it: the mode class on the body, the
// model (the page script then sets the container's classes and moves the controls to their compact
// places), the expanded view, the scale mode, the scale and, for pictures, a live view.
// `layoutProblems` measures what a user would see go wrong (the checks are in layoutChecks.mjs, shared
// with the WebKit tests).
import { applyPageState, findLayoutProblems, modelList, models, pageShowsState, pageState, settlePage, windowSizes }
    from './layoutChecks.mjs';
import { openOlvantoPage } from './olvantoPage.mjs';

export { models, windowSizes };

/**
 * Opens the page at `size` ("compact" or "expanded") with the system's colour preference `system`,
 * then arranges it (see `arrangePage`). Answers { context, page, problems } as `openOlvantoPage` does.
 */
export async function openLayoutPage(browser, server, { size = 'compact', system = 'light', viewport, mode = 'light',
    ...state } = {}) {
    const opened = await openOlvantoPage(browser, server.url, {
        viewport: viewport ?? windowSizes[size], bodyClass: mode, config: { models: modelList }, layout: true,
        beforeLoad: (page) => page.emulateMedia({ colorScheme: system }),
    });
    await arrangePage(opened.page, { mode, expanded: size === 'expanded', ...state });
    return opened;
}

/**
 * Puts the page into a state as the plug-in and the user would (see `pageState`; the expanded view by
 * the expand button). Safe to call again to change the state; waits until the page shows it.
 */
export async function arrangePage(page, options = {}) {
    const state = pageState(options);
    if (await page.evaluate(applyPageState, state)) {
        await page.locator('#expandView').click();
        // Away from the controls, so the status bar shows its hint rather than the help under the pointer.
        await page.mouse.move(1, 1);
    }
    await page.waitForFunction(pageShowsState, state);
    await page.evaluate(settlePage);
}

/** Measures the page as it is shown and answers a list of problems (see `findLayoutProblems`). */
export async function layoutProblems(page) {
    return page.evaluate(findLayoutProblems);
}

/** Answers the bounding box of the element `selector` selects, in CSS pixels of the window. */
export async function boxOf(page, selector) {
    return page.evaluate((s) => {
        const { left, top, width, height, right, bottom } = document.querySelector(s).getBoundingClientRect();
        return { left, top, width, height, right, bottom };
    }, selector);
}
