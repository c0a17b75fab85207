# libFuzzer builds: clang with AddressSanitizer and UndefinedBehaviorSanitizer on all code (JUCE included, so a
# bad read anywhere is caught) and coverage instrumentation on the code under test. Used by fuzz/, which the fuzz
# preset builds alone in a folder of its own (scripts/fuzz.sh).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz build needs clang for libFuzzer: configure with the fuzz preset")
endif()

set(OLVANTO_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${OLVANTO_FUZZ_SANITIZERS})
add_link_options(${OLVANTO_FUZZ_SANITIZERS})

# Coverage feedback for the fuzzer from the given target's own sources.
function(olvanto_fuzz_coverage target)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
endfunction()

# A fuzz target: an executable with libFuzzer's main that calls LLVMFuzzerTestOneInput, held to the warnings.
function(olvanto_add_fuzz_target name)
    add_executable(${name} ${ARGN})
    olvanto_add_warnings(${name} ${ARGN})
    olvanto_fuzz_coverage(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
