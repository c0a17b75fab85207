// MIDI export: a drag hands the file to the host, a click saves it where the user says.
import { callNative } from '../common/native.js';
import { isObject } from './backend.js';
import { byId } from './dom.js';
import { showStatusMessage } from './statusBar.js';

function exportMidi(name) {
    return callNative(name).then(
        (answer) => {
            if (!isObject(answer)) return;
            if (answer.success === true) {
                if (name === 'exportMIDI' && answer.filePath)
                    showStatusMessage(`MIDI file saved to ${answer.filePath}`);
            } else if (typeof answer.error === 'string' && answer.error !== '' && answer.error !== 'User cancelled') {
                showStatusMessage(answer.error);
            }
        },
        (error) => console.error(`Error calling ${name}:`, error),
    );
}

export function initMidiExport() {
    const button = byId('midiDrag');
    if (button) {
        button.draggable = true;
        // A press that became a drag ends in a click as well once the browser's own drag is cancelled;
        // that click must not open the save dialog over the drag the plug-in started. Only the click of
        // that same press is dropped: a drag released outside the button gives none, so the mark goes
        // once the press has ended, and a click from the keyboard (detail 0) is never a drag's.
        let dragged = false;
        button.addEventListener('pointerdown', () => {
            dragged = false;
        });
        button.addEventListener('dragstart', (event) => {
            event.preventDefault();
            dragged = true;
            exportMidi('exportAndDragMidi');
        });
        const pressEnded = () => {
            if (dragged)
                setTimeout(() => {
                    dragged = false;
                }, 0);
        };
        document.addEventListener('pointerup', pressEnded, true);
        document.addEventListener('pointercancel', pressEnded, true);
        button.addEventListener('click', (event) => {
            event.preventDefault();
            if (dragged && event.detail !== 0) {
                dragged = false;
                return;
            }
            dragged = false;
            exportMidi('exportMIDI');
        });
    }
    // The page is never a drop target.
    const refuseDrop = (event) => {
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
    };
    document.addEventListener('dragover', refuseDrop, { passive: false });
    document.addEventListener('dragenter', refuseDrop, { passive: false });
}
