// What the page's parts share of the document: the container whose classes carry the page's state, and
// small helpers for the elements they fill in.

/** The page's outermost element; its classes say which model, view and scale mode are shown. */
export const container = document.querySelector('.container');

export const emDash = '\u2014';

export const byId = (id) => document.getElementById(id);

export function setText(id, text) {
    const element = byId(id);
    if (element) element.textContent = text;
}

export function menuItem(text, index) {
    const item = document.createElement('div');
    item.className = 'dropdown-item';
    item.textContent = text;
    item.dataset.value = String(index);
    return item;
}
