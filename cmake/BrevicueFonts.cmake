# Locates the two typefaces that are embedded in the application and copies them under the names
# that give the BinaryData symbols InterVariable_ttf and JetBrainsMono_ttf.

set(BREVICUE_FONT_DIR "" CACHE PATH
    "Folder holding Inter's variable font and JetBrains Mono Regular (overrides the system fonts)")

function(brevicue_find_font out_var description package)
    set(candidates ${ARGN})
    set(found "")
    foreach(candidate ${candidates})
        if(BREVICUE_FONT_DIR)
            get_filename_component(name "${candidate}" NAME)
            set(candidate "${BREVICUE_FONT_DIR}/${name}")
        endif()
        if(EXISTS "${candidate}")
            set(found "${candidate}")
            break()
        endif()
    endforeach()
    if(NOT found)
        if(BREVICUE_FONT_DIR)
            set(where "in BREVICUE_FONT_DIR (${BREVICUE_FONT_DIR})")
        else()
            set(where "on this system")
        endif()
        message(FATAL_ERROR
            "Brevicue: ${description} was not found ${where}. "
            "Install the Debian package '${package}' (sudo apt-get install ${package}) "
            "or point BREVICUE_FONT_DIR at a folder that holds it.")
    endif()
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

brevicue_find_font(BREVICUE_INTER_FONT "Inter (variable font)" fonts-inter-variable
    /usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf
    /usr/share/fonts/truetype/inter-vf/InterVariable.ttf
    /usr/share/fonts/truetype/inter/InterVariable.ttf)
brevicue_find_font(BREVICUE_MONO_FONT "JetBrains Mono Regular" fonts-jetbrains-mono
    /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf
    /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono.ttf)

set(BREVICUE_EMBEDDED_DIR "${CMAKE_BINARY_DIR}/embedded")
configure_file("${BREVICUE_INTER_FONT}" "${BREVICUE_EMBEDDED_DIR}/InterVariable.ttf" COPYONLY)
configure_file("${BREVICUE_MONO_FONT}" "${BREVICUE_EMBEDDED_DIR}/JetBrainsMono.ttf" COPYONLY)
message(STATUS "Brevicue: UI font ${BREVICUE_INTER_FONT}")
message(STATUS "Brevicue: numeric font ${BREVICUE_MONO_FONT}")
