# After a run of the tests (CTest's post-test step, set up in the build folder's CTestCustom.cmake):
# names each test that was skipped and the reason it printed, which CTest itself keeps to its log.
# Reads the run's JUnit results (RESULTS, written by the default test preset) and removes them, so
# that a later run without them reports nothing stale. Never fails the run.
#
#   cmake -DRESULTS=FILE -P report_skips.cmake

if(NOT EXISTS "${RESULTS}")
  return()
endif()
file(READ "${RESULTS}" xml)
file(REMOVE "${RESULTS}")
# CMake's lists are split at semicolons: the file's own stand as a control character until the
# report is printed.
string(ASCII 31 semicolon)
string(REPLACE ";" "${semicolon}" xml "${xml}")

# XML's escapes, as CTest writes them.
function(unescape out text)
  foreach(entity IN ITEMS "lt:<" "gt:>" "quot:\"" "apos:'" "amp:&")
    string(REGEX MATCH "^([a-z]+):(.)$" pair "${entity}")
    string(REPLACE "&${CMAKE_MATCH_1}${semicolon}" "${CMAKE_MATCH_2}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The reason among a skipped test's lines: GoogleTest's GTEST_SKIP() message follows its
# "file:line: Skipped" line; a script prints a line that says it skips; otherwise its last line.
function(skip_reason out name output)
  string(REPLACE "\n" ";" lines "${output}")
  set(reason "")
  set(after_gtest_mark FALSE)
  set(last "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(after_gtest_mark)
      if(line STREQUAL "" OR line MATCHES "^\\[")
        set(after_gtest_mark FALSE)
      else()
        string(APPEND reason "${line} ")
        continue()
      endif()
    endif()
    if(line MATCHES ": Skipped$")
      set(after_gtest_mark TRUE)
    elseif(reason STREQUAL "" AND line MATCHES "[Ss][Kk][Ii][Pp]" AND NOT line MATCHES "^\\[")
      set(reason "${line}")
    endif()
    if(NOT line STREQUAL "" AND NOT line MATCHES "^\\[")
      set(last "${line}")
    endif()
  endforeach()
  if(reason STREQUAL "")
    set(reason "${last}")
  endif()
  # Without the test's name or a mark that it skips, which the report says already.
  string(REGEX REPLACE "^SKIP(PED)?:? +" "" reason "${reason}")
  string(FIND "${reason}" "${name}" at)
  if(at EQUAL 0)
    string(LENGTH "${name}" length)
    string(SUBSTRING "${reason}" ${length} -1 reason)
    string(REGEX REPLACE "^( skipped)?: +" "" reason "${reason}")
  endif()
  string(STRIP "${reason}" reason)
  if(reason STREQUAL "")
    set(reason "(it printed no reason)")
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

set(report "")
string(REPLACE "</testcase>" ";" cases "${xml}")
foreach(case IN LISTS cases)
  # A skip, as the test's return code or output told CTest; a test that could not start failed.
  if(NOT case MATCHES "<skipped message=\"SKIP_" OR
     NOT case MATCHES "<testcase name=\"([^\"]*)\"[^>]*status=\"notrun\"")
    continue()
  endif()
  unescape(name "${CMAKE_MATCH_1}")
  set(output "")
  if(case MATCHES "<system-out>([^<]*)</system-out>")
    unescape(output "${CMAKE_MATCH_1}")
  endif()
  skip_reason(reason "${name}" "${output}")
  string(APPEND report "  ${name}: ${reason}\n")
endforeach()
if(NOT report STREQUAL "")
  string(REPLACE "${semicolon}" ";" report "${report}")
  message("Skipped, and why:\n${report}")
endif()
