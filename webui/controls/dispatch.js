// The document-wide listeners: each hands its event to the control kind under it.
import { dispatch, dragThreshold, freshDragState, wheelDirection } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const dispatchMethods = {
    /** Mouse press: starts a knob or slider drag (a slider body's press waits, see `deferSliderJump`). */
    handleMouseDown(event) {
        // Only the main button: another one opens menus that swallow the release, leaving a drag behind.
        if (event.button !== 0) return;
        const target = event.target;
        if (!(target instanceof Element) || target.closest('.range-shift, .toggle-btn')) return;
        const knob = target.closest('.knob');
        if (knob) {
            this.dragState = {
                ...freshDragState(this.dragState.pendingJump),
                isDragging: true,
                element: knob,
                type: 'knob',
            };
            this.handleKnobMove(knob, event.clientX, event.clientY);
            return;
        }
        const slider = target.closest('.slider');
        if (!slider) return;
        const hit = this.beginSliderDrag(slider, target, event.clientX);
        if (hit === 'min' || hit === 'max') this.handleRangeSliderMove(slider, event.clientX, hit);
        else if (hit !== 'shift') this.deferSliderJump(slider, event.clientX);
    },

    /** Mouse move: the `grab` hint over shiftable ranges, and the drag itself. */
    handleMouseMove(event) {
        if (!this.dragState.isDragging) {
            const target = event.target instanceof Element ? event.target : null;
            const hovered = target?.closest('.slider.range[data-shiftable]');
            const onShiftButton = Boolean(target?.closest('.range-shift'));
            for (const range of document.querySelectorAll('.slider.range[data-shiftable]')) {
                const grab = range === hovered && !onShiftButton && this.isInRangeMiddle(range, event.clientX);
                range.classList.toggle('grab', grab);
            }
            return;
        }
        // No button held: the release went elsewhere (outside the window, or the drag was a touch's).
        if (event.buttons === 0) {
            this.dragState = freshDragState(this.dragState.pendingJump);
            return;
        }
        const pending = this.dragState.pendingJump;
        if (pending && pending.slider === this.dragState.element) {
            if (Math.abs(event.clientX - pending.clientX) <= dragThreshold) return;
            this.cancelPendingJump();
        }
        this.dragTo(event.clientX, event.clientY);
    },

    /** Mouse release: the drag ends (a waiting jump still fires). */
    handleMouseUp() {
        this.dragState = freshDragState(this.dragState.pendingJump);
    },

    /** Touch start: like a press, but a slider's body moves at once and the page's gesture is cancelled. */
    handleTouchStart(event) {
        const touch = event.touches[0];
        const target = event.target;
        if (!touch || !(target instanceof Element) || target.closest('.range-shift, .toggle-btn')) return;
        const knob = target.closest('.knob');
        const slider = knob ? null : target.closest('.slider');
        if (!knob && !slider) return;
        event.preventDefault();
        this.cancelPendingJump();
        if (knob) {
            this.dragState = { ...freshDragState(), isDragging: true, element: knob, type: 'knob' };
            this.handleKnobMove(knob, touch.clientX, touch.clientY);
            return;
        }
        const hit = this.beginSliderDrag(slider, target, touch.clientX);
        if (hit !== 'shift') this.dragTo(touch.clientX, touch.clientY);
    },

    /** Touch move: follows the first touch point while a slider or knob is dragged. */
    handleTouchMove(event) {
        const touch = event.touches[0];
        if (!this.dragState.isDragging || !touch) return;
        event.preventDefault();
        this.dragTo(touch.clientX, touch.clientY);
    },

    /** Touch end or cancel: the drag ends. */
    handleTouchEnd() {
        this.dragState = freshDragState(this.dragState.pendingJump);
    },

    /** Click: shift buttons, toggles, radio buttons, lists and knobs; other open lists then close. */
    handleClick(event) {
        const target = event.target;
        if (!(target instanceof Element)) return;
        const shiftButton = target.closest('.range-shift');
        const shiftRange = shiftButton?.closest('.slider.range');
        if (shiftRange) {
            this.handleRangeShiftClick(shiftRange, shiftButton, event.shiftKey);
            return;
        }
        let control = null;
        const toggle = target.closest('.toggle-btn');
        const radio = target.closest('.radio-btn');
        const radioGroup = radio?.closest('.radio-group');
        const trigger = target.closest('.dropdown-trigger');
        const item = target.closest('.dropdown-item');
        const knob = target.closest('.knob');
        if (toggle) {
            this.handleToggleClick(toggle);
            control = toggle;
        } else if (radioGroup) {
            this.handleRadioClick(radio, radioGroup);
            control = radioGroup;
        } else if (trigger) {
            const dropdown = trigger.closest('.dropdown');
            if (dropdown) this.handleDropdownTriggerClick(dropdown);
            return;
        } else if (item) {
            this.handleDropdownItemClick(item);
            return;
        } else if (knob) {
            // The press already set the knob; a click only reports a value that is still different.
            const value = this.knobValueAt(knob, event.clientX, event.clientY);
            if (value !== this.readSlider(knob).value) this.commitValue(knob, value);
            control = knob;
        } else {
            control = target.closest('.slider');
        }
        if (control && !control.closest('.dropdown')) this.closeAllDropdowns();
    },

    /** Double-click: the control under the pointer goes back to its default (`data-default`). */
    handleDoubleClick(event) {
        this.cancelPendingJump();
        const target = event.target;
        if (!(target instanceof Element) || target.closest('.range-shift, .dropdown-extras')) return;
        const control = target.closest('.slider, .knob, .dropdown, .radio-group, .midi-note-input') ?? target;
        const classes = control.classList;
        const reset = { isDefault: true };
        if (classes.contains('slider') && classes.contains('range')) {
            this.resetRange(control, reset);
            return;
        }
        const fallback = control.getAttribute('data-default');
        if (fallback === null || fallback === '') return;
        if (classes.contains('slider') || classes.contains('knob')) this.resetSlider(control, fallback, reset);
        else if (classes.contains('midi-note-input')) this.resetNote(control, fallback, reset);
        else if (classes.contains('dropdown')) this.resetList(control, fallback, reset);
        else if (classes.contains('radio-group')) this.resetRadio(control, fallback, reset);
        else if (control.matches('input, textarea, select')) {
            control.value = fallback;
            control.dispatchEvent(new Event('input', { bubbles: true }));
            control.dispatchEvent(new Event('change', { bubbles: true }));
            dispatch(control, 'defaultReset', { value: fallback, isDefault: true });
        }
    },

    /** Wheel over a slider, knob or radio group: one step per event; the page does not scroll. */
    handleWheel(event) {
        const target = event.target instanceof Element ? event.target : null;
        const control = target?.closest('.slider, .knob, .radio-group');
        if (!control) return;
        event.preventDefault();
        const direction = wheelDirection(event);
        if (direction === 0) return;
        if (control.classList.contains('radio-group')) this.handleRadioWheel(control, direction);
        else if (control.classList.contains('range')) this.handleRangeWheel(control, direction, event.clientX);
        else this.handleSliderWheel(control, direction);
    },

    /** Keys on the focused control: buttons, toggles, radio groups, sliders, ranges, knobs and lists. */
    handleKeyDown(event) {
        const target = event.target instanceof Element ? event.target : null;
        if (!target || target.closest('.midi-note-input')) return;
        const control = target.closest('.dropdown-trigger, .dropdown, .slider, .knob, .radio-group, .toggle-btn, .btn');
        if (!control) return;
        let handled;
        if (control.matches('.dropdown-trigger, .dropdown'))
            handled = this.handleListKey(control.closest('.dropdown'), event.key);
        else if (control.classList.contains('radio-group'))
            handled = this.handleRadioKey(control, event.key, target.closest('.radio-btn'));
        else if (control.classList.contains('slider') && control.classList.contains('range'))
            handled = this.handleRangeKey(control, event.key);
        else if (control.matches('.slider, .knob')) handled = this.handleSliderKey(control, event.key);
        else handled = this.handleButtonKey(control, event.key);
        if (handled) event.preventDefault();
    },
};
