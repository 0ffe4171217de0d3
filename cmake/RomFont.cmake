# The emulated PC's ROM 8x8 character table (codes 0-127), made at build time from the 8x8
# console font of the console-data package by the host tool uvra-romfont, and compiled into
# uvra_pc. The generated source stays in the build folder.
set(UVRA_ROM_FONT "/usr/share/consolefonts/iso01a-8x8.psf.gz"
    CACHE FILEPATH "The 8x8 PSF1 console font whose codes 0-127 become the emulated ROM's table")
if(NOT EXISTS "${UVRA_ROM_FONT}")
  message(FATAL_ERROR
          "The 8x8 console font ${UVRA_ROM_FONT} is missing. The PC's 8x8 character set comes "
          "from the console-data package: install console-data (scripts/setup does), or set "
          "UVRA_ROM_FONT to an 8x8 PSF1 font.")
endif()

if(CMAKE_CROSSCOMPILING)
  # The tool runs on this computer: the build for it (cmake/Web.cmake) makes it.
  set(UVRA_ROMFONT_COMMAND ${UVRA_HOST_ROMFONT})
  set(UVRA_ROMFONT_DEPENDS uvra_native_tools ${UVRA_HOST_ROMFONT})
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/romfont ${CMAKE_BINARY_DIR}/tools/romfont)
  set(UVRA_ROMFONT_COMMAND uvra-romfont)
  set(UVRA_ROMFONT_DEPENDS uvra-romfont)
endif()

set(UVRA_ROM_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/rom_font_glyphs.cpp)
add_custom_command(
  OUTPUT ${UVRA_ROM_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${UVRA_ROMFONT_COMMAND} ${UVRA_ROM_FONT} ${UVRA_ROM_FONT_SOURCE}
  DEPENDS ${UVRA_ROMFONT_DEPENDS} ${UVRA_ROM_FONT}
  COMMENT "Making the ROM's 8x8 character table from ${UVRA_ROM_FONT}"
  VERBATIM)
target_sources(uvra_pc PRIVATE ${UVRA_ROM_FONT_SOURCE})
