// Reading numbers from attributes and rounding them, the same for the controls and the page.

/** The number in `text`, or `fallback` for null, undefined, empty, unparsable or infinite text. */
export function parseNumber(text, fallback = 0) {
    if (text === null || text === undefined || text === '') return fallback;
    const value = Number.parseFloat(text);
    return Number.isFinite(value) ? value : fallback;
}

/** The decimal integer in `text`, or `fallback` for null, undefined, empty or unparsable text. */
export function parseInteger(text, fallback = 0) {
    if (text === null || text === undefined || text === '') return fallback;
    const value = Number.parseInt(text, 10);
    return Number.isNaN(value) ? fallback : value;
}

/** The number in attribute `name` of `element`, or `fallback`. */
export function readNumber(element, name, fallback) {
    return parseNumber(element.getAttribute(name), fallback);
}

/** `value` to four decimals: what a value stepped in floating point is kept as. */
export function round4(value) {
    return Math.round(value * 10000) / 10000;
}
