// Calls into the plug-in for the page and the theme script alike.
import * as Juce from '../index.js';

const nativeFunctions = new Map();

/**
 * Calls a native function by name and answers a promise of its answer. A call that throws at once (no
 * native side to talk to) becomes a rejected promise, so every caller handles failure in one place.
 */
export function callNative(name, ...args) {
    return new Promise((resolve) => {
        if (!nativeFunctions.has(name)) nativeFunctions.set(name, Juce.getNativeFunction(name));
        resolve(nativeFunctions.get(name)(...args));
    });
}
