# The three layers, each a library of its own: the emulated PC, the program (the intro's own
# procedures) and the host. Every layer compiles against an include root of its own, a folder in
# the build holding links to just the source folders it may include, so an include against the
# layers (the PC reaching up into the program, the program into the host) fails to build.
# Included by the native build and by the browser's (cmake/Web.cmake).

set(UVRA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# Makes an include root called NAME that offers the folders of src/ given after it.
function(uvra_include_root name)
  set(root ${UVRA_INCLUDE_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

set(UVRA_PROGRAM_FOLDERS sequence transitions palette picture video)
uvra_include_root(pc pc)
uvra_include_root(program ${UVRA_PROGRAM_FOLDERS})
uvra_include_root(host host)

# The PC: memory, VGA, BIOS keyboard, DOS run time, the machine clock.
file(GLOB UVRA_PC_SOURCES CONFIGURE_DEPENDS src/pc/*.cpp)
add_library(uvra_pc STATIC ${UVRA_PC_SOURCES})
target_include_directories(uvra_pc PUBLIC ${UVRA_INCLUDE_ROOTS}/pc)
target_compile_options(uvra_pc PRIVATE ${UVRA_WARNINGS})
# The trace's CRC-32 by carry-less multiplication where the processor has it (the library picks
# its code at run time), some ten times the table-driven code's speed; without the library, and
# in the browser, the PC's own table-driven code, which gives the same values.
if(NOT EMSCRIPTEN)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(ISAL IMPORTED_TARGET libisal)
  endif()
  if(ISAL_FOUND)
    target_link_libraries(uvra_pc PRIVATE PkgConfig::ISAL)
    target_compile_definitions(uvra_pc PRIVATE UVRA_CRC32_ISAL=1)
  else()
    message(STATUS "libisal not found: the trace's CRC-32 takes the slower table-driven code")
  endif()
endif()

# The program: the intro's own procedures, over the PC.
set(UVRA_PROGRAM_SOURCES "")
foreach(folder IN LISTS UVRA_PROGRAM_FOLDERS)
  file(GLOB sources CONFIGURE_DEPENDS src/${folder}/*.cpp)
  list(APPEND UVRA_PROGRAM_SOURCES ${sources})
endforeach()
add_library(uvra_program STATIC ${UVRA_PROGRAM_SOURCES})
target_include_directories(uvra_program PUBLIC ${UVRA_INCLUDE_ROOTS}/program)
target_compile_options(uvra_program PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra_program PUBLIC uvra_pc)

# The ROM's character table, generated from the console font at build time, belongs to the PC.
include(${PROJECT_SOURCE_DIR}/cmake/RomFont.cmake)
