// Toggles: the on and off classes, a click or Enter and Space switching them.
import { dispatch } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const toggleMethods = {
    setToggleClasses(toggle, enabled) {
        toggle.classList.toggle('enabled', enabled);
        toggle.classList.toggle('disabled', !enabled);
        toggle.setAttribute('aria-pressed', String(enabled));
    },

    /** Flips a toggle and reports its new state. */
    handleToggleClick(toggle) {
        const enabled = toggle.getAttribute('data-toggle') !== 'true';
        toggle.setAttribute('data-toggle', String(enabled));
        this.setToggleClasses(toggle, enabled);
        dispatch(toggle, 'toggle', { enabled });
    },

    handleButtonKey(button, key) {
        if (key !== 'Enter') return false;
        if (button.classList.contains('toggle-btn')) this.handleToggleClick(button);
        else button.click();
        return true;
    },
};
