# `cpack -G DEB` in the build folder: a Debian package of what cmake/Install.cmake installs, its
# dependencies found by dpkg-shlibdeps from the shared libraries the programs link.
set(UVRA_PACKAGE_MAINTAINER "The uvra developers <uvra@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME uvra)
set(CPACK_PACKAGE_VENDOR "The uvra developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description, in lines short enough for a terminal.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A native port of a 320x200x256 PC intro from the early nineties: a title\n"
    "card, two pictures decoded from a picture store, eleven reveal\n"
    "transitions, a pan over both pictures until a key is pressed, and five\n"
    "closing transitions. It runs the intro's own procedures on an emulated PC\n"
    "with a clock of its own, in a window at 70 Hz or headless.\n"
    "Includes uvra-pack and uvra-paint to make an intro of one's own pictures.\n"
    "uvra and uvra-pack as built link libimagequant and are distributed\n"
    "under GPL-3.0-or-later; the rest is GPL-2.0-or-later.")
# uvra (for --pictures) and uvra-pack link libimagequant (GPL-3.0-or-later): as built, they are
# distributed under that.
set(CPACK_DEBIAN_PACKAGE_LICENSE "GPL-2.0-or-later, uvra and uvra-pack GPL-3.0-or-later")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${UVRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# Builds the package, unpacks it into a scratch root and runs the show installed there from an
# empty folder. It runs alone: cpack reads the whole build folder.
if(UVRA_TESTS)
  add_test(NAME package
           COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/package_test.sh ${CMAKE_CPACK_COMMAND}
                   ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/package-test)
  set_tests_properties(package PROPERTIES LABELS package SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
                                          TIMEOUT 600)
endif()
