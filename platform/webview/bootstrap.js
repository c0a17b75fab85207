// The native side of the framework's page module, over the web view's loopback server. The view puts
// this script at the top of every page it serves, after a line that sets window.__vornWebViewConfig:
// { messages: URL for the page's messages, events: URL of the event stream, initialisationData }.
// Messages go up as POSTs of JSON arrays, one batch at a time, so they arrive in the order they were
// posted; events come down as a Server-Sent Events stream whose data is "<eventId>\n<JSON payload>".
(() => {
    'use strict';
    const config = window.__vornWebViewConfig;
    delete window.__vornWebViewConfig;

    // A frame inside one of the view's pages shares that page's native side: the view streams its
    // events to one page at a time, and a second stream would take them from the page.
    if (window.top !== window) {
        try {
            if (window.top.__JUCE__ !== undefined) {
                window.__JUCE__ = window.top.__JUCE__;
                return;
            }
        } catch {
            // The frame's top is of another origin: this page keeps a native side of its own.
        }
    }

    // This page load's name: answers to its calls reach this page only, not the next one after a reload.
    const pageName = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');

    // Stay below the server's 1 MiB cap on a request body.
    const maxBatchCharacters = 256 * 1024;
    const retryLimit = 8;
    const outbox = [];
    let sending = false;

    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

    function takeBatch() {
        const batch = [];
        let characters = 2;
        while (outbox.length > 0 && (batch.length === 0 || characters + outbox[0].length + 4 < maxBatchCharacters)) {
            const message = outbox.shift();
            characters += message.length + 4;
            batch.push(message);
        }
        return batch;
    }

    async function send(batch) {
        // 503: the plug-in's message thread was busy and the batch was not taken, so it is safe to repeat.
        for (let attempt = 0, delay = 20; attempt < retryLimit; ++attempt, delay = Math.min(delay * 2, 1000)) {
            let response;
            try {
                response = await fetch(config.messages, {
                    method: 'POST',
                    headers: { 'Content-Type': 'text/plain', 'X-Webview-Page': pageName },
                    body: JSON.stringify(batch),
                });
            } catch (error) {
                console.warn('The plug-in side did not take the page\'s messages:', error.message);
                return;
            }
            if (response.status !== 503) {
                if (!response.ok) console.warn(`The plug-in side refused the page's messages (${response.status})`);
                return;
            }
            await sleep(delay);
        }
        console.warn('The plug-in side stayed busy; the page\'s messages were dropped');
    }

    async function flush() {
        if (sending) return;
        sending = true;
        try {
            while (outbox.length > 0) await send(takeBatch());
        } finally {
            sending = false;
        }
    }

    // Events that arrive before the page module has made its backend wait for it.
    const early = [];
    let backend;
    const deliver = (eventId, payload) => backend.emitByBackend(eventId, payload);

    const native = {
        postMessage(message) {
            outbox.push(String(message));
            queueMicrotask(flush);
        },
        initialisationData: config.initialisationData,
    };
    Object.defineProperty(native, 'backend', {
        enumerable: true,
        get: () => backend,
        set: (value) => {
            backend = value;
            // After the module that set it has finished, so its own listeners are in place.
            setTimeout(() => { for (const [eventId, payload] of early.splice(0)) deliver(eventId, payload); });
        },
    });
    window.__JUCE__ = native;

    const stream = new EventSource(`${config.events}?page=${pageName}`);
    stream.onmessage = (event) => {
        const split = event.data.indexOf('\n');
        if (split < 0) return;
        const eventId = event.data.slice(0, split);
        const payload = event.data.slice(split + 1);
        if (backend === undefined || early.length > 0) early.push([eventId, payload]);
        else deliver(eventId, payload);
    };
})();
