// A private X display for tests that show real windows. Never display 0: it is the usual desktop's, and the
// framework connects to it when DISPLAY is unset, so other test programs running meanwhile would land on
// this server and die with it. Each try takes a number of its own; Xvfb exits at once when it is in use,
// and says its display through a pipe once it is ready.
import { spawn } from 'node:child_process';
import { once } from 'node:events';

/** Starts Xvfb; answers { display: ':N', close() }. */
export async function startXvfb({ width = 1024, height = 768 } = {}) {
    let lastError;
    for (let attempt = 0; attempt < 20; attempt++) {
        const number = 100 + ((process.pid + attempt * 37) % 400);
        try {
            return await startXvfbOn(number, width, height);
        } catch (error) {
            lastError = error;
        }
    }
    throw lastError;
}

async function startXvfbOn(number, width, height) {
    const server = spawn('Xvfb', [`:${number}`, '-displayfd', '3', '-screen', '0', `${width}x${height}x24`,
                                  '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    const display = await new Promise((resolve, reject) => {
        server.stdio[3].on('data', (chunk) => {
            text += chunk.toString();
            if (text.includes('\n')) resolve(`:${text.trim()}`);
        });
        server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before naming its display`)));
    });
    return {
        display,
        close: async () => {
            if (server.exitCode !== null) return;
            server.kill('SIGTERM');
            await once(server, 'exit');
        },
    };
}
