# Where `cmake --install` puts uvra, laid out as a desktop expects:
#   bin/uvra                        a launcher: runs the show with the installed store, from anywhere
#   bin/uvra-pack                   the packer, to make an intro of one's own pictures
#   libexec/uvra/uvra               the show itself, and its modules uvra-window.so,
#                                   uvra-pictures.so and uvra-recording.so
#   share/uvra/UVRA.EXE             its picture store
#   share/applications/org.example.uvra.desktop, share/icons/hicolor/NxN/apps/uvra.png
#   share/metainfo/org.example.uvra.metainfo.xml   what software centres list
#   share/man/man6/uvra.6, share/man/man1/uvra-pack.1, share/doc/uvra/README.md and LICENSE
# The Debian package (debian/rules) moves the commands to games/ and the store to share/games/uvra,
# as Debian keeps games. uvra-paint is not installed: it paints the pictures that the installed
# store already holds, into the source tree's assets/.
include(GNUInstallDirs)

set(UVRA_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/uvra)
set(UVRA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/uvra
    CACHE STRING "Where the picture store is installed, under the prefix")
# The one name of the program on the desktop: its menu entry and its software centre listing.
set(UVRA_APP_ID org.example.uvra)
set(UVRA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(UVRA_MADE_DIR ${CMAKE_BINARY_DIR}/packaging)  # what the build makes for installing

# The launcher finds the show and the store relative to itself.
file(RELATIVE_PATH UVRA_LAUNCHER_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${UVRA_INSTALL_PROGRAM_DIR})
file(RELATIVE_PATH UVRA_LAUNCHER_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${UVRA_INSTALL_DATA_DIR})
configure_file(${UVRA_PACKAGING_DIR}/uvra.in ${UVRA_MADE_DIR}/uvra @ONLY)

# The manual pages, each made from its program's --help, so that they can't drift from the
# options, with the sections of packaging/PROGRAM.h2m added (the show's names where the installed
# command and store are).
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(FATAL_ERROR "help2man is missing: the manual pages are made from uvra --help and "
                      "uvra-pack --help by help2man. Install help2man (scripts/setup does).")
endif()
set(UVRA_INSTALLED_COMMAND ${CMAKE_INSTALL_FULL_BINDIR}/uvra)
set(UVRA_INSTALLED_STORE ${CMAKE_INSTALL_PREFIX}/${UVRA_INSTALL_DATA_DIR}/UVRA.EXE)
set(UVRA_MANUALS "")
# uvra_manual(PROGRAM SECTION NAME): PROGRAM.SECTION, NAME its line in the NAME section.
function(uvra_manual program section name)
  set(include ${UVRA_MADE_DIR}/${program}.h2m)
  configure_file(${UVRA_PACKAGING_DIR}/${program}.h2m ${include} @ONLY)
  set(manual ${UVRA_MADE_DIR}/${program}.${section})
  add_custom_command(
    OUTPUT ${manual}
    COMMAND ${HELP2MAN} --no-info --section=${section} --name=${name}
            --version-string=${PROJECT_VERSION} --include=${include} --output=${manual}
            $<TARGET_FILE:${program}>
    DEPENDS ${program} ${include}
    COMMENT "Making the manual page ${program}.${section} from ${program} --help"
    VERBATIM)
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  set(UVRA_MANUALS ${UVRA_MANUALS} ${manual} PARENT_SCOPE)
endfunction()
uvra_manual(uvra 6 "${PROJECT_DESCRIPTION}")
if(TARGET uvra-pack)
  uvra_manual(uvra-pack 1 "pack two pictures of your own into a picture store for uvra")
endif()
add_custom_target(uvra_manual ALL DEPENDS ${UVRA_MANUALS})

# The icons: the ringed planet's corner of the panorama, box-filtered down to each size.
set(UVRA_PANORAMA ${PROJECT_SOURCE_DIR}/docs/panorama.png)
set(UVRA_ICON_SQUARE 690 0 340)  # left column, top row and side of the square, in the panorama
set(UVRA_ICON_SIZES 32 48 64 128 256)
set(UVRA_ICONS "")
foreach(size IN LISTS UVRA_ICON_SIZES)
  list(APPEND UVRA_ICONS ${UVRA_MADE_DIR}/icons/uvra-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${UVRA_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${UVRA_MADE_DIR}/icons
  COMMAND uvra-icon ${UVRA_PANORAMA} ${UVRA_ICON_SQUARE} ${UVRA_MADE_DIR}/icons ${UVRA_ICON_SIZES}
  DEPENDS uvra-icon ${UVRA_PANORAMA}
  COMMENT "Making the icons from the panorama"
  VERBATIM)
add_custom_target(uvra_icons ALL DEPENDS ${UVRA_ICONS})

# Installed programs are stripped unless the one installing says otherwise: the Debian package's
# build strips them itself, keeping their debugging symbols in a package of their own.
option(UVRA_INSTALL_STRIP "Strip the programs as they are installed" ON)
if(UVRA_INSTALL_STRIP)
  install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP TRUE)\nendif()")
endif()
install(TARGETS uvra RUNTIME DESTINATION ${UVRA_INSTALL_PROGRAM_DIR})
# The show's modules lie beside it, which loads them from there: the window's when it opens one,
# the photo pipeline's to play --pictures.
install(TARGETS uvra-window uvra-pictures uvra-recording LIBRARY DESTINATION ${UVRA_INSTALL_PROGRAM_DIR})
install(PROGRAMS ${UVRA_MADE_DIR}/uvra DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET uvra-pack)
  install(TARGETS uvra-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET uvra_store)
  install(FILES ${CMAKE_BINARY_DIR}/UVRA.EXE DESTINATION ${UVRA_INSTALL_DATA_DIR})
endif()
install(FILES ${UVRA_PACKAGING_DIR}/${UVRA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${UVRA_PACKAGING_DIR}/${UVRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS UVRA_ICON_SIZES)
  install(FILES ${UVRA_MADE_DIR}/icons/uvra-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME uvra.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
