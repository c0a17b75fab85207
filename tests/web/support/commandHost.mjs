// Starts the headless host on a built plug-in with its editor driven by commands
// (`olvanto-host editor <plug-in> --stopped --commands`, tools/host/EditorCommands.h): the test plays the host
// around the editor, opening and closing it and moving and reading parameters through the plug-in's host
// interface. The editor writes its web view's root to a file (OLVANTO_EDITOR_ROOT_FILE) and serves it
// headless, so the test's browser is its page. HOME and XDG_CONFIG_HOME point at a scratch folder.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { lineReader } from './lineReader.mjs';
import { buildDir } from './modules.mjs';

export const hostProgram = path.join(buildDir, 'tools', 'host', 'olvanto-host');
const artefacts = path.join(buildDir, 'plugin', 'VornOlvanto_artefacts', 'RelWithDebInfo');
/** The built plug-ins, by format. */
export const pluginFormats = [
    ['VST3', path.join(artefacts, 'VST3', 'Vorn Olvanto.vst3')],
    ['VST2', path.join(artefacts, 'VST', 'libVorn Olvanto.so')],
];
/** Why the hosted tests cannot run, or false. */
export const missingBuild = [hostProgram, ...pluginFormats.map(([, file]) => file)].every((file) => existsSync(file))
    ? false : 'needs a build (scripts/build.sh)';

/** How long the host may take to load the plug-in with its models, and to answer one command. */
const startTimeoutMs = 60000;
const answerTimeoutMs = 20000;

/** Starts the host on `plugin` (on `display`, when given), the transport standing, or playing the MIDI file
    `input` in a loop; answers { command(line), exited, close }. Each command's answer is the host's next
    line; `exited` settles with the exit code and signal. */
export async function startCommandHost(plugin, { display, input } = {}) {
    const scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-commands-'));
    const env = {
        ...process.env, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config'), TMPDIR: scratch,
        OLVANTO_EDITOR_ROOT_FILE: path.join(scratch, 'root.txt'),
    };
    if (display) env.DISPLAY = display;
    else delete env.DISPLAY;
    const args = input ? ['editor', plugin, input, '--commands'] : ['editor', plugin, '--stopped', '--commands'];
    const child = spawn(hostProgram, args, { stdio: ['pipe', 'pipe', 'inherit'], env });
    const exited = once(child, 'exit').then(([code, signal]) => ({ code, signal }));
    const nextLine = lineReader(child, 'the host');

    let closed;
    /** Ends the input, as the end of a session; answers how the host ended ({ code, signal }), killing it
        when it has not ended within `limitMs`. */
    const close = (limitMs = 20000) => {
        closed ??= (async () => {
            child.stdin.end();
            const timer = setTimeout(() => child.kill('SIGKILL'), limitMs);
            const outcome = await exited;
            clearTimeout(timer);
            await rm(scratch, { recursive: true, force: true });
            return outcome;
        })();
        return closed;
    };

    const first = await nextLine(startTimeoutMs).catch(async (error) => { await close(0); throw error; });
    if (first !== 'ready') {
        await close(0);
        throw new Error(`the host said: ${first}`);
    }

    // One command at a time: each answer is the next line.
    let queue = Promise.resolve();
    const command = (line) => {
        const answer = queue.then(() => {
            child.stdin.write(`${line}\n`);
            return nextLine(answerTimeoutMs);
        });
        queue = answer.catch(() => {});
        return answer;
    };
    return { command, exited, close };
}

/** Opens the editor; answers { width, height, root }. */
export async function openEditor(host) {
    const line = await host.command('open');
    const match = /^opened (\d+) (\d+) (\S+)$/.exec(line);
    if (!match || match[3] === '-') throw new Error(`open: ${line}`);
    return { width: Number(match[1]), height: Number(match[2]), root: match[3] };
}

/** The parameter's plain value as the host reads it through the plug-in's host interface. */
export async function hostValue(host, id) {
    const line = await host.command(`get ${id}`);
    const match = /^value (\S+) (\S+) /.exec(line);
    if (!match || match[1] !== id) throw new Error(`get ${id}: ${line}`);
    return Number(match[2]);
}

/** What the plug-in has told the host of the parameter: { changes, begins, ends }. */
export async function hostHeard(host, id) {
    const line = await host.command(`heard ${id}`);
    const match = /^heard (\S+) (\d+) (\d+) (\d+)$/.exec(line);
    if (!match || match[1] !== id) throw new Error(`heard ${id}: ${line}`);
    return { changes: Number(match[2]), begins: Number(match[3]), ends: Number(match[4]) };
}

/** Waits by the clock until `check` answers true, for at most `timeoutMs`; fails with `what` otherwise. */
export async function eventually(check, what, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        if (await check()) return;
        if (Date.now() > deadline) throw new Error(`never happened within ${timeoutMs} ms: ${await what()}`);
        await new Promise((resolve) => setTimeout(resolve, 25));
    }
}
