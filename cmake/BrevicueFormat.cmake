# `format` rewrites the sources with clang-format; `format-check` fails when one would change.
find_program(BREVICUE_CLANG_FORMAT NAMES clang-format clang-format-14)
if(BREVICUE_CLANG_FORMAT)
    file(GLOB_RECURSE brevicue_format_sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h"
        "${CMAKE_SOURCE_DIR}/cli/*.cpp" "${CMAKE_SOURCE_DIR}/cli/*.h"
        "${CMAKE_SOURCE_DIR}/tests/*.cpp" "${CMAKE_SOURCE_DIR}/tests/*.h"
        "${CMAKE_SOURCE_DIR}/bench/*.cpp" "${CMAKE_SOURCE_DIR}/bench/*.h"
        "${CMAKE_SOURCE_DIR}/fuzz/*.cpp" "${CMAKE_SOURCE_DIR}/fuzz/*.h")
    add_custom_target(format
        COMMAND "${BREVICUE_CLANG_FORMAT}" -i ${brevicue_format_sources}
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" VERBATIM)
    add_custom_target(format-check
        COMMAND "${BREVICUE_CLANG_FORMAT}" --dry-run --Werror ${brevicue_format_sources}
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" VERBATIM)
endif()
