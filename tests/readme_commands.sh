#!/usr/bin/env bash
# Tries the README's two commands as a newcomer meets them: in a fresh clone of this checkout's
# HEAD, the first command (build the show, play it), then the second (build everything, run every
# test), in order, each exactly as the README's first code block gives it. There is no display
# here, so the first command's ./uvra says so in one line and exits with 1: that is its expected
# end. The second must pass and must have found and run tests.
#
#   tests/readme_commands.sh    (KEEP=1 keeps the scratch clone and its logs)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

fail() {
  echo "readme_commands: FAIL: $*" >&2
  exit 1
}
show_log() {
  echo "readme_commands: the last lines of $1:" >&2
  tail -n 60 "$1" | sed 's/^/  /' >&2
}

mapfile -t commands < <(awk '/^```/ { fence++; next } fence == 1' "$repo/README.md")
[ ${#commands[@]} -eq 2 ] ||
  fail "README.md's first code block has ${#commands[@]} lines, not the two commands"

head=$(git -C "$repo" rev-parse HEAD)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/uvra-readme.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then
  echo "readme_commands: keeping $scratch"
else
  trap 'rm -rf "$scratch"' EXIT
fi
git clone --quiet --no-checkout "$repo" "$scratch/uvra"
git -C "$scratch/uvra" checkout --quiet --detach "$head"
echo "readme_commands: a fresh clone of $(git -C "$repo" log -1 --format='%h %s' "$head")"

# Run as a newcomer's shell would, with no display (and no SDL driver chosen for one), so that the
# show cannot open a window and play until a key is pressed.
run() {
  local number=$1 log=$scratch/command-$1.log start
  echo "readme_commands: command $number: ${commands[$number - 1]}"
  start=$SECONDS
  set +e
  (cd "$scratch/uvra" &&
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER bash -c "${commands[$number - 1]}") \
    </dev/null >"$log" 2>&1
  status=$?
  set -e
  echo "readme_commands: command $number ended with $status after $((SECONDS - start)) s"
}

run 1
last=$(tail -n 1 "$scratch/command-1.log")
if [ "$status" -ne 0 ]; then
  if [ "$status" -ne 1 ] || [[ $last != uvra:*display* ]]; then
    show_log "$scratch/command-1.log"
    fail "the first command failed before the show could tell it has no display"
  fi
  echo "readme_commands: the show, as expected here: $last"
fi

run 2
if [ "$status" -ne 0 ]; then
  show_log "$scratch/command-2.log"
  fail "the second command failed after the first"
fi
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$scratch/command-2.log" |
  tail -n 1) || true
total=${summary##* }
if [ -z "$summary" ] || [ "$total" -eq 0 ]; then
  show_log "$scratch/command-2.log"
  fail "the second command ran no tests"
fi
# What was skipped, and why, as the tests' run reported it.
sed -n '/^Skipped, and why:$/,/^$/p' "$scratch/command-2.log"
echo "readme_commands: the second command, after the first: $summary"
