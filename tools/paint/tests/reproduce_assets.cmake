# Runs the painter into OUT_DIR and requires both pictures to match ASSETS_DIR byte for byte.
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${PAINTER}" --out-dir "${OUT_DIR}" RESULT_VARIABLE painted)
if(NOT painted EQUAL 0)
  message(FATAL_ERROR "uvra-paint failed with status ${painted}")
endif()
foreach(name picture-1.png picture-2.png)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${OUT_DIR}/${name}" "${ASSETS_DIR}/${name}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from the committed asset; rerun uvra-paint from the "
      "repository root and commit the result")
  endif()
endforeach()
