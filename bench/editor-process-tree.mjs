// What an open editor costs the whole machine: the built plug-in (both formats) in the headless host's editor
// session (olvanto-host editor --commands) on an X server of its own, with the transport stopped and with a
// drum groove of the corpus playing in real time. After the page has settled, the CPU time of the host's
// whole process tree (the host, the editor's display program and the browser engine's own processes) is
// sampled from /proc over the measured seconds with the editor open, then again after it has closed.
// Needs a build (scripts/build.sh): node bench/editor-process-tree.mjs [seconds measured, default 10]
// (OLVANTO_BUILD_DIR measures another build folder).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { buildDir } from '../tests/web/support/modules.mjs';
import { startXvfb } from '../tests/web/support/xvfb.mjs';

const measured = Number(process.argv[2] ?? 10);
const settle = 5;
const host = path.join(buildDir, 'tools', 'host', 'olvanto-host');
const artefacts = path.join(buildDir, 'plugin', 'VornOlvanto_artefacts', 'RelWithDebInfo');
const formats = [
    ['VST3', path.join(artefacts, 'VST3', 'Vorn Olvanto.vst3')],
    ['VST2', path.join(artefacts, 'VST', 'libVorn Olvanto.so')],
];
const groove = path.join(buildDir, 'tools', 'corpus', 'corpus', 'songs', 'house_01_drums.mid');
const ticksPerSecond = 100; // the kernel's USER_HZ for /proc's times

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function readOr(file, fallback) {
    try {
        return await readFile(file, 'utf8');
    } catch {
        return fallback;
    }
}

/** The process and all its descendants, by pid. */
async function processTree(root) {
    const found = [root];
    for (let i = 0; i < found.length; ++i) {
        let tasks = [];
        try {
            tasks = await readdir(`/proc/${found[i]}/task`);
        } catch {
            continue;
        }
        for (const task of tasks) {
            const children = await readOr(`/proc/${found[i]}/task/${task}/children`, '');
            found.push(...children.split(/\s+/).filter(Boolean).map(Number));
        }
    }
    return found;
}

/** utime + stime of every process of the tree, in seconds, by pid. */
async function treeTimes(root) {
    const times = new Map();
    for (const pid of await processTree(root)) {
        const stat = await readOr(`/proc/${pid}/stat`, '');
        if (stat === '') continue;
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        times.set(pid, (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    }
    return times;
}

/** Milliseconds of CPU a second that the tree used over `seconds`; a process born meanwhile counts from 0. */
async function treeCost(root, seconds) {
    const before = await treeTimes(root);
    await sleep(seconds * 1000);
    const after = await treeTimes(root);
    let used = 0;
    for (const [pid, time] of after) used += time - (before.get(pid) ?? 0);
    return { msPerSecond: (1000 * used) / seconds, processes: after.size };
}

async function measure(display, plugin, playing) {
    const scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-bench-'));
    const args = ['editor', plugin, groove, '--commands'];
    if (!playing) args.push('--stopped');
    const child = spawn(host, args, {
        stdio: ['pipe', 'pipe', 'inherit'],
        env: { ...process.env, DISPLAY: display, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config') },
    });
    const exited = once(child, 'exit');
    const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
    const ask = async (command) => {
        child.stdin.write(`${command}\n`);
        return (await lines.next()).value;
    };
    try {
        const ready = (await lines.next()).value;
        if (ready !== 'ready') throw new Error(`the host did not start: ${ready}`);
        const opened = await ask('open');
        if (!opened?.startsWith('opened')) throw new Error(`the editor did not open: ${opened}`);
        await sleep(settle * 1000);
        const open = await treeCost(child.pid, measured);
        await ask('close');
        await sleep(2000);
        const closed = await treeCost(child.pid, measured);
        return { open, closed };
    } finally {
        child.stdin.end();
        await exited;
        await rm(scratch, { recursive: true, force: true });
    }
}

const xvfb = await startXvfb({ width: 1600, height: 1000 });
try {
    for (const [format, plugin] of formats) {
        for (const playing of [false, true]) {
            const { open, closed } = await measure(xvfb.display, plugin, playing);
            console.log(`${format} ${playing ? 'playing' : 'stopped'}: editor open ${open.msPerSecond.toFixed(1)} ms/s ` +
                `(${open.processes} processes), closed ${closed.msPerSecond.toFixed(1)} ms/s ` +
                `(${closed.processes} processes)`);
        }
    }
} finally {
    await xvfb.close();
}
