// dialogs.js: the modal dialogs of Vorn's plug-in pages, the page's own (opened by id) and those built
// here (alerts and confirmations). Dialogs stack: Escape ends the topmost, Tab goes round inside it and
// the focus cannot leave it; closing one gives the focus back to where it was before it opened.

/** A dialog is taken from the page this long after it closes, so the theme can fade it out (ms). */
const modalRemoveDelay = 300;

const focusableSelector = 'button, input, textarea, select, [tabindex]:not([tabindex="-1"])';

/**
 * Moves the focus one stop round `elements` (a dialog's tab stops), forwards or with Shift backwards, wrapping
 * at either end; from outside them, Tab enters at the first and Shift+Tab at the last.
 */
export function cycleFocus(elements, backwards) {
    if (elements.length === 0) return;
    const current = elements.indexOf(document.activeElement);
    const next = backwards
        ? current <= 0
            ? elements.length - 1
            : current - 1
        : current < 0 || current === elements.length - 1
          ? 0
          : current + 1;
    elements[next].focus();
}

export class Dialogs {
    constructor() {
        this.stack = [];
        this.counter = 0;
    }

    /** Keeps the focus inside the open dialog, whatever outside it would take it. */
    listen() {
        document.addEventListener('focusin', (event) => this.keepFocusInModal(event));
        document.addEventListener('mousedown', (event) => this.keepFocusOnOverlayPress(event));
    }

    /** Opens the dialog with `id`: shown, its first focusable element focused, Escape ends it. */
    openModal(id) {
        const overlay = document.getElementById(id);
        if (!overlay) return;
        if (this.stack.some((open) => open.overlay === overlay)) {
            this.focusableIn(overlay)[0]?.focus();
            return;
        }
        const entry = {
            overlay,
            returnFocus: document.activeElement instanceof HTMLElement ? document.activeElement : null,
            onKey: (event) => this.handleModalKey(entry, event),
        };
        this.stack.push(entry);
        overlay.classList.add('active');
        document.addEventListener('keydown', entry.onKey);
        this.focusableIn(overlay)[0]?.focus();
    }

    /** Closes the dialog with `id` and empties its form errors; an unknown id does nothing. */
    closeModal(id) {
        const overlay = document.getElementById(id);
        if (overlay) this.closeModalElement(overlay);
    }

    /**
     * Closes one dialog. Its Escape listener goes with it, so a later Escape cannot end a dialog that
     * was already closed; the focus goes back to where it was before the dialog opened.
     */
    closeModalElement(overlay) {
        const wasActive = overlay.classList.contains('active');
        overlay.classList.remove('active');
        overlay.querySelectorAll('.form-error').forEach((element) => {
            element.textContent = '';
        });
        const position = this.stack.findIndex((entry) => entry.overlay === overlay);
        if (position < 0) return;
        const [entry] = this.stack.splice(position, 1);
        document.removeEventListener('keydown', entry.onKey);
        const focusWasInside = overlay.contains(document.activeElement) || document.activeElement === document.body;
        if (wasActive && focusWasInside && entry.returnFocus?.isConnected) entry.returnFocus.focus();
    }

    focusableIn(container) {
        return [...container.querySelectorAll(focusableSelector)].filter((element) => !element.disabled);
    }

    topModal() {
        return this.stack[this.stack.length - 1] ?? null;
    }

    /** Escape ends the topmost dialog; Tab and Shift+Tab go round inside it. */
    handleModalKey(entry, event) {
        if (this.topModal() !== entry) return;
        if (event.key === 'Escape') {
            event.preventDefault();
            this.endModal(entry.overlay);
        } else if (event.key === 'Tab') {
            event.preventDefault();
            cycleFocus(this.focusableIn(entry.overlay), event.shiftKey);
        }
    }

    /** Brings the focus back into the open dialog when something outside it takes it. */
    keepFocusInModal(event) {
        const entry = this.topModal();
        if (!entry || !(event.target instanceof Node) || entry.overlay.contains(event.target)) return;
        this.focusableIn(entry.overlay)[0]?.focus();
    }

    /** A press on the open dialog's overlay (outside the box) leaves the focus inside the dialog. */
    keepFocusOnOverlayPress(event) {
        const entry = this.topModal();
        if (entry && event.target === entry.overlay) event.preventDefault();
    }

    /** Ends a dialog as its own close button does. */
    endModal(overlay) {
        const end = overlay.vornEndModal;
        if (end) end();
        else this.closeModalElement(overlay);
    }

    /** A dialog id no element has yet: "modal-" and the time, with a counter when the time is taken. */
    uniqueModalId() {
        const base = `modal-${Date.now()}`;
        let id = base;
        while (document.getElementById(id)) id = `${base}-${++this.counter}`;
        return id;
    }

    /** Builds a dialog from `options` at the end of the body and answers its overlay, not yet open. */
    createModal(options = {}) {
        const {
            id = this.uniqueModalId(),
            title = 'Modal',
            body = '',
            buttons = [],
            size = 'md',
            closeOnOverlayClick = true,
        } = options;
        const make = (tag, className, text) => {
            const element = document.createElement(tag);
            if (className) element.className = className;
            if (text !== undefined) element.textContent = text;
            return element;
        };
        const overlay = make('div', 'modal-overlay');
        overlay.id = id;
        const modal = make('div', `modal modal-${size}`);
        modal.setAttribute('role', 'dialog');
        modal.setAttribute('aria-modal', 'true');
        const header = make('div', 'modal-header');
        const titleElement = make('div', 'modal-title', String(title));
        titleElement.id = `${id}-title`;
        modal.setAttribute('aria-labelledby', titleElement.id);
        const close = make('button', 'modal-close', '\u00d7');
        close.type = 'button';
        close.setAttribute('data-modal-close', id);
        close.setAttribute('aria-label', 'Close');
        header.append(titleElement, close);
        const bodyElement = make('div', 'modal-body');
        bodyElement.innerHTML = body;
        const footer = make('div', 'modal-footer');
        for (const entry of buttons) {
            const button = make('button', ['btn', entry.class].filter(Boolean).join(' '), String(entry.label ?? ''));
            button.type = 'button';
            button.setAttribute('data-modal-action', entry.action ?? '');
            if (entry.primary) button.setAttribute('data-primary', 'true');
            footer.append(button);
        }
        modal.append(header, bodyElement, footer);
        overlay.append(modal);
        overlay.addEventListener('click', (event) => {
            if (event.target === overlay) {
                if (overlay.vornOverlayClick) overlay.vornOverlayClick();
                else if (closeOnOverlayClick) this.closeModalElement(overlay);
                return;
            }
            const button =
                event.target instanceof Element
                    ? event.target.closest('[data-modal-close], [data-modal-action]')
                    : null;
            if (!button || !overlay.contains(button)) return;
            const action = button.hasAttribute('data-modal-close') ? 'close' : button.getAttribute('data-modal-action');
            if (overlay.vornAction) overlay.vornAction(action);
            else if (action === 'close') this.closeModalElement(overlay);
        });
        document.body.append(overlay);
        return overlay;
    }

    /** Gives a built dialog one ending: closed, taken from the page a little later, then `after`. */
    finishOnce(overlay, after = () => {}) {
        let finished = false;
        return (...answer) => {
            if (finished) return;
            finished = true;
            this.closeModalElement(overlay);
            setTimeout(() => overlay.remove(), modalRemoveDelay);
            after(...answer);
        };
    }

    /** Shows an alert at once and answers its overlay; every way of closing it acts as its button. */
    showAlert(options = {}) {
        const { title = 'Alert', message = '', type = 'info', buttonLabel = 'OK' } = options;
        const overlay = this.createModal({
            title,
            size: 'sm',
            closeOnOverlayClick: true,
            body: '',
            buttons: [{ label: buttonLabel, action: 'close', primary: true }],
        });
        const alert = document.createElement('div');
        alert.className = `alert alert-${type}`;
        alert.textContent = String(message);
        overlay.querySelector('.modal-body').append(alert);
        const finish = this.finishOnce(overlay);
        overlay.vornEndModal = finish;
        overlay.vornOverlayClick = finish;
        overlay.vornAction = (action) => {
            if (action === 'close') finish();
        };
        this.openModal(overlay.id);
        return overlay;
    }

    /** Shows a confirmation at once; answers true for OK and false for Cancel, close or Escape. */
    showConfirm(options = {}) {
        const { title = 'Confirm', message = '', confirmLabel = 'OK', cancelLabel = 'Cancel' } = options;
        return new Promise((resolve) => {
            const overlay = this.createModal({
                title,
                size: 'sm',
                closeOnOverlayClick: false,
                body: '',
                buttons: [
                    { label: cancelLabel, action: 'cancel' },
                    { label: confirmLabel, action: 'confirm', primary: true },
                ],
            });
            const alert = document.createElement('div');
            alert.className = 'alert alert-info';
            alert.textContent = String(message);
            overlay.querySelector('.modal-body').append(alert);
            const finish = this.finishOnce(overlay, resolve);
            overlay.vornEndModal = () => finish(false);
            overlay.vornOverlayClick = () => {};
            overlay.vornAction = (action) => {
                if (action === 'confirm') finish(true);
                else if (action === 'cancel' || action === 'close') finish(false);
            };
            this.openModal(overlay.id);
        });
    }
}
