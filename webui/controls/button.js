// Buttons: a tab stop, and Enter clicks them whatever element they are.
export const buttonKind = {
    name: 'button',
    selector: '.btn',

    setup(ui, button) {
        if (!button.hasAttribute('tabindex')) button.tabIndex = 0;
    },

    keydown(ui, button, event) {
        if (event.key !== 'Enter') return false;
        button.click();
        return true;
    },
};
