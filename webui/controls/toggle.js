// Toggles: switched by a click or Enter, shown by their `enabled` and `disabled` classes and aria-pressed.
import { dispatch } from './core.js';

function showToggle(toggle, enabled) {
    toggle.classList.toggle('enabled', enabled);
    toggle.classList.toggle('disabled', !enabled);
    toggle.setAttribute('aria-pressed', String(enabled));
}

/** Flips a toggle and reports its new state. */
export function flipToggle(toggle) {
    const enabled = toggle.getAttribute('data-toggle') !== 'true';
    toggle.setAttribute('data-toggle', String(enabled));
    showToggle(toggle, enabled);
    dispatch(toggle, 'toggle', { enabled });
}

export const toggleKind = {
    name: 'toggle',
    selector: '.toggle-btn',
    watches: ['data-toggle'],

    setup(ui, toggle) {
        // Its own tabindex stands: a chip inside a list's trigger is left out of the tab order. A chip
        // inside a slider is too: the slider takes Enter for it.
        if (!toggle.hasAttribute('tabindex')) toggle.tabIndex = toggle.parentElement?.closest('.slider') ? -1 : 0;
        // Until its data-toggle is first written, the markup's class tells its state.
        const state = toggle.getAttribute('data-toggle');
        toggle.setAttribute(
            'aria-pressed',
            String(state === null ? toggle.classList.contains('enabled') : state === 'true'),
        );
    },

    redraw(ui, toggle) {
        showToggle(toggle, toggle.getAttribute('data-toggle') === 'true');
    },

    // A press on a chip does not start a drag of the slider it sits in.
    press: null,

    click(ui, toggle) {
        flipToggle(toggle);
        return true;
    },

    keydown(ui, toggle, event) {
        if (event.key !== 'Enter') return false;
        flipToggle(toggle);
        return true;
    },
};
