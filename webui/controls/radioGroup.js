// Radio groups: the selection drawn, chosen by click, wheel and keys, and the default.
import { dispatch, readDefault } from './core.js';

function buttonsOf(group) {
    return [...group.querySelectorAll('.radio-btn')];
}

/** A radio group and its buttons as radios; `selected` is the checked button, or none. */
function describeRadios(group, selected) {
    group.setAttribute('role', 'radiogroup');
    for (const button of buttonsOf(group)) {
        button.setAttribute('role', 'radio');
        button.setAttribute('aria-checked', String(button === selected));
    }
}

/** Marks the radio button whose `data-value` equals the group's. */
function drawSelection(group) {
    const value = group.getAttribute('data-value');
    let selected = null;
    for (const button of buttonsOf(group)) {
        const matches = value !== null && button.getAttribute('data-value') === value;
        button.classList.toggle('selected', matches);
        if (matches && !selected) selected = button;
    }
    describeRadios(group, selected);
}

/** Selects a radio button in its group and reports it. */
function select(group, button, extra = {}) {
    const buttons = buttonsOf(group);
    buttons.forEach((other) => other.classList.toggle('selected', other === button));
    describeRadios(group, button);
    const value = button.getAttribute('data-value') ?? '';
    group.setAttribute('data-value', value);
    dispatch(group, 'change', { value, index: buttons.indexOf(button), text: button.textContent.trim(), ...extra });
}

function currentIndex(group, buttons) {
    const index = buttons.findIndex((button) => button.getAttribute('data-value') === group.getAttribute('data-value'));
    return Math.max(index, 0);
}

/** Keys on a radio group; Enter on one of its buttons (`focused`) selects that button. */
function handleKey(group, key, focused) {
    const buttons = buttonsOf(group);
    if (buttons.length === 0) return false;
    if (key === 'Enter' && focused && buttons.includes(focused)) {
        select(group, focused);
        return true;
    }
    const current = currentIndex(group, buttons);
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
    select(group, buttons[next]);
    return true;
}

export const radioGroupKind = {
    name: 'radioGroup',
    selector: '.radio-group',
    watches: ['data-value'],

    setup(ui, group) {
        group.tabIndex = 0;
        drawSelection(group);
    },

    draw(ui, group) {
        drawSelection(group);
    },

    // Through the facade's name, which a page may wrap.
    redraw(ui, group) {
        ui.updateRadioSelection(group);
    },

    /** A click on one of the group's buttons selects it; one between them does nothing. */
    click(ui, group, event) {
        const button = event.target.closest('.radio-btn');
        if (!button || !group.contains(button)) return false;
        select(group, button);
        return true;
    },

    keydown(ui, group, event) {
        return handleKey(group, event.key, event.target.closest('.radio-btn'));
    },

    /** The wheel moves the selection one button along, wrapping around; down moves it on. */
    wheel(ui, group, direction) {
        const buttons = buttonsOf(group);
        if (buttons.length === 0) return;
        const offset = direction < 0 ? 1 : -1;
        select(group, buttons[(currentIndex(group, buttons) + offset + buttons.length) % buttons.length]);
    },

    /** Double-click: the button whose value is `data-default` is selected again. */
    doubleClick(ui, group) {
        const fallback = readDefault(group);
        const button = buttonsOf(group).find((b) => fallback !== null && b.getAttribute('data-value') === fallback);
        if (button) select(group, button, { isDefault: true });
    },
};
