# Locates the typefaces that are embedded in the application and copies them under the names that
# give the BinaryData symbols InterVariable_ttf, InterBold_otf, JetBrainsMono_ttf and
# JetBrainsMonoBold_ttf. The program carries every face it draws: the bold weights are separate
# faces, not the regular ones drawn heavier.

set(BREVICUE_FONT_DIR "" CACHE PATH
    "Folder holding Inter (variable and Bold) and JetBrains Mono (Regular and Bold), overriding the system fonts")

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
brevicue_find_font(BREVICUE_INTER_BOLD_FONT "Inter Bold" fonts-inter
    /usr/share/fonts/opentype/inter/Inter-Bold.otf)
brevicue_find_font(BREVICUE_MONO_FONT "JetBrains Mono Regular" fonts-jetbrains-mono
    /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf
    /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono.ttf)
brevicue_find_font(BREVICUE_MONO_BOLD_FONT "JetBrains Mono Bold" fonts-jetbrains-mono
    /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf)

set(BREVICUE_EMBEDDED_DIR "${CMAKE_BINARY_DIR}/embedded")
configure_file("${BREVICUE_INTER_FONT}" "${BREVICUE_EMBEDDED_DIR}/InterVariable.ttf" COPYONLY)
configure_file("${BREVICUE_INTER_BOLD_FONT}" "${BREVICUE_EMBEDDED_DIR}/InterBold.otf" COPYONLY)
configure_file("${BREVICUE_MONO_FONT}" "${BREVICUE_EMBEDDED_DIR}/JetBrainsMono.ttf" COPYONLY)
configure_file("${BREVICUE_MONO_BOLD_FONT}" "${BREVICUE_EMBEDDED_DIR}/JetBrainsMonoBold.ttf" COPYONLY)
message(STATUS "Brevicue: UI font ${BREVICUE_INTER_FONT}, bold ${BREVICUE_INTER_BOLD_FONT}")
message(STATUS "Brevicue: numeric font ${BREVICUE_MONO_FONT}, bold ${BREVICUE_MONO_BOLD_FONT}")
