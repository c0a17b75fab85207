// Reads a test host's standard output a line at a time: the hosts answer each command with one line.
import { once } from 'node:events';
import { createInterface } from 'node:readline';

/** Answers nextLine(timeoutMs) for a child just spawned: its next line of output, in order, or a rejection
    naming `who` when none comes within timeoutMs or the child ends first. */
export function lineReader(child, who) {
    const exited = once(child, 'exit');
    const lines = [];
    const waiters = [];
    createInterface({ input: child.stdout }).on('line', (line) => {
        const waiter = waiters.shift();
        if (waiter) waiter(line);
        else lines.push(line);
    });
    return (timeoutMs) => {
        if (lines.length > 0) return Promise.resolve(lines.shift());
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error(`${who} did not answer in time`)), timeoutMs);
            waiters.push((line) => { clearTimeout(timer); resolve(line); });
            exited.then(([code, signal]) => { clearTimeout(timer); reject(new Error(`${who} ended (${code ?? signal})`)); });
        });
    };
}
