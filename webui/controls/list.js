// Lists (dropdowns): the menu, opening and fitting it into the window, choosing, keys and the default.
import { parseInteger } from '../common/numbers.js';
import { dispatch, idOf, nameFrom, readDefault } from './core.js';

/** Space kept to the window's edge, between trigger and menu, and the smallest menu height (px). */
const listMargin = 8;
const listGap = 5;
const listMinHeight = 60;

function itemsOf(dropdown) {
    return [...dropdown.querySelectorAll('.dropdown-item')];
}

function valueOf(dropdown) {
    return parseInteger(dropdown.getAttribute('data-value'), 0);
}

/** Keeps each list trigger's `--extras-width` equal to its extras' width, rounded up. */
function watchExtras() {
    const extras = document.querySelectorAll('.dropdown-extras');
    if (extras.length === 0 || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
        for (const entry of entries) {
            const trigger = entry.target.closest('.dropdown-trigger');
            const width = Math.ceil(entry.target.getBoundingClientRect().width);
            trigger?.style.setProperty('--extras-width', `${width}px`);
        }
    });
    extras.forEach((element) => observer.observe(element));
}

/** A list as a select-only combo box: the trigger, its list box of options, which one is selected. */
function describeList(dropdown) {
    const trigger = dropdown.querySelector('.dropdown-trigger');
    const menu = dropdown.querySelector('.dropdown-menu');
    const label = dropdown.querySelector('.ctl-label');
    if (trigger) {
        trigger.setAttribute('role', 'combobox');
        trigger.setAttribute('aria-haspopup', 'listbox');
        trigger.setAttribute('aria-expanded', String(dropdown.classList.contains('open')));
        nameFrom(trigger, label);
        // The label names the list; left in, it would be read again as part of the value.
        if (label && trigger.contains(label)) label.setAttribute('aria-hidden', 'true');
        if (menu) trigger.setAttribute('aria-controls', idOf(menu));
    }
    if (menu) {
        menu.setAttribute('role', 'listbox');
        nameFrom(menu, label);
    }
    for (const item of itemsOf(dropdown)) {
        item.setAttribute('role', 'option');
        item.setAttribute('aria-selected', String(item.classList.contains('selected')));
    }
}

/** Opens or closes a list, telling assistive technology which option the keys are on. */
function setOpen(dropdown, open) {
    dropdown.classList.toggle('open', open);
    const trigger = dropdown.querySelector('.dropdown-trigger');
    trigger?.setAttribute('aria-expanded', String(open));
    if (!open) trigger?.removeAttribute('aria-activedescendant');
}

/** Marks a list's selected item and shows its text; an index out of range changes nothing. */
function drawSelection(dropdown) {
    const items = itemsOf(dropdown);
    const index = valueOf(dropdown);
    if (index >= 0 && index < items.length) {
        items.forEach((item) => item.classList.remove('selected'));
        items[index].classList.add('selected');
        const selected = dropdown.querySelector('.dropdown-selected');
        if (selected) selected.textContent = items[index].textContent;
    }
    describeList(dropdown);
}

/** Closes every open list but `except`. */
function closeAll(except = null) {
    document.querySelectorAll('.dropdown.open').forEach((dropdown) => {
        if (dropdown !== except) setOpen(dropdown, false);
    });
}

/** Sizes an open list's menu to its room and opens it upwards when there is more room above. */
function fitMenu(dropdown) {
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
}

function highlight(dropdown, index) {
    const items = itemsOf(dropdown);
    items.forEach((item, position) => item.classList.toggle('highlighted', position === index));
    items[index]?.scrollIntoView?.({ block: 'nearest' });
    const trigger = dropdown.querySelector('.dropdown-trigger');
    if (trigger && items[index] && dropdown.classList.contains('open'))
        trigger.setAttribute('aria-activedescendant', idOf(items[index]));
    else trigger?.removeAttribute('aria-activedescendant');
}

function open(dropdown) {
    closeAll(dropdown);
    setOpen(dropdown, true);
    fitMenu(dropdown);
    highlight(dropdown, valueOf(dropdown));
}

/** Picks a list item: selected, shown in the trigger, the list's value, the list closed, reported. */
function pick(item, extra = {}) {
    const dropdown = item.closest('.dropdown');
    if (!dropdown) return;
    const items = itemsOf(dropdown);
    const index = items.indexOf(item);
    items.forEach((other) => other.classList.toggle('selected', other === item));
    const selected = dropdown.querySelector('.dropdown-selected');
    if (selected) selected.textContent = item.textContent;
    dropdown.setAttribute('data-value', String(index));
    setOpen(dropdown, false);
    describeList(dropdown);
    dispatch(dropdown, 'change', {
        value: index,
        itemValue: item.getAttribute('data-value') ?? '',
        text: item.textContent,
        ...extra,
    });
}

function handleKey(dropdown, key) {
    const items = itemsOf(dropdown);
    const isOpen = dropdown.classList.contains('open');
    const index = valueOf(dropdown);
    const marked = items.findIndex((item) => item.classList.contains('highlighted'));
    const highlighted = marked >= 0 ? marked : index;
    const count = items.length;
    if (key === 'Enter') {
        if (!isOpen) open(dropdown);
        else if (items[highlighted]) pick(items[highlighted]);
        return true;
    }
    if (key === 'Escape') {
        if (!isOpen) return false;
        setOpen(dropdown, false);
        highlight(dropdown, index);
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
    if (isOpen) highlight(dropdown, to);
    else pick(items[to]);
    return true;
}

export const listKind = {
    name: 'list',
    selector: '.dropdown',
    watches: ['data-value'],

    /** The extras present at start-up keep their trigger told of their width. */
    start() {
        watchExtras();
    },

    setup(ui, dropdown) {
        const trigger = dropdown.querySelector('.dropdown-trigger');
        if (trigger) trigger.tabIndex = 0;
        // Clicking an item must keep the focus inside the list, or losing it would close the list first.
        const menu = dropdown.querySelector('.dropdown-menu');
        if (menu && !menu.hasAttribute('tabindex')) menu.tabIndex = -1;
        if (dropdown.hasAttribute('data-value')) drawSelection(dropdown);
        else describeList(dropdown);
    },

    draw(ui, dropdown) {
        drawSelection(dropdown);
    },

    // Through the facade's name, which a page may wrap.
    redraw(ui, dropdown) {
        ui.updateDropdownSelection(dropdown);
    },

    /** Items added to a list get their roles. */
    contentAdded(ui, dropdown) {
        describeList(dropdown);
    },

    /** The trigger opens a closed list (closing every other) or closes an open one; an item is picked. */
    click(ui, dropdown, event) {
        if (event.target.closest('.dropdown-trigger')) {
            if (dropdown.classList.contains('open')) setOpen(dropdown, false);
            else open(dropdown);
            return false;
        }
        const item = event.target.closest('.dropdown-item');
        if (item) pick(item);
        return false;
    },

    /** A click on a control outside every list closes the open ones. */
    controlClicked(ui, control) {
        if (!control.closest('.dropdown')) closeAll();
    },

    keydown(ui, dropdown, event) {
        return handleKey(dropdown, event.key);
    },

    /** Double-click: the item at index `data-default` is chosen again; not from the trigger's extras. */
    doubleClick(ui, dropdown, event) {
        if (event.target.closest('.dropdown-extras')) return;
        const fallback = readDefault(dropdown);
        if (fallback === null) return;
        const items = itemsOf(dropdown);
        const index = parseInteger(fallback, -1);
        if (index >= 0 && index < items.length) pick(items[index], { isDefault: true });
    },

    /** Closes an open list when the focus leaves it. */
    focusOut(ui, dropdown, event) {
        if (!dropdown.classList.contains('open')) return;
        const next = event.relatedTarget;
        if (!(next instanceof Node) || !dropdown.contains(next)) setOpen(dropdown, false);
    },
};
