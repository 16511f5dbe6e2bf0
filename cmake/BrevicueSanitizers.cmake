# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build, framework included, so that
# container overflows and the like are seen on both sides of the calls.
if(BREVICUE_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(WARNING "Brevicue: the sanitizer build is meant for clang")
    endif()
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${sanitize_flags})
    add_link_options(-fsanitize=address,undefined)
endif()
