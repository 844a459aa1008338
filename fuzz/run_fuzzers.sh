#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds,
# a few at a time, from the seeds and past findings under fuzz/. A finding
# is copied into fuzz/regressions/<target>/, which the normal test run
# replays, and makes the script fail.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGETS_AT_ONCE]
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:?seconds}
at_once=${3:-4}

# target and the longest input it is given: the log and the address list
# get room for lines longer than one 4080-byte piece.
targets=(
  "fuzz_run 20000"
  "fuzz_language_file 4096"
  "fuzz_address_list 20000"
  "fuzz_template_scan 512"
)

work="$build/fuzz-work"
mkdir -p "$work"
# Each input writes a few small files in the target's private folder: keep
# them in memory where the machine allows.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

run_one() {
  local name=$1 max_len=$2
  local corpus="$work/$name/corpus" findings="$work/$name/findings/"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$root/fuzz/regressions/$name"
  # The fuzzer works in a folder of its own, so every path is absolute.
  "$build/$name" "$corpus" "$root/fuzz/corpus/$name" \
      "$root/fuzz/regressions/$name" \
      -dict="$root/fuzz/dict/$name.dict" -max_len="$max_len" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings" -print_final_stats=1 \
      > "$work/$name/log.txt" 2>&1
}

status=0
running=0
for entry in "${targets[@]}"; do
  read -r name max_len <<< "$entry"
  run_one "$name" "$max_len" &
  running=$((running + 1))
  if [ "$running" -ge "$at_once" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

for entry in "${targets[@]}"; do
  read -r name max_len <<< "$entry"
  log="$work/$name/log.txt"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  found=0
  for artifact in "$work/$name/findings/"*; do
    [ -f "$artifact" ] || continue
    found=$((found + 1))
    cp "$artifact" "$root/fuzz/regressions/$name/"
    echo "$name: finding $(basename "$artifact") copied to fuzz/regressions/$name/"
  done
  if [ "$found" -gt 0 ] || [ -z "$time" ]; then
    status=1
    echo "$name: FAILED, see $log"
    grep -m 5 -E "ERROR|runtime error|fuzz check failed|SUMMARY" "$log" || true
  fi
  echo "$name: ${runs:-?} runs in ${time:-?} s, corpus $(ls "$work/$name/corpus" | wc -l) inputs, $found findings"
done
exit "$status"
