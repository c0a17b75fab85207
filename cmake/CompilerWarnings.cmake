# Warnings for the project's own code, as errors. JUCE's module sources are compiled inside our targets too
# (the plug-in's shared-code library, the host), so the flags go onto our own source files only.
# GCC 12 takes the framework's ListenerList, which registers an iterator on the stack for the length of a call,
# for a dangling pointer once the call is inlined into our code, where the framework's headers being system
# headers no longer hides it.
set(OLVANTO_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# Applies the warning flags to the listed source files of a target. Source properties are seen only by the
# targets of the folder that sets them, so they are set in the target's folder, wherever that is.
function(olvanto_add_warnings target)
    set(sources)
    foreach(source IN LISTS ARGN)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND sources "${source}")
    endforeach()
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS
        "${OLVANTO_WARNING_FLAGS}")
endfunction()
