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
