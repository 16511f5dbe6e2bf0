# Desktop integration and packages.
#
# Three install components:
#   Application  bin/Brevicue and Resources/brevicue_manual.html (src/app/CMakeLists.txt),
#                bin/brevicue-cli (cli/CMakeLists.txt), the licence
#   Desktop      a `brevicue` command beside the program, the desktop entry and the hicolor icons,
#                all inside the install prefix: the self-contained tree of `cmake --install`
#   System       the same entry and icons in /usr/share, /usr/bin/brevicue, /usr/bin/brevicue-cli and the Debian copyright
#                file, for the .deb only;
#                left out of a plain `cmake --install` (EXCLUDE_FROM_ALL)
#
# `cpack` builds two packages from one build tree:
#   .tar.gz  Application + Desktop: the self-contained tree, to unpack anywhere
#   .deb     Application under /opt/brevicue + System, with its dependencies declared
# The per-package choices are in BrevicueCPackOptions.cmake.in, which CPack reads for each generator.

set(BREVICUE_APP_ID "org.brevicue.Brevicue")
set(BREVICUE_DEB_PREFIX "/opt/brevicue")
set(BREVICUE_ICON_SIZES 16 32 48 64 128 256 512)

set(BREVICUE_PACKAGE_CONTACT "Brevicue developers <maintainers@brevicue.org>" CACHE STRING
    "Maintainer named in the Debian package")

if(NOT APPLE)
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/LICENSE.GPL-3"
        DESTINATION share/doc/brevicue COMPONENT Application)
endif()

if(UNIX AND NOT APPLE)
    # Installs the desktop entry and the icons into <data_dir>/applications and <data_dir>/icons.
    function(brevicue_install_desktop_files component data_dir)
        install(FILES "${PROJECT_SOURCE_DIR}/resources/linux/${BREVICUE_APP_ID}.desktop"
            DESTINATION "${data_dir}/applications" COMPONENT ${component} ${ARGN})

        set(icons "${PROJECT_SOURCE_DIR}/resources/icons/hicolor")
        install(FILES "${icons}/scalable/apps/${BREVICUE_APP_ID}.svg"
            DESTINATION "${data_dir}/icons/hicolor/scalable/apps" COMPONENT ${component} ${ARGN})
        foreach(size ${BREVICUE_ICON_SIZES})
            install(FILES "${icons}/${size}x${size}/apps/${BREVICUE_APP_ID}.png"
                DESTINATION "${data_dir}/icons/hicolor/${size}x${size}/apps" COMPONENT ${component} ${ARGN})
        endforeach()
    endfunction()

    # The desktop entry starts `brevicue`: beside the program in the tree, in /usr/bin for the .deb.
    # Both are symbolic links made here and installed as links.
    set(links "${CMAKE_CURRENT_BINARY_DIR}/brevicue-links")
    file(MAKE_DIRECTORY "${links}/tree" "${links}/system")
    file(CREATE_LINK "Brevicue" "${links}/tree/brevicue" SYMBOLIC)
    file(CREATE_LINK "${BREVICUE_DEB_PREFIX}/bin/Brevicue" "${links}/system/brevicue" SYMBOLIC)
    file(CREATE_LINK "${BREVICUE_DEB_PREFIX}/bin/brevicue-cli" "${links}/system/brevicue-cli" SYMBOLIC)

    install(FILES "${links}/tree/brevicue" DESTINATION bin COMPONENT Desktop)
    brevicue_install_desktop_files(Desktop share)

    install(FILES "${links}/system/brevicue" "${links}/system/brevicue-cli" DESTINATION /usr/bin COMPONENT System
        EXCLUDE_FROM_ALL)
    brevicue_install_desktop_files(System /usr/share EXCLUDE_FROM_ALL)
    # Where Debian looks for a package's licence.
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION /usr/share/doc/brevicue RENAME copyright
        COMPONENT System EXCLUDE_FROM_ALL)
endif()

# --- CPack ----------------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME "brevicue")
set(CPACK_PACKAGE_VENDOR "Brevicue")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Timecode, tempo and bars calculator for music to picture")
set(CPACK_PACKAGE_DESCRIPTION
    "Brevicue relates SMPTE timecodes at the usual film and video frame rates, durations, tempo\n"
    "and bars and beats for each hit point of a cue: it solves bars and beats, tempo or duration,\n"
    "offers Perfect Fit strategies for landing exactly on a hit, chains hit points into one\n"
    "timeline, and copies or exports the results as text or CSV.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${BREVICUE_PACKAGE_CONTACT}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(APPLE)
    set(CPACK_GENERATOR "DragNDrop")
elseif(UNIX)
    set(CPACK_GENERATOR "TGZ;DEB")
    set(CPACK_PACKAGE_FILE_NAME "brevicue-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")

    # Every component that a package lists goes into that one package.
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

    set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
    # The libraries the program links are found by dpkg-shlibdeps; the X11 libraries are opened at
    # run time, so they are named here. xdg-open shows the manual in the browser.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/BrevicueCPackOptions.cmake.in"
    "${CMAKE_BINARY_DIR}/BrevicueCPackOptions.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/BrevicueCPackOptions.cmake")

include(CPack)
