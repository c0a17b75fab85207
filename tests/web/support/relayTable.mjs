// The 47 relays of the editor's page, for the browser tests that run through all of them (against the
// stand-in native side and against the real editor).
// Transcribed from the page's control table and the parameters' ranges: the relay, the
// control, the attribute it shows the value in, a host value (plain) with what the control then shows,
// and a user change (the event's detail) with the plain value the parameter then takes.
const slider = (relay, host, shown, user, taken) => ({ relay, control: relay, event: 'change', attribute: 'data-value', host, shown, detail: { value: user }, taken });
const range = (relay, control, end, host, user) => ({
    relay, control, event: 'change', attribute: end === 'min' ? 'data-value-min' : 'data-value-max', host, shown: String(host),
    detail: end === 'min' ? { valueMin: user } : { valueMax: user }, taken: user,
});
const note = (relay, host, user) => ({ relay, control: relay, event: 'change', attribute: 'data-value', host, shown: String(host), detail: { value: user }, taken: user });
const toggle = (relay, host) => ({ relay, control: relay, event: 'toggle', attribute: 'data-toggle', host, shown: String(host), detail: { enabled: !host }, taken: !host });
const list = (relay, control, host, user) => ({ relay, control, event: 'change', attribute: 'data-value', host, shown: String(host), detail: { value: String(user) }, taken: user });
export const relayTable = [
    slider('continuity', 0.55, '55', 42, 0.42),
    slider('topp', 0.55, '0.55', 0.37, 0.37),
    slider('temperature', 1.23, '1.2', 1.7, 1.7),
    slider('variation', 0.75, '75', 10, 0.1),
    slider('lock', 0.33, '0.35', -0.5, -0.5),
    slider('repeat', -0.2, '-0.2', 0.65, 0.65),
    slider('density', 0.6, '60', 85, 0.85),
    slider('playeverybar', 4, '4', 6, 6),
    slider('shiftbar', 3, '3', 7, 7),
    slider('maxpoly', 5, '5', 8, 8),
    slider('inversion', 2, '2', 3, 3),
    slider('velocitylo', 50, '50', 70, 70),
    slider('velocitymid', 90, '90', 110, 110),
    slider('velocityhi', 120, '120', 101, 101),
    ...['bd', 'sd', 'ch', 'oh', 'pc1', 'pc2'].map((drum, i) => slider(`minvel${drum}`, 10 + i, String(10 + i), 20 + i, 20 + i)),
    range('minduration', 'durationMinMax', 'min', 3, 5),
    range('maxduration', 'durationMinMax', 'max', 12, 9),
    range('minnote', 'noteMinMax', 'min', 40, 36),
    range('maxnote', 'noteMinMax', 'max', 84, 96),
    ...[['bd', 36], ['sd', 38], ['ch', 42], ['oh', 46], ['lt', 43], ['mt', 47], ['ht', 50], ['rs', 37], ['cp', 39],
        ['cb', 56], ['cy', 49]].map(([drum, initial]) => note(`note${drum}`, initial + 2, initial + 5)),
    note('learnchannel', 5, 9),
    toggle('norest', true),
    toggle('acidstyle', true),
    toggle('fourfloor', true),
    toggle('barboundary', false),
    toggle('keepbars', true),
    toggle('chordhold', false),
    list('model', 'model-dropdown', 2, 1),
    list('exportbars', 'exportbars', 4, 1),
    list('scalemode', 'scalemode', 3, 1),
    list('learnmode', 'learnmode', 1, 0),
    list('drumkit', 'kit-dropdown', 2, 1),
];
