// Placement: the compact view's places for the controls that move, and the expanded view.
import { callNative } from '../common/native.js';
import { byId, container } from './dom.js';

/** The movable controls: { element, marker, pitched, drums } (ids of their compact places, or null). */
let compactPlaces = [];

/** Movable controls: id, the element that moves, its place for a pitched and for a drum voice. */
const placeTable = [
    ['model-dropdown', (element) => element, 'slot-model', 'slot-model'],
    ['noteMinMax', (element) => element, 'slot-noterange', null],
    ['variation', (element) => element, 'slot-pitch-variation', 'slot-drum-variation'],
    ['density', (element) => element, 'slot-pitch-density', 'slot-drum-density'],
    ['kit-dropdown', (element) => element, null, 'slot-kit'],
    ['lock', (element) => element, null, 'slot-lock'],
    // Bar Boundary moves with its chip group (Keep beside it), which colours it when on.
    ['barboundary', (element) => element.closest('.chip-group') ?? element, null, 'slot-barboundary'],
    ['fourfloor', (element) => element, null, 'slot-fourfloor'],
];

export function buildCompactPlaces() {
    compactPlaces = [];
    for (const [id, pick, pitched, drums] of placeTable) {
        const control = byId(id);
        if (!control) continue;
        const element = pick(control);
        const marker = document.createComment(id);
        element.before(marker);
        compactPlaces.push({ element, marker, pitched, drums });
    }
}

export function placeControls() {
    const expanded = container?.classList.contains('expanded') === true;
    const drums = container?.classList.contains('counter-drums') === true;
    for (const { element, marker, pitched, drums: drumPlace } of compactPlaces) {
        const place = expanded ? null : byId(drums ? drumPlace : pitched);
        if (place) {
            if (element.parentNode !== place) place.append(element);
        } else if (marker.nextSibling !== element) {
            marker.after(element);
        }
    }
}

export function requestWindowSize() {
    callNative('setExpandedView', container?.classList.contains('expanded') === true).catch((error) =>
        console.error('Error resizing window:', error),
    );
}

export function setExpandedView(expanded) {
    container?.classList.toggle('expanded', expanded === true);
    const toggle = byId('expandView');
    if (toggle) toggle.dataset.toggle = String(expanded === true);
    placeControls();
    requestWindowSize();
}
