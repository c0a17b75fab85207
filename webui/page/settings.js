// Settings the plug-in keeps for every instance: Fold and the expanded view.
import { callNative } from '../common/native.js';
import { isObject } from './backend.js';
import { byId } from './dom.js';
import { setLiveFold } from './liveView.js';
import { setExpandedView } from './placement.js';

const settingIsOn = (value) => value === true || value === 'true';

function loadSetting(key, apply) {
    return callNative('loadSetting', key).then(
        (answer) => {
            if (isObject(answer) && answer.success === true) apply(settingIsOn(answer.value));
        },
        () => {},
    );
}

export function initFoldSetting() {
    byId('liveFold')?.addEventListener('toggle', (event) => {
        const enabled = event.detail?.enabled === true;
        setLiveFold(enabled);
        callNative('saveSetting', 'liveFold', enabled).catch((error) =>
            console.error('Error saving fold setting:', error),
        );
    });
    return loadSetting('liveFold', setLiveFold);
}

export function initExpandedView() {
    byId('expandView')?.addEventListener('toggle', (event) => {
        const enabled = event.detail?.enabled === true;
        setExpandedView(enabled);
        callNative('saveSetting', 'expandedView', enabled).catch((error) =>
            console.error('Error saving expanded view setting:', error),
        );
    });
    return loadSetting('expandedView', setExpandedView);
}
