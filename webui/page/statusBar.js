// Status bar: the help of what is under the pointer or in focus, and messages that hold it for a while.

const helpInfo = document.querySelector('.status-bar');

let currentHelpElement = null;
let statusMessageTimer = null;

const statusMessageMs = 4000;

function nearestHelp(target) {
    for (let element = target; element && element.nodeType === Node.ELEMENT_NODE; element = element.parentElement) {
        if (element.dataset?.help) return element;
    }
    return null;
}

function showHelpOf(element) {
    if (helpInfo) helpInfo.textContent = element?.dataset?.help ?? '';
}

function updateHelpInfo(target) {
    if (statusMessageTimer) return;
    currentHelpElement = nearestHelp(target);
    showHelpOf(currentHelpElement);
}

export function showStatusMessage(message) {
    clearTimeout(statusMessageTimer);
    if (helpInfo) helpInfo.textContent = String(message);
    statusMessageTimer = setTimeout(() => {
        statusMessageTimer = null;
        showHelpOf(currentHelpElement);
    }, statusMessageMs);
}

/** Shows the help of `element` again after it changed, when it is the help being shown. */
export function helpChanged(element) {
    if (element === currentHelpElement && !statusMessageTimer) showHelpOf(element);
}

export function initStatusBar() {
    document.addEventListener('pointerover', (event) => updateHelpInfo(event.target));
    document.addEventListener('focusin', (event) => updateHelpInfo(event.target));
}
