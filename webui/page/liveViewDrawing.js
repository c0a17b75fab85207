// Drawing the live view's rolls: one roll, described by an object, onto one canvas. Nothing here keeps
// state between draws.
import { noteName } from '../common/noteNames.js';

const liveSteps = 32;
const gutter = 22;
const labelFont = '600 9px InterVariable, Inter, sans-serif';

const lane = (name, color) => ({ name, color });
export const drumLanes = {
    input: [
        lane('BD', '--f-core'),
        lane('SD', '--f-core'),
        lane('CH', '--f-hats'),
        lane('OH', '--f-hats'),
        lane('P1', '--f-toms'),
        lane('P2', '--f-perc'),
    ],
    output: [
        lane('BD', '--f-core'),
        lane('SD', '--f-core'),
        lane('CH', '--f-hats'),
        lane('OH', '--f-hats'),
        lane('LT', '--f-toms'),
        lane('MT', '--f-toms'),
        lane('HT', '--f-toms'),
        lane('RS', '--f-core'),
        lane('CP', '--f-core'),
        lane('CB', '--f-perc'),
        lane('CY', '--f-perc'),
    ],
};

/**
 * Sizes the backing store to the shown size in device pixels and clears all of it; drawing is then in
 * CSS pixels. The whole store is cleared, not the shown size: at scalings such as 175 % the store is a
 * fraction of a pixel larger, and an uncleared last row would build up frame by frame.
 */
function prepareCanvas(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const width = Math.max(1, Math.round(rect.width * ratio));
    const height = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const context = canvas.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    return { context, width: rect.width, height: rect.height };
}

/**
 * Draws `roll` onto `canvas` at its shown size: { notes, previous, voice, range, noteColor, lanes, playing,
 * colors, fold }, the notes those of one window, [start, length, note, velocity, lane] each.
 */
export function renderRoll(canvas, roll) {
    if (!canvas) return;
    const { context, width, height } = prepareCanvas(canvas);
    const column = (width - gutter) / liveSteps;
    const geometry = { context, width, height, column, x: (step) => gutter + step * column, colors: roll.colors };
    context.save();
    context.beginPath();
    context.rect(gutter, 0, Math.max(0, width - gutter), height);
    context.clip();
    drawGrid(geometry, roll.playing);
    context.restore();
    if (roll.voice === 'drums') {
        drawDrumLanes(geometry, roll);
        return;
    }
    const pitches = roll.fold ? foldedPitches(roll) : [];
    if (pitches.length > 0) drawFolded(geometry, roll, pitches);
    else drawPitchRange(geometry, roll);
}

function drawGrid({ context, height, column, x, colors }, playing) {
    context.fillStyle = colors.color('--line-soft');
    for (let step = 0; step < liveSteps; step += 4) {
        if ((step / 4) % 2 === 1) context.fillRect(x(step), 0, 4 * column, height);
    }
    context.fillStyle = colors.color('--line');
    context.fillRect(Math.round(x(16)) - 1, 0, 2, height);
    if (playing >= 0 && playing < liveSteps) {
        context.fillRect(x(playing), 0, column, height);
        context.fillStyle = colors.color('--text');
        context.fillRect(x(playing), 0, 1.5, height);
    }
}

/** Draws the notes clipped to the area right of the gutter, so a note from before the window is cut there. */
function withNoteClip({ context, width, height }, draw) {
    context.save();
    context.beginPath();
    context.rect(gutter, 0, Math.max(0, width - gutter), height);
    context.clip();
    draw();
    context.restore();
}

function drawNote(context, x, y, width, height, fill, velocity, border) {
    const w = Math.max(2, width);
    const h = Math.max(2, height);
    context.globalAlpha = 0.45 + 0.55 * Math.max(0, Math.min(1, velocity / 127));
    context.fillStyle = fill;
    context.fillRect(x, y, w, h);
    if (border && w > 3 && h > 3) {
        context.strokeStyle = border;
        context.lineWidth = 1;
        context.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
    }
    context.globalAlpha = 1;
}

function drawLabel(context, text, y, baseline, colors) {
    context.font = labelFont;
    context.fillStyle = colors.color('--faint');
    context.textBaseline = baseline;
    context.fillText(text, 4, y);
}

function drawDrumLanes(geometry, roll) {
    const { context, height, column, x, colors } = geometry;
    const lanes = roll.lanes;
    const row = height / lanes.length;
    lanes.forEach((entry, index) => drawLabel(context, entry.name, (index + 0.5) * row, 'middle', colors));
    const laneColors = lanes.map((entry) => colors.color(entry.color));
    withNoteClip(geometry, () => {
        for (const note of roll.notes) {
            const laneIndex = Number(note[4]);
            if (!Number.isInteger(laneIndex) || laneIndex < 0 || laneIndex >= lanes.length) continue;
            drawNote(
                context,
                x(note[0]) + 1,
                laneIndex * row + 1.5,
                Math.max(column - 2, note[1] * column - 2),
                row - 3,
                laneColors[laneIndex],
                note[3],
                colors.noteBorder,
            );
        }
    });
}

function drawPitchRange(geometry, roll) {
    const { context, height, column, x, colors } = geometry;
    const [low, high] = roll.range;
    const rows = Math.max(1, high - low + 1);
    const row = height / rows;
    drawLabel(context, noteName(high), 3, 'top', colors);
    drawLabel(context, noteName(low), height - 2, 'bottom', colors);
    const fill = colors.color(roll.noteColor);
    withNoteClip(geometry, () => {
        for (const note of roll.notes) {
            const pitch = Math.min(high, Math.max(low, note[2]));
            drawNote(
                context,
                x(note[0]) + 1,
                (high - pitch) * row + 0.5,
                note[1] * column - 2,
                Math.max(4, row - 1),
                fill,
                note[3],
                colors.noteBorder,
            );
        }
    });
}

/**
 * The pitches a folded roll shows, highest first. While playing: those sounding in the 32 steps up to the
 * playhead, over both windows, so a row stays while the view turns over. Stopped: this window's, or the
 * previous window's when this one has none.
 */
function foldedPitches({ notes, previous, playing }) {
    let chosen;
    if (playing >= 0) {
        chosen = [...previous, ...notes].filter(
            (note) => note[0] + note[1] > playing - liveSteps && note[0] <= playing,
        );
    } else {
        chosen = notes.length > 0 ? notes : previous;
    }
    return [...new Set(chosen.map((note) => note[2]))].sort((a, b) => b - a);
}

function drawFolded(geometry, roll, pitches) {
    const { context, width, height, column, x, colors } = geometry;
    const row = height / pitches.length;
    const bar = Math.min(row - 1, 14);
    context.fillStyle = colors.color('--line-soft');
    for (let i = 1; i < pitches.length; i++) context.fillRect(gutter, Math.round(i * row), width - gutter, 1);
    const every = Math.ceil(11 / row);
    pitches.forEach((pitch, i) => {
        if (i % every === 0) drawLabel(context, noteName(pitch), (i + 0.5) * row, 'middle', colors);
    });
    const rowOf = new Map(pitches.map((pitch, index) => [pitch, index]));
    const fill = colors.color(roll.noteColor);
    withNoteClip(geometry, () => {
        for (const note of roll.notes) {
            const index = rowOf.get(note[2]);
            if (index === undefined) continue;
            drawNote(
                context,
                x(note[0]) + 1,
                index * row + (row - bar) / 2,
                note[1] * column - 2,
                Math.max(3, bar),
                fill,
                note[3],
                colors.noteBorder,
            );
        }
    });
}
