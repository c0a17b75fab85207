// The page's markup, the plug-in's parameter table (build/parameters.json, written from the C++ table) and
// the browser tests' relay table agree: every control that names parameters (data-param) names table
// entries the page reaches through the relay kind the control binds by, and every relayed entry has one
// control.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { parameterTable, webuiDir } from './support/modules.mjs';
import { relayTable } from './support/relayTable.mjs';

/** The relay kind behind each kind of control the page binds. */
const relayOfControl = (classes) => {
    if (classes.includes('slider') || classes.includes('midi-note-input')) return 'slider';
    if (classes.includes('toggle-btn')) return 'toggle';
    if (classes.includes('radio-group') || classes.includes('dropdown')) return 'comboBox';
    return null;
};

/** The controls that name parameters: element id, classes and the IDs named, in the page's order. */
function boundControls() {
    const markup = readFileSync(path.join(webuiDir, 'OlvantoUI.html'), 'utf8');
    const attribute = (tag, name) => tag.match(new RegExp(`\\s${name}="([^"]*)"`))?.[1];
    const controls = [];
    for (const [tag] of markup.matchAll(/<[a-z][^>]*>/g)) {
        const named = attribute(tag, 'data-param');
        if (named === undefined) continue;
        controls.push({
            id: attribute(tag, 'id'),
            classes: (attribute(tag, 'class') ?? '').split(/\s+/),
            parameters: named.split(/\s+/).filter(Boolean),
        });
    }
    return controls;
}

const entries = new Map(parameterTable.map((entry) => [entry.id, entry]));

test('every control names table entries of the relay kind it binds by', () => {
    const controls = boundControls();
    assert.ok(controls.length > 0);
    for (const control of controls) {
        const relay = relayOfControl(control.classes);
        assert.ok(relay, `${control.id} is a control the page binds`);
        const expectedCount = control.classes.includes('range') ? 2 : 1;
        assert.equal(control.parameters.length, expectedCount, `${control.id} names ${expectedCount}`);
        for (const id of control.parameters) {
            assert.ok(entries.has(id), `${control.id} names "${id}", a table entry`);
            assert.equal(entries.get(id).relay, relay, `"${id}" is relayed as a ${relay}`);
        }
    }
});

test('every relayed entry has exactly one control', () => {
    const controlsOf = new Map();
    for (const control of boundControls())
        for (const id of control.parameters) controlsOf.set(id, [...(controlsOf.get(id) ?? []), control.id]);
    for (const entry of parameterTable.filter(({ relay }) => relay !== 'none'))
        assert.equal(controlsOf.get(entry.id)?.length, 1, `"${entry.id}" has one control`);
    for (const id of controlsOf.keys()) assert.notEqual(entries.get(id).relay, 'none', `"${id}" is relayed`);
});

test("the relays' order within each kind is complete", () => {
    for (const relay of ['slider', 'toggle', 'comboBox']) {
        const indices = parameterTable.filter((entry) => entry.relay === relay).map((entry) => entry.relayIndex);
        assert.deepEqual([...indices].sort((a, b) => a - b), indices.map((_, i) => i), relay);
    }
});

test("the browser tests' relay table runs through the same controls and relays", () => {
    const controlOf = new Map();
    for (const control of boundControls()) for (const id of control.parameters) controlOf.set(id, control.id);
    // A toggle's row sends a toggle event; a list's sends the choice as text; a slider's, numbers.
    const relayOfRow = (row) => {
        if (row.event === 'toggle') return 'toggle';
        return typeof row.detail.value === 'string' ? 'comboBox' : 'slider';
    };
    for (const row of relayTable) {
        assert.equal(controlOf.get(row.relay), row.control, `"${row.relay}" is shown by ${row.control}`);
        assert.equal(entries.get(row.relay)?.relay, relayOfRow(row), `"${row.relay}"`);
    }
    assert.equal(relayTable.length, parameterTable.filter(({ relay }) => relay !== 'none').length);
});
