// The About box: opened from the logo, modal for the keyboard too, with the themes, the version and the
// links that open in the system's browser.
import { callNative } from '../common/native.js';
import { cycleFocus } from '../dialogs.js';
import { initThemes, loadThemes, updateDarkModeToggle } from '../themes.js';
import { isObject } from './backend.js';
import { byId, container, setText } from './dom.js';
import { onKeyActivation } from './keys.js';
import { scheduleLiveRender } from './liveView.js';
import { requestWindowSize } from './placement.js';

export function initAbout() {
    initThemes({
        changed: () => {
            scheduleLiveRender();
            requestWindowSize();
        },
    });
    for (const id of ['theme-css', 'layout-css']) byId(id)?.addEventListener('load', scheduleLiveRender);
    const logo = document.querySelector('.logo');
    const openAbout = (event) => {
        event.preventDefault();
        byId('about-modal')?.classList.add('active');
        updateDarkModeToggle();
        loadThemes();
    };
    logo?.addEventListener('click', openAbout);
    if (logo) onKeyActivation(logo, openAbout);
    initAboutFocus();
    document.addEventListener('click', (event) => {
        const link = event.target instanceof Element ? event.target.closest('a.external') : null;
        if (!link) return;
        event.preventDefault();
        callNative('openURL', link.href).catch((error) => console.error('Error opening URL:', error));
    });
}

const focusableSelector = 'a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

/**
 * The About box is modal for the keyboard too: while it is open the page behind it is inert, the focus
 * is inside it, Tab and Shift+Tab go round inside it and Escape closes it, as the framework's dialogs do.
 * Its close button only takes the class away, so the class is watched; once closed, the focus goes back
 * to where it was when the box opened.
 */
function initAboutFocus() {
    const overlay = byId('about-modal');
    if (!overlay) return;
    let returnFocus = null;
    const focusable = () =>
        [...overlay.querySelectorAll(focusableSelector)].filter(
            (element) => !element.disabled && element.getClientRects().length > 0,
        );
    const opened = () => {
        returnFocus =
            document.activeElement instanceof HTMLElement && document.activeElement !== document.body
                ? document.activeElement
                : document.querySelector('.logo');
        container?.setAttribute('inert', '');
        focusable()[0]?.focus();
    };
    const closed = () => {
        container?.removeAttribute('inert');
        const focusWasInside = overlay.contains(document.activeElement) || document.activeElement === document.body;
        if (focusWasInside && returnFocus?.isConnected) returnFocus.focus();
        returnFocus = null;
    };
    let open = false;
    new MutationObserver(() => {
        const active = overlay.classList.contains('active');
        if (active === open) return;
        open = active;
        if (active) opened();
        else closed();
    }).observe(overlay, { attributes: true, attributeFilter: ['class'] });
    document.addEventListener('keydown', (event) => {
        if (!overlay.classList.contains('active')) return;
        if (event.key === 'Escape') {
            // An open list inside takes its own Escape first, whichever listener runs first.
            if (event.defaultPrevented || overlay.querySelector('.dropdown.open')) return;
            event.preventDefault();
            overlay.classList.remove('active');
        } else if (event.key === 'Tab') {
            event.preventDefault();
            cycleFocus(focusable(), event.shiftKey);
        }
    });
}

export function loadProductVersion() {
    return callNative('getProductInfo').then(
        (answer) => {
            if (isObject(answer) && answer.productVersion !== undefined && answer.productVersion !== null) {
                setText('about-version', `Version ${answer.productVersion}`);
            }
        },
        (error) => console.error('Error loading product info:', error),
    );
}
