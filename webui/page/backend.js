// The plug-in's side as the page's parts see it beyond native calls (common/native.js): the events it
// pushes and the platform it runs on.

export const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

/** Listens to an event the plug-in pushes; a page without the native side has none to listen to. */
export function onBackendEvent(name, listener) {
    window.__JUCE__?.backend?.addEventListener(name, listener);
}

export function platformNames() {
    const names = window.__JUCE__?.initialisationData?.__juce__platform;
    return Array.isArray(names) ? names : [];
}
