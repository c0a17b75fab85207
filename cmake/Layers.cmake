# The product's code in layers, lowest first: platform (platform/), engine (processor/), web (web/) and editor
# (editor/). A layer may include its own headers and those of the layers below it, never those above: each layer
# is a library whose only way into the source tree is an include root of its own in the build folder, holding
# links to its own and the lower layers' folders and nothing else, so an #include of a higher layer's header is
# "no such file" and the build fails.
#
# The layers are object libraries compiled with the framework settings of the plug-in's shared-code library
# VornOlvanto and archived into it: the framework's module code is compiled there once, and the plug-ins, tests
# and tools keep linking that one library. The layer tests (tests/layers/) prove both directions.

set(OLVANTO_LAYERS platform engine web editor)
set(OLVANTO_LAYER_FOLDERS_platform platform)
set(OLVANTO_LAYER_FOLDERS_engine processor)
set(OLVANTO_LAYER_FOLDERS_web web)
set(OLVANTO_LAYER_FOLDERS_editor editor)

# The include root of each layer: build/layers/<layer>/ with a link per folder it may see.
set(olvanto_visible_folders)
foreach(layer IN LISTS OLVANTO_LAYERS)
    list(APPEND olvanto_visible_folders ${OLVANTO_LAYER_FOLDERS_${layer}})
    set(root "${PROJECT_BINARY_DIR}/layers/${layer}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}")
    foreach(folder IN LISTS olvanto_visible_folders)
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endforeach()
endforeach()
unset(olvanto_visible_folders)

# Compiles target's sources as the given layer's are: the layer's include root and the shared-code library's
# framework headers, definitions and options (the same settings as the framework's own code in the archive, so
# every framework class is the same class in every object).
function(olvanto_use_layer target layer)
    if(NOT layer IN_LIST OLVANTO_LAYERS)
        message(FATAL_ERROR "olvanto_use_layer: ${layer} is not one of ${OLVANTO_LAYERS}")
    endif()
    target_include_directories(${target} PRIVATE "${PROJECT_BINARY_DIR}/layers/${layer}")
    # Everything else the library searches is the framework's or generated: outside our warnings, as there.
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:VornOlvanto,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:VornOlvanto,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:VornOlvanto,COMPILE_OPTIONS>)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The layer libraries, olvanto_<layer>, archived into VornOlvanto. A folder adds its sources to the library of
# its layer with olvanto_add_product_sources after naming it in OLVANTO_PRODUCT_LIBRARY.
foreach(layer IN LISTS OLVANTO_LAYERS)
    add_library(olvanto_${layer} OBJECT)
    olvanto_use_layer(olvanto_${layer} ${layer})
    target_link_libraries(VornOlvanto PRIVATE olvanto_${layer})
endforeach()
