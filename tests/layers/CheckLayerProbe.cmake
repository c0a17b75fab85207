# Builds one layer probe and checks the outcome (tests/layers/CMakeLists.txt).
# Usage: cmake -DBUILD_DIR=<build folder> -DPROBE=<target> -DEXPECT=build|refuse [-DHEADER=<header>] -P <this>
execute_process(
    COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target "${PROBE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(EXPECT STREQUAL "build")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROBE} should compile, but:\n${output}")
    endif()
elseif(EXPECT STREQUAL "refuse")
    if(result EQUAL 0)
        message(FATAL_ERROR "${PROBE} compiled: a lower layer can include ${HEADER}")
    endif()
    # The compile must fail on the include itself, not on anything else.
    # (Header names are letters, digits, "/" and ".".)
    string(REPLACE "." "\\." header_pattern "${HEADER}")
    if(NOT output MATCHES "${header_pattern}: No such file or directory")
        message(FATAL_ERROR "${PROBE} failed, but not for want of ${HEADER}:\n${output}")
    endif()
else()
    message(FATAL_ERROR "EXPECT must be build or refuse, not '${EXPECT}'")
endif()
