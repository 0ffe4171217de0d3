#!/usr/bin/env bash
# Runs a test beside a CPU hog on every core (stress-ng), so that a test which holds only on an idle
# machine fails here rather than on a user's busy one. The hog stops by itself after SECONDS even
# if this script is killed, and as soon as the test ends.
#
# usage: beside_cpu_hog.sh SECONDS COMMAND [ARGUMENT...]
# Exit codes: the command's; 77 skipped (no stress-ng, or the command skipped itself).
set -u

seconds=$1
shift
if ! command -v stress-ng >/dev/null; then
  echo "SKIP: stress-ng is not installed (scripts/setup --test installs it)"
  exit 77
fi

stress-ng --cpu 0 --timeout "${seconds}s" --quiet &
hog=$!
trap 'kill -TERM "$hog" 2>/dev/null; wait "$hog" 2>/dev/null' EXIT
echo "beside stress-ng --cpu 0 on $(nproc) cores, for at most $seconds s"
"$@"
