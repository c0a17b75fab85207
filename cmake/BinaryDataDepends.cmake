# JUCE 7.0.5's juce_add_binary_data reruns its generator only when the list of files changes, not when a
# file's content does, so an edited page file would not reach the build. This makes the generated sources
# depend on the files themselves. Call it in the directory that called juce_add_binary_data.
function(olvanto_binary_data_depends target)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    add_custom_command(OUTPUT "${folder}/BinaryData1.cpp" APPEND DEPENDS ${ARGN})
endfunction()
