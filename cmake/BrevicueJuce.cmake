# Brings in JUCE and compiles its module code once per configuration.
#
# The installed package (Debian's juce-modules-source, 7.0.5) is preferred; without it JUCE 8.0.12
# is fetched. Two static libraries hold the module code:
#   brevicue_juce_core  juce_core + juce_events (all the model code may use)
#   brevicue_juce_gui   juce_graphics, juce_data_structures, juce_gui_basics, juce_gui_extra
# Every target of the project links one of them instead of the module interface libraries, so the
# modules are not recompiled per target.

set(BREVICUE_JUCE_FETCH_TAG "8.0.12" CACHE STRING "JUCE tag fetched when no installed JUCE is found")

find_package(JUCE CONFIG QUIET)

if(JUCE_FOUND)
    set(BREVICUE_JUCE_VERSION "${JUCE_VERSION}")
    message(STATUS "Brevicue: using installed JUCE ${BREVICUE_JUCE_VERSION}")
else()
    include(FetchContent)
    message(STATUS "Brevicue: no installed JUCE found, fetching JUCE ${BREVICUE_JUCE_FETCH_TAG}")
    FetchContent_Declare(juce
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG ${BREVICUE_JUCE_FETCH_TAG}
        GIT_SHALLOW TRUE)
    FetchContent_MakeAvailable(juce)
    get_directory_property(BREVICUE_JUCE_VERSION DIRECTORY "${juce_SOURCE_DIR}" DEFINITION JUCE_VERSION)
endif()

if(BREVICUE_JUCE_VERSION VERSION_LESS 7.0.5)
    message(FATAL_ERROR "Brevicue needs JUCE 7.0.5 or newer (found '${BREVICUE_JUCE_VERSION}')")
endif()

# Settings shared by every translation unit that sees a JUCE header, so that the module code and
# our code agree on them.
set(BREVICUE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1)
if(BREVICUE_JUCE_VERSION VERSION_LESS 8)
    # JUCE 7 paints its splash screen unless told not to; Brevicue is GPL-3.0-or-later, which allows
    # dropping it. JUCE 8 has no splash and warns about the flag.
    list(APPEND BREVICUE_JUCE_DEFINITIONS JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()

# Our own code must not drown in warnings from the framework headers.
foreach(module juce_core juce_events juce_graphics juce_data_structures juce_gui_basics juce_gui_extra)
    set_target_properties(${module} PROPERTIES SYSTEM TRUE)
endforeach()

# Each module's sources are moved into one of the two libraries below; the module interface
# libraries keep their include paths, definitions and system libraries but no longer hand their
# sources to every target that links them.
function(brevicue_take_module_sources out_var)
    set(taken "")
    foreach(module ${ARGN})
        get_target_property(sources ${module} INTERFACE_SOURCES)
        if(sources)
            list(APPEND taken ${sources})
        endif()
        set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
    endforeach()
    set(${out_var} ${taken} PARENT_SCOPE)
endfunction()

brevicue_take_module_sources(brevicue_core_module_sources juce_core juce_events)
brevicue_take_module_sources(brevicue_gui_module_sources
    juce_graphics juce_data_structures juce_gui_basics juce_gui_extra)

add_library(brevicue_juce_core STATIC ${brevicue_core_module_sources})
target_link_libraries(brevicue_juce_core
    PUBLIC juce::juce_core juce::juce_events
    PRIVATE juce::juce_recommended_config_flags)
target_compile_definitions(brevicue_juce_core PUBLIC ${BREVICUE_JUCE_DEFINITIONS})

add_library(brevicue_juce_gui STATIC ${brevicue_gui_module_sources})
target_link_libraries(brevicue_juce_gui
    PUBLIC brevicue_juce_core
           juce::juce_graphics juce::juce_data_structures juce::juce_gui_basics juce::juce_gui_extra
    PRIVATE juce::juce_recommended_config_flags)

# Debian's JUCE decodes images with the system's libpng and libjpeg; upstream JUCE embeds them.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(brevicue_juce_gui PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# juce_audio_basics (its module header depends on juce_core only) for the MIDI file writer, in a
# library of its own so that the model code never sees audio headers.
set_target_properties(juce_audio_basics PROPERTIES SYSTEM TRUE)
brevicue_take_module_sources(brevicue_audio_module_sources juce_audio_basics)
add_library(brevicue_juce_audio_basics STATIC ${brevicue_audio_module_sources})
target_link_libraries(brevicue_juce_audio_basics
    PUBLIC brevicue_juce_core juce::juce_audio_basics
    PRIVATE juce::juce_recommended_config_flags)
