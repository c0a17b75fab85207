// Note inputs: a MIDI note typed as a name or a number, stepped with the arrows and the wheel. The field
// listens to its own typing, keys and wheel; the document's listeners leave its keys alone.
import { noteFromName, noteName } from '../common/noteNames.js';
import { parseInteger } from '../common/numbers.js';
import { clamp, dispatch, readDefault, wheelDirection } from './core.js';

/** Note inputs fall back to middle C (C3 in this naming) when nothing parses. */
const defaultNote = 60;

// The fields whose listeners are set up; per input, the value the page last heard of, and the one
// typing wrote last.
const fieldsSetUp = new WeakSet();
const reportedNotes = new WeakMap();
const typedNotes = new WeakMap();

function noteOf(container) {
    return parseInteger(container.getAttribute('data-value'), defaultNote);
}

/** The range of a note input and the step that Shift gives. */
function boundsOf(container) {
    if (container.getAttribute('data-format') !== 'number') return { min: 0, max: 127, large: 12 };
    return {
        min: parseInteger(container.getAttribute('data-min'), 0),
        max: parseInteger(container.getAttribute('data-max'), 127),
        large: parseInteger(container.getAttribute('data-step-large'), 1),
    };
}

/** The text a note input shows for `value`: a note name, or the number in number form. */
function format(container, value) {
    return container.getAttribute('data-format') === 'number' ? String(value) : noteName(value);
}

/** The value typed into a note input, or null when the text does not parse within its bounds. */
function parse(container, text) {
    if (container.getAttribute('data-format') !== 'number') return noteFromName(text);
    if (!/^\s*\d+\s*$/.test(text)) return null;
    const value = Number.parseInt(text, 10);
    const { min, max } = boundsOf(container);
    return value >= min && value <= max ? value : null;
}

/** A note input's field as a spin button holding `value`, shown as `text`. */
function describeNote(container, field, value, text) {
    const { min, max } = boundsOf(container);
    field.setAttribute('role', 'spinbutton');
    field.setAttribute('aria-valuemin', String(min));
    field.setAttribute('aria-valuemax', String(max));
    field.setAttribute('aria-valuenow', String(value));
    field.setAttribute('aria-valuetext', text);
}

/** Shows `value` in a note input's field and clears its `invalid` mark; answers the field. */
function showValue(container, value) {
    const field = container.querySelector('input');
    if (field) {
        field.value = format(container, value);
        field.classList.remove('invalid');
        field.removeAttribute('aria-invalid');
        describeNote(container, field, value, field.value);
    }
    return field;
}

/** Writes a note input's value, shows it and reports it. */
function commitNote(container, value, extra = {}) {
    container.setAttribute('data-value', String(value));
    reportedNotes.set(container, value);
    const field = showValue(container, value);
    dispatch(container, 'change', { value, noteName: field ? field.value : format(container, value), ...extra });
}

function handleTyping(container, field) {
    const value = parse(container, field.value.toUpperCase());
    if (value !== null) {
        // The watcher then rewrites the field in its canonical form.
        typedNotes.set(container, value);
        container.setAttribute('data-value', String(value));
        field.classList.remove('invalid');
        field.removeAttribute('aria-invalid');
    } else if (field.value !== '') {
        field.classList.add('invalid');
        field.setAttribute('aria-invalid', 'true');
    }
}

function handleBlur(container, field) {
    typedNotes.delete(container);
    const value = parse(container, field.value.toUpperCase());
    if (value === null) {
        // Typing may have written values on the way ("2" on the way to "20"); none of them was
        // reported, so the field goes back to the value the page last heard of.
        const reported = reportedNotes.get(container) ?? noteOf(container);
        container.setAttribute('data-value', String(reported));
        showValue(container, reported);
        return;
    }
    // Leaving a field whose value was already reported (by an arrow key, or untouched) reports nothing.
    if (value === reportedNotes.get(container)) {
        container.setAttribute('data-value', String(value));
        showValue(container, value);
        return;
    }
    commitNote(container, value);
}

function step(container, direction, large) {
    const { min, max, large: largeStep } = boundsOf(container);
    commitNote(container, clamp(noteOf(container) + direction * (large ? largeStep : 1), min, max));
}

function handleKey(container, field, event) {
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
        event.preventDefault();
        step(container, event.key === 'ArrowUp' ? 1 : -1, event.shiftKey);
    } else if (event.key === 'Enter') {
        event.preventDefault();
        field.blur();
    }
}

function handleWheel(container, event) {
    event.preventDefault();
    const direction = wheelDirection(event);
    if (direction !== 0) step(container, direction, event.shiftKey);
}

export const noteInputKind = {
    name: 'noteInput',
    selector: '.midi-note-input',
    watches: ['data-value'],

    /** Its value from the attribute, else from the field's text; the field's listeners once. */
    setup(ui, container) {
        const field = container.querySelector('input');
        if (!field) return;
        const { min, max } = boundsOf(container);
        const attribute = container.getAttribute('data-value');
        let value =
            attribute !== null && attribute !== ''
                ? parseInteger(attribute, defaultNote)
                : (parse(container, field.value.toUpperCase()) ?? defaultNote);
        value = clamp(value, min, max);
        container.setAttribute('data-value', String(value));
        field.value = format(container, value);
        describeNote(container, field, value, field.value);
        reportedNotes.set(container, value);

        if (fieldsSetUp.has(field)) return;
        fieldsSetUp.add(field);
        field.addEventListener('focus', () => reportedNotes.set(container, noteOf(container)));
        field.addEventListener('input', () => handleTyping(container, field));
        field.addEventListener('blur', () => handleBlur(container, field));
        field.addEventListener('keydown', (event) => handleKey(container, field, event));
        field.addEventListener('wheel', (event) => handleWheel(container, event), { passive: false });
    },

    /**
     * A value that typing did not write came from the page (the plug-in): it is what the plug-in holds
     * now, so leaving the field compares with it and invalid text goes back to it.
     */
    redraw(ui, container) {
        const value = noteOf(container);
        if (value !== typedNotes.get(container)) reportedNotes.set(container, value);
        showValue(container, value);
    },

    // The field handles its own keys.
    keydown: null,

    /** Double-click: back to `data-default`, within the input's bounds. */
    doubleClick(ui, container) {
        const fallback = readDefault(container);
        if (fallback === null) return;
        const { min, max } = boundsOf(container);
        commitNote(container, clamp(parseInteger(fallback, defaultNote), min, max), { isDefault: true });
    },
};
