# The editor's page files, compiled into the plug-in as JUCE binary data (namespace BinaryData): the page,
# its scripts and styles from webui/ and its sub-folders, the framework's page module and the Inter font
# from the npm packages that scripts/install-node-deps.sh lays into the build tree (installed here too when a build folder has none).
set(OLVANTO_NODE_MODULES_DIR "${CMAKE_BINARY_DIR}/node/node_modules")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/package-lock.json")
if(NOT EXISTS "${CMAKE_BINARY_DIR}/node/package-lock.json"
   OR "${PROJECT_SOURCE_DIR}/package-lock.json" IS_NEWER_THAN "${CMAKE_BINARY_DIR}/node/package-lock.json")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "OLVANTO_BUILD_DIR=${CMAKE_BINARY_DIR}"
                bash "${PROJECT_SOURCE_DIR}/scripts/install-node-deps.sh"
        RESULT_VARIABLE olvanto_npm_result)
    if(NOT olvanto_npm_result EQUAL 0)
        message(FATAL_ERROR "Installing the page's npm packages failed (scripts/install-node-deps.sh)")
    endif()
endif()

set(OLVANTO_WEBUI_DIR "${PROJECT_SOURCE_DIR}/webui")
set(OLVANTO_PAGE_MODULE_DIR "${OLVANTO_NODE_MODULES_DIR}/juce-framework-frontend-mirror")
set(OLVANTO_FONT_FILE "${OLVANTO_NODE_MODULES_DIR}/inter-ui/variable/InterVariable.woff2")

# Paths below webui/, as the page asks for them; editor/PageResources.cpp names each one's data, and a unit
# test checks that every file of the folder is here. The binary data flattens paths to file names, so no two
# files may share a name.
set(OLVANTO_WEBUI_PATHS
    OlvantoUI.html
    studio.css
    olvanto.css
    olvanto-views.css
    olvanto-panels.css
    olvanto-live-view.css
    olvanto-scale.css
    framework.css
    framework-base.css
    framework-controls.css
    framework-dialogs.css
    inter.css
    themes.js
    vorn.js
    dialogs.js
    olvanto.js
    common/native.js
    common/noteNames.js
    common/numbers.js
    controls/button.js
    controls/core.js
    controls/dispatch.js
    controls/field.js
    controls/knob.js
    controls/list.js
    controls/noteInput.js
    controls/radioGroup.js
    controls/range.js
    controls/shiftButtons.js
    controls/slider.js
    controls/toggle.js
    controls/value.js
    page/about.js
    page/backend.js
    page/bindings.js
    page/dom.js
    page/keys.js
    page/liveView.js
    page/liveViewDrawing.js
    page/midiExport.js
    page/models.js
    page/placement.js
    page/scaleKeyboard.js
    page/settings.js
    page/statusBar.js)
list(TRANSFORM OLVANTO_WEBUI_PATHS PREPEND "${OLVANTO_WEBUI_DIR}/" OUTPUT_VARIABLE OLVANTO_PAGE_FILES)
list(APPEND OLVANTO_PAGE_FILES
    "${OLVANTO_PAGE_MODULE_DIR}/index.js"
    "${OLVANTO_PAGE_MODULE_DIR}/check_native_interop.js"
    "${OLVANTO_FONT_FILE}")

juce_add_binary_data(olvanto_page_resources NAMESPACE BinaryData HEADER_NAME BinaryData.h
    SOURCES ${OLVANTO_PAGE_FILES})
olvanto_binary_data_depends(olvanto_page_resources ${OLVANTO_PAGE_FILES})
set_target_properties(olvanto_page_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(VornOlvanto PRIVATE olvanto_page_resources)
