// The model and kit lists, the routing readout and the container's state classes that follow the model.
import * as Juce from '../index.js';
import { callNative } from '../common/native.js';
import { isObject } from './backend.js';
import { byId, container, emDash, menuItem, setText } from './dom.js';
import { setLiveModel } from './liveView.js';
import { placeControls } from './placement.js';

/** One entry per model, in the order of the "model" parameter's choices: { name, input, output, acidStyle }. */
let models = [];
let modelState = null;

const voiceNames = { drums: 'Drums', bass: 'Bass', melody: 'Melody', fx: 'FX' };
const voiceName = (voice) => voiceNames[voice] ?? String(voice ?? '');

function currentModel() {
    if (!modelState) return null;
    const index = modelState.getChoiceIndex();
    return index >= 0 && index < models.length ? models[index] : null;
}

function updateModel() {
    const dropdown = byId('model-dropdown');
    if (modelState && dropdown) dropdown.dataset.value = String(modelState.getChoiceIndex());
    const model = currentModel();
    const input = model ? voiceName(model.input) : emDash;
    const output = model ? voiceName(model.output) : emDash;
    container?.classList.toggle('cantus-drums', model?.input === 'drums');
    container?.classList.toggle('counter-drums', model?.output === 'drums');
    placeControls();
    container?.classList.toggle('acid-style', model?.acidStyle === true);
    setText('routing-in', input);
    setText('routing-out', output);
    setText('live-in-voice', model ? input : '');
    setText('live-out-voice', model ? output : '');
    setLiveModel(model);
}

export function initModelList() {
    modelState = Juce.getComboBoxState(byId('model-dropdown').dataset.param);
    modelState.valueChangedEvent.addListener(updateModel);
    modelState.propertiesChangedEvent.addListener(updateModel);
    byId('model-dropdown')?.addEventListener('change', (event) => {
        const index = parseInt(event.detail?.value, 10);
        if (!Number.isFinite(index)) return;
        modelState.setChoiceIndex(index);
        updateModel();
    });
}

export function loadModels() {
    return callNative('initModels').then(
        (answer) => {
            models = Array.isArray(answer) ? answer.filter(isObject) : [];
            byId('model-menu')?.replaceChildren(
                ...models.map((model, index) => menuItem(String(model.name ?? ''), index)),
            );
            updateModel();
        },
        (error) => console.error('Error loading models:', error),
    );
}

export function initKitList() {
    const dropdown = byId('kit-dropdown');
    const state = Juce.getComboBoxState(dropdown.dataset.param);
    const menu = byId('kit-menu');
    const updateKits = () => {
        if (!dropdown || !menu) return;
        const choices = Array.isArray(state.properties?.choices) ? state.properties.choices : [];
        if (menu.children.length !== choices.length) {
            menu.replaceChildren(...choices.map((choice, index) => menuItem(String(choice), index)));
        }
        const index = state.getChoiceIndex();
        dropdown.dataset.value = String(index);
        const selected = dropdown.querySelector('.dropdown-selected');
        if (selected) selected.textContent = index >= 0 && index < choices.length ? String(choices[index]) : '';
        for (const item of menu.children) item.classList.toggle('selected', item.dataset.value === String(index));
    };
    updateKits();
    state.valueChangedEvent.addListener(updateKits);
    state.propertiesChangedEvent.addListener(updateKits);
    dropdown?.addEventListener('change', (event) => {
        const index = parseInt(event.detail?.value, 10);
        if (Number.isFinite(index)) state.setChoiceIndex(index);
    });
}
