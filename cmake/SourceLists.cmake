# Every folder names its source files in an explicit list in its CMakeLists.txt; nothing is globbed.

# Adds a folder's product sources (named relative to the folder, or absolute) to the library named in
# OLVANTO_PRODUCT_LIBRARY before the folder is added, with the project's warnings: the library of the folder's
# layer (cmake/Layers.cmake) in the plug-in build, or one of the fuzz build's own.
function(olvanto_add_product_sources)
    if(NOT OLVANTO_PRODUCT_LIBRARY)
        message(FATAL_ERROR "olvanto_add_product_sources: OLVANTO_PRODUCT_LIBRARY names no library")
    endif()
    target_sources(${OLVANTO_PRODUCT_LIBRARY} PRIVATE ${ARGN})
    olvanto_add_warnings(${OLVANTO_PRODUCT_LIBRARY} ${ARGN})
endfunction()

# Fails the configure step when a source file matching one of the patterns (relative to the folder) is in none of
# the given lists: a file added to the folder but not to its list would otherwise be left out of the build
# without a word. Usage: olvanto_check_listed(PATTERNS <glob>... SOURCES <source>...)
function(olvanto_check_listed)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "PATTERNS;SOURCES")
    set(listed)
    foreach(source IN LISTS arg_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND listed "${source}")
    endforeach()
    list(TRANSFORM arg_PATTERNS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    file(GLOB present ${arg_PATTERNS})
    foreach(file IN LISTS present)
        if(NOT file IN_LIST listed)
            file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${file}")
            message(FATAL_ERROR "${name} is in no source list: add it to ${CMAKE_CURRENT_LIST_FILE}")
        endif()
    endforeach()
endfunction()
