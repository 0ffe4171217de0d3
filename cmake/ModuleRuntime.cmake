# Run as a script (cmake -DMODE=... -DNM=... -DREADELF=... -DRUNTIME=... -DMODULES=... -P
# ModuleRuntime.cmake) where uvra carries the C++ run time (UVRA_STATIC_CXX_RUNTIME): its modules
# are linked without one and take uvra's, so that a process holds one copy of it.
#   MODE=pull  -DOUTPUT=script: writes the linker script uvra is linked with. It makes uvra take
#              from the run time's archives (RUNTIME, a list) every symbol of theirs that a module
#              (MODULES, a list) needs, beyond what uvra's own code needs of them, and exports
#              what the modules take of uvra and nothing else, under a version of uvra's own: a
#              library that asks for libstdc++.so's versions (a graphics driver under the window)
#              finds libstdc++.so's, and one that looks for its own copy of an inline function
#              finds its own, never uvra's.
#   MODE=check -DSHOW=uvra: fails, naming the module and the symbols, if a module would load
#              libstdc++ itself or needs a symbol of the run time that uvra does not export.

# The names of the symbols that nm prints of file with options, one a line, versions left off.
function(symbol_names out file)
  execute_process(COMMAND ${NM} ${ARGN} ${file} OUTPUT_VARIABLE listing RESULT_VARIABLE failed
                  ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f ]* ([A-Za-z]) ([^@ ]+)")
      list(APPEND names "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# What the run time's archives define (any kind but undefined), as bare names.
set(runtime "")
foreach(archive IN LISTS RUNTIME)
  symbol_names(defined ${archive} -g --defined-only)
  list(TRANSFORM defined REPLACE "^. " "")
  list(APPEND runtime ${defined})
endforeach()
list(REMOVE_DUPLICATES runtime)

# module_takes(out module kinds): what module leaves for its loader to find outside it, as bare
# names: those it needs (kinds U) or also those it does without where nothing has them (Uw).
function(module_takes out module kinds)
  symbol_names(undefined ${module} -D --undefined-only)
  list(FILTER undefined INCLUDE REGEX "^[${kinds}] ")
  list(TRANSFORM undefined REPLACE "^. " "")
  set(${out} "${undefined}" PARENT_SCOPE)
endfunction()

# module_needs(out module): the symbols of the run time that module takes of its loader.
function(module_needs out module)
  module_takes(undefined ${module} Uw)
  set(needs ${undefined})
  list(REMOVE_ITEM undefined ${runtime})
  list(REMOVE_ITEM needs ${undefined})
  set(${out} "${needs}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "pull")
  set(needs "")
  set(takes "")
  foreach(module IN LISTS MODULES)
    module_needs(module_needs ${module})
    list(APPEND needs ${module_needs})
    module_takes(module_takes ${module} Uw)
    list(APPEND takes ${module_takes})
  endforeach()
  foreach(names IN ITEMS needs takes)
    list(REMOVE_DUPLICATES ${names})
    list(SORT ${names})
  endforeach()
  set(script "/* Made by the build: what uvra's modules take of the C++ run time and of uvra. */\n")
  foreach(symbol IN LISTS needs)
    string(APPEND script "EXTERN(${symbol})\n")
  endforeach()
  string(APPEND script "VERSION {\n  UVRA_MODULES {\n    global:\n")
  foreach(symbol IN LISTS takes)
    string(APPEND script "      \"${symbol}\";\n")
  endforeach()
  string(APPEND script "    local: *;\n  };\n}\n")
  file(WRITE ${OUTPUT}.new "${script}")
  file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.new)
elseif(MODE STREQUAL "check")
  symbol_names(exported ${SHOW} -D --defined-only)
  list(TRANSFORM exported REPLACE "^. " "")
  foreach(module IN LISTS MODULES)
    get_filename_component(name ${module} NAME)
    execute_process(COMMAND ${READELF} -d ${module} OUTPUT_VARIABLE dynamic)
    if(dynamic MATCHES "\\[(libstdc\\+\\+[^]]*)\\]")
      message(FATAL_ERROR "${name} needs ${CMAKE_MATCH_1}: it would load a C++ run time of its "
                          "own beside uvra's")
    endif()
    module_needs(needs ${module})
    list(REMOVE_ITEM needs ${exported})
    if(needs)
      list(JOIN needs " " missing)
      message(FATAL_ERROR "${name} needs symbols of the C++ run time that uvra does not export: "
                          "${missing}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "ModuleRuntime.cmake: MODE is pull or check, not '${MODE}'")
endif()
