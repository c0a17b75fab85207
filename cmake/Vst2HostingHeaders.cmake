# JUCE 7.0.5's VST2 *hosting* code assumes the fixed eight-entry speaker array of the original SDK
# (VstSpeakerConfigurationHolder allocates for it), while fst declares a flexible array member.
# Compiled against fst as it is, queryBusIO writes past the allocation. Hosting code (the host tool
# and the tests that load the VST2) therefore includes a copy of fst's headers generated here with
# the fixed array. The plug-in's own VST2 wrapper does not use that structure and keeps fst as it is.
set(OLVANTO_FST_DIR /usr/include/pluginterfaces/fst)
set(OLVANTO_VST2_HOSTING_INCLUDE "${CMAKE_BINARY_DIR}/generated/vst2-hosting")
set(_fixed_dir "${OLVANTO_VST2_HOSTING_INCLUDE}/pluginterfaces/vst2.x")

file(READ "${OLVANTO_FST_DIR}/fst.h" _fst_header)
string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" _fixed_header "${_fst_header}")
if(_fixed_header STREQUAL _fst_header)
    message(FATAL_ERROR "fst.h no longer declares the flexible speaker array; review cmake/Vst2HostingHeaders.cmake")
endif()
file(WRITE "${_fixed_dir}/fst.h" "${_fixed_header}")
foreach(_header aeffect.h aeffectx.h)
    file(READ "${OLVANTO_FST_DIR}/${_header}" _content)
    file(WRITE "${_fixed_dir}/${_header}" "${_content}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${OLVANTO_FST_DIR}/fst.h")

# Interface target for code that hosts VST2 plug-ins.
add_library(olvanto_vst2_hosting INTERFACE)
target_include_directories(olvanto_vst2_hosting BEFORE INTERFACE "${OLVANTO_VST2_HOSTING_INCLUDE}")
