# The Debian package is made by debian/ with debhelper, from the source tree:
# `dpkg-buildpackage -us -uc -b` there puts uvra_VERSION-1_ARCH.deb beside the tree.
#
# The package test builds it so in a copy of this source tree, checks it with lintian, unpacks it
# into a scratch root and checks what it installed (packaging/package_test.sh). It runs alone: it
# builds with four jobs of its own. The package comes from the source alone, the same whatever
# this build's options, so the sanitizers' build leaves the test to the default one.
if(UVRA_TESTS AND NOT UVRA_SANITIZE)
  add_test(NAME package
           COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/package_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/package-test ${PROJECT_VERSION})
  set_tests_properties(package PROPERTIES LABELS package SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
                                          TIMEOUT 900)
endif()
