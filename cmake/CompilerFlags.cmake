# One target carries the warning and sanitizer flags of every project target.
add_library(vantrel_flags INTERFACE)
target_compile_options(vantrel_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
    -Woverloaded-virtual -Wcast-qual)
if(VANTREL_WERROR)
    target_compile_options(vantrel_flags INTERFACE -Werror)
endif()
if(VANTREL_SANITIZE)
    target_compile_options(vantrel_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(vantrel_flags INTERFACE -fsanitize=address,undefined)
endif()
# Fuzzing: every library the fuzz targets link carries coverage feedback and
# the sanitizers, so a fault deep in the core stops the fuzzer at its source.
# Only the fuzz targets themselves link libFuzzer's main (-fsanitize=fuzzer).
if(VANTREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VANTREL_FUZZ needs clang (configure with CXX=clang++)")
    endif()
    target_compile_options(vantrel_flags INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    target_link_options(vantrel_flags INTERFACE -fsanitize=address,undefined)
endif()
