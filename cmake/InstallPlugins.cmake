# `cmake --build build --target install-plugins` copies both plug-ins, each with its models and display folders,
# into the per-user plug-in folders that Linux hosts scan: ~/.vst3 and ~/.vst (OLVANTO_VST3_INSTALL_DIR and
# OLVANTO_VST_INSTALL_DIR change them). A copy already there is replaced whole, so no stale model stays.
set(OLVANTO_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where install-plugins puts the VST3 bundle")
set(OLVANTO_VST_INSTALL_DIR "$ENV{HOME}/.vst" CACHE PATH "Where install-plugins puts the VST2 plug-in")

set(olvanto_vst3_bundle "$<TARGET_PROPERTY:VornOlvanto_VST3,JUCE_PLUGIN_ARTEFACT_FILE>")
set(olvanto_vst2_file "$<TARGET_PROPERTY:VornOlvanto_VST,JUCE_PLUGIN_ARTEFACT_FILE>")
set(olvanto_vst2_models "$<TARGET_FILE_DIR:VornOlvanto_VST>/libVorn Olvanto_Models")
set(olvanto_vst2_display "$<TARGET_FILE_DIR:VornOlvanto_VST>/libVorn Olvanto_Display")

add_custom_target(install-plugins
    COMMAND ${CMAKE_COMMAND} -E make_directory "${OLVANTO_VST3_INSTALL_DIR}" "${OLVANTO_VST_INSTALL_DIR}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${OLVANTO_VST3_INSTALL_DIR}/Vorn Olvanto.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "$<GENEX_EVAL:${olvanto_vst3_bundle}>"
                                                "${OLVANTO_VST3_INSTALL_DIR}/Vorn Olvanto.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy "$<GENEX_EVAL:${olvanto_vst2_file}>" "${OLVANTO_VST_INSTALL_DIR}/"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${OLVANTO_VST_INSTALL_DIR}/libVorn Olvanto_Models"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${OLVANTO_VST_INSTALL_DIR}/libVorn Olvanto_Models"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${olvanto_vst2_models}"
                                                "${OLVANTO_VST_INSTALL_DIR}/libVorn Olvanto_Models"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${OLVANTO_VST_INSTALL_DIR}/libVorn Olvanto_Display"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${OLVANTO_VST_INSTALL_DIR}/libVorn Olvanto_Display"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${olvanto_vst2_display}"
                                                "${OLVANTO_VST_INSTALL_DIR}/libVorn Olvanto_Display"
    COMMAND ${CMAKE_COMMAND} -E echo "Installed into ${OLVANTO_VST3_INSTALL_DIR} and ${OLVANTO_VST_INSTALL_DIR}"
    DEPENDS VornOlvanto_VST3 VornOlvanto_VST
    VERBATIM)
