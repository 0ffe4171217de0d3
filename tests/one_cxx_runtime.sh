#!/usr/bin/env bash
# uvra carries the C++ run time and its modules take it from uvra: the process holds one copy that
# uvra's parts share, and a library the desktop brings in (a graphics driver under the window,
# linked against libstdc++.so) keeps to the libstdc++.so it loads, never binding to uvra's copy.
# Read through the dynamic loader's own account of its bindings (LD_DEBUG=bindings).
#
#   tests/one_cxx_runtime.sh UVRA DESKTOP_LIBRARY
set -euo pipefail
uvra=$1
library=$2

fail() {
  echo "one_cxx_runtime: FAIL: $*" >&2
  exit 1
}

if ldd "$uvra" | grep 'libstdc++'; then
  fail "uvra loads libstdc++.so itself"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/uvra-runtime.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$(dirname "$uvra")"

# A headless show that takes a screenshot (the recordings' module), with the desktop's library
# and so libstdc++.so loaded first: every later binding has both copies to choose from.
LD_PRELOAD=$library LD_DEBUG=bindings LD_DEBUG_OUTPUT=$scratch/bindings \
  "$uvra" --headless --seed 3 --key 500 --screenshot "100:$scratch/shot.png" >"$scratch/out" ||
  fail "the show with the desktop's library loaded ended with $?"
[ -s "$scratch/shot.png" ] || fail "the screenshot was not written"
grep -q "writes through its C++ run time" "$scratch/out" || fail "the desktop's library did not run"
bindings=$(cat "$scratch"/bindings.*)

# The desktop's library binds its C++ run time (std::cout among it) to libstdc++.so, and nothing
# of it to uvra: uvra's copy answers only to those that ask for it by its own version.
desktop=$(grep -F "binding file $library " <<<"$bindings" || true)
grep -F "symbol \`_ZSt4cout'" <<<"$desktop" | grep ' to [^ ]*libstdc++\.so' >/dev/null ||
  fail "the desktop's library did not bind std::cout to libstdc++.so"
if grep -F " to $uvra " <<<"$desktop"; then
  fail "the desktop's library bound the symbols above to uvra's copy of the C++ run time"
fi

# The recordings' module binds its C++ run time to uvra's copy, however libstdc++.so was loaded
# before it: nothing of it to libstdc++.so, and operator new to uvra.
module=$(grep 'binding file [^ ]*/uvra-recording\.so ' <<<"$bindings" || true)
[ -n "$module" ] || fail "the recordings' module was not loaded, or bound nothing"
if grep ' to [^ ]*libstdc++\.so' <<<"$module"; then
  fail "the recordings' module bound the symbols above to libstdc++.so, not to uvra"
fi
grep -F "symbol \`_Znwm'" <<<"$module" | grep " to $uvra " >/dev/null ||
  fail "the recordings' module did not bind operator new to uvra"
echo "one_cxx_runtime: one C++ run time for uvra and its modules; the desktop's library keeps its own"
