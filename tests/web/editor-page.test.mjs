// The editor's page as the plug-in serves it: a native test host (build/tests/olvanto_editor_page_host)
// builds the real processor and editor with the web view headless, and the browser loads the page from the
// editor's own resource provider. The control tables below are written from the page's design, element by
// element; the checks walk them against the page the browser built.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openCheckedPage } from './support/browser.mjs';
import { webuiDir } from './support/modules.mjs';
import { startNativeHost } from './support/nativeHost.mjs';

let host;
let browser;
before(async () => {
    host = await startNativeHost('olvanto_editor_page_host');
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    await host?.close();
});

/** Opens the editor's page, without its page script, and waits until it has loaded with its fonts. `problems` are its console
    errors, page errors and failed requests, less the test browser's own request for the site's icon at
    the server's top, which no page of the plug-in asks for (the plug-in's web view makes none). */
async function openEditorPage() {
    const opened = await openCheckedPage(browser);
    const consoleErrors = [];
    const failedResponses = [];
    opened.page.on('console', (message) => {
        if (message.type() === 'error' && new URL(message.location().url || host.root).pathname !== '/favicon.ico') {
            consoleErrors.push(`console: ${message.text()} (${message.location().url})`);
        }
    });
    opened.page.on('response', (response) => {
        if (response.status() >= 400) failedResponses.push(`${response.status()} ${response.url()}`);
    });
    // The markup as served: the page script, which rearranges and fills it, runs in olvanto-editor.test.mjs.
    await opened.page.route('**/olvanto.js', (route) => route.fulfill({ contentType: 'text/javascript', body: '' }));
    await opened.page.goto(host.root);
    await opened.page.evaluate(() => document.fonts.ready);
    const problems = {
        get list() { return [...opened.problems.filter((line) => !line.startsWith('console:')), ...consoleErrors, ...failedResponses]; },
    };
    return { context: opened.context, page: opened.page, problems };
}

// ---- The relays the page binds (names as the editor registers them) -----------------------------------

const sliderRelays = [
    'velocitylo', 'velocitymid', 'velocityhi', 'continuity', 'minduration', 'maxduration', 'temperature', 'topp',
    'variation', 'lock', 'repeat', 'density', 'minnote', 'maxnote', 'minvelbd', 'minvelsd', 'minvelch', 'minveloh',
    'minvelpc1', 'minvelpc2', 'notebd', 'notesd', 'notech', 'noteoh', 'notelt', 'notemt', 'noteht', 'noters',
    'notecp', 'notecb', 'notecy', 'maxpoly', 'inversion', 'playeverybar', 'shiftbar', 'learnchannel',
];
const toggleRelays = ['norest', 'fourfloor', 'acidstyle', 'barboundary', 'keepbars', 'chordhold'];
const comboBoxRelays = ['model', 'exportbars', 'scalemode', 'learnmode', 'drumkit'];

// ---- The page's controls ---------------------------------------------------------------------------------
// Each entry: `sel` (an id, or a selector), `tag`, `cls` (the class attribute exactly), `attrs` (attribute
// values; true: present, null: absent), `label` (the control's label text), `text` (its own text),
// `help`, and `in` (a selector of an ancestor it must sit in).

const slider = (id, cls, label, min, max, step, value, help, extra = {}) => ({
    sel: `#${id}`, tag: 'DIV', cls, label, help,
    attrs: { 'data-min': min, 'data-max': max, 'data-step': step, 'data-value': value, 'data-default': value, ...extra },
});
const chip = (id, cls, text, help) => ({ sel: `#${id}`, tag: 'BUTTON', cls, text, help, attrs: { 'data-toggle': 'false' } });

const generation = [
    { sel: '#model-dropdown', tag: 'DIV', cls: 'dropdown', label: 'Model', selected: 'Select Model', in: '.g-cell.span-2',
        attrs: { 'data-value': '0', 'data-default': '0' }, help: 'Select which voice to follow and which voice to generate' },
    { sel: '#acidstyle', tag: 'BUTTON', cls: 'toggle-btn trigger-chip acid-chip', text: 'Acid', in: '#model-dropdown .dropdown-extras',
        attrs: { tabindex: '-1', 'data-toggle': 'false' }, help: 'Play as a TB-303 and an 808 or 909 do in acid songs' },
    slider('continuity', 'slider gen-ctl', 'Continuity', '0', '100', '1', '90',
        'How closely the generated part keeps to the longest stretch of the past the model knows: 100% follows its learned patterns; lower values mix in what shorter stretches suggest, freer and less memorised'),
    slider('topp', 'slider gen-ctl', 'Focus', '0.1', '1', '0.01', '1', 'Lower values stick to the most likely continuations'),
    slider('temperature', 'slider gen-ctl', 'Chaos', '0.1', '2', '0.1', '1', 'Higher values flatten the probabilities for more surprising choices'),
    slider('density', 'slider pat-ctl', 'Density', '0', '100', '1', '100', 'How many of the steps the counter may play on, dropping the least important ones first'),
    slider('playeverybar', 'slider marquee pat-ctl', 'Every', '1', '8', '1', '1', 'Only play every n-th bar',
        { 'data-template': "${rawValue == 1 ? 'Bar' : rawValue + ' Bars'}" }),
    slider('shiftbar', 'slider marquee pat-ctl', 'Bar Offset', '0', '8', '1', '0', 'Shift which bar is played when playing only every n-th bar'),
    slider('variation', 'slider var-ctl', 'Variation', '0', '100', '1', '30',
        'How often a step is chosen afresh. Lower values keep a groove: when the input comes around again, so does what was played to it. 100% chooses every step anew; at 0% the same notes come back'),
    { ...chip('barboundary', 'toggle-btn chip drum-out-ctl', 'Bar Boundary',
        'Start the drums afresh at every bar, so with low Variation each bar plays the same pattern'), in: '.gen-panel .chip-group.force-group' },
    { ...chip('keepbars', 'toggle-btn chip', 'Keep',
        'Keep Bars: once a bar of input has been heard whole, the same bar of input always gets the same bar back, at any Variation, until New Groove. Up to 16 bars are kept'), in: '.gen-panel .chip-group.force-group' },
    slider('lock', 'slider var-ctl drum-out-ctl swap-ctl', 'Lock', '-1', '1', '0.05', '0',
        "The drums in the input's range where it had a note a bar ago (the kick under a bass line, snare, toms and percussion under a melody): right makes them likelier there, left less likely, 0 leaves it to the drum model"),
    slider('repeat', 'slider var-ctl pitch-out-ctl', 'Repeat', '-1', '1', '0.05', '0', 'Repeat phrases from two bars before: right more, left less'),
    { sel: '#durationMinMax', tag: 'DIV', cls: 'slider range pat-ctl', label: 'Duration',
        attrs: { 'data-min': '1', 'data-max': '16', 'data-step': '1', 'data-value-min': '1', 'data-value-max': '16' },
        help: 'Shortest and longest generated note, in 16th steps' },
].map((entry) => ({ in: '.panel.global-panel.gen-panel', ...entry }));

const noteTemplate = "${['C','C#','D','D#','E','F','F#','G','G#','A','A#','B'][Math.round(rawValue) % 12]}${Math.floor(Math.round(rawValue) / 12) - 2}";
const voice = [
    { sel: '#noteMinMax', tag: 'DIV', cls: 'slider range pat-ctl melodic-ctl', label: 'Note Range', in: '.g-cell.span-2',
        attrs: { 'data-min': '0', 'data-max': '127', 'data-step': '1', 'data-value-min': '48', 'data-value-max': '72',
            'data-shiftable': true, 'data-shift-large': '12', 'data-template': noteTemplate },
        help: 'Lowest and highest generated note; notes outside are folded back by octaves. Drag the middle to move the whole range' },
    { sel: '#noteMinMax .slider-content > .range-shifts:last-child > .range-shift[data-dir="-1"]', tag: 'BUTTON', cls: 'range-shift',
        attrs: { tabindex: '-1' }, help: 'Move the range down a semitone, Shift+Click an octave' },
    { sel: '#noteMinMax .slider-content > .range-shifts:last-child > .range-shift[data-dir="1"]', tag: 'BUTTON', cls: 'range-shift',
        attrs: { tabindex: '-1' }, help: 'Move the range up a semitone, Shift+Click an octave' },
    slider('maxpoly', 'slider marquee pat-ctl melodic-ctl', 'Voices', '1', '10', '1', '1',
        'Notes played together: a chord of the scale with the generated note in it, chosen each bar to fit the input (the major scale on the root with Chromatic)'),
    slider('inversion', 'slider pat-ctl melodic-ctl', 'Inversion', '0', '3', '1', '0',
        "Which note of the chord is lowest at first; after that each chord moves from the one before by the least, and near the range's ends takes the nearest inversion that fits",
        { 'data-template': "${['Root', '1st', '2nd', '3rd'][Math.round(rawValue)]}" }),
    slider('velocitylo', 'slider vel-slider gen-ctl', 'Vel Low', '0', '127', '1', '64', 'Velocity of unaccented notes'),
    slider('velocitymid', 'slider vel-slider gen-ctl', 'Vel Mid', '0', '127', '1', '100', 'Velocity of lightly accented notes'),
    slider('velocityhi', 'slider vel-slider gen-ctl', 'Vel High', '0', '127', '1', '127', 'Velocity of strongly accented notes'),
    { sel: '.voice-panel .chip-group.force-group', tag: 'DIV', cls: 'chip-group force-group', help: 'Constraints for the generated voice' },
    { ...chip('norest', 'toggle-btn chip', 'No Rest', 'Never generate rests'), in: '.voice-panel .chip-group.force-group' },
    { ...chip('fourfloor', 'toggle-btn chip drum-out-ctl swap-ctl', 'Force', 'Force kick on every beat and snare on 2 and 4 (drum output only)'),
        in: '.voice-panel .chip-group.force-group' },
    { ...chip('chordhold', 'toggle-btn chip pitch-out-ctl', 'Hold',
        "Hold the chord's voices until the chord changes or the bar ends, under the generated note's own rhythm; off, they play with every note"),
        in: '.voice-panel .chip-group.force-group' },
].map((entry) => ({ in: '.panel.global-panel.voice-panel', ...entry }));

const radio = (group, value, text, help, cls = 'radio-btn') =>
    ({ sel: `#${group} > button[data-value="${value}"]`, tag: 'BUTTON', cls, text, ...(help ? { help } : {}) });
const scale = [
    { sel: '#scale-keys', tag: 'DIV', cls: 'piano' },
    { sel: '#scale-keys > .piano-keys', tag: 'DIV', cls: 'piano-keys', text: '' },
    { sel: '#scale-dropdown', tag: 'DIV', cls: 'dropdown scale-dropdown', label: 'Scale', selected: 'Chromatic', in: '.scale-controls',
        attrs: { 'data-value': '0', 'data-default': null },
        help: 'The scale the generated notes are held to, centered on the root shown. Chromatic leaves them as they are' },
    { sel: '#scale-root', tag: 'SPAN', cls: 'trigger-badge scale-root', text: 'C', in: '#scale-dropdown .dropdown-extras' },
    { sel: '#scale-menu', tag: 'DIV', cls: 'dropdown-menu', in: '#scale-dropdown', attrs: { tabindex: '-1' } },
    { sel: '#scalemode', tag: 'DIV', cls: 'radio-group scale-modes', in: '.scale-controls .scale-row', attrs: { 'data-value': '0', 'data-default': '0' } },
    radio('scalemode', 0, 'Select', 'Select: click a key to move the scale to that root, choose the scale from the list'),
    radio('scalemode', 1, 'Edit', 'Edit: click keys to put them in or out of the scale; Shift+Click or double-click makes a key the root'),
    radio('scalemode', 2, 'Auto', 'Auto: the scale follows the notes coming in (not with a drum input)', 'radio-btn scale-auto'),
    radio('scalemode', 3, 'Learn', 'Learn: the scale is played in on the learn channel, as Auto or Edit beside it says'),
    { sel: '.scale-row > .learn-channel', tag: 'DIV', cls: 'learn-channel',
        help: 'The MIDI channel the scale is learned from in Learn mode; notes on it are not followed while learning' },
    { sel: '#learnmode', tag: 'DIV', cls: 'radio-group learn-modes', in: '.learn-channel', attrs: { 'data-value': '0', 'data-default': '0' } },
    radio('learnmode', 0, 'Auto', 'Learn Auto: hold a key for the root and press others to put them in or out of the scale; let go of the root to finish'),
    radio('learnmode', 1, 'Edit', 'Learn Edit: each key pressed goes in or out of the scale, until the mode changes; press the root to start over, and the next key is the root'),
    { sel: '#learnchannel', tag: 'DIV', cls: 'midi-note-input', in: '.learn-channel',
        attrs: { 'data-format': 'number', 'data-min': '1', 'data-max': '16', 'data-value': '16', 'data-default': '16' } },
    { sel: '#slot-noterange', tag: 'DIV', cls: 'g-cell compact-slot slot-noterange', text: '' },
    { sel: '#slot-pitch-variation', tag: 'DIV', cls: 'g-cell compact-slot slot-variation', text: '' },
    { sel: '#slot-pitch-density', tag: 'DIV', cls: 'g-cell compact-slot slot-density', text: '' },
].map((entry) => ({ in: '.panel.scale-panel.melodic-ctl', ...entry }));

const compactDrums = [
    ...['slot-kit', 'slot-drum-variation', 'slot-drum-density', 'slot-lock', 'slot-barboundary']
        .map((id, i) => ({ sel: `.compact-drums > .g-cell:nth-child(${i + 1})`, tag: 'DIV', cls: 'g-cell span-2', attrs: { id }, text: '' })),
    { sel: '.compact-drums > .g-cell:nth-child(6)', tag: 'DIV', cls: 'g-cell span-2', attrs: { id: null } },
    { sel: '#slot-fourfloor', tag: 'DIV', cls: 'chip-group force-group', in: '.compact-drums > .g-cell:nth-child(6)', text: '' },
].map((entry) => ({ in: '.panel.global-panel.compact-drums', ...entry }));

// The drum map's lane groups: family, drums (tag, name, note input id, default note, the drum's words in
// its help text) and the lane's threshold slider with its help.
const laneGroups = [
    ['core', [['BD', 'Bass Drum', 'notebd', 36, 'bass drum']], 'minvelbd',
        'Incoming bass drum hits (notes 35, 36) at or below this velocity are ignored'],
    ['core', [['SD', 'Snare Drum', 'notesd', 38, 'snare drum'], ['RS', 'Rim Shot', 'noters', 37, 'rim shot'], ['CP', 'Clap', 'notecp', 39, 'clap']],
        'minvelsd', 'Incoming snare hits (notes 37\u201340: side stick, snares, clap) at or below this velocity are ignored'],
    ['hats', [['CH', 'Closed Hat', 'notech', 42, 'closed hi-hat']], 'minvelch',
        'Incoming closed hi-hat hits (notes 42, 44 and the shakers) at or below this velocity are ignored'],
    ['hats', [['OH', 'Open Hat', 'noteoh', 46, 'open hi-hat']], 'minveloh', 'Incoming open hi-hat hits (note 46) at or below this velocity are ignored'],
    ['toms', [['LT', 'Low Tom', 'notelt', 43, 'low tom'], ['MT', 'Mid Tom', 'notemt', 47, 'mid tom'], ['HT', 'High Tom', 'noteht', 50, 'high tom']],
        'minvelpc1', 'Incoming tom & percussion hits at or below this velocity are ignored'],
    ['perc', [['CB', 'Cowbell', 'notecb', 56, 'cowbell'], ['CY', 'Cymbal', 'notecy', 49, 'cymbal']], 'minvelpc2',
        'Incoming cymbal and cowbell hits at or below this velocity are ignored'],
];
const drumMap = [
    { sel: '.drum-map > .panel-head > .panel-title', tag: 'SPAN', cls: 'panel-title', text: 'Drum Map' },
    { sel: '#kit-dropdown', tag: 'DIV', cls: 'dropdown kit-dropdown drum-out-ctl', label: 'Kit', selected: 'General', in: '.drum-map > .panel-head',
        attrs: { 'data-value': '0', 'data-default': null }, help: 'The drum model generated drums come from' },
    { sel: '#kit-menu', tag: 'DIV', cls: 'dropdown-menu', in: '#kit-dropdown' },
    { sel: '.drum-map > .panel-head > .panel-sub', tag: 'SPAN', cls: 'panel-sub', text: 'Output note \u00b7 Input threshold' },
    { sel: '.drum-map .panel-sub > .drum-out-ctl', tag: 'SPAN', cls: 'drum-out-ctl', text: 'Output note' },
    { sel: '.drum-map .panel-sub > .drum-in-ctl', tag: 'SPAN', cls: 'drum-in-ctl', text: 'Input threshold' },
    ...laneGroups.flatMap(([family, drums, threshold, help], g) => {
        const group = `.drum-map > .drum-grid > .lane-group:nth-child(${g + 1})`;
        return [
            { sel: group, tag: 'DIV', cls: `lane-group ${family}`, style: { '--rows': String(drums.length) } },
            ...drums.flatMap(([tag, name, id, note, words], d) => [
                { sel: `${group} > .track:nth-child(${d + 1})`, tag: 'DIV', cls: `track ${family}`, text: `${tag}${name}` },
                { sel: `${group} > .track:nth-child(${d + 1}) > .track-id > .track-tag`, tag: 'SPAN', cls: 'track-tag', text: tag },
                { sel: `${group} > .track:nth-child(${d + 1}) > .track-id > .track-name`, tag: 'SPAN', cls: 'track-name', text: name },
                { sel: `#${id}`, tag: 'DIV', cls: 'midi-note-input drum-out-ctl', in: `${group} > .track:nth-child(${d + 1})`,
                    attrs: { 'data-value': String(note), 'data-default': String(note) }, help: `MIDI note for generated ${words} hits` },
            ]),
            { sel: `${group} > .track + .lane-thr, ${group} > .lane-thr:last-child`, tag: 'DIV', cls: 'lane-thr drum-in-ctl' },
            { ...slider(threshold, 'slider thr-slider', 'Thr', '0', '127', '1', '0', help), in: `${group} > .lane-thr` },
        ];
    }),
].map((entry) => ({ in: '.panel.tracks.drum-map', ...entry }));

const live = [
    { sel: '#live-panel', tag: 'SECTION', cls: 'panel live-view', in: '.container' },
    { sel: '#live-panel > .panel-head > .panel-title', tag: 'SPAN', cls: 'panel-title', text: 'Live' },
    { sel: '#live-bars', tag: 'SPAN', cls: 'panel-sub live-bars', text: '\u2014', in: '.live-head-right',
        help: 'The bars shown, counted from the start of the song' },
    { ...chip('liveFold', 'toggle-btn chip', 'Fold', 'Fold: show only the pitches played, one row each, instead of the whole range'),
        in: '.live-head-right > .chip-group.fold-group' },
    { sel: '.live-head-right > .export-group', tag: 'DIV', cls: 'export-group', text: 'Export124816' },
    { sel: '#exportbars', tag: 'DIV', cls: 'radio-group', in: '.export-group', attrs: { 'data-value': '2', 'data-default': '2' },
        help: 'How many of the last bars the MIDI button exports' },
    ...['1', '2', '4', '8', '16'].map((bars, i) => radio('exportbars', i, bars)),
    ...[['In', 'live-in-voice', 'live-in', 'What Olvanto hears on its MIDI input: the voice it follows'],
        ['Out', 'live-out-voice', 'live-out', 'What Olvanto plays along with it']].flatMap(([label, voiceId, canvasId, help], i) => [
        { sel: `#live-panel > .live-rolls > .live-roll:nth-child(${i + 1})`, tag: 'DIV', cls: 'live-roll', help },
        { sel: `.live-roll:nth-child(${i + 1}) > .live-roll-label`, tag: 'SPAN', cls: 'live-roll-label', text: label },
        { sel: `.live-roll:nth-child(${i + 1}) > .live-roll-label + #${voiceId}`, tag: 'SPAN', cls: 'live-roll-voice' },
        { sel: `.live-roll:nth-child(${i + 1}) > #${canvasId}`, tag: 'CANVAS', cls: 'live-canvas' },
    ]),
].map((entry) => ({ in: '#live-panel', ...entry }));

const header = [
    { sel: '.container > header.app-header:first-child > h1', tag: 'H1', cls: 'logo-header' },
    { sel: '.logo-header > svg', tag: 'svg', cls: 'logo', help: 'About Vorn Olvanto' },
    { sel: '.logo-header > .brand-name', tag: 'SPAN', cls: 'brand-name', text: 'VORNOLVANTO' },
    { sel: '.brand-name > em', tag: 'EM', text: 'OLVANTO' },
    { sel: '#slot-model', tag: 'DIV', cls: 'header-model', text: '', in: '.header-actions' },
    { sel: '.header-actions > .routing', tag: 'DIV', cls: 'routing',
        help: 'The voice Olvanto listens to (MIDI input) and the voice it generates (MIDI output). Change it with the model selector' },
    { sel: '#routing-in', tag: 'SPAN', cls: 'routing-voice', text: '\u2014', in: '.routing' },
    { sel: '#routing-out', tag: 'SPAN', cls: 'routing-voice', text: '\u2014', in: '.routing' },
    { sel: '.routing > .routing-arrow', tag: 'SPAN', cls: 'routing-arrow' },
    { sel: '#newGroove', tag: 'BUTTON', cls: 'btn ghost-btn icon-btn', icon: 'recycle', in: '.header-actions',
        help: 'New groove: what Variation keeps is drawn afresh, so the counter plays something new to the same input (also MIDI CC 89)' },
    { sel: '#expandView', tag: 'BUTTON', cls: 'btn toggle-btn disabled ghost-btn icon-btn', icon: 'expand', in: '.header-actions',
        help: 'Show all controls and the drum map beside the live view' },
    { sel: '#midiDrag', tag: 'BUTTON', cls: 'btn ghost-btn midi-btn', text: 'MIDI', in: '.header-actions',
        help: 'Drag to your DAW to export the last bars Olvanto played as a MIDI file, or click to save them' },
].map((entry) => ({ in: '.app-header', ...entry }));

const about = [
    { sel: 'body > #about-modal', tag: 'DIV', cls: 'modal-overlay' },
    { sel: '#about-modal > .modal.modal-sm > .modal-header > .modal-title', tag: 'SPAN', cls: 'modal-title', text: 'Vorn Olvanto' },
    { sel: '#about-modal .modal-header > button', tag: 'BUTTON', cls: 'modal-close', text: '\u00d7' },
    { sel: '#about-modal > .modal > .modal-body', tag: 'DIV', cls: 'modal-body about-body' },
    { sel: '.about-body > :nth-child(1)', tag: 'DIV', cls: 'about-version', text: 'Version', attrs: { id: 'about-version' } },
    { sel: '.about-body > :nth-child(2)', tag: 'A', cls: 'external about-link', attrs: { id: 'about-website-link' } },
    { sel: '.about-body > :nth-child(3)', tag: 'DIV', cls: 'about-theme', text: 'ThemeStudio' },
    { sel: '.about-body > :nth-child(3) > .about-theme-label', tag: 'SPAN', cls: 'about-theme-label', text: 'Theme' },
    { sel: '#theme-dropdown', tag: 'DIV', cls: 'dropdown theme-dropdown', selected: 'Studio', in: '.about-body > :nth-child(3)',
        attrs: { 'data-value': '0' }, help: 'Select the look of every Vorn plugin' },
    { sel: '#theme-dropdown > .dropdown-trigger', tag: 'DIV', cls: 'dropdown-trigger' },
    { sel: '#theme-menu', tag: 'DIV', cls: 'dropdown-menu', in: '#theme-dropdown' },
    { sel: '.about-body > :nth-child(4) > .about-theme-label', tag: 'SPAN', text: 'Dark Mode' },
    { sel: '#theme-toggle-btn', tag: 'BUTTON', cls: 'toggle-btn theme-chip', in: '.about-body > :nth-child(4).about-theme', help: 'Toggle dark mode' },
].map((entry) => ({ in: '#about-modal', ...entry }));

const controlTables = { header, generation, voice, scale, compactDrums, drumMap, live, about };

/** Checks every entry of a table in the page; answers the mismatches, one line each. */
function checkEntries(entries) {
    const problems = [];
    const own = (element, selector) => element.querySelector(`:scope > ${selector}, :scope > * > ${selector}`);
    for (const entry of entries) {
        const found = document.querySelectorAll(entry.sel);
        const where = entry.sel;
        if (found.length !== 1) {
            problems.push(`${where}: ${found.length} elements`);
            continue;
        }
        const element = found[0];
        const report = (what, actual, expected) => {
            if (actual !== expected) problems.push(`${where}: ${what} is ${JSON.stringify(actual)}, not ${JSON.stringify(expected)}`);
        };
        report('tag', element.tagName, entry.tag);
        if (entry.cls !== undefined) report('class', element.getAttribute('class'), entry.cls);
        for (const [name, value] of Object.entries(entry.attrs ?? {})) {
            if (value === true) report(`${name} present`, element.hasAttribute(name), true);
            else report(name, element.getAttribute(name), value);
        }
        for (const [name, value] of Object.entries(entry.style ?? {})) report(`style ${name}`, element.style.getPropertyValue(name).trim(), value);
        if (entry.text !== undefined) report('text', element.textContent.trim(), entry.text);
        if (entry.help !== undefined) report('help', element.getAttribute('data-help'), entry.help);
        if (entry.in !== undefined && !element.closest(entry.in)) problems.push(`${where}: not inside ${entry.in}`);
        if (entry.icon !== undefined) {
            const use = element.querySelector('svg.svg-icon > use');
            report('icon', use?.getAttribute('href'), `#${entry.icon}`);
            report('icon size', `${use?.parentElement.getAttribute('width')}x${use?.parentElement.getAttribute('height')}`, '14x14');
        }
        if (entry.label !== undefined) {
            const label = element.classList.contains('dropdown')
                ? element.querySelector(':scope > .dropdown-trigger > .ctl-label')
                : own(element, '.slider-label');
            report('label', label?.textContent, entry.label);
        }
        if (entry.selected !== undefined) {
            report('selected', element.querySelector(':scope > .dropdown-trigger > .dropdown-selected')?.textContent, entry.selected);
        }
    }
    return problems;
}

/** Checks the markup that each kind of control needs; answers the mismatches. */
function checkControlMarkup() {
    const problems = [];
    const children = (element) => [...element.children].map((child) => child.getAttribute('class')).join(' | ');
    for (const element of document.querySelectorAll('.slider')) {
        const id = element.id;
        if (element.classList.contains('range')) {
            if (children(element) !== 'slider-fill | min-handle | max-handle | slider-content') problems.push(`${id}: range parts ${children(element)}`);
            const values = element.querySelector(':scope > .slider-content > .range-values');
            if (!values || children(values) !== 'slider-min-value | slider-max-value') problems.push(`${id}: range values`);
            if (!element.querySelector(':scope > .slider-content > .slider-label')) problems.push(`${id}: label`);
        } else {
            if (children(element) !== 'slider-fill | slider-content') problems.push(`${id}: slider parts ${children(element)}`);
            const content = element.querySelector(':scope > .slider-content');
            if (!content || children(content) !== 'slider-label | slider-value') problems.push(`${id}: slider content`);
        }
    }
    for (const element of document.querySelectorAll('.dropdown')) {
        const trigger = element.querySelector(':scope > .dropdown-trigger');
        const menu = element.querySelector(':scope > .dropdown-menu');
        if (!trigger || !trigger.querySelector(':scope > .dropdown-selected')) problems.push(`${element.id}: trigger`);
        if (!menu || menu.getAttribute('tabindex') !== '-1') problems.push(`${element.id}: menu`);
        for (const item of menu?.children ?? []) {
            if (!item.classList.contains('dropdown-item')) problems.push(`${element.id}: menu child ${item.className}`);
        }
        const inPanel = element.closest('.panel');
        if (inPanel && !trigger?.classList.contains('btn')) problems.push(`${element.id}: trigger without btn in a panel`);
    }
    for (const element of document.querySelectorAll('.midi-note-input')) {
        const inputs = element.querySelectorAll(':scope > input[type="text"]');
        if (inputs.length !== 1 || element.children.length !== 1) problems.push(`${element.id}: note input`);
    }
    for (const element of document.querySelectorAll('.toggle-btn')) {
        if (element.id !== 'expandView' && element.id !== 'theme-toggle-btn' && !['true', 'false'].includes(element.dataset.toggle)) {
            problems.push(`${element.id}: data-toggle ${element.dataset.toggle}`);
        }
    }
    return problems;
}

test('the page loads from the editor with no failed request and no console error', async () => {
    const { context, page, problems } = await openEditorPage();
    assert.equal(await page.title(), 'Vorn Olvanto');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    // The stylesheets and the font came from the plug-in.
    const sheets = await page.evaluate(() => [...document.styleSheets].map((sheet) => ({
        href: sheet.href.split('/').pop(), id: sheet.ownerNode.id, rules: sheet.cssRules.length })));
    assert.deepEqual(sheets.map(({ href, id }) => [href, id]),
        [['inter.css', ''], ['framework.css', ''], ['studio.css', 'theme-css'], ['olvanto.css', 'layout-css']]);
    const faces = await page.evaluate(async () => (await document.fonts.load('16px "InterVariable"')).map((face) => face.status));
    assert.ok(faces.length > 0 && faces.every((status) => status === 'loaded'), `font faces ${faces}`);
    assert.deepEqual(problems.list, []);
    await context.close();
});

test('the head, the body and the order of the container follow the design', async () => {
    const { context, page } = await openEditorPage();
    const structure = await page.evaluate(() => ({
        charset: document.characterSet,
        viewport: document.querySelector('meta[name="viewport"]')?.content,
        bodyClass: document.body.getAttribute('class'),
        bodyChildren: [...document.body.children].map((child) => `${child.tagName}.${child.getAttribute('class') ?? ''}`),
        container: [...document.querySelector('.container').children].map((child) => child.getAttribute('class')),
        sprite: (() => {
            const svg = document.body.firstElementChild;
            return { style: svg.getAttribute('style'), hidden: svg.getAttribute('aria-hidden'),
                symbols: [...svg.querySelectorAll('symbol')].map((symbol) => `${symbol.id} ${symbol.getAttribute('viewBox')}`) };
        })(),
        script: (() => {
            const script = document.body.lastElementChild;
            return `${script.tagName} ${script.type} ${script.getAttribute('src')}`;
        })(),
        aboutOpen: document.getElementById('about-modal').classList.contains('active'),
    }));
    assert.equal(structure.charset, 'UTF-8');
    assert.equal(structure.viewport, 'width=device-width, initial-scale=1.0');
    // Served unchanged until the theme rewriting is in: the token the rewriting replaces is still there.
    assert.match(structure.bodyClass, /^(_theme_|dark|light) loading$/);
    assert.deepEqual(structure.bodyChildren, ['svg.', 'DIV.container', 'DIV.modal-overlay', 'SCRIPT.']);
    assert.deepEqual(structure.container, [
        'app-header', 'panel global-panel gen-panel', 'panel global-panel voice-panel', 'panel scale-panel melodic-ctl',
        'panel global-panel compact-drums', 'panel tracks drum-map', 'panel live-view', 'status-bar']);
    assert.deepEqual(structure.sprite, { style: 'display: none;', hidden: 'true', symbols: ['expand 0 0 16 16', 'recycle 0 0 16 16'] });
    assert.equal(structure.script, 'SCRIPT module olvanto.js');
    assert.equal(structure.aboutOpen, false);
    await context.close();
});

for (const [name, entries] of Object.entries(controlTables)) {
    test(`every control of the ${name} table is on the page with its id, classes, attributes and texts`, async () => {
        const { context, page } = await openEditorPage();
        assert.deepEqual(await page.evaluate(checkEntries, entries), []);
        await context.close();
    });
}

test('every control has the markup its kind needs, and every panel cell is a grid cell', async () => {
    const { context, page } = await openEditorPage();
    assert.deepEqual(await page.evaluate(checkControlMarkup), []);
    const cells = await page.evaluate(() => [...document.querySelectorAll('.global-panel > *')]
        .filter((cell) => !cell.classList.contains('g-cell')).map((cell) => cell.outerHTML.slice(0, 60)));
    assert.deepEqual(cells, []);
    await context.close();
});

test('the rewritten texts occur once each, and every bound control carries its relay\'s name as its id', async () => {
    const { context, page } = await openEditorPage();
    // The page file itself: what the editor serves has these texts rewritten for the chosen theme.
    const source = await readFile(path.join(webuiDir, 'OlvantoUI.html'), 'utf8');
    for (const text of ['_theme_', 'href="studio.css"', 'href="olvanto.css"']) {
        assert.equal(source.split(text).length - 1, 1, text);
    }
    const ids = await page.evaluate(() => [...document.querySelectorAll('[id]')].map((element) => element.id));
    assert.equal(new Set(ids).size, ids.length, 'ids are unique');
    const rangeEnds = ['minduration', 'maxduration', 'minnote', 'maxnote'];
    const byElement = { model: 'model-dropdown', drumkit: 'kit-dropdown' };
    for (const relay of [...sliderRelays, ...toggleRelays, ...comboBoxRelays]) {
        if (rangeEnds.includes(relay)) continue;
        assert.ok(ids.includes(byElement[relay] ?? relay), relay);
    }
    for (const unbound of ['fourstyle', 'scaleroot', 'scale']) assert.ok(!ids.includes(unbound), unbound);
    await context.close();
});

test('the About box closes with its close button alone', async () => {
    const { context, page } = await openEditorPage();
    await page.evaluate(() => {
        document.body.classList.remove('loading');
        document.getElementById('about-modal').classList.add('active');
    });
    await page.locator('#about-modal .modal-close').click({ force: true });
    await page.waitForFunction(() => !document.getElementById('about-modal').classList.contains('active'));
    await context.close();
});

// ---- The relays, as the page reaches them ------------------------------------------------------------

test('the page reaches every bound parameter by name and no other', async () => {
    const { context, page, problems } = await openEditorPage();
    const lists = await page.evaluate(() => {
        const data = window.__JUCE__.initialisationData;
        return { sliders: data.__juce__sliders, toggles: data.__juce__toggles, comboBoxes: data.__juce__comboBoxes };
    });
    assert.deepEqual(lists, { sliders: sliderRelays, toggles: toggleRelays, comboBoxes: comboBoxRelays });

    // Each state gets its parameter's properties from the plug-in.
    await page.evaluate(async ([sliders, toggles, comboBoxes]) => {
        const Juce = await import('./index.js');
        window.editorStates = [
            ...sliders.map((name) => [name, Juce.getSliderState(name)]),
            ...toggles.map((name) => [name, Juce.getToggleState(name)]),
            ...comboBoxes.map((name) => [name, Juce.getComboBoxState(name)]),
        ];
    }, [sliderRelays, toggleRelays, comboBoxRelays]);
    await page.waitForFunction(() => window.editorStates.every(([, state]) => state.properties.name !== ''));
    const answered = await page.evaluate(() => window.editorStates.map(([name, state]) => [name, state.properties.parameterIndex >= 0]));
    assert.deepEqual(answered.filter(([, indexed]) => !indexed), []);
    assert.equal(answered.length, 47);
    assert.deepEqual(problems.list, []);
    await context.close();
});

test('a parameter the host moves reaches the page, and a relay the page moves moves the parameter', async () => {
    const { context, page } = await openEditorPage();
    await page.evaluate(async () => {
        const Juce = await import('./index.js');
        window.editorPage = {
            temperature: Juce.getSliderState('temperature'),
            keepbars: Juce.getToggleState('keepbars'),
            exportbars: Juce.getComboBoxState('exportbars'),
        };
    });
    await page.waitForFunction(() => Object.values(window.editorPage).every((state) => state.properties.name !== ''));

    // The host: automation from another thread.
    assert.equal(await host.request('set temperature 0.5'), 'ok');
    await page.waitForFunction(() => Math.abs(window.editorPage.temperature.getNormalisedValue() - 0.5) < 0.03);
    assert.equal(await host.request('set keepbars 1'), 'ok');
    await page.waitForFunction(() => window.editorPage.keepbars.getValue() === true);
    assert.equal(await host.request('set exportbars 1'), 'ok');
    await page.waitForFunction(() => window.editorPage.exportbars.getChoiceIndex() === 4);

    // The page: the host sees each value.
    await page.evaluate(() => {
        const { temperature, keepbars, exportbars } = window.editorPage;
        temperature.sliderDragStarted();
        temperature.setNormalisedValue(0);
        temperature.sliderDragEnded();
        keepbars.setValue(false);
        exportbars.setChoiceIndex(0);
    });
    // The page's changes reach the plug-in through its message thread: wait by the clock, not by a count of
    // requests, which a busy machine answers faster than it runs the page's messages.
    const waitForHost = async (id, expected) => {
        const deadline = Date.now() + 10000;
        for (;;) {
            const reply = await host.request(`get ${id}`);
            if (Math.abs(Number(reply.split(' ')[1]) - expected) < 1e-4) return;
            if (Date.now() > deadline) assert.fail(`${id} is ${reply}, not ${expected}`);
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
    };
    await waitForHost('temperature', 0);
    await waitForHost('keepbars', 0);
    await waitForHost('exportbars', 0);
    await context.close();
});
