# Copies the display program into the display folder of one plug-in: for the file P.ext (or the VST3 bundle
# P.vst3, whose code is Contents/x86_64-linux/P.so) the folder P_Display beside the code.
# Usage: cmake -DPROGRAM=<olvanto-display> -DPLUGIN=<plug-in file or bundle> -P LayDisplay.cmake
cmake_path(GET PLUGIN STEM _name)
if(IS_DIRECTORY "${PLUGIN}")
    set(_module_dir "${PLUGIN}/Contents/x86_64-linux")
else()
    cmake_path(GET PLUGIN PARENT_PATH _module_dir)
endif()
file(MAKE_DIRECTORY "${_module_dir}/${_name}_Display")
file(COPY_FILE "${PROGRAM}" "${_module_dir}/${_name}_Display/olvanto-display" ONLY_IF_DIFFERENT)
