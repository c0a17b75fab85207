// Lists (dropdowns): the menu, opening and fitting it into the window, choosing, and keys.
import { dispatch, listGap, listMargin, listMinHeight } from './core.js';

/** Methods of the control framework (vorn.js), installed on its prototype. */
export const listMethods = {
    /** Keeps each list trigger's `--extras-width` equal to its extras' width, rounded up. */
    initializeDropdownExtras() {
        const extras = document.querySelectorAll('.dropdown-extras');
        if (extras.length === 0 || typeof ResizeObserver === 'undefined') return;
        this.extrasObserver = new ResizeObserver((entries) => {
            for (const entry of entries) {
                const trigger = entry.target.closest('.dropdown-trigger');
                const width = Math.ceil(entry.target.getBoundingClientRect().width);
                trigger?.style.setProperty('--extras-width', `${width}px`);
            }
        });
        extras.forEach((element) => this.extrasObserver.observe(element));
    },

    /** A list as a select-only combo box: the trigger, its list box of options, which one is selected. */
    describeList(dropdown) {
        const trigger = dropdown.querySelector('.dropdown-trigger');
        const menu = dropdown.querySelector('.dropdown-menu');
        const label = dropdown.querySelector('.ctl-label');
        if (trigger) {
            trigger.setAttribute('role', 'combobox');
            trigger.setAttribute('aria-haspopup', 'listbox');
            trigger.setAttribute('aria-expanded', String(dropdown.classList.contains('open')));
            this.nameFrom(trigger, label);
            // The label names the list; left in, it would be read again as part of the value.
            if (label && trigger.contains(label)) label.setAttribute('aria-hidden', 'true');
            if (menu) trigger.setAttribute('aria-controls', this.idOf(menu));
        }
        if (menu) {
            menu.setAttribute('role', 'listbox');
            this.nameFrom(menu, label);
        }
        for (const item of this.dropdownItems(dropdown)) {
            item.setAttribute('role', 'option');
            item.setAttribute('aria-selected', String(item.classList.contains('selected')));
        }
    },

    /** Opens or closes a list, telling assistive technology which option the keys are on. */
    setListOpen(dropdown, open) {
        dropdown.classList.toggle('open', open);
        const trigger = dropdown.querySelector('.dropdown-trigger');
        trigger?.setAttribute('aria-expanded', String(open));
        if (!open) trigger?.removeAttribute('aria-activedescendant');
    },

    /** Marks a list's selected item and shows its text; an index out of range changes nothing. */
    updateDropdownSelection(dropdown) {
        const items = this.dropdownItems(dropdown);
        const index = this.safeParseInt(dropdown.getAttribute('data-value'), 0);
        if (index >= 0 && index < items.length) {
            items.forEach((item) => item.classList.remove('selected'));
            items[index].classList.add('selected');
            const selected = dropdown.querySelector('.dropdown-selected');
            if (selected) selected.textContent = items[index].textContent;
        }
        this.describeList(dropdown);
    },

    dropdownItems(dropdown) {
        return [...dropdown.querySelectorAll('.dropdown-item')];
    },

    /** Opens a closed list (closing every other) or closes an open one. */
    handleDropdownTriggerClick(dropdown) {
        if (dropdown.classList.contains('open')) {
            this.setListOpen(dropdown, false);
            return;
        }
        this.openDropdown(dropdown);
    },

    openDropdown(dropdown) {
        this.closeAllDropdowns(dropdown);
        this.setListOpen(dropdown, true);
        this.fitDropdownMenu(dropdown);
        this.highlightItem(dropdown, this.safeParseInt(dropdown.getAttribute('data-value'), 0));
    },

    /** Closes every open list but `except`. */
    closeAllDropdowns(except = null) {
        document.querySelectorAll('.dropdown.open').forEach((dropdown) => {
            if (dropdown !== except) this.setListOpen(dropdown, false);
        });
    },

    /** Sizes an open list's menu to its room and opens it upwards when there is more room above. */
    fitDropdownMenu(dropdown) {
        const menu = dropdown.querySelector('.dropdown-menu');
        if (!menu) return;
        // `drop-up` goes on the menu and on the list, so a stylesheet may select either.
        menu.classList.remove('drop-up');
        dropdown.classList.remove('drop-up');
        menu.style.maxHeight = '';
        const styleLimit = Number.parseFloat(getComputedStyle(menu).maxHeight);
        let wanted = menu.scrollHeight + 2;
        if (Number.isFinite(styleLimit)) wanted = Math.min(wanted, styleLimit);
        const rect = (dropdown.querySelector('.dropdown-trigger') ?? dropdown).getBoundingClientRect();
        const below = window.innerHeight - rect.bottom - listGap - listMargin;
        const above = rect.top - listGap - listMargin;
        const up = wanted > below && above > below;
        menu.classList.toggle('drop-up', up);
        dropdown.classList.toggle('drop-up', up);
        menu.style.maxHeight = `${Math.max(listMinHeight, Math.min(wanted, up ? above : below))}px`;
    },

    highlightItem(dropdown, index) {
        const items = this.dropdownItems(dropdown);
        items.forEach((item, position) => item.classList.toggle('highlighted', position === index));
        items[index]?.scrollIntoView?.({ block: 'nearest' });
        const trigger = dropdown.querySelector('.dropdown-trigger');
        if (trigger && items[index] && dropdown.classList.contains('open'))
            trigger.setAttribute('aria-activedescendant', this.idOf(items[index]));
        else trigger?.removeAttribute('aria-activedescendant');
    },

    /** Picks a list item: selected, shown in the trigger, the list's value, the list closed, reported. */
    handleDropdownItemClick(item, extra = {}) {
        const dropdown = item.closest('.dropdown');
        if (!dropdown) return;
        const items = this.dropdownItems(dropdown);
        const index = items.indexOf(item);
        items.forEach((other) => other.classList.toggle('selected', other === item));
        const selected = dropdown.querySelector('.dropdown-selected');
        if (selected) selected.textContent = item.textContent;
        dropdown.setAttribute('data-value', String(index));
        this.setListOpen(dropdown, false);
        this.describeList(dropdown);
        dispatch(dropdown, 'change', {
            value: index,
            itemValue: item.getAttribute('data-value') ?? '',
            text: item.textContent,
            ...extra,
        });
    },

    /** Closes an open list when the focus leaves it. */
    handleFocusOut(event) {
        const dropdown = event.target instanceof Element ? event.target.closest('.dropdown') : null;
        if (!dropdown || !dropdown.classList.contains('open')) return;
        const next = event.relatedTarget;
        if (!(next instanceof Node) || !dropdown.contains(next)) this.setListOpen(dropdown, false);
    },

    handleListKey(dropdown, key) {
        if (!dropdown) return false;
        const items = this.dropdownItems(dropdown);
        const isOpen = dropdown.classList.contains('open');
        const index = this.safeParseInt(dropdown.getAttribute('data-value'), 0);
        const marked = items.findIndex((item) => item.classList.contains('highlighted'));
        const highlighted = marked >= 0 ? marked : index;
        const count = items.length;
        if (key === 'Enter') {
            if (!isOpen) this.openDropdown(dropdown);
            else if (items[highlighted]) this.handleDropdownItemClick(items[highlighted]);
            return true;
        }
        if (key === 'Escape') {
            if (!isOpen) return false;
            this.setListOpen(dropdown, false);
            this.highlightItem(dropdown, index);
            return true;
        }
        // A value naming no item (a scale list at "Custom") steps in from the nearer end.
        const from = isOpen ? highlighted : index;
        const known = from >= 0 && from < count;
        const to = {
            ArrowUp: known ? (from - 1 + count) % count : count - 1,
            ArrowDown: known ? (from + 1) % count : 0,
            Home: 0,
            End: count - 1,
        }[key];
        if (to === undefined) return false;
        if (count === 0) return true;
        if (isOpen) this.highlightItem(dropdown, to);
        else this.handleDropdownItemClick(items[to]);
        return true;
    },

    /** Double-click: the item at index `fallback` is chosen again. */
    resetList(control, fallback, reset) {
        const items = this.dropdownItems(control);
        const index = this.safeParseInt(fallback, -1);
        if (index >= 0 && index < items.length) this.handleDropdownItemClick(items[index], reset);
    },
};
