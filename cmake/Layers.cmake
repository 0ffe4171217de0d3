# The three layers, each a library of its own: the emulated PC, the program (the intro's own
# procedures) and the host. Every layer compiles against an include root of its own, a folder in
# the build holding links to just the source folders it may include, so an include against the
# layers (the PC reaching up into the program, the program into the host) fails to build.
# Included by the native build and by the browser's (cmake/Web.cmake).

set(UVRA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# Makes an include root called NAME that offers the folders of src/ given after it ("pc",
# "host/shared").
function(uvra_include_root name)
  set(root ${UVRA_INCLUDE_ROOTS}/${name})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# A floor of the host: the library NAME of the sources in src/host/FOLDER, with an include root
# that offers just that folder, so that a floor reaches only the floors it links.
function(uvra_host_floor name folder)
  uvra_include_root(host-${folder} host/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/host/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${UVRA_INCLUDE_ROOTS}/host-${folder})
  target_compile_options(${name} PRIVATE ${UVRA_WARNINGS})
endfunction()

set(UVRA_PROGRAM_FOLDERS sequence transitions palette picture video)
uvra_include_root(pc pc)
uvra_include_root(program ${UVRA_PROGRAM_FOLDERS})

# The PC: memory, VGA, BIOS keyboard, DOS run time, the machine clock.
file(GLOB UVRA_PC_SOURCES CONFIGURE_DEPENDS src/pc/*.cpp)
add_library(uvra_pc STATIC ${UVRA_PC_SOURCES})
target_include_directories(uvra_pc PUBLIC ${UVRA_INCLUDE_ROOTS}/pc)
target_compile_options(uvra_pc PRIVATE ${UVRA_WARNINGS})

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

# What every host shares (src/host/shared): the show's settings, the stop, the trace, the pacing,
# the colour seam and the display sampler. The native program's floors (capture, window, native)
# and the browser's (web) stand on it.
uvra_host_floor(uvra_host_shared shared)
target_link_libraries(uvra_host_shared PUBLIC uvra_program)

# The ROM's character table, generated from the console font at build time, belongs to the PC.
include(${PROJECT_SOURCE_DIR}/cmake/RomFont.cmake)
