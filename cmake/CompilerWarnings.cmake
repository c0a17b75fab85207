# Warnings for the project's own code. JUCE's module sources are compiled inside our targets too,
# so the flags go only onto our own source files (see olvanto_add_warnings).
add_library(olvanto_warnings INTERFACE)
target_compile_options(olvanto_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion
                                                  -Wno-sign-conversion -Wpedantic)

# Applies the warning flags to the listed source files only.
function(olvanto_add_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS
        "-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Wconversion;-Wno-sign-conversion;-Werror")
endfunction()
