// Starts the web view fixture program (tools/webview-fixture) over the fixture pages and the framework's
// page module, and reads what it prints: its root first, then the page's calls and events.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import readline from 'node:readline';
import { buildDir, nodeModulesDir, repoRoot } from './modules.mjs';

export const fixtureProgram = path.join(buildDir, 'tools', 'webview-fixture', 'olvanto-webview-fixture');
export const fixturePages = path.join(repoRoot, 'tests', 'web', 'fixtures', 'webview');
export const pageModuleDir = path.join(nodeModulesDir, 'juce-framework-frontend-mirror');

/** Starts the fixture; answers { root, waitForLine(predicate), lines, send(line), close() }. */
export async function startFixture({ args = [], env = {} } = {}) {
    const child = spawn(fixtureProgram, [...args, '--pages', fixturePages, '--pages', pageModuleDir], {
        env: { ...process.env, ...env },
        stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = [];
    const waiters = [];
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
        lines.push(line);
        for (const waiter of waiters.splice(0)) {
            if (waiter.predicate(line)) waiter.resolve(line);
            else waiters.push(waiter);
        }
    });

    const waitForLine = (predicate, timeoutMs = 10000) => {
        const seen = lines.find(predicate);
        if (seen) return Promise.resolve(seen);
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error(`the fixture printed no such line; it printed:\n${lines.join('\n')}`)), timeoutMs);
            waiters.push({ predicate, resolve: (line) => { clearTimeout(timer); resolve(line); } });
        });
    };

    const rootLine = await waitForLine((line) => line.startsWith('root '));
    const close = async () => {
        if (child.exitCode !== null) return child.exitCode;
        child.stdin.end('quit\n');
        const [code] = await once(child, 'exit');
        return code;
    };
    const send = (line) => child.stdin.write(`${line}\n`);
    return { root: rootLine.slice('root '.length), waitForLine, lines, send, close };
}
