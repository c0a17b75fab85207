// Ties a page to the theme mechanism, the same in every Vorn plug-in: the About dialog's theme list,
// the two stylesheet links a theme reaches the page through (theme-css and layout-css), dark mode,
// saving both choices for all of the maker's plug-ins, and keeping the page hidden until its start-up
// is done. Every page element it uses may be missing; the part that needs it then does nothing.
// Everything here runs on the page's one script thread; native calls answer asynchronously.
import { callNative } from './common/native.js';

/** Entries of the last theme list received: { file, name, href, layout }. */
let themes = [];

/** Run after a theme has been saved and after dark mode switched, so the page can follow. */
let changed = () => {};

/** A native answer that says it failed is logged like a failed call; it changes nothing else. */
function logRefusal(prefix, answer) {
    if (answer && typeof answer === 'object' && answer.success === false) {
        console.warn(prefix, answer.error ?? 'refused');
    }
}

function isDark() {
    const body = document.body;
    if (body.classList.contains('dark')) return true;
    if (body.classList.contains('light')) return false;
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
}

/** Points one stylesheet link at an address; an empty address switches the stylesheet off. */
function link(element, address) {
    if (!element) return;
    const href = typeof address === 'string' ? address : '';
    // Writing the same href again would make the browser load the stylesheet again. The new address
    // goes in before the link is switched on, so switching on does not start loading the old one.
    if (href !== '' && href !== element.getAttribute('href')) element.setAttribute('href', href);
    element.disabled = href === '';
}

function applyTheme(entry) {
    link(document.getElementById('theme-css'), entry.href);
    link(document.getElementById('layout-css'), entry.layout);
}

function listElements() {
    const dropdown = document.getElementById('theme-dropdown');
    const menu = document.getElementById('theme-menu');
    return dropdown && menu ? { dropdown, menu } : null;
}

function onThemeChosen(event) {
    const entry = themes[Number(event.detail?.value)];
    if (!entry) return;
    applyTheme(entry);
    callNative('selectTheme', entry.file).then(
        (answer) => {
            logRefusal('Error saving theme:', answer);
            changed();
        },
        (error) => console.error('Error saving theme:', error),
    );
}

function onDarkModeClick(event) {
    // The control framework would flip the toggle itself; this handler owns it.
    event.preventDefault();
    event.stopPropagation();
    const dark = !isDark();
    document.body.classList.toggle('dark', dark);
    document.body.classList.toggle('light', !dark);
    updateDarkModeToggle();
    callNative('setDarkMode', dark).then(
        (answer) => logRefusal('Error saving dark mode:', answer),
        (error) => console.error('Error saving dark mode:', error),
    );
    changed();
}

// The control framework flips a focused toggle on Enter by itself, without a click; taking the key
// first keeps the toggle and the page's mode from parting.
function onDarkModeKey(event) {
    if (event.key === 'Enter') onDarkModeClick(event);
}

/**
 * Sets the change callback (option `changed`, default a no-op), listens to the theme list and the
 * dark-mode toggle, and draws the toggle. Call once, at start-up.
 */
export function initThemes({ changed: callback = () => {} } = {}) {
    changed = typeof callback === 'function' ? callback : () => {};
    // The control framework reports a picked item as a non-bubbling "change" on the list itself.
    document.getElementById('theme-dropdown')?.addEventListener('change', onThemeChosen);
    const toggle = document.getElementById('theme-toggle-btn');
    toggle?.addEventListener('click', onDarkModeClick, { capture: true });
    toggle?.addEventListener('keydown', onDarkModeKey, { capture: true });
    updateDarkModeToggle();
}

/**
 * Asks for the theme list and fills the About dialog's list with it, selecting the current theme and
 * pointing the links at it (its file may have gone from disk since the page was served). The promise
 * settles when that is done, never with a failure; at once when the page has no theme list.
 */
export async function loadThemes() {
    const elements = listElements();
    if (!elements) return;
    try {
        const answer = await callNative('getThemes');
        if (!answer || !Array.isArray(answer.themes)) return;
        themes = answer.themes.filter((entry) => entry && typeof entry === 'object');
        const { dropdown, menu } = elements;
        menu.replaceChildren(
            ...themes.map((entry, index) => {
                const item = document.createElement('div');
                item.className = 'dropdown-item';
                item.textContent = String(entry.name ?? '');
                item.dataset.value = String(index);
                return item;
            }),
        );
        if (themes.length === 0) return;
        const found = themes.findIndex((entry) => entry.file === answer.selected);
        const selected = found >= 0 ? found : 0;
        dropdown.dataset.value = String(selected);
        menu.children[selected].classList.add('selected');
        const selectedText = dropdown.querySelector('.dropdown-selected');
        if (selectedText) selectedText.textContent = String(themes[selected].name ?? '');
        applyTheme(themes[selected]);
    } catch (error) {
        console.error('Error loading themes:', error);
    }
}

/** Shows the current dark state on the toggle: its data-toggle and the text "On" or "Off". */
export function updateDarkModeToggle() {
    const toggle = document.getElementById('theme-toggle-btn');
    if (!toggle) return;
    const dark = isDark();
    toggle.dataset.toggle = String(dark);
    toggle.textContent = dark ? 'On' : 'Off';
}

/**
 * Removes the body class "loading" once: when every promise has settled (fulfilled or rejected) and
 * the document's fonts are ready, or after `timeoutMs`, whichever comes first.
 */
export function showWhenReady(promises = [], timeoutMs = 2500) {
    let shown = false;
    let timer;
    const show = () => {
        if (shown) return;
        shown = true;
        clearTimeout(timer);
        document.body.classList.remove('loading');
    };
    timer = setTimeout(show, timeoutMs);
    Promise.allSettled(promises)
        .then(() => document.fonts?.ready)
        .then(show, show);
}
