# The show in a browser: the program, the emulated PC and the web host compiled to WebAssembly,
# beside the page and the picture store in ${CMAKE_BINARY_DIR}/page, which any static file server
# can serve. The tools that run during the build (the ROM font maker, the store packer) are built
# for this computer in a build of this project of its own, in ${CMAKE_BINARY_DIR}/host.
include(ExternalProject)

set(UVRA_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(UVRA_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(UVRA_HOST_ROMFONT ${UVRA_HOST_DIR}/uvra-romfont)

# The program and the PC, as for every host, and the parts of the host that a browser runs.
file(GLOB UVRA_CORE_SOURCES CONFIGURE_DEPENDS
     src/pc/*.cpp src/video/*.cpp src/palette/*.cpp src/picture/*.cpp src/sequence/*.cpp
     src/transitions/*.cpp)
list(APPEND UVRA_CORE_SOURCES src/host/dom_keys.cpp src/host/refresh_pacing.cpp
            src/host/web_display.cpp src/host/web_page.cpp)
add_library(uvra_core STATIC ${UVRA_CORE_SOURCES})
target_include_directories(uvra_core PUBLIC src)
target_compile_options(uvra_core PRIVATE ${UVRA_WARNINGS})
# The program leaves through a C++ exception (the run time's exit and error stop).
target_compile_options(uvra_core PUBLIC -fexceptions)
include(cmake/RomFont.cmake)

# The build of this project for this computer, which makes the tools and the store.
find_program(UVRA_HOST_CC NAMES cc gcc clang REQUIRED)
find_program(UVRA_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
ExternalProject_Add(uvra_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${UVRA_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DUVRA_TESTS=OFF -DUVRA_BENCH=OFF
             -DCMAKE_C_COMPILER=${UVRA_HOST_CC} -DCMAKE_CXX_COMPILER=${UVRA_HOST_CXX}
             -DUVRA_ROM_FONT=${UVRA_ROM_FONT}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target uvra_host_tools
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${UVRA_HOST_ROMFONT}
  USES_TERMINAL_BUILD ON)

add_executable(uvra src/host/web_main.cpp)
target_compile_options(uvra PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra PRIVATE uvra_core)
set_target_properties(uvra PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${UVRA_PAGE_DIR})
# Asyncify lets the program's straight-line code give the browser its turn wherever the machine
# clock waits for real time. The page makes one module for each play (createUvra), writes the
# store into its file system (FS) before main starts, and reads the frames out of its memory,
# which therefore never grows (and never moves).
target_link_options(uvra PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=createUvra -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS -sFORCE_FILESYSTEM
  -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=0)

# The page's own files, and the store where this project makes one.
set(UVRA_PAGE_FILES index.html page.css page.js)
set(UVRA_PAGE_OUTPUTS "")
foreach(file IN LISTS UVRA_PAGE_FILES)
  add_custom_command(OUTPUT ${UVRA_PAGE_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file}
                             ${UVRA_PAGE_DIR}/${file}
                     DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
                     VERBATIM)
  list(APPEND UVRA_PAGE_OUTPUTS ${UVRA_PAGE_DIR}/${file})
endforeach()
add_custom_target(uvra_page ALL
  DEPENDS ${UVRA_PAGE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -DFROM=${UVRA_HOST_DIR}/UVRA.EXE -DTO=${UVRA_PAGE_DIR}/UVRA.EXE
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyStore.cmake
  COMMENT "Putting the page and the store beside the build in ${UVRA_PAGE_DIR}"
  VERBATIM)
add_dependencies(uvra_page uvra_host uvra)
