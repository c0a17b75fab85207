# Sanitizer builds of the product library and its unit tests (scripts/sanitizers.sh), in build folders of
# their own: OLVANTO_SANITIZE=address,undefined (the asan preset) or OLVANTO_SANITIZE=thread (the tsan preset),
# with clang. Everything is instrumented, JUCE included, so a fault anywhere in a test's path is reported.
set(OLVANTO_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined or thread")

if(OLVANTO_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "Sanitizer builds use clang: configure with the asan or tsan preset")
    endif()
    set(OLVANTO_SANITIZER_FLAGS -fsanitize=${OLVANTO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${OLVANTO_SANITIZER_FLAGS})
    add_link_options(${OLVANTO_SANITIZER_FLAGS})
endif()
