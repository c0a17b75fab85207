// The document-wide listeners: each finds the control kind under its event and calls that kind's hook.
//
// A kind is an object with a `selector` and the hooks it implements (see vorn.js for the list). The
// kinds come in one ordered list, those that sit inside others first: for an event, the first kind in
// that order that implements the hook and whose selector matches the target or one of its ancestors
// gets it. A hook set to null takes the event and does nothing with it, so the kind around it never
// sees it (a press on a toggle chip does not move the slider the chip sits in).
import { cancelDeferredPress, dragThreshold, endDrag, wheelDirection } from './core.js';

/** The kind `hook` goes to for an event on `target`, and the element it matched; null when none. */
export function kindUnder(kinds, target, hook) {
    if (!(target instanceof Element)) return null;
    for (const kind of kinds) {
        if (!(hook in kind)) continue;
        const element = target.closest(kind.selector);
        if (element) return { kind, element };
    }
    return null;
}

/** The first kind that implements `hook` and whose selector `element` itself matches, or null. */
export function kindOf(kinds, element, hook) {
    return kinds.find((kind) => kind[hook] && element.matches(kind.selector)) ?? null;
}

/** Hands the document's input events to the control kinds of `ui`. Main thread only. */
export class ControlEvents {
    constructor(ui, kinds) {
        this.ui = ui;
        this.kinds = kinds;
    }

    /** Registers the document listeners. */
    listen() {
        const on = (type, handler, options) => document.addEventListener(type, handler.bind(this), options);
        on('click', this.handleClick);
        on('dblclick', this.handleDoubleClick);
        on('mousedown', this.handleMouseDown);
        on('mousemove', this.handleMouseMove);
        on('mouseup', this.handleRelease);
        // Not passive: a touch on a slider or knob cancels the page's own gestures.
        on('touchstart', this.handleTouchStart, { passive: false });
        on('touchmove', this.handleTouchMove, { passive: false });
        on('touchend', this.handleRelease);
        // A cancelled touch (the system took the gesture) ends its drag as a lifted one does.
        on('touchcancel', this.handleRelease);
        on('keydown', this.handleKeyDown);
        on('focusout', this.handleFocusOut);
        on('wheel', this.handleWheel, { passive: false });
    }

    under(target, hook) {
        return kindUnder(this.kinds, target, hook);
    }

    /** Mouse press with the main button: the kind under it may start a drag. */
    handleMouseDown(event) {
        // Another button opens menus that swallow the release, leaving a drag behind.
        if (event.button !== 0) return;
        const found = this.under(event.target, 'press');
        if (found?.kind.press)
            found.kind.press(this.ui, found.element, event, { x: event.clientX, y: event.clientY, touch: false });
    }

    /** Touch start: a press whose kind takes it cancels the page's gesture and any waiting press. */
    handleTouchStart(event) {
        const touch = event.touches[0];
        if (!touch) return;
        const found = this.under(event.target, 'press');
        if (!found?.kind.press) return;
        event.preventDefault();
        cancelDeferredPress(this.ui);
        found.kind.press(this.ui, found.element, event, { x: touch.clientX, y: touch.clientY, touch: true });
    }

    /** Mouse move: hover hints outside a drag, else the drag itself. */
    handleMouseMove(event) {
        const state = this.ui.dragState;
        if (!state.isDragging) {
            for (const kind of this.kinds) kind.hover?.(this.ui, event);
            return;
        }
        // No button held: the release went elsewhere (outside the window, or the drag was a touch's).
        if (event.buttons === 0) {
            endDrag(this.ui);
            return;
        }
        const pending = state.pendingJump;
        if (pending && pending.element === state.element) {
            if (Math.abs(event.clientX - pending.clientX) <= dragThreshold) return;
            cancelDeferredPress(this.ui);
        }
        this.dragTo(event.clientX, event.clientY);
    }

    /** Touch move: follows the first touch point while a control is dragged. */
    handleTouchMove(event) {
        const touch = event.touches[0];
        if (!this.ui.dragState.isDragging || !touch) return;
        event.preventDefault();
        this.dragTo(touch.clientX, touch.clientY);
    }

    dragTo(clientX, clientY) {
        const { element, kind } = this.ui.dragState;
        kind.drag(this.ui, element, clientX, clientY);
    }

    /** Mouse release, touch end or cancel: the drag ends (a waiting press still acts). */
    handleRelease() {
        endDrag(this.ui);
    }

    /** Click: the kind under it acts; when it acted on its control, every kind hears of it. */
    handleClick(event) {
        const found = this.under(event.target, 'click');
        if (!found?.kind.click?.(this.ui, found.element, event)) return;
        for (const kind of this.kinds) kind.controlClicked?.(this.ui, found.element);
    }

    /** Double-click: the control under the pointer goes back to its default. */
    handleDoubleClick(event) {
        cancelDeferredPress(this.ui);
        const found = this.under(event.target, 'doubleClick');
        found?.kind.doubleClick?.(this.ui, found.element, event);
    }

    /** Wheel over a kind that takes it: one notch at a time; the page does not scroll. */
    handleWheel(event) {
        const found = this.under(event.target, 'wheel');
        if (!found?.kind.wheel) return;
        event.preventDefault();
        const direction = wheelDirection(event);
        if (direction !== 0) found.kind.wheel(this.ui, found.element, direction, event);
    }

    /** Keys on the focused control; one its kind handled does nothing else. */
    handleKeyDown(event) {
        const found = this.under(event.target, 'keydown');
        if (found?.kind.keydown?.(this.ui, found.element, event)) event.preventDefault();
    }

    handleFocusOut(event) {
        const found = this.under(event.target, 'focusOut');
        found?.kind.focusOut?.(this.ui, found.element, event);
    }
}
