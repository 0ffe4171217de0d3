# Where `cmake --install` puts uvra, laid out as a desktop expects:
#   bin/uvra                        a launcher: runs the show with the installed store, from anywhere
#   bin/uvra-pack, bin/uvra-paint   the tools to make an intro of one's own pictures
#   libexec/uvra/uvra               the show itself, and its window's module uvra-window.so
#   share/uvra/UVRA.EXE             its picture store
#   share/applications/uvra.desktop, share/icons/hicolor/NxN/apps/uvra.png
#   share/man/man6/uvra.6, share/doc/uvra/README.md and LICENSE
include(GNUInstallDirs)

set(UVRA_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/uvra)
set(UVRA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/uvra)
set(UVRA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(UVRA_MADE_DIR ${CMAKE_BINARY_DIR}/packaging)  # what the build makes for installing

# The launcher finds the show and the store relative to itself.
file(RELATIVE_PATH UVRA_LAUNCHER_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${UVRA_INSTALL_PROGRAM_DIR})
file(RELATIVE_PATH UVRA_LAUNCHER_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${UVRA_INSTALL_DATA_DIR})
configure_file(${UVRA_PACKAGING_DIR}/uvra.in ${UVRA_MADE_DIR}/uvra @ONLY)

# The manual page, made from uvra --help so that it can't drift from the options.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(FATAL_ERROR "help2man is missing: the manual page uvra.6 is made from uvra --help by "
                      "help2man. Install help2man (scripts/setup does).")
endif()
add_custom_command(
  OUTPUT ${UVRA_MADE_DIR}/uvra.6
  COMMAND ${HELP2MAN} --no-info --section=6 --name=${PROJECT_DESCRIPTION}
          --include=${UVRA_PACKAGING_DIR}/uvra.h2m --output=${UVRA_MADE_DIR}/uvra.6
          $<TARGET_FILE:uvra>
  DEPENDS uvra ${UVRA_PACKAGING_DIR}/uvra.h2m
  COMMENT "Making the manual page uvra.6 from uvra --help"
  VERBATIM)
add_custom_target(uvra_manual ALL DEPENDS ${UVRA_MADE_DIR}/uvra.6)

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

# Installed programs are stripped, as the Debian package's are, unless the one installing says
# otherwise (cmake --install with CMAKE_INSTALL_DO_STRIP set to 0).
install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP TRUE)\nendif()")
install(TARGETS uvra RUNTIME DESTINATION ${UVRA_INSTALL_PROGRAM_DIR})
# The window's module lies beside the show, which loads it from there when it opens a window.
install(TARGETS uvra-window LIBRARY DESTINATION ${UVRA_INSTALL_PROGRAM_DIR})
install(PROGRAMS ${UVRA_MADE_DIR}/uvra DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool uvra-pack uvra-paint)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET uvra_store)
  install(FILES ${CMAKE_BINARY_DIR}/UVRA.EXE DESTINATION ${UVRA_INSTALL_DATA_DIR})
endif()
install(FILES ${UVRA_PACKAGING_DIR}/uvra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS UVRA_ICON_SIZES)
  install(FILES ${UVRA_MADE_DIR}/icons/uvra-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME uvra.png)
endforeach()
install(FILES ${UVRA_MADE_DIR}/uvra.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
