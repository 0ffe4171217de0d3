#!/usr/bin/env bash
# The show in a real window, under a virtual X server of its own, driven as a user would: the
# picture at its place and aspect, a key that ends the show with 0, the close button, SIGTERM, the
# window destroyed from outside and Ctrl+Break that end it with 255, Alt+Enter that leaves it
# playing and, with no window manager, makes the window cover the display; a burst of Alt+Enter
# that doesn't hold SIGTERM back; Print Screen's PNG; the icon; --stats with the pacing's figures
# and its drift from real time; the fall back of --frame-blend. Also:
# without any display, one line that names --headless, and exit code 1.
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

# --- A virtual X server on a free display number. ---
# -noreset: by default the server resets when its last client leaves, and refuses connections
# meanwhile, so a show started just after another ended would find no display.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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
  "$uvra" --vsync "$vsync" "$@" >"$work/show.out" 2>&1 &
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
# The window destroyed under the show (not asked to close): ended as a close is, without Xlib's
# dump of the failed request on the terminal.
start_show
sleep 1
xdotool windowclose "$window" || fail "could not destroy the window"
expect_exit 2 255 "the window destroyed from outside"
[ "$(wc -l <"$work/show.out")" -le 1 ] || fail "the destroyed window left more than one line: $(cat "$work/show.out")"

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
# No window manager runs here: fullscreen is the window's own, covering the whole display, and the
# picture fits it (1600x1200 is 4:3, so no bars), to its right and bottom edges.
[ "$size" = 1600x1200 ] || fail "fullscreen with no window manager left the window at $size"
[ "$(colours 96x1200+1504+0)" -gt 8 ] || fail "fullscreen: nothing of the picture at its right edge"
[ "$(colours 1600x96+0+1104)" -gt 8 ] || fail "fullscreen: nothing of the picture at its bottom edge"
press alt+Return
sleep 0.5
shot
size=$(convert "$work/shot.png" -format '%wx%h' info:)
[ "$size" = 960x720 ] || fail "leaving fullscreen left the window at $size, not 960x720"
echo "ok: fullscreen covers the display and the picture fits it; back again at 960x720"
press space
expect_exit 5 0 "a key after Alt+Enter"

# --- 5: a burst of Alt+Enter holds no stop back: SIGTERM right after it ends the show. ---
start_show
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null
for _ in $(seq 30); do xdotool key --clearmodifiers alt+Return; done
kill -TERM "$show_pid"
expect_exit 1 255 "SIGTERM after 30 Alt+Enter"

# --- 6: Print Screen saves the picture on screen where uvra was started, and the PC never sees
# it; the window has the icon. ---
mkdir "$work/here"
(cd "$work/here" && exec "$uvra" --vsync "$vsync" --data "$store" --reveal 3 >"$work/show.out" 2>&1) &
show_pid=$!
for _ in $(seq 100); do
  window=$(xdotool search --name '^KALMORIAN UVRA$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window for Print Screen"
wait_for_picture 960x720+0+0
sleep 1  # the reveal done, the pan under way
press Print
sleep 0.5
press Print
sleep 0.5
kill -0 "$show_pid" 2>/dev/null || fail "Print Screen ended the show"
[ -f "$work/here/uvra-1.png" ] && [ -f "$work/here/uvra-2.png" ] ||
  fail "Print Screen saved no uvra-1.png and uvra-2.png where uvra was started: $(ls "$work/here")"
[ "$(convert "$work/here/uvra-1.png" -format '%wx%h' info:)" = 1600x1200 ] ||
  fail "Print Screen's picture is not 1600x1200"
[ "$(convert "$work/here/uvra-1.png" -format '%k' info:)" -gt 32 ] || fail "Print Screen saved no picture"
grep -q "uvra-2.png" "$work/show.out" || fail "Print Screen did not say where it saved"
if command -v xprop >/dev/null; then
  xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the window has no icon"
fi
press space
expect_exit 5 0 "a key after Print Screen"
echo "ok: Print Screen saved 1600x1200 pictures, uvra-1.png and uvra-2.png"

# --- 7: --stats: the display, the rule, and the machine clock's drift from real time. Xvfb has no
# refresh rate, so with vsync asked for the window says once that it falls back. ---
start_show --stats
sleep 5
kill -TERM "$show_pid"
expect_exit 2 255 "SIGTERM after five seconds"
stats=$(grep 'uvra: stats:' "$work/show.out") || fail "--stats wrote no figures"
[[ $stats == *"display rate unknown, each refresh at its own moment"* ]] ||
  fail "--stats does not tell the display and the rule: $stats"
fallbacks=$(grep -c 'uvra: vsync: the display.s refresh rate is unknown' "$work/show.out")
if [ "$vsync" = on ]; then
  [ "$fallbacks" -eq 1 ] || fail "with vsync on the fallback was told $fallbacks times, not once"
else
  [ "$fallbacks" -eq 0 ] || fail "with vsync off a fallback was told"
fi
drift=$(sed -n 's/.*drift \(-\?[0-9.]*\) ms.*/\1/p' <<<"$stats")
[ -n "$drift" ] || fail "--stats tells no drift: $stats"
# Measured, not timed: a loaded machine may stall the show, so the bound is generous.
awk -v d="$drift" 'BEGIN { exit !(d > -50 && d < 50) }' || fail "the machine clock drifted $drift ms in 5 s"
echo "ok: --stats: $stats"

# --- 8: --frame-blend with no vblank to blend on falls back to each refresh whole, said once. ---
start_show --stats --frame-blend
sleep 2
kill -TERM "$show_pid"
expect_exit 2 255 "SIGTERM with --frame-blend"
grep -q 'uvra: stats:.*each refresh at its own moment' "$work/show.out" ||
  fail "--frame-blend without vblanks does not fall back: $(cat "$work/show.out")"
blends=$(grep -c 'each refresh is shown at its own moment, whole: --frame-blend' "$work/show.out")
[ "$blends" -eq 1 ] || fail "the blend's fall back was told $blends times, not once"
echo "ok: --frame-blend falls back without vblanks"

echo "PASS: the window"
