# Run as a script (cmake -DUVRA=uvra -DDATA=DIR -DOUT=DIR -P Posters.cmake): writes the page's
# posters into OUT, real frames of the show on the store in DATA, each taken by uvra's
# --screenshot at 320 x 240 (the picture at 4:3, an 8-bit indexed PNG):
#   show.png               the pan, halfway through
#   reveal-1.png ... 11    each reveal halfway through (from the picture's palette to the reveal's end)
#   closing-1.png ... 5    each closing halfway through (from the key to the closing's end)
# Every run has seed 1 and a key at 12 s, and the moments come from a first run's trace of the
# same show, so the posters are the same on every build of the same show. A poster over
# kMostBytes stops the build: a link's preview card fetches it.
set(kMostBytes 20480)
set(kSize 320x240)

# The machine times (microseconds) of the phases that end in the show of seed 1 with reveal and
# closing, into the variables <prefix>_<Op>.
function(phase_times reveal closing prefix)
  set(trace ${OUT}-trace.jsonl)  # beside the posters' folder, never in it
  execute_process(COMMAND ${UVRA} --headless --data ${DATA} --seed 1 --reveal ${reveal}
                          --closing ${closing} --key 12000 --trace ${trace}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "uvra could not play reveal ${reveal} for its poster")
  endif()
  file(STRINGS ${trace} lines REGEX "\"op\":\"(ApplyPicturePalette|Reveal|ReadKey|CloseScreen)\"")
  file(REMOVE ${trace})
  foreach(line IN LISTS lines)
    string(JSON op GET "${line}" op)
    string(JSON t GET "${line}" t)
    set(${prefix}_${op} ${t} PARENT_SCOPE)
  endforeach()
endfunction()

# Halfway from one machine time to another, in whole milliseconds.
function(halfway from to out)
  math(EXPR ms "(${from} + ${to}) / 2000")
  set(${out} ${ms} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${OUT})
set(posters)
foreach(reveal RANGE 1 11)
  # Reveals 1 to 5 end with closings 1 to 5, so that eleven runs make every poster.
  math(EXPR closing "(${reveal} - 1) % 5 + 1")
  phase_times(${reveal} ${closing} at)
  foreach(op ApplyPicturePalette Reveal ReadKey CloseScreen)
    if(NOT DEFINED at_${op})
      message(FATAL_ERROR "uvra's trace of reveal ${reveal} has no ${op}")
    endif()
  endforeach()
  halfway(${at_ApplyPicturePalette} ${at_Reveal} revealMs)
  set(shots --screenshot ${revealMs}:${OUT}/reveal-${reveal}.png)
  list(APPEND posters reveal-${reveal}.png)
  if(reveal EQUAL closing)
    halfway(${at_ReadKey} ${at_CloseScreen} closingMs)
    list(APPEND shots --screenshot ${closingMs}:${OUT}/closing-${closing}.png)
    list(APPEND posters closing-${closing}.png)
  endif()
  if(reveal EQUAL 1)
    halfway(${at_Reveal} ${at_ReadKey} panMs)
    list(APPEND shots --screenshot ${panMs}:${OUT}/show.png)
    list(APPEND posters show.png)
  endif()
  execute_process(COMMAND ${UVRA} --headless --data ${DATA} --seed 1 --reveal ${reveal}
                          --closing ${closing} --key 12000 --capture-size ${kSize} ${shots}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "uvra could not take the posters of reveal ${reveal}")
  endif()
endforeach()
foreach(poster IN LISTS posters)
  file(SIZE ${OUT}/${poster} bytes)
  if(bytes GREATER kMostBytes)
    message(FATAL_ERROR "the poster ${poster} takes ${bytes} bytes, over ${kMostBytes}")
  endif()
endforeach()
