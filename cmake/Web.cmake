# The show in a browser: the program, the emulated PC and the web host compiled to WebAssembly,
# beside the page and the picture store in ${CMAKE_BINARY_DIR}/page, which any static file server
# can serve. The tools that run during the build (the ROM font maker, the store packer, the native
# show for the posters) are built for this computer in a build of this project of its own, in
# ${CMAKE_BINARY_DIR}/host.
include(ExternalProject)

set(UVRA_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(UVRA_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(UVRA_HOST_ROMFONT ${UVRA_HOST_DIR}/uvra-romfont)
set(UVRA_HOST_LOOKS ${UVRA_HOST_DIR}/uvra-looks)

# The PC and the program, as for every host, and the parts of the host that a browser runs.
include(cmake/Layers.cmake)
# The program leaves through a C++ exception (the run time's exit and error stop).
target_compile_options(uvra_pc PUBLIC -fexceptions)
# The browser's host (src/host/web) over what every host shares.
uvra_host_floor(uvra_web web)
target_link_libraries(uvra_web PUBLIC uvra_host_shared)

# The packer on the page (src/pack), which the "Make your own" page runs in a worker: the
# packer's logic that builds for every host, with the record coder, the page's quantiser step
# (image-q, through web/packer.js) and stb's resampler, the same code the native packer links from
# Debian's libstb, compiled in from its header alone (only stb's own folder is searched, none of
# this computer's other headers).
find_path(UVRA_STB_INCLUDE_DIR stb_image_resize.h PATHS /usr/include/stb
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT UVRA_STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_image_resize.h is missing: the page's packer builds with it. Install "
                      "the libstb-dev package (scripts/setup does).")
endif()
add_library(uvra_pack STATIC ${UVRA_PACK_PORTABLE_SOURCES} ${UVRA_PACK_CODER_SOURCES}
            src/pack/page_colours.cpp src/pack/page_stb_resize.cpp)
target_include_directories(uvra_pack PUBLIC ${UVRA_INCLUDE_ROOTS}/pack)
target_include_directories(uvra_pack SYSTEM PRIVATE ${UVRA_STB_INCLUDE_DIR})
target_compile_options(uvra_pack PRIVATE ${UVRA_WARNINGS})
# The resampler's own code is the library's, not ours to keep free of warnings.
set_source_files_properties(src/pack/page_stb_resize.cpp PROPERTIES COMPILE_OPTIONS -w)
target_link_libraries(uvra_pack PUBLIC uvra_program)
# The packer's module, uvra-pack.js and uvra-pack.wasm beside the page: one instance serves every
# pack, its memory growing with the photos it is given (each is held alone until fitted: two
# 12-megapixel photos need some 100 MB) up to a gigabyte; it reads and writes no files
# (-sFILESYSTEM=0: the store it checks is held in memory). It runs in a worker, and under Node.js
# for its test and the bench; web/packer.js fetches it and hands it the quantiser's function.
# Loaded as a module script (a module worker) it has no global of its own, so it leaves
# createUvraPack on the global object there too.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/uvra_pack_post.js CONTENT
     "if (!(typeof module === 'object' && module.exports)) globalThis.createUvraPack = createUvraPack;\n")
add_executable(uvra_pack_module src/pack/page_entry.cpp)
set_target_properties(uvra_pack_module PROPERTIES OUTPUT_NAME uvra-pack
                                                  RUNTIME_OUTPUT_DIRECTORY ${UVRA_PAGE_DIR})
target_compile_options(uvra_pack_module PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra_pack_module PRIVATE uvra_pack)
target_link_options(uvra_pack_module PRIVATE
  -fexceptions -O3
  -sMODULARIZE -sEXPORT_NAME=createUvraPack -sENVIRONMENT=web,worker,node
  -sFILESYSTEM=0 -sSUPPORT_ERRNO=0 -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1073741824
  -sINCOMING_MODULE_JS_API=wasmBinary,findColours,print,printErr
  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
  -sEXPORTED_RUNTIME_METHODS=HEAPU8,HEAPU32
  --extern-post-js ${CMAKE_BINARY_DIR}/uvra_pack_post.js)
set_property(TARGET uvra_pack_module APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_BINARY_DIR}/uvra_pack_post.js)

# The build of this project for this computer, which makes the tools, the store and the posters
# (which the native show takes).
find_program(UVRA_HOST_CC NAMES cc gcc clang REQUIRED)
find_program(UVRA_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
ExternalProject_Add(uvra_native_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${UVRA_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DUVRA_TESTS=OFF -DUVRA_BENCH=OFF
             -DCMAKE_C_COMPILER=${UVRA_HOST_CC} -DCMAKE_CXX_COMPILER=${UVRA_HOST_CXX}
             -DUVRA_ROM_FONT=${UVRA_ROM_FONT}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target uvra_host_tools
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${UVRA_HOST_ROMFONT} ${UVRA_HOST_LOOKS}
  USES_TERMINAL_BUILD ON)

add_executable(uvra src/host/web/main.cpp)
target_compile_options(uvra PRIVATE ${UVRA_WARNINGS})
target_link_libraries(uvra PRIVATE uvra_web)
set_target_properties(uvra PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${UVRA_PAGE_DIR})
# Asyncify lets the program's straight-line code give the browser its turn wherever the machine
# clock waits for real time: it instruments every function that may be on the stack when the
# display end sleeps. Its analysis cannot see where an indirect call or an exception's invoke
# goes, so it takes everything that makes one for a function that may sleep; the functions below
# never reach the display end (the page's query and key scripts, the trace's events, the heap, the
# files, formatting, allocation and the run time's exception machinery), and leaving them as they
# are keeps a fifth of the module's size off the page. A function named here that comes to reach
# the display end breaks the show's pauses, which the page test plays.
set(UVRA_NEVER_WAITS
  "host::parse*" "host::format*" "host::(anonymous namespace)::*" "host::machineConfigFor*"
  "host::showSettings*" "host::findSettingParameter*" "host::introChoicesFor*"
  "host::PageObserver::*" "host::page::takeKey*" "host::mapDomKey*"
  "host::WebDisplay::tellKeysPressed*"
  "pc::Machine::Machine*" "pc::Machine::~Machine*" "pc::Machine::scheduleKey*"
  "pc::Machine::emit*" "pc::Machine::writeConsole*" "pc::Event::*" "pc::DosFiles::*"
  "pc::Heap::*" "pc::findNamedKey*"
  "std::*error*" "std::terminate*" "std::__2::__throw*" "std::__2::basic_string*"
  "std::__2::vector*" "std::__2::__split_buffer*" "std::__2::allocator*"
  "fflush" "operator new*" "operator delete*"
  "__cxxabiv1::*" "__dynamic_cast" "__cxa_*")
list(JOIN UVRA_NEVER_WAITS "\n" UVRA_NEVER_WAITS_LINES)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/never_waits.txt CONTENT "${UVRA_NEVER_WAITS_LINES}\n")
# The page makes one module for each play (createUvra), hands it the store's bytes, which the
# program reads as its file UVRA.EXE (so the module carries no file system: -sFILESYSTEM=0), and
# reads the frames out of its memory, which therefore never grows
# (and never moves); so the small allocator does, and only what the page hands the module is
# looked for in it. The module is optimised for speed (-O3): optimising it for size (-Oz) saves
# under a kilobyte gzipped and makes a seek of the timeline, a run at full speed, three times as
# long.
target_link_options(uvra PRIVATE
  -fexceptions -O3
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/never_waits.txt
  -sMODULARIZE -sEXPORT_NAME=createUvra -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sINCOMING_MODULE_JS_API=uvra,instantiateWasm,preRun,print,printErr
  -sSUPPORT_ERRNO=0 -sDYNAMIC_EXECUTION=0 -sMALLOC=emmalloc -sTEXTDECODER=2
  -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=0)
set_property(TARGET uvra APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/never_waits.txt)

# The page's own files, and the store, the smallest installed icon (as its favicon) and the
# posters where this project makes them. The maker (make.html and its script, style and worker,
# over the packer's packer.js) is a page of its own that the show's page only links to.
set(UVRA_PAGE_FILES page.css gallery.css gallery.js make.html make.css make.js make-worker.js
                    packer.js)
set(UVRA_PAGE_OUTPUTS ${UVRA_PAGE_DIR}/page.js)
# The packer's quantiser, image-q, fetched by npm into the build as web/package-lock.json pins it.
find_program(UVRA_NPM npm)
add_custom_command(OUTPUT ${UVRA_PAGE_DIR}/image-q.js
                   COMMAND ${CMAKE_COMMAND} -DNPM=${UVRA_NPM} -DSOURCE=${PROJECT_SOURCE_DIR}/web
                           -DDIR=${CMAKE_BINARY_DIR}/npm -DOUTPUT=${UVRA_PAGE_DIR}/image-q.js
                           -P ${PROJECT_SOURCE_DIR}/cmake/PagePackages.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json
                           ${PROJECT_SOURCE_DIR}/web/package-lock.json
                           ${PROJECT_SOURCE_DIR}/cmake/PagePackages.cmake
                   COMMENT "Fetching image-q, the page's packer's quantiser, with npm"
                   VERBATIM)
list(APPEND UVRA_PAGE_OUTPUTS ${UVRA_PAGE_DIR}/image-q.js)
# The page's script, with the window's shaders and the CRT look's constants put in.
add_custom_command(OUTPUT ${UVRA_PAGE_DIR}/page.js
                   COMMAND ${UVRA_HOST_LOOKS} ${CMAKE_BINARY_DIR}/looks.js
                   COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/web/page.js
                           -DLOOKS=${CMAKE_BINARY_DIR}/looks.js
                           -DVERTEX=${PROJECT_SOURCE_DIR}/src/host/shared/picture.vert
                           -DFRAGMENT=${PROJECT_SOURCE_DIR}/src/host/shared/picture.frag
                           -DOUTPUT=${UVRA_PAGE_DIR}/page.js
                           -P ${PROJECT_SOURCE_DIR}/cmake/PageScript.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/web/page.js
                           ${PROJECT_SOURCE_DIR}/src/host/shared/picture.vert
                           ${PROJECT_SOURCE_DIR}/src/host/shared/picture.frag
                           ${PROJECT_SOURCE_DIR}/cmake/PageScript.cmake uvra_native_tools
                           ${UVRA_HOST_LOOKS}
                   VERBATIM)
foreach(file IN LISTS UVRA_PAGE_FILES)
  add_custom_command(OUTPUT ${UVRA_PAGE_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file}
                             ${UVRA_PAGE_DIR}/${file}
                     DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
                     VERBATIM)
  list(APPEND UVRA_PAGE_OUTPUTS ${UVRA_PAGE_DIR}/${file})
endforeach()
# The gallery and the embed are the same page, which sees the name it was loaded by. A link's
# preview card wants its poster's absolute address, which only the one hosting the page knows:
# UVRA_PAGE_URL, the address of the page's folder, puts it before the posters' paths.
set(UVRA_PAGE_URL "" CACHE STRING
    "The address the page's folder is served at (https://example.org/uvra/), which makes the preview cards' poster addresses absolute; empty leaves them relative")
if(NOT UVRA_PAGE_URL STREQUAL "" AND NOT UVRA_PAGE_URL MATCHES "^https?://[^/ \"<>]+(/[^ \"<>]*)?$")
  message(FATAL_ERROR "UVRA_PAGE_URL wants an http or https address, not '${UVRA_PAGE_URL}'")
endif()
foreach(name index gallery embed)
  add_custom_command(OUTPUT ${UVRA_PAGE_DIR}/${name}.html
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/web/index.html
                             -DOUTPUT=${UVRA_PAGE_DIR}/${name}.html -DNAME=${name}
                             -DURL=${UVRA_PAGE_URL} -P ${PROJECT_SOURCE_DIR}/cmake/PageHtml.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html
                             ${PROJECT_SOURCE_DIR}/cmake/PageHtml.cmake
                     VERBATIM)
  list(APPEND UVRA_PAGE_OUTPUTS ${UVRA_PAGE_DIR}/${name}.html)
endforeach()
add_custom_target(uvra_page ALL
  DEPENDS ${UVRA_PAGE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -DFROM=${UVRA_HOST_DIR}/UVRA.EXE -DTO=${UVRA_PAGE_DIR}/UVRA.EXE
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyStore.cmake
  COMMAND ${CMAKE_COMMAND} -DFROM=${UVRA_HOST_DIR}/packaging/icons/uvra-32.png
          -DTO=${UVRA_PAGE_DIR}/favicon.png -P ${PROJECT_SOURCE_DIR}/cmake/CopyStore.cmake
  COMMAND ${CMAKE_COMMAND} -DFROM=${UVRA_HOST_DIR}/posters -DTO=${UVRA_PAGE_DIR}/posters
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyStore.cmake
  COMMENT "Putting the page and the store beside the build in ${UVRA_PAGE_DIR}"
  VERBATIM)
add_dependencies(uvra_page uvra_native_tools uvra uvra_pack_module)
