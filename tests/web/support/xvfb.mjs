// A private X display for tests that show real windows. Never display 0, the usual desktop's, which the
// framework connects to when DISPLAY is unset (other test processes would draw on it): a number between
// 100 and 499, picked at random, and another when that one is taken (Xvfb then ends at once). Xvfb
// names the display on a pipe once it is ready.
import { spawn } from 'node:child_process';
import { once } from 'node:events';

function tryDisplay(number, width, height) {
    const server = spawn('Xvfb', [`:${number}`, '-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    return new Promise((resolve) => {
        let text = '';
        server.stdio[3].on('data', (chunk) => {
            text += chunk.toString();
            if (text.includes('\n')) resolve({ server, display: `:${text.trim()}` });
        });
        server.on('exit', () => resolve(null));
        server.on('error', () => resolve(null));
    });
}

/** Starts Xvfb; answers { display: ':N', close() }. */
export async function startXvfb({ width = 1024, height = 768 } = {}) {
    for (let attempt = 0; attempt < 20; ++attempt) {
        const started = await tryDisplay(100 + Math.floor(Math.random() * 400), width, height);
        if (started === null) continue;
        const { server, display } = started;
        return {
            display,
            close: async () => {
                if (server.exitCode !== null || server.signalCode !== null) return;
                server.kill('SIGTERM');
                await once(server, 'exit');
            },
        };
    }
    throw new Error('Xvfb could not start on any of the displays tried');
}
