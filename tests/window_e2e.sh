#!/usr/bin/env bash
# The show in a real window, under a virtual X server of its own, driven as a user would: the
# picture at its place and aspect, a key that ends the show with 0, the close button, SIGTERM, the
# window destroyed from outside and Ctrl+Break that end it with 255, Alt+Enter that leaves it
# playing and, with no window manager, makes the window cover the display; a burst of Alt+Enter
# that doesn't hold SIGTERM back; Print Screen's PNG; the icon; --stats with the pacing's figures;
# the fall back of --frame-blend; the player's keys (pause, step, seek, a stop while paused); the
# look, by GL and where GL is refused. Also: without any display, one line that names --headless,
# and exit code 1.
#
# Every show writes a trace, and its machine clock is held to the real time this script saw it run:
# never ahead of it, and not jumping on after the process was stopped, so that the stops are served
# within a refresh of the machine's time. A busy machine only slows the show (the bounds on real
# time are there to catch a hang), so the test holds beside a CPU hog on every core.
#
# usage: window_e2e.sh UVRA [X11_CLOSE_WINDOW] [VSYNC]   (run in the folder that holds UVRA.EXE)
# VSYNC, on (the default) or off, is given to every show as --vsync.
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or ImageMagick, or no store).
set -u

uvra=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
close_window=${2:-}
vsync=${3:-on}
store=$(pwd)
work=$(mktemp -d)
xvfb_pid=""
show_pid=""
# ImageMagick's threads spin while they wait for each other, which on a busy machine costs more
# than the one thread saves.
export MAGICK_THREAD_LIMIT=1

cleanup() {
  [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/show.out" ] && sed 's/^/  uvra: /' "$work/show.out"
  [ -s "$work/xvfb.log" ] && tail -5 "$work/xvfb.log" | sed 's/^/  Xvfb: /'
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}

# --- No display at all: one line that names --headless, exit code 1. ---
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$uvra" 2>&1 </dev/null)
rc=$?
[ "$rc" -eq 1 ] || fail "with no display uvra exited $rc, not 1: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "with no display uvra said more than one line: $out"
[[ $out == *--headless* ]] || fail "with no display uvra did not name --headless: $out"
echo "ok: no display: $out"

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done
[ -f UVRA.EXE ] || skip "no UVRA.EXE in $(pwd): the show has no pictures to play here"

# Real time in microseconds, as this script sees it.
now_us() { local t=${EPOCHREALTIME//[.,]/}; echo "$((10#$t))"; }

# Runs the check "$@" again until it holds, or fails after $patience seconds: a busy machine may
# delay what the show does, which is no fault of the show.
patience=60
eventually() {
  local deadline=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# --- A virtual X server on a free display number. ---
# -noreset: by default the server resets when its last client leaves, and refuses connections
# meanwhile, so a show started just after another ended would find no display.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
eventually test -s "$work/display"
[ -s "$work/display" ] || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# In a sanitized build: the desktop libraries that a window loads (D-Bus, the GL driver) keep
# memory to the end, which LeakSanitizer would count against the show. The headless tests check
# the show's own memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
eventually xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb on $DISPLAY does not answer"

# The show's window, once it is open; fails if the show ends first.
find_window() {
  window=$(xdotool search --name '^KALMORIAN UVRA$' 2>/dev/null | head -1)
  [ -n "$window" ] && return 0
  kill -0 "$show_pid" 2>/dev/null || fail "uvra ended before its window opened"
  return 1
}

# Starts the show with the given options, from folder $from (the store's by default), tracing it
# unless $untraced is set; sets show_pid and window, and when it started.
from=$store
untraced=""
start_show() {
  rm -f "$work/trace.jsonl"
  started_us=$(now_us)
  stopped_us=""
  local traced=(--trace "$work/trace.jsonl")
  [ -n "$untraced" ] && traced=()
  (cd "$from" && exec "$uvra" --vsync "$vsync" --data "$store" "${traced[@]}" "$@" \
    >"$work/show.out" 2>&1) &
  show_pid=$!
  window=""
  eventually find_window || fail "no window called KALMORIAN UVRA within $patience s"
}

# Stops the show's process (SIGSTOP) and keeps it stopped until resume_show; notes when.
freeze_show() {
  kill -STOP "$show_pid"
  eventually grep -q '^[^(]*([^)]*) T' "/proc/$show_pid/stat" || fail "the show did not stop"
  stopped_us=$(now_us)
}
resume_show() {
  paused_us=$(($(now_us) - stopped_us))
  kill -CONT "$show_pid"
}

# The machine time of the trace's last line, in microseconds.
traced_until_us() { tail -1 "$work/trace.jsonl" | sed -n 's/^{"t":\([0-9]*\),.*/\1/p'; }

# The machine clock never runs ahead of real time: at its end the show's machine time is at most
# the real time from its start to its end (as seen here, so a little more than it ran), less any
# time it was stopped, with a few refreshes to spare (the machine works one refresh ahead of the
# one shown, and makes good a lag of two). Given a moment ($2), the show must have ended within
# those few refreshes of machine time after it: a stop sent while the show was stopped is served
# at its next refresh.
# usage: check_clock WHAT [UNTIL_US] [PAUSED_US]
readonly spare_us=50000
check_clock() {
  local what=$1 until=${2:-$ended_us} paused=${3:-0}
  local machine
  machine=$(traced_until_us)
  [ -n "$machine" ] || fail "$what: the trace tells no machine time"
  local real=$((until - started_us - paused))
  [ "$machine" -le $((real + spare_us)) ] ||
    fail "$what: the machine clock reached $((machine / 1000)) ms in $((real / 1000)) ms real"
}

# Waits up to $1 seconds for the show to end (a bound that only catches a hang: a stop must be
# served within a refresh, which check_clock measures on the machine's clock); fails unless its
# exit code is $2. Then holds its machine clock to the real time it ran, unless $4 says the show
# was sought on (its clock then ran ahead without pacing).
expect_exit() {
  local seconds=$1 want=$2 what=$3
  local deadline=$((SECONDS + seconds))
  while kill -0 "$show_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  kill -0 "$show_pid" 2>/dev/null && fail "$what: the show still runs after $seconds s"
  wait "$show_pid"
  local rc=$?
  ended_us=$(now_us)
  show_pid=""
  [ "$rc" -eq "$want" ] || fail "$what: exit code $rc, not $want"
  [ "${4:-}" = sought ] || check_clock "$what"
  echo "ok: $what: exit code $rc"
}

shot() { import -window "$window" "$work/shot.png" 2>/dev/null || fail "no screenshot of the window"; }
# The number of colours in the rectangle WxH+X+Y of the last screenshot.
colours() { convert "$work/shot.png" -crop "$1" +repage -format '%k' info:; }
# The brightest value in the rectangle, 0 when it is all pure black.
brightest() { convert "$work/shot.png" -crop "$1" +repage -format '%[fx:maxima]' info:; }

# Whether the window shows a picture in the rectangle $1 (the title card has but a few colours).
shows_picture() {
  kill -0 "$show_pid" 2>/dev/null || fail "the show ended before its picture came"
  shot
  [ "$(colours "$1")" -gt 64 ]
}
wait_for_picture() { eventually shows_picture "$1" || fail "no picture in the window in $patience s"; }

# Whether the window's screenshot is $1 (WxH); sets size.
window_is() {
  shot
  size=$(convert "$work/shot.png" -format '%wx%h' info:)
  [ "$size" = "$1" ]
}

# Each check of a picture laid out in the window says what is wrong in why, for when the show
# never gets it right.
why=""
check() {
  why=$1
  shift
  "$@"
}
# The picture laid out anew in a 1280x720 window: 960 wide in the middle, pure black bars of 160
# either side.
wide_layout() {
  why="the window is not 1280x720 after resizing it"
  window_is 1280x720 || return 1
  check "the left bar of a 1280x720 window is not black" [ "$(brightest 160x720+0+0)" = 0 ] &&
    check "the right bar of a 1280x720 window is not black" [ "$(brightest 160x720+1120+0)" = 0 ] &&
    check "nothing of the picture at its left edge, x 160" [ "$(colours 96x720+160+0)" -gt 8 ] &&
    check "nothing of the picture at its right edge, x 1119" [ "$(colours 96x720+1024+0)" -gt 8 ]
}
# In a 960x900 window: 720 high in the middle, bars of 90 above and below.
tall_layout() {
  why="the window is not 960x900 after resizing it"
  window_is 960x900 || return 1
  check "the bar above the picture in a 960x900 window is not black" \
    [ "$(brightest 960x90+0+0)" = 0 ] &&
    check "the bar below the picture in a 960x900 window is not black" \
      [ "$(brightest 960x90+0+810)" = 0 ] &&
    check "nothing of the picture at its top edge, y 90" [ "$(colours 960x72+0+90)" -gt 8 ] &&
    check "nothing of the picture at its bottom edge, y 809" [ "$(colours 960x72+0+738)" -gt 8 ]
}
# Fullscreen with no window manager: the window's own, covering the whole display, and the
# picture fits it (1600x1200 is 4:3, so no bars), to its right and bottom edges.
fullscreen_layout() {
  kill -0 "$show_pid" 2>/dev/null || fail "the show ended after Alt+Enter"
  window_is 1600x1200 || return 1
  check "fullscreen: nothing of the picture at its right edge" \
    [ "$(colours 96x1200+1504+0)" -gt 8 ] &&
    check "fullscreen: nothing of the picture at its bottom edge" \
      [ "$(colours 1600x96+0+1104)" -gt 8 ]
}

# Resizes the window to $1x$2 and waits until the show has laid the picture out as $3 checks.
resize() {
  xdotool windowsize --sync "$window" "$1" "$2" 2>/dev/null || xdotool windowsize "$window" "$1" "$2"
  eventually "$3" || fail "$why (the window is $size)"
}

press() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$@"
}

# --- 1: the picture at its place and aspect, then a key ends the show with 0. ---
start_show --reveal 3
wait_for_picture 960x720+0+0
sleep 1  # the reveal done, the pan under way
shot
size=$(convert "$work/shot.png" -format '%wx%h' info:)
[ "$size" = 960x720 ] || fail "the window opened at $size, not 960x720"
[ "$(colours 960x720+0+0)" -gt 64 ] || fail "the 960x720 window shows no picture"

# Wider, then taller: the 4:3 picture in the middle between pure black bars.
resize 1280 720 wide_layout
resize 960 900 tall_layout
echo "ok: the picture at 4:3, centred between black bars"

press space
expect_exit 30 0 "a key during the pan"

# --- 2: ended from outside: the close button, then SIGTERM, each with 255. Each is sent while the
# show's process is stopped, so that its machine clock tells when it ended: within a refresh. ---
# Sends a stop ($2...) to the stopped show, resumes it and expects it to end with 255 at once.
stop_while_frozen() {
  local what=$1
  shift
  freeze_show
  "$@" || fail "$what: could not send the stop"
  resume_show
  expect_exit 30 255 "$what"
  check_clock "$what, served within a refresh" "$stopped_us"
}
if [ -n "$close_window" ]; then
  start_show
  sleep 1
  stop_while_frozen "the window's close button" "$close_window" "$window"
else
  echo "skipped: the close button (no x11_close_window helper was built)"
fi
start_show
sleep 1
stop_while_frozen "SIGTERM" kill -TERM "$show_pid"
# The window destroyed under the show (not asked to close): ended as a close is, without Xlib's
# dump of the failed request on the terminal.
start_show
sleep 1
xdotool windowclose "$window" || fail "could not destroy the window"
expect_exit 30 255 "the window destroyed from outside"
[ "$(wc -l <"$work/show.out")" -le 1 ] || fail "the destroyed window left more than one line: $(cat "$work/show.out")"

# --- 3: Ctrl+Break ends the show with 255 and ^C. ---
start_show
sleep 1
press ctrl+Pause
expect_exit 30 255 "Ctrl+Break"
grep -q '\^C' "$work/show.out" || fail "Ctrl+Break wrote no ^C"

# --- 4: Alt+Enter toggles fullscreen and the show goes on to its pan, then a key ends it. ---
start_show --reveal 3
sleep 1
press alt+Return
# No window manager runs here: fullscreen is the window's own.
why="fullscreen with no window manager left the window as it was"
eventually fullscreen_layout || fail "$why (the window is $size)"
wait_for_picture 1600x1200+0+0
echo "ok: Alt+Enter: the show goes on (window now $size)"
press alt+Return
eventually window_is 960x720 || fail "leaving fullscreen left the window at $size, not 960x720"
echo "ok: fullscreen covers the display and the picture fits it; back again at 960x720"
press space
expect_exit 30 0 "a key after Alt+Enter"

# --- 5: a burst of Alt+Enter holds no stop back: SIGTERM right after it ends the show within a
# refresh, however many of them wait to be taken. ---
start_show
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null
for _ in $(seq 30); do xdotool key --clearmodifiers alt+Return; done
stop_while_frozen "SIGTERM after 30 Alt+Enter" kill -TERM "$show_pid"

# --- 6: Print Screen saves the picture on screen where uvra was started, and the PC never sees
# it; the window has the icon. ---
mkdir "$work/here"
from=$work/here start_show --reveal 3
wait_for_picture 960x720+0+0
sleep 1  # the reveal done, the pan under way
press Print
eventually test -f "$work/here/uvra-1.png"
press Print
eventually test -f "$work/here/uvra-2.png"
kill -0 "$show_pid" 2>/dev/null || fail "Print Screen ended the show"
[ -f "$work/here/uvra-1.png" ] && [ -f "$work/here/uvra-2.png" ] ||
  fail "Print Screen saved no uvra-1.png and uvra-2.png where uvra was started: $(ls "$work/here")"
[ "$(convert "$work/here/uvra-1.png" -format '%wx%h' info:)" = 1600x1200 ] ||
  fail "Print Screen's picture is not 1600x1200"
[ "$(convert "$work/here/uvra-1.png" -format '%k' info:)" -gt 32 ] || fail "Print Screen saved no picture"
eventually grep -q "uvra-2.png" "$work/show.out" || fail "Print Screen did not say where it saved"
if command -v xprop >/dev/null; then
  xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the window has no icon"
fi
press space
expect_exit 30 0 "a key after Print Screen"
echo "ok: Print Screen saved 1600x1200 pictures, uvra-1.png and uvra-2.png"

# --- 7: --stats: the display, the rule, and the machine clock against real time, with the
# process stopped for three seconds on the way: the machine clock waits out the time it lost
# rather than racing to make it good. Xvfb has no refresh rate, so with vsync asked for the window
# says once that it falls back. ---
start_show --stats
sleep 1
freeze_show
sleep 3
resume_show
sleep 1
kill -TERM "$show_pid"
expect_exit 30 255 "SIGTERM after five seconds, three of them stopped"
check_clock "after $((paused_us / 1000)) ms stopped" "$ended_us" "$paused_us"
stats=$(grep 'uvra: stats:' "$work/show.out") || fail "--stats wrote no figures"
[[ $stats == *"display rate unknown, each refresh at its own moment"* ]] ||
  fail "--stats does not tell the display and the rule: $stats"
fallbacks=$(grep -c 'uvra: vsync: the display.s refresh rate is unknown' "$work/show.out")
if [ "$vsync" = on ]; then
  [ "$fallbacks" -eq 1 ] || fail "with vsync on the fallback was told $fallbacks times, not once"
else
  [ "$fallbacks" -eq 0 ] || fail "with vsync off a fallback was told"
fi
# The show's own figures agree: its machine time fell behind its real time by the time stopped (or
# more, on a busy machine), and was never ahead.
drift=$(sed -n 's/.*drift \(-\?[0-9.]*\) ms.*/\1/p' <<<"$stats")
virtual=$(sed -n 's/.*virtual \([0-9.]*\) s.*/\1/p' <<<"$stats")
wall=$(sed -n 's/.* wall \([0-9.]*\) s.*/\1/p' <<<"$stats")
if [ -z "$drift" ] || [ -z "$virtual" ] || [ -z "$wall" ]; then
  fail "--stats tells no drift or times: $stats"
fi
awk -v d="$drift" -v p="$paused_us" -v s="$spare_us" 'BEGIN { exit !(d * 1000 >= p - s) }' ||
  fail "the machine clock made good $((paused_us / 1000)) ms stopped: drift $drift ms"
awk -v v="$virtual" -v w="$wall" -v p="$paused_us" -v s="$spare_us" \
  'BEGIN { exit !(v * 1e6 <= w * 1e6 - p + s) }' ||
  fail "the machine clock ran ahead: virtual $virtual s, wall $wall s, $((paused_us / 1000)) ms stopped"
echo "ok: --stats: $stats"

# --- 8: --frame-blend with no vblank to blend on falls back to each refresh whole, said once. ---
start_show --stats --frame-blend
sleep 2
kill -TERM "$show_pid"
expect_exit 30 255 "SIGTERM with --frame-blend"
grep -q 'uvra: stats:.*each refresh at its own moment' "$work/show.out" ||
  fail "--frame-blend without vblanks does not fall back: $(cat "$work/show.out")"
blends=$(grep -c 'each refresh is shown at its own moment, whole: --frame-blend' "$work/show.out")
[ "$blends" -eq 1 ] || fail "the blend's fall back was told $blends times, not once"
echo "ok: --frame-blend falls back without vblanks"

# --- 9: the player. Paused, the window's title names the refresh it holds and when it started. ---
# The refresh number and the start in ms (whole) that the paused title names; fails if none.
paused_refresh() { xdotool getwindowname "$window" | sed -n 's/.*paused at [0-9.]* s, refresh \([0-9]*\)$/\1/p'; }
paused_ms() { xdotool getwindowname "$window" | sed -n 's/.*paused at \([0-9]*\)\.\([0-9]*\) s,.*/\1\2/p' | sed 's/^0*\([0-9]\)/\1/'; }
# Whether the title says paused at refresh $1 (any refresh without $1).
paused_at() {
  local n
  n=$(paused_refresh)
  [ -n "$n" ] && { [ -z "${1:-}" ] || [ "$n" = "$1" ]; }
}
# The refresh a seek of $2 ms from refresh $1 lands on: the first that starts at or after that
# moment (never before refresh 1); refreshes are 800 x 449 dots of 25.175 MHz apart.
seek_from() {
  awk -v k="$1" -v d="$2" 'BEGIN { p = 800 * 449 / 25175; t = k * p + d; n = 1; while (n * p < t) n++; print n }'
}
same_pictures() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

# P holds the picture and the machine clock: the picture stays as it is, and SIGTERM a while later
# ends the show with 255 at the refresh held, which the trace names last. The full stop steps one
# refresh on; Right lands on the first refresh 5 s on; while the trace records the one run, the
# comma (a seek back) is refused in one line and changes nothing.
start_show --seed 5 --reveal 3
sleep 1.5
press p
eventually paused_at || fail "P: the title does not say paused: $(xdotool getwindowname "$window")"
held=$(paused_refresh)
shot && cp "$work/shot.png" "$work/held.png"
sleep 1
shot
same_pictures "$work/held.png" "$work/shot.png" || fail "paused at refresh $held, the picture moved"
press period
eventually paused_at $((held + 1)) || fail "the full stop did not step from refresh $held to $((held + 1))"
press Right
sought=$(seek_from $((held + 1)) 5000)
eventually paused_at "$sought" || fail "Right from refresh $((held + 1)) did not land on $sought: $(xdotool getwindowname "$window")"
press comma
eventually grep -q "no seek back while the show is recorded" "$work/show.out" ||
  fail "the comma while recording was not refused"
paused_at "$sought" || fail "a refused seek back moved the show"
sleep 1
kill -TERM "$show_pid"
expect_exit 30 255 "SIGTERM while paused" sought
last=$(grep '"op":"Refresh"' "$work/trace.jsonl" | tail -1 | sed -n 's/.*"n":\([0-9]*\).*/\1/p')
[ "$last" = "$sought" ] || fail "the trace ends at refresh $last, not at $sought where the window held"
echo "ok: pause holds refresh $held, a step shows $((held + 1)), Right lands on $sought, SIGTERM ends it"

# Unrecorded, a seek back plays the show afresh: --at starts at 8 s; Left lands 5 s back, on the
# picture a headless run of the same show shows there; the comma steps back to the refresh before
# and the full stop on again, each the picture it was; Home goes to the start; Ctrl+Break while
# paused ends the show with 255, and so does the close button.
mkdir "$work/prints"
from=$work/prints untraced=1 start_show --seed 5 --reveal 3 --at 8000
press p
eventually paused_at || fail "P after --at: the title does not say paused"
start_ms=$(paused_ms)
[ "$start_ms" -ge 8000 ] || fail "--at 8000 started the window at $start_ms ms"
sought=$(seek_from "$(paused_refresh)" -5000)
press Left
eventually paused_at "$sought" || fail "Left did not land on refresh $sought: $(xdotool getwindowname "$window")"
at_ms=$(paused_ms)
press Print
eventually test -f "$work/prints/uvra-1.png" || fail "Print Screen saved nothing while paused"
(cd "$store" && "$uvra" --headless --seed 5 --reveal 3 --key 600000 \
  --screenshot "$((at_ms + 5)):$work/headless.png" >/dev/null 2>&1) || fail "the headless screenshot failed"
same_pictures "$work/prints/uvra-1.png" "$work/headless.png" ||
  fail "after Left the window shows another picture than refresh $sought of the same show"
press comma
eventually paused_at $((sought - 1)) || fail "the comma did not step back to refresh $((sought - 1))"
press period
eventually paused_at "$sought" || fail "the full stop did not step on to refresh $sought"
press Print
eventually test -f "$work/prints/uvra-2.png" || fail "Print Screen saved nothing after the steps"
same_pictures "$work/prints/uvra-2.png" "$work/headless.png" ||
  fail "a step back and on again shows another picture than refresh $sought"
press Home
eventually paused_at 1 || fail "Home did not go back to refresh 1: $(xdotool getwindowname "$window")"
press ctrl+Pause
expect_exit 30 255 "Ctrl+Break while paused" sought
echo "ok: --at 8000, Left lands on refresh $sought as a headless run shows it, steps, Home, Ctrl+Break"
# The close button while paused ends the show with 255 too.
if [ -n "$close_window" ]; then
  untraced=1 start_show --seed 5
  press p
  eventually paused_at || fail "P: the title does not say paused"
  "$close_window" "$window" || fail "could not press the close button"
  expect_exit 30 255 "the close button while paused" sought
fi
# --- 10: the look. By default a 960x720 window stays sharp, drawn on the processor: Xvfb's GL
# would draw on the processor too, and is not even loaded. --look crt has it drawn by GL with the
# CRT look (the picture read back is checked against the processor's kernel in the gl_presenter
# test); where no GL context can be made (SDL_OPENGL_LIBRARY names no GL library), the window falls back to the
# processor's sharp picture and says why. ---
looks() {
  start_show --stats "$@"
  wait_for_picture 960x720+0+0
  kill -TERM "$show_pid"
  expect_exit 30 255 "SIGTERM with $*"
  grep 'uvra: stats:' "$work/show.out"
}
stats=$(looks)
[[ $stats == *"drawn by the processor's scaling, look sharp (auto)"* ]] ||
  fail "a 960x720 window is not sharp on the processor: $stats"
stats=$(LP_NUM_THREADS=4 looks --look crt)
[[ $stats == *"drawn by OpenGL ("*"), look crt-2x"* ]] || fail "--look crt is not drawn by GL: $stats"
stats=$(SDL_OPENGL_LIBRARY=no-such-gl-library.so looks --look crt)
[[ $stats == *"drawn by the processor's scaling, look sharp (crt-2x needs GL"* ]] ||
  fail "with GL refused --look crt does not fall back to sharp, said: $stats"
echo "ok: the look: sharp by default at 960x720, --look crt by GL, sharp where GL is refused"

echo "PASS: the window"
