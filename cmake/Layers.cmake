# The layers, each a library of its own: the emulated PC, the program (the intro's own
# procedures) and the host; beside the host, below it and the tools, the packer, the command
# line's layout and the PNG writer. Every layer compiles against an include root of its own, a
# folder in the build holding links to just the source folders it may include, so an include
# against the layers (the PC reaching up into the program, the program or the packer into the
# host) fails to build. Included by the native build and by the browser's (cmake/Web.cmake), which
# builds the PC, the program and its own host only.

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
uvra_include_root(pack pack)
uvra_include_root(command_line command_line)
uvra_include_root(png png)

# The PC: memory, VGA, BIOS keyboard, DOS run time, the machine clock.
file(GLOB UVRA_PC_SOURCES CONFIGURE_DEPENDS src/pc/*.cpp)
add_library(uvra_pc STATIC ${UVRA_PC_SOURCES})
target_include_directories(uvra_pc PUBLIC ${UVRA_INCLUDE_ROOTS}/pc)
target_compile_options(uvra_pc PRIVATE ${UVRA_WARNINGS})
# The trace's CRC-32 by carry-less multiplication where the processor has it (the library picks
# its code at run time), some ten times the table-driven code's speed; without the library, and
# in the browser, the PC's own table-driven code, which gives the same values. The library is
# loaded by its soname when the first checksum is taken, not linked: most runs take none.
if(NOT EMSCRIPTEN)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(ISAL IMPORTED_TARGET libisal)
  endif()
  if(ISAL_FOUND)
    set(UVRA_ISAL_SONAME libisal.so.2)  # ISA-L 2.x, as libisal2 installs it
    target_compile_definitions(uvra_pc PRIVATE UVRA_CRC32_ISAL=1
                               UVRA_CRC32_ISAL_LIBRARY="${UVRA_ISAL_SONAME}")
    target_link_libraries(uvra_pc PRIVATE ${CMAKE_DL_LIBS})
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

# What every host shares (src/host/shared): the show's settings, the stop, the trace, the pacing,
# the colour seam and the display sampler. The native program's floors (capture, window, native)
# and the browser's (web) stand on it.
uvra_host_floor(uvra_host_shared shared)
target_link_libraries(uvra_host_shared PUBLIC uvra_program)
# A setting's refusals are told in the command lines' words (command_line/choices.h, header-only).
target_include_directories(uvra_host_shared PUBLIC ${UVRA_INCLUDE_ROOTS}/command_line)

# The ROM's character table, generated from the console font at build time, belongs to the PC.
include(${PROJECT_SOURCE_DIR}/cmake/RomFont.cmake)

# The packer's logic that builds for every host, the page's packer too (cmake/Web.cmake): fitting
# a photo and splitting a panorama, the palette's rules over the quantiser's colours, the rate
# control, the record coder, the store's layout and its check by the program's own loader. What
# reads and writes files, decodes pictures and turns them upright, and libimagequant, are the
# native packer's alone; the page decodes and turns photos itself, and quantises with image-q.
set(UVRA_PACK_CODER_SOURCES ${PROJECT_SOURCE_DIR}/src/pack/record_encoder.cpp)
set(UVRA_PACK_PORTABLE_SOURCES fit palette_maker photos remap shown_pictures store_layout)
list(TRANSFORM UVRA_PACK_PORTABLE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/pack/)
list(TRANSFORM UVRA_PACK_PORTABLE_SOURCES APPEND .cpp)

if(EMSCRIPTEN)
  return()
endif()

# What uvra and uvra-pack share of their command lines: the help laid out for people, and the
# parser's errors told in words. It includes nothing of the project.
file(GLOB UVRA_COMMAND_LINE_SOURCES CONFIGURE_DEPENDS src/command_line/*.cpp)
add_library(uvra_command_line STATIC ${UVRA_COMMAND_LINE_SOURCES})
target_include_directories(uvra_command_line PUBLIC ${UVRA_INCLUDE_ROOTS}/command_line)
target_compile_options(uvra_command_line PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra_command_line PUBLIC CLI11::CLI11)

# The one PNG writer, over libpng alone, so that the painter and the icon maker can link it
# without the packer's photo libraries. It includes nothing of the project.
file(GLOB UVRA_PNG_SOURCES CONFIGURE_DEPENDS src/png/*.cpp)
add_library(uvra_png STATIC ${UVRA_PNG_SOURCES})
target_include_directories(uvra_png PUBLIC ${UVRA_INCLUDE_ROOTS}/png)
target_compile_options(uvra_png PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra_png PUBLIC PNG::PNG)

# The packer (src/pack), over the program: reading, fitting and remapping photos, and writing the
# store, which it checks by loading it with the program's own LoadPicture on an emulated PC.
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)               # reading and resampling pictures
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)  # one palette for both
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)            # which way up a photo is
# Its record coder alone, which the painter also sizes its pictures with, without the photo
# libraries.
add_library(uvra_pack_coder STATIC ${UVRA_PACK_CODER_SOURCES})
target_include_directories(uvra_pack_coder PUBLIC ${UVRA_INCLUDE_ROOTS}/pack)
target_compile_options(uvra_pack_coder PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra_pack_coder PUBLIC uvra_program)
file(GLOB UVRA_PACK_SOURCES CONFIGURE_DEPENDS src/pack/*.cpp)
list(REMOVE_ITEM UVRA_PACK_SOURCES ${UVRA_PACK_CODER_SOURCES})
# The entry of the show's module of the photo pipeline (uvra-pictures.so) is the module's alone;
# the page's entry, quantiser and resampler are the page's (cmake/Web.cmake).
list(FILTER UVRA_PACK_SOURCES EXCLUDE REGEX "/(module|page_[a-z_]+)\\.cpp$")
add_library(uvra_pack STATIC ${UVRA_PACK_SOURCES})
target_compile_options(uvra_pack PRIVATE ${UVRA_WARNINGS})
# The decoder's own code is the library's, not ours to keep free of warnings.
set_source_files_properties(src/pack/stb_image_decoder.cpp PROPERTIES COMPILE_OPTIONS -w)
# Position-independent, so that the show's module of the photo pipeline holds them whole.
set_target_properties(uvra_pack uvra_pack_coder PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(uvra_pack PUBLIC uvra_pack_coder uvra_png PNG::PNG PkgConfig::STB
                                       PkgConfig::IMAGEQUANT PkgConfig::EXIF)
