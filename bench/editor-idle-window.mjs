// What an open editor in a real window costs its host's message thread: the built VST3 in the headless
// host's editor session (olvanto-host editor) on an X server of its own, with the transport stopped and
// with a drum groove of the corpus rendering in real time. After the page has settled, the host's main
// thread (its message thread) and the whole host process are sampled from /proc over a few seconds.
// Needs a build (scripts/build.sh): node bench/editor-idle-window.mjs [seconds measured, default 5]
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { buildDir } from '../tests/web/support/modules.mjs';
import { startXvfb } from '../tests/web/support/xvfb.mjs';

const measured = Number(process.argv[2] ?? 5);
const settle = 4;
const host = path.join(buildDir, 'tools', 'host', 'olvanto-host');
const plugin = path.join(buildDir, 'plugin', 'VornOlvanto_artefacts', 'RelWithDebInfo', 'VST3', 'Vorn Olvanto.vst3');
const groove = path.join(buildDir, 'tools', 'corpus', 'corpus', 'songs', 'house_01_drums.mid');
const ticksPerSecond = 100; // the kernel's USER_HZ for /proc's times

/** utime + stime of /proc/<path>/stat, in seconds. */
async function cpuSeconds(statPath) {
    const text = await readFile(statPath, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function measure(display, playing) {
    const scratch = await mkdtemp(path.join(os.tmpdir(), 'olvanto-bench-'));
    const args = ['editor', plugin, groove, '--seconds', String(settle + measured + 2)];
    if (!playing) args.push('--stopped');
    const child = spawn(host, args, {
        stdio: ['ignore', 'ignore', 'inherit'],
        env: { ...process.env, DISPLAY: display, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config') },
    });
    const exited = once(child, 'exit');
    try {
        await sleep(settle * 1000);
        const main = `/proc/${child.pid}/task/${child.pid}/stat`;
        const whole = `/proc/${child.pid}/stat`;
        const [main0, whole0] = [await cpuSeconds(main), await cpuSeconds(whole)];
        await sleep(measured * 1000);
        const [main1, whole1] = [await cpuSeconds(main), await cpuSeconds(whole)];
        return { mainMsPerSecond: (1000 * (main1 - main0)) / measured, processMsPerSecond: (1000 * (whole1 - whole0)) / measured };
    } finally {
        await exited;
        await rm(scratch, { recursive: true, force: true });
    }
}

const xvfb = await startXvfb({ width: 1600, height: 1000 });
try {
    for (const playing of [false, true]) {
        const { mainMsPerSecond, processMsPerSecond } = await measure(xvfb.display, playing);
        console.log(`${playing ? 'rendering' : 'stopped  '}  message thread ${mainMsPerSecond.toFixed(1)} ms/s, ` +
            `whole host process ${processMsPerSecond.toFixed(1)} ms/s`);
    }
} finally {
    await xvfb.close();
}
