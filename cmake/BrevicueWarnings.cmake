# Warning flags for the project's own code (never applied to the framework's module code).
add_library(brevicue_warnings INTERFACE)
if(MSVC)
    target_compile_options(brevicue_warnings INTERFACE /W4)
else()
    target_compile_options(brevicue_warnings INTERFACE
        -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
        -Woverloaded-virtual -Wunused -Wpedantic)
endif()
