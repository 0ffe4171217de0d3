#!/usr/bin/env bash
# Builds the fuzzers (the fuzz preset: clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each of them for SECONDS (default 60), all at once. Fails when any of them finds an
# input that crashes, trips a sanitizer, breaks what the fuzzer checks, asks for more memory than
# the limits below or takes longer than the time limit; the input is kept in build-fuzz/findings/.
# What the fuzzers learn is kept in build-fuzz/corpus/ for the next run.
#
#   fuzz/run.sh 60      # as CI runs it
#   fuzz/run.sh 3600    # longer, by hand
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: fuzz/run.sh SECONDS" >&2
  exit 64
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build-fuzz
fuzzers=(record packed_pixels png photo)
# No picture the packer takes (at most 100 megapixels, 400 MB as the decoder's RGBA) needs one
# block of more than 800 MB, nor the process 2 GB, nor an input 25 s: a small file that makes the
# reader decode a picture larger than that is a finding.
limits=(-timeout=25 -malloc_limit_mb=800 -rss_limit_mb=2048)
# The palette maker's library runs a thread a core; the fuzzers run side by side, one core each.
export OMP_NUM_THREADS=1

# The two records of the store the build packed, each cut out as a file with the record at
# offset 0, as the record fuzzer reads its input.
store=$build/UVRA.EXE
seeds=$build/seeds/record
mkdir -p "$seeds" "$build/findings"
first=13056   # where record 1 starts
second=76602  # where record 2 starts
cut() { dd if="$store" of="$seeds/$1" iflag=skip_bytes,count_bytes skip="$2" ${3:+count=$3} status=none; }
cut store-record-1 $first $((second - first))
cut store-record-2 $second
# Small pictures of every format and layout the packer's reader takes.
"$build/photo_seeds" "$build/seeds/photo"

pids=()
for name in "${fuzzers[@]}"; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  extra=()
  [ -d "$build/seeds/$name" ] && extra+=("$build/seeds/$name")
  # Inputs that once found a fault, replayed first; and ones that once never ended.
  for found in regressions hangs; do
    [ -d "fuzz/corpus/$name-$found" ] && extra+=("fuzz/corpus/$name-$found")
  done
  "$build/${name}_fuzzer" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$corpus" "fuzz/corpus/$name" "${extra[@]}" \
    >"$build/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!fuzzers[@]}"; do
  name=${fuzzers[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log")
    echo "fuzz: $name: ${runs:-?} executions in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz: $name FOUND A FAULT; the input is in $build/findings/, the log ends:" >&2
    tail -n 40 "$build/$name.log" >&2
  fi
done
exit $failed
