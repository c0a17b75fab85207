// Knobs: the arcs drawn, the value at the pointer's angle, dragging; keys, the wheel and the default as
// a slider's.
import { formatValue, readSlider, snapToStep, startDrag, tidy, writeValueText } from './core.js';
import { commitValue, describeSlider, resetToDefault, stepByKey, stepByWheel } from './value.js';

/** The track starts at half past seven and sweeps 270 degrees clockwise through the top. */
const startAngle = 225;
const sweep = 270;

/** The centre and radius of a knob's arcs, from its SVG's view box. */
function geometryOf(knob) {
    const svg = knob.querySelector('.knob-svg');
    const parts = (svg?.getAttribute('viewBox') ?? '')
        .trim()
        .split(/[\s,]+/)
        .map(Number);
    let [width, height] = [parts[2], parts[3]];
    if (!(width > 0 && height > 0)) [width, height] = [100, 100];
    return { cx: width / 2, cy: height / 2, r: Math.max(0, Math.min(width, height) / 2 - 8) };
}

/** The SVG path of an arc of `geometry` from angle `a1` to `a2` (degrees clockwise from twelve). */
function arc(geometry, a1, a2) {
    const { cx, cy, r } = geometry;
    const point = (angle) => {
        const radians = ((angle - 90) * Math.PI) / 180;
        return `${tidy(cx + r * Math.cos(radians))} ${tidy(cy + r * Math.sin(radians))}`;
    };
    return `M ${point(a2)} A ${r} ${r} 0 ${a2 - a1 <= 180 ? 0 : 1} 0 ${point(a1)}`;
}

/** Draws a knob's progress arc and value text. */
function drawKnob(knob) {
    const { min, max, step, value } = readSlider(knob);
    const fraction = max > min ? (value - min) / (max - min) : 0;
    const progress = knob.querySelector('.knob-progress');
    if (progress) {
        if (fraction > 0) {
            progress.setAttribute('d', arc(geometryOf(knob), startAngle, startAngle + sweep * fraction));
            progress.style.display = '';
        } else {
            progress.style.display = 'none';
        }
    }
    const shown = knob.querySelector('.knob-center');
    writeValueText(shown, knob.getAttribute('data-template'), {
        value: formatValue(value, step),
        rawValue: value,
        min,
        max,
        step,
        percentage: (fraction * 100).toFixed(1),
    });
    describeSlider(knob, { min, max, value, text: shown?.textContent ?? formatValue(value, step) });
}

/** The value at the pointer's angle around the knob's centre. */
function valueAt(knob, clientX, clientY) {
    const { min, max, step } = readSlider(knob);
    const rect = (knob.querySelector('.knob-svg') ?? knob).getBoundingClientRect();
    const cx = rect.left + rect.width / 2;
    const cy = rect.top + rect.height / 2;
    let angle = (Math.atan2(clientY - cy, clientX - cx) * 180) / Math.PI;
    if (angle < 0) angle += 360;
    let fraction;
    if (angle >= 135) fraction = (angle - 135) / sweep;
    else if (angle <= 45) fraction = (225 + angle) / sweep;
    else fraction = angle > 90 ? 0 : 1; // the gap at the bottom: the nearer end
    return snapToStep(min + (max - min) * fraction, min, max, step);
}

function moveTo(knob, clientX, clientY) {
    commitValue(knob, valueAt(knob, clientX, clientY), drawKnob);
}

export const knobKind = {
    name: 'knob',
    selector: '.knob',
    watches: ['data-value', 'data-min', 'data-max', 'data-step', 'data-template'],

    /** A tab stop, the 270-degree track built, and the first drawing. */
    setup(ui, knob) {
        knob.tabIndex = 0;
        knob.querySelector('.knob-track')?.setAttribute('d', arc(geometryOf(knob), startAngle, startAngle + sweep));
        drawKnob(knob);
    },

    draw(ui, knob) {
        drawKnob(knob);
    },

    // Through the facade's name, which a page may wrap.
    redraw(ui, knob) {
        ui.updateKnobVisuals(knob);
    },

    press(ui, knob, event, point) {
        startDrag(ui, knob, knobKind);
        moveTo(knob, point.x, point.y);
    },

    drag(ui, knob, clientX, clientY) {
        moveTo(knob, clientX, clientY);
    },

    wheel(ui, knob, direction) {
        stepByWheel(knob, direction, drawKnob);
    },

    // Enter is taken and does nothing: a knob has no chip to switch.
    keydown(ui, knob, event) {
        return event.key === 'Enter' || stepByKey(knob, event.key, drawKnob);
    },

    /** The press already set the knob; a click only reports a value that is still different. */
    click(ui, knob, event) {
        const value = valueAt(knob, event.clientX, event.clientY);
        if (value !== readSlider(knob).value) commitValue(knob, value, drawKnob);
        return true;
    },

    doubleClick(ui, knob) {
        resetToDefault(knob, drawKnob);
    },
};
