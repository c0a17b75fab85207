// A private X display for tests that show real windows: Xvfb picks a free display number and tells it
// through a pipe, so parallel runs never collide.
import { spawn } from 'node:child_process';
import { once } from 'node:events';

/** Starts Xvfb; answers { display: ':N', close() }. */
export async function startXvfb({ width = 1024, height = 768 } = {}) {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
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
