// Radio groups: the selection drawn, chosen by click, wheel and arrow keys.
import { dispatch } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const radioGroupMethods = {
    /** A radio group and its buttons as radios; `selected` is the checked button, or none. */
    describeRadios(group, selected) {
        group.setAttribute('role', 'radiogroup');
        for (const button of group.querySelectorAll('.radio-btn')) {
            button.setAttribute('role', 'radio');
            button.setAttribute('aria-checked', String(button === selected));
        }
    },

    /** Marks the radio button whose `data-value` equals the group's. */
    updateRadioSelection(group) {
        const value = group.getAttribute('data-value');
        let selected = null;
        for (const button of group.querySelectorAll('.radio-btn')) {
            const matches = value !== null && button.getAttribute('data-value') === value;
            button.classList.toggle('selected', matches);
            if (matches && !selected) selected = button;
        }
        this.describeRadios(group, selected);
    },

    /** Selects a radio button in its group and reports it. */
    handleRadioClick(button, group, extra = {}) {
        const buttons = [...group.querySelectorAll('.radio-btn')];
        buttons.forEach((other) => other.classList.toggle('selected', other === button));
        this.describeRadios(group, button);
        const value = button.getAttribute('data-value') ?? '';
        group.setAttribute('data-value', value);
        dispatch(group, 'change', { value, index: buttons.indexOf(button), text: button.textContent.trim(), ...extra });
    },

    /** Selects the radio button `offset` places from the current one, wrapping around. */
    stepRadio(group, offset) {
        const buttons = [...group.querySelectorAll('.radio-btn')];
        if (buttons.length === 0) return;
        const current = this.currentRadioIndex(group, buttons);
        this.handleRadioClick(buttons[(current + offset + buttons.length) % buttons.length], group);
    },

    currentRadioIndex(group, buttons) {
        const index = buttons.findIndex(
            (button) => button.getAttribute('data-value') === group.getAttribute('data-value'),
        );
        return Math.max(index, 0);
    },

    /** Keys on a radio group; Enter on one of its buttons (`focused`) selects that button. */
    handleRadioKey(group, key, focused) {
        const buttons = [...group.querySelectorAll('.radio-btn')];
        if (buttons.length === 0) return false;
        if (key === 'Enter' && focused && buttons.includes(focused)) {
            this.handleRadioClick(focused, group);
            return true;
        }
        const current = this.currentRadioIndex(group, buttons);
        const last = buttons.length - 1;
        const next = {
            ArrowLeft: current === 0 ? last : current - 1,
            ArrowUp: current === 0 ? last : current - 1,
            ArrowRight: current === last ? 0 : current + 1,
            ArrowDown: current === last ? 0 : current + 1,
            Home: 0,
            End: last,
            Enter: current,
        }[key];
        if (next === undefined) return false;
        this.handleRadioClick(buttons[next], group);
        return true;
    },

    /** Double-click: the button whose value is `fallback` is selected again. */
    resetRadio(control, fallback, reset) {
        const button = [...control.querySelectorAll('.radio-btn')].find(
            (b) => b.getAttribute('data-value') === fallback,
        );
        if (button) this.handleRadioClick(button, control, reset);
    },

    /** The wheel moves the selection one button along. */
    handleRadioWheel(control, direction) {
        this.stepRadio(control, direction < 0 ? 1 : -1);
    },
};
