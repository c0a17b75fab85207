// Starts a native test host from the build tree (build/tests/<name>): a program that builds a web view
// layer without a display and prints "root <url>" once its server listens. It ends when its standard
// input closes. HOME and XDG_CONFIG_HOME point at a scratch folder, never at the user's own: a fresh one, or
// the `home` of an earlier host (a plug-in window opened again), which then outlives this host. A host that
// takes commands answers each line written to its input with one line (`request`).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { buildDir, nodeModulesDir, repoRoot } from './modules.mjs';

/** How long a host may take to start listening. */
const startTimeoutMs = 20000;

/** Starts `name` and answers { root, home, lines (what it printed), request, close }; `request(line)`
    answers the host's reply line. */
export async function startNativeHost(name, args = [], { home } = {}) {
    const scratch = home ?? await mkdtemp(path.join(os.tmpdir(), 'olvanto-host-'));
    const child = spawn(path.join(buildDir, 'tests', name),
        [path.join(repoRoot, 'tests', 'web', 'fixtures'), path.join(nodeModulesDir, 'juce-framework-frontend-mirror'), ...args],
        {
            stdio: ['pipe', 'pipe', 'inherit'],
            env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config') },
        });
    const exited = once(child, 'exit');

    const close = async () => {
        child.stdin.end();
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(timer);
        if (!home) await rm(scratch, { recursive: true, force: true });
    };

    const printed = [];
    const lines = createInterface({ input: child.stdout });
    lines.on('line', (line) => printed.push(line));
    const replies = [];
    const request = (line) => new Promise((resolve) => {
        replies.push(resolve);
        child.stdin.write(`${line}\n`);
    });
    const root = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`${name} did not start within ${startTimeoutMs} ms`)), startTimeoutMs);
        lines.on('line', (line) => {
            const match = /^root (\S+)$/.exec(line);
            if (!match) {
                replies.shift()?.(line);
            } else {
                clearTimeout(timer);
                resolve(match[1]);
            }
        });
        exited.then(([code]) => { clearTimeout(timer); reject(new Error(`${name} ended (${code}) before it listened`)); });
        child.on('error', (error) => { clearTimeout(timer); reject(error); });
    }).catch(async (error) => {
        child.kill('SIGKILL');
        await close();
        throw error;
    });
    return { root, home: scratch, lines: printed, request, close };
}
