#!/usr/bin/env bash
# The show in a real window, under a virtual X server of its own, driven as a user would: the
# picture at its place and aspect, a key that ends the show with 0, the close button, SIGTERM and
# Ctrl+Break that end it with 255, Alt+Enter that leaves it playing. Also: without any display,
# one line that names --headless, and exit code 1.
#
# usage: window_e2e.sh UVRA [X11_CLOSE_WINDOW]   (run in the folder that holds UVRA.EXE)
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or ImageMagick, or no store).
set -u

uvra=$1
close_window=${2:-}
work=$(mktemp -d)
xvfb_pid=""
show_pid=""

cleanup() {
  [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/show.out" ] && sed 's/^/  uvra: /' "$work/show.out"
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

# --- A virtual X server on a free display number. ---
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# In a sanitized build: the desktop libraries that a window loads (D-Bus, the GL driver) keep
# memory to the end, which LeakSanitizer would count against the show. The headless tests check
# the show's own memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb on $DISPLAY does not answer"

# Starts the show with the given options; sets show_pid and window.
start_show() {
  "$uvra" "$@" >"$work/show.out" 2>&1 &
  show_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^KALMORIAN UVRA$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$show_pid" 2>/dev/null || fail "uvra $* ended before its window opened"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window called KALMORIAN UVRA within 10 s"
}

# Waits up to $1 seconds for the show to end; fails unless its exit code is $2.
expect_exit() {
  local seconds=$1 want=$2 what=$3
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$show_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$show_pid" 2>/dev/null && fail "$what: the show still runs after $seconds s"
  wait "$show_pid"
  local rc=$?
  show_pid=""
  [ "$rc" -eq "$want" ] || fail "$what: exit code $rc, not $want"
  echo "ok: $what: exit code $rc"
}

shot() { import -window "$window" "$work/shot.png" 2>/dev/null || fail "no screenshot of the window"; }
# The number of colours in the rectangle WxH+X+Y of the last screenshot.
colours() { convert "$work/shot.png" -crop "$1" +repage -format '%k' info:; }
# The brightest value in the rectangle, 0 when it is all pure black.
brightest() { convert "$work/shot.png" -crop "$1" +repage -format '%[fx:maxima]' info:; }

# Waits until the window shows a picture (the title card has but a few colours).
wait_for_picture() {
  for _ in $(seq 300); do
    shot
    [ "$(colours "$1")" -gt 64 ] && return 0
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended before its picture came"
    sleep 0.1
  done
  fail "no picture in the window within 30 s"
}

resize() {
  xdotool windowsize --sync "$window" "$1" "$2" 2>/dev/null || xdotool windowsize "$window" "$1" "$2"
  sleep 0.5  # a few refreshes, for the show to lay the picture out anew
  shot
  local size
  size=$(convert "$work/shot.png" -format '%wx%h' info:)
  [ "$size" = "$1x$2" ] || fail "the window is $size after resizing it to $1x$2"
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

# Wider: the 4:3 picture stands 960 wide in the middle, pure black bars of 160 either side.
resize 1280 720
[ "$(brightest 160x720+0+0)" = 0 ] || fail "the left bar of a 1280x720 window is not black"
[ "$(brightest 160x720+1120+0)" = 0 ] || fail "the right bar of a 1280x720 window is not black"
[ "$(colours 96x720+160+0)" -gt 8 ] || fail "nothing of the picture at its left edge, x 160"
[ "$(colours 96x720+1024+0)" -gt 8 ] || fail "nothing of the picture at its right edge, x 1119"
# Taller: 720 high in the middle, bars of 90 above and below.
resize 960 900
[ "$(brightest 960x90+0+0)" = 0 ] || fail "the bar above the picture in a 960x900 window is not black"
[ "$(brightest 960x90+0+810)" = 0 ] || fail "the bar below the picture in a 960x900 window is not black"
[ "$(colours 960x72+0+90)" -gt 8 ] || fail "nothing of the picture at its top edge, y 90"
[ "$(colours 960x72+0+738)" -gt 8 ] || fail "nothing of the picture at its bottom edge, y 809"
echo "ok: the picture at 4:3, centred between black bars"

press space
expect_exit 5 0 "a key during the pan"

# --- 2: ended from outside: the close button, then SIGTERM, each with 255. ---
if [ -n "$close_window" ]; then
  start_show
  sleep 1
  "$close_window" "$window" || fail "could not ask the window to close"
  expect_exit 2 255 "the window's close button"
else
  echo "skipped: the close button (no x11_close_window helper was built)"
fi
start_show
sleep 1
kill -TERM "$show_pid"
expect_exit 2 255 "SIGTERM"

# --- 3: Ctrl+Break ends the show with 255 and ^C. ---
start_show
sleep 1
press ctrl+Pause
expect_exit 10 255 "Ctrl+Break"
grep -q '\^C' "$work/show.out" || fail "Ctrl+Break wrote no ^C"

# --- 4: Alt+Enter toggles fullscreen and the show goes on to its pan, then a key ends it. ---
start_show --reveal 3
sleep 1
press alt+Return
sleep 2
kill -0 "$show_pid" 2>/dev/null || fail "the show ended after Alt+Enter"
shot
size=$(convert "$work/shot.png" -format '%wx%h' info:)
wait_for_picture "$size+0+0"
echo "ok: Alt+Enter: the show goes on (window now $size)"
press alt+Return
sleep 0.5
press space
expect_exit 5 0 "a key after Alt+Enter"

echo "PASS: the window"
