// Note inputs: a MIDI note typed as a name or a number, stepped with the arrows and the wheel.
import { noteFromName, noteName } from '../common/noteNames.js';
import { clamp, defaultNote, dispatch, wheelDirection } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const noteInputMethods = {
    /** The sharps name of MIDI note `n` with its octave, middle C (60) being "C3". */
    midiNoteToName(n) {
        return noteName(n);
    },

    /** The MIDI note a name such as "C#3" or "db4" stands for, or null when it names none in 0..127. */
    midiNameToNote(text) {
        return noteFromName(text);
    },

    /** The range of a note input and the step that Shift gives. */
    noteInputBounds(container) {
        if (container.getAttribute('data-format') !== 'number') return { min: 0, max: 127, large: 12 };
        return {
            min: this.safeParseInt(container.getAttribute('data-min'), 0),
            max: this.safeParseInt(container.getAttribute('data-max'), 127),
            large: this.safeParseInt(container.getAttribute('data-step-large'), 1),
        };
    },

    /** The text a note input shows for `value`: a note name, or the number in number form. */
    formatNoteInput(container, value) {
        return container.getAttribute('data-format') === 'number' ? String(value) : this.midiNoteToName(value);
    },

    /** The value typed into a note input, or null when the text does not parse within its bounds. */
    parseNoteInput(container, text) {
        if (container.getAttribute('data-format') !== 'number') return this.midiNameToNote(text);
        if (!/^\s*\d+\s*$/.test(text)) return null;
        const value = Number.parseInt(text, 10);
        const { min, max } = this.noteInputBounds(container);
        return value >= min && value <= max ? value : null;
    },

    /** Writes a note input's value, shows it and reports it. */
    commitNote(container, value, extra = {}) {
        container.setAttribute('data-value', String(value));
        this.reportedNotes.set(container, value);
        const field = this.showNoteValue(container, value);
        dispatch(container, 'change', {
            value,
            noteName: field ? field.value : this.formatNoteInput(container, value),
            ...extra,
        });
    },

    /** A note input's field as a spin button holding `value`, shown as `text`. */
    describeNote(container, field, value, text) {
        const { min, max } = this.noteInputBounds(container);
        field.setAttribute('role', 'spinbutton');
        field.setAttribute('aria-valuemin', String(min));
        field.setAttribute('aria-valuemax', String(max));
        field.setAttribute('aria-valuenow', String(value));
        field.setAttribute('aria-valuetext', text);
    },

    /** Shows `value` in a note input's field and clears its `invalid` mark; answers the field. */
    showNoteValue(container, value) {
        const field = container.querySelector('input');
        if (field) {
            field.value = this.formatNoteInput(container, value);
            field.classList.remove('invalid');
            field.removeAttribute('aria-invalid');
            this.describeNote(container, field, value, field.value);
        }
        return field;
    },

    /** Sets up a note input: its value from the attribute or the field, and its field's listeners. */
    initializeMidiNoteInput(container) {
        const field = container.querySelector('input');
        if (!field) return;
        const { min, max } = this.noteInputBounds(container);
        const attribute = container.getAttribute('data-value');
        let value =
            attribute !== null && attribute !== ''
                ? this.safeParseInt(attribute, defaultNote)
                : (this.parseNoteInput(container, field.value.toUpperCase()) ?? defaultNote);
        value = clamp(value, min, max);
        container.setAttribute('data-value', String(value));
        field.value = this.formatNoteInput(container, value);
        this.describeNote(container, field, value, field.value);
        this.reportedNotes.set(container, value);

        if (this.noteInputsSetUp.has(field)) return;
        this.noteInputsSetUp.add(field);
        field.addEventListener('focus', () => {
            this.reportedNotes.set(container, this.safeParseInt(container.getAttribute('data-value'), defaultNote));
        });
        field.addEventListener('input', () => this.handleNoteTyping(container, field));
        field.addEventListener('blur', () => this.handleNoteBlur(container, field));
        field.addEventListener('keydown', (event) => this.handleNoteKey(container, field, event));
        field.addEventListener('wheel', (event) => this.handleNoteWheel(container, event), { passive: false });
    },

    handleNoteTyping(container, field) {
        const value = this.parseNoteInput(container, field.value.toUpperCase());
        if (value !== null) {
            // The watcher then rewrites the field in its canonical form.
            this.typedNotes.set(container, value);
            container.setAttribute('data-value', String(value));
            field.classList.remove('invalid');
            field.removeAttribute('aria-invalid');
        } else if (field.value !== '') {
            field.classList.add('invalid');
            field.setAttribute('aria-invalid', 'true');
        }
    },

    handleNoteBlur(container, field) {
        this.typedNotes.delete(container);
        const value = this.parseNoteInput(container, field.value.toUpperCase());
        if (value === null) {
            // Typing may have written values on the way ("2" on the way to "20"); none of them was
            // reported, so the field goes back to the value the page last heard of.
            const reported =
                this.reportedNotes.get(container) ??
                this.safeParseInt(container.getAttribute('data-value'), defaultNote);
            container.setAttribute('data-value', String(reported));
            this.showNoteValue(container, reported);
            return;
        }
        // Leaving a field whose value was already reported (by an arrow key, or untouched) reports nothing.
        if (value === this.reportedNotes.get(container)) {
            container.setAttribute('data-value', String(value));
            this.showNoteValue(container, value);
            return;
        }
        this.commitNote(container, value);
    },

    stepNote(container, direction, large) {
        const { min, max, large: largeStep } = this.noteInputBounds(container);
        const current = this.safeParseInt(container.getAttribute('data-value'), defaultNote);
        this.commitNote(container, clamp(current + direction * (large ? largeStep : 1), min, max));
    },

    handleNoteKey(container, field, event) {
        if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
            event.preventDefault();
            this.stepNote(container, event.key === 'ArrowUp' ? 1 : -1, event.shiftKey);
        } else if (event.key === 'Enter') {
            event.preventDefault();
            field.blur();
        }
    },

    handleNoteWheel(container, event) {
        event.preventDefault();
        const direction = wheelDirection(event);
        if (direction !== 0) this.stepNote(container, direction, event.shiftKey);
    },

    /** Double-click: back to `fallback`, the default note, within the input's bounds. */
    resetNote(control, fallback, reset) {
        const { min, max } = this.noteInputBounds(control);
        this.commitNote(control, clamp(this.safeParseInt(fallback, defaultNote), min, max), reset);
    },
};
