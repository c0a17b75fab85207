# The editor's page files, compiled into the plug-in as JUCE binary data (namespace BinaryData), in the
# order of the resource table: the page, its script and layout and the shared framework files from
# webui/, the framework's page module and the Inter font from the npm packages that
# scripts/install-node-deps.sh lays into the build tree (installed here too when a build folder has none).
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

set(OLVANTO_PAGE_FILES
    "${OLVANTO_WEBUI_DIR}/studio.css"
    "${OLVANTO_WEBUI_DIR}/olvanto.css"
    "${OLVANTO_WEBUI_DIR}/framework.css"
    "${OLVANTO_WEBUI_DIR}/themes.js"
    "${OLVANTO_WEBUI_DIR}/vorn.js"
    "${OLVANTO_PAGE_MODULE_DIR}/check_native_interop.js"
    "${OLVANTO_WEBUI_DIR}/olvanto.js"
    "${OLVANTO_WEBUI_DIR}/OlvantoUI.html"
    "${OLVANTO_PAGE_MODULE_DIR}/index.js"
    "${OLVANTO_WEBUI_DIR}/inter.css"
    "${OLVANTO_FONT_FILE}")

juce_add_binary_data(olvanto_page_resources NAMESPACE BinaryData HEADER_NAME BinaryData.h
    SOURCES ${OLVANTO_PAGE_FILES})
olvanto_binary_data_depends(olvanto_page_resources ${OLVANTO_PAGE_FILES})
set_target_properties(olvanto_page_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(VornOlvanto PRIVATE olvanto_page_resources)
