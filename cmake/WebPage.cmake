# Builds the show's page for the page test, as the web preset does it and where it does it
# (BINARY_DIR, the web preset's folder): configured with the preset the first time, then built.
# The default build runs it (cmake -P) where Emscripten is installed.
#
#   cmake -DSOURCE_DIR=DIR -DBINARY_DIR=DIR -P WebPage.cmake

if(NOT EXISTS "${BINARY_DIR}/CMakeCache.txt")
  execute_process(COMMAND "${CMAKE_COMMAND}" --preset web WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The web preset could not be configured in ${BINARY_DIR}")
  endif()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The show's page could not be built in ${BINARY_DIR}")
endif()
