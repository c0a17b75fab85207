// Keys: the space bar starts and stops the host's transport while the page has the keyboard, and
// elements that act as buttons without being ones answer Enter and Space.
import { callNative } from '../common/native.js';
import { platformNames } from './backend.js';

/** Elements that act as buttons without being ones: Space works them instead of reaching the host. */
const ownSpaceSelector = '.logo, .piano-key';

/**
 * Makes an element that is no button work like one from the keyboard: Enter when pressed, Space when
 * released, as a button does.
 */
export function onKeyActivation(element, action) {
    element.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') action(event);
        else if (isSpace(event)) event.preventDefault();
    });
    element.addEventListener('keyup', (event) => {
        if (isSpace(event)) action(event);
    });
}

function isSpace(event) {
    return (
        event.code === 'Space' || (typeof event.key === 'string' && event.key.length === 1 && event.key.trim() === '')
    );
}

function forwardSpace(event) {
    if (!isSpace(event)) return;
    // A blank typed into a field stays there, and one pressed on the logo or a scale key works that.
    if (event.target instanceof HTMLInputElement) return;
    if (event.target instanceof Element && event.target.closest(ownSpaceSelector)) return;
    event.preventDefault();
    const down = event.type === 'keydown';
    if (down && document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
    callNative('forwardKeyEvent', 'Space', down ? 'down' : 'up').catch((error) =>
        console.error('Error forwarding key:', error),
    );
}

function takesText(element) {
    if (!element) return false;
    if (element instanceof HTMLTextAreaElement || element.isContentEditable) return true;
    return (
        element instanceof HTMLInputElement &&
        !['button', 'checkbox', 'radio', 'range', 'submit'].includes(element.type)
    );
}

function reportTextFocus() {
    callNative('setTextInputFocused', takesText(document.activeElement)).catch((error) =>
        console.error('Error setting text input focus:', error),
    );
}

export function initPlatform() {
    const platforms = platformNames();
    // The plug-in posts the key to the host's window on Windows and on Linux (X11); elsewhere the
    // host's own key handling sees it.
    if (platforms.includes('windows') || platforms.includes('linux')) {
        document.addEventListener('keydown', forwardSpace);
        document.addEventListener('keyup', forwardSpace);
    }
    if (platforms.includes('macos')) {
        document.addEventListener('focusin', reportTextFocus);
        // During "focusout" the old element still has the focus.
        document.addEventListener('focusout', () => setTimeout(reportTextFocus, 0));
    }
}
