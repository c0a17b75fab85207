// MIDI note names as every part of the page writes and reads them: sharps, middle C (60) being "C3".

export const pitchClassNames = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

const flatPositions = { DB: 1, EB: 3, GB: 6, AB: 8, BB: 10 };

/** The name of MIDI note `note` with its octave. */
export function noteName(note) {
    return `${pitchClassNames[((note % 12) + 12) % 12]}${Math.floor(note / 12) - 2}`;
}

/** The MIDI note a name such as "C#3" or "db4" stands for, or null when it names none in 0..127. */
export function noteFromName(text) {
    const match = /^([A-G])(#|B)?(-?\d+)$/.exec(String(text).toUpperCase());
    if (!match) return null;
    const name = match[1] + (match[2] ?? '');
    let position = pitchClassNames.indexOf(name);
    if (position < 0) position = flatPositions[name] ?? -1;
    if (position < 0) return null;
    const note = (Number.parseInt(match[3], 10) + 2) * 12 + position;
    return note >= 0 && note <= 127 ? note : null;
}
