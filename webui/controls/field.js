// Plain form fields outside every control: a double-click puts back their `data-default`.
import { dispatch, readDefault } from './core.js';

export const fieldKind = {
    name: 'field',
    selector: 'input, textarea, select',

    /** Only on the field itself, reported as typing would be and then as a reset. */
    doubleClick(ui, field, event) {
        const fallback = readDefault(field);
        if (field !== event.target || fallback === null) return;
        field.value = fallback;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.dispatchEvent(new Event('change', { bubbles: true }));
        dispatch(field, 'defaultReset', { value: fallback, isDefault: true });
    },
};
