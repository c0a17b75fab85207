# The framework settings shared by every target that compiles JUCE's modules or builds against their headers:
# the plug-in's shared-code library, the headless host, the model builder and the fuzz build. Each target adds
# only what is its own (the plug-in its web view and wrapper settings, the host the formats it loads).
# Included by the main project and by the fuzz project, after find_package(JUCE).
add_library(olvanto_juce_settings INTERFACE)
target_compile_definitions(olvanto_juce_settings
    INTERFACE
        JUCE_USE_CURL=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)
target_link_libraries(olvanto_juce_settings INTERFACE juce::juce_recommended_config_flags)
# The framework's headers are someone else's code: our warnings are for our own (a path given both as -I and as
# -isystem is searched as a system folder).
target_include_directories(olvanto_juce_settings SYSTEM INTERFACE "${JUCE_MODULES_DIR}")

# Programs that compile the modules themselves rather than through a plug-in target (the host, the model
# builder, the fuzz build): they declare the module settings on the command line and have no web view.
add_library(olvanto_juce_program_settings INTERFACE)
target_compile_definitions(olvanto_juce_program_settings
    INTERFACE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_WEB_BROWSER=0)
target_link_libraries(olvanto_juce_program_settings INTERFACE olvanto_juce_settings)
