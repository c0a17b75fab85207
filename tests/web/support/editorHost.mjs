// Starts the editor render host (build/tests/olvanto_editor_render_host): the real processor with the shipped
// models and its real editor, served headless on loopback. HOME and XDG_CONFIG_HOME point at a scratch
// folder, so the editor's settings never touch the user's own. Commands go in a line at a time and each
// answers one line (tests/hosts/EditorRenderHost.cpp).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { lineReader } from './lineReader.mjs';
import { buildDir } from './modules.mjs';

export const editorHostProgram = path.join(buildDir, 'tests', 'olvanto_editor_render_host');

/** How long the host may take to load the models and start listening. */
const startTimeoutMs = 30000;

/**
 * Starts the host, or `program`, another build's host (a benchmark compares builds). Answers
 * { root, command(line), close } with root null when the processor has no editor with a web view in this build.
 */
export async function startEditorHost({ program = editorHostProgram } = {}) {
    const scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-editor-'));
    const child = spawn(program, [], {
        stdio: ['pipe', 'pipe', 'inherit'],
        env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config'), TMPDIR: scratch },
    });
    const exited = once(child, 'exit');
    const nextLine = lineReader(child, 'the editor render host');

    const close = async () => {
        child.stdin.end();
        const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
        await exited;
        clearTimeout(timer);
        await rm(scratch, { recursive: true, force: true });
    };

    let first;
    try {
        first = await nextLine(startTimeoutMs);
    } catch (error) {
        child.kill('SIGKILL');
        await close();
        throw error;
    }
    if (first === 'no-editor') {
        await close();
        return { root: null, close: async () => {} };
    }
    const match = /^root (\S+)$/.exec(first);
    if (!match) {
        await close();
        throw new Error(`the editor render host said: ${first}`);
    }

    // One command at a time: each answer is the next line.
    let queue = Promise.resolve();
    const command = (line) => {
        const answer = queue.then(() => {
            child.stdin.write(`${line}\n`);
            return nextLine(10000);
        });
        queue = answer.catch(() => {});
        return answer;
    };
    return { root: match[1], command, close };
}

/** The plain value of a parameter as the host sees it. */
export async function hostValue(host, id) {
    const line = await host.command(`get ${id}`);
    const match = /^value (\S+) (\S+)$/.exec(line);
    if (!match || match[1] !== id) throw new Error(`get ${id}: ${line}`);
    return Number(match[2]);
}
