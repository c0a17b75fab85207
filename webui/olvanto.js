// The editor page's script: ties OlvantoUI.html to the plug-in. It binds every control to the relay of
// its parameter and starts the page's parts (page/): the model and kit lists, the status bar, MIDI export,
// the fold and view settings, the About box, the live view, the scale keyboard, the controls' places and
// the keys that reach the host. It runs once per page load, on the page's one script thread; every native
// call answers asynchronously, and the plug-in's events arrive between them.
import { callNative } from './common/native.js';
import './vorn.js';
import { showWhenReady } from './themes.js';
import { initAbout, loadProductVersion } from './page/about.js';
import { applyRangeDefaults, bindParameterControls } from './page/bindings.js';
import { byId } from './page/dom.js';
import { initPlatform } from './page/keys.js';
import { initLiveView, scheduleLiveRender, setNoteRange } from './page/liveView.js';
import { initMidiExport } from './page/midiExport.js';
import { initKitList, initModelList, loadModels } from './page/models.js';
import { buildCompactPlaces, placeControls } from './page/placement.js';
import { initScale } from './page/scaleKeyboard.js';
import { initExpandedView, initFoldSetting } from './page/settings.js';
import { initStatusBar, showStatusMessage } from './page/statusBar.js';

// Each control names its parameters in the markup; the scale modes are bound by the scale keyboard.
const ranges = bindParameterControls({
    boundElsewhere: ['scalemode', 'learnmode'],
    // The output roll is drawn over the Note Range.
    onChange: { noteMinMax: scheduleLiveRender },
});
setNoteRange(ranges.noteMinMax);
applyRangeDefaults();

byId('newGroove')?.addEventListener('click', () => {
    callNative('newGroove').then(
        () => showStatusMessage('New groove from the next bar: the same input now gets something new'),
        (error) => console.error('Error starting a new groove:', error),
    );
});

buildCompactPlaces();
initModelList();
initKitList();
const modelsLoaded = loadModels();
initStatusBar();
initMidiExport();
const liveFoldLoaded = initFoldSetting();
initLiveView();
const scaleLoaded = initScale();
const expandedViewLoaded = initExpandedView();
placeControls();
initAbout();
initPlatform();
loadProductVersion();
showWhenReady([modelsLoaded, liveFoldLoaded, scaleLoaded, expandedViewLoaded]);
