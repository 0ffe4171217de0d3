# The toolchain of the web preset: finds Emscripten's own CMake toolchain file, wherever the
# Emscripten in use keeps it, and builds with it.
set(UVRA_EMSCRIPTEN_ROOTS "$ENV{EMSCRIPTEN_ROOT}")
if(DEFINED ENV{EMSDK})
  list(APPEND UVRA_EMSCRIPTEN_ROOTS "$ENV{EMSDK}/upstream/emscripten")
endif()
find_program(UVRA_EM_CONFIG em-config)
if(UVRA_EM_CONFIG)
  execute_process(COMMAND ${UVRA_EM_CONFIG} EMSCRIPTEN_ROOT
                  OUTPUT_VARIABLE UVRA_EM_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE UVRA_EM_CONFIG_RESULT)
  if(UVRA_EM_CONFIG_RESULT EQUAL 0)
    list(APPEND UVRA_EMSCRIPTEN_ROOTS "${UVRA_EM_ROOT}")
  endif()
endif()
list(APPEND UVRA_EMSCRIPTEN_ROOTS /usr/share/emscripten /usr/lib/emscripten)

set(UVRA_EMSCRIPTEN_TOOLCHAIN "")
foreach(root IN LISTS UVRA_EMSCRIPTEN_ROOTS)
  if(root AND EXISTS "${root}/cmake/Modules/Platform/Emscripten.cmake")
    set(UVRA_EMSCRIPTEN_TOOLCHAIN "${root}/cmake/Modules/Platform/Emscripten.cmake")
    break()
  endif()
endforeach()
if(NOT UVRA_EMSCRIPTEN_TOOLCHAIN)
  message(FATAL_ERROR "Emscripten is missing: the web preset builds with it. Install the "
                      "emscripten package (scripts/setup does), or set EMSCRIPTEN_ROOT.")
endif()
include("${UVRA_EMSCRIPTEN_TOOLCHAIN}")

# Emscripten's JavaScript optimiser runs on Node.js and needs acorn, which Debian keeps among its
# own Node.js modules, outside Node's default search path.
if(NOT DEFINED ENV{NODE_PATH})
  foreach(modules /usr/share/nodejs /usr/lib/nodejs)
    if(EXISTS "${modules}/acorn")
      set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${modules}")
      break()
    endif()
  endforeach()
endif()
