// One Chromium and one stand-in page server for a whole test file: started before its first test and closed
// after its last, so each test opens only a fresh context.
import { after, before } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { startStaticServer } from './staticServer.mjs';

/**
 * Registers the file's before and after hooks. Answers the stage whose `browser` and `server` (see
 * startStaticServer, which gets `folders`) are set once the first test is about to run.
 */
export function useBrowserAndServer(folders = []) {
    const stage = { browser: undefined, server: undefined };
    before(async () => {
        stage.server = await startStaticServer(folders);
        stage.browser = await launchBrowser();
    });
    after(async () => {
        await stage.browser?.close();
        await stage.server?.close();
    });
    return stage;
}
