// The layout page of layoutPage.mjs in the WebKit browser of webkit.mjs: the same page, states and
// checks (layoutChecks.mjs), driven through WebDriver.
import { applyPageState, findLayoutProblems, modelList, pageShowsState, pageState, settlePage, windowSizes }
    from './layoutChecks.mjs';
import { clickInPage, pageProblems, startOlvantoPageServer, waitInPage } from './webkit.mjs';

/** Starts the page server with the layout's models. */
export function startLayoutPageServer() {
    return startOlvantoPageServer({ config: { models: modelList } });
}

/**
 * Loads the page in `webkit` (of `startWebKit`) at `size` ("compact" or "expanded") and arranges it as
 * `arrangePage` of layoutPage.mjs does.
 */
export async function openWebKitLayoutPage(webkit, server, { size = 'compact', ...state } = {}) {
    const { driver } = webkit;
    await webkit.setViewport(windowSizes[size]);
    await driver.get(server.url);
    await waitInPage(driver, () => !document.body.classList.contains('loading'), undefined, 'itself');
    const wanted = pageState({ ...state, expanded: size === 'expanded' });
    if (await driver.executeScript(applyPageState, wanted)) {
        await clickInPage(driver, '#expandView');
    }
    await waitInPage(driver, pageShowsState, wanted, `the state ${JSON.stringify(state)}`);
    await driver.executeScript(settlePage);
}

/** What a user would see go wrong in the page, and what went wrong in it (see `findLayoutProblems`). */
export async function webKitLayoutProblems(driver) {
    return [...await pageProblems(driver), ...await driver.executeScript(findLayoutProblems)];
}
