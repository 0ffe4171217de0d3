# Run as a script (cmake -DINPUT=page.js -DVERTEX=... -DFRAGMENT=... -DLOOKS=... -DOUTPUT=... -P
# PageScript.cmake): writes OUTPUT, the page's script with the picture's shaders in it, where it
# says /* the picture's shaders */ null, and the CRT look's constants (uvra-looks) where it says
# /* the CRT look */ null, so that the page draws with the window's very shaders
# and fetches nothing more. Their comments are left out, and the script's own comment lines: the
# page is measured by what it loads.
function(shader_text path out)
  file(READ ${path} text)
  string(REGEX REPLACE "[ ]*//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n[ \n]*" "\n" text "${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
shader_text(${VERTEX} vertex)
shader_text(${FRAGMENT} fragment)
file(READ ${INPUT} script)
# The script's comments (none of its strings holds " //") and its indentation are left out as
# well.
string(REGEX REPLACE "\n[ ]*//[^\n]*" "" script "${script}")
string(REGEX REPLACE "\n[ ]+" "\n" script "${script}")
string(REGEX REPLACE "[ ]+//[^\n]*" "" script "${script}")
set(marker "/* the picture's shaders */ null")
string(FIND "${script}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${INPUT} has no place for the picture's shaders")
endif()
string(REPLACE "${marker}" "{ vertex: `${vertex}`, fragment: `${fragment}` }" script "${script}")
file(READ ${LOOKS} looks)
string(REPLACE "/* the CRT look */ null" "${looks}" script "${script}")
file(WRITE ${OUTPUT}.new "${script}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
