#!/usr/bin/env bash
# The benchmark of the personal files: a run with 2,000 personal files of
# about 10 rows each against the same run without /p:, on a log of only
# those 20,000 transfers and on a generated log (SIZE) with 2,000 of its
# addresses listed for their file requests (about 10 rows each there too),
# and the floor under it: a bare loop that creates, writes and renames
# 2,000 files (tools/file_floor.cc), without a flush to the disk, with one
# for each file and, where the system has it, with one for the whole file
# system. Each run goes to a folder that holds the personal files of the
# round before, as a run of every day finds them. Pinned with taskset to
# CPUS; median, lowest and highest wall seconds of ROUNDS rounds.
#   tools/bench_personal.sh [BUILD_DIR]   (make bench; make bench-windows
#                                          for the Windows build under wine)
# A BUILD_DIR that holds korvath.exe is run under wine, in a wine prefix
# of its own; the logs come from the native gen_log (GEN_LOG, default
# build/gen_log). Environment: ROUNDS (default 5), CPUS (default 0-1),
# SIZE (default 100M, "" skips the generated log).
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${ROUNDS:-5}
CPUS=${CPUS:-0-1}
SIZE=${SIZE-100M}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
GEN_LOG=$(realpath "${GEN_LOG:-$SOURCE/build/gen_log}")

run=()
if [[ -x $BUILD/korvath.exe || -f $BUILD/korvath.exe ]]; then
  KORVATH=$(realpath "$BUILD/korvath.exe")
  FLOOR=$(realpath "$BUILD/file_floor.exe")
  command -v wine > /dev/null || { echo "bench: wine is not installed" >&2; exit 1; }
  run=(wine)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/korvath-wine.XXXXXX")
  export WINEPREFIX
  system="Windows build under $(wine --version)"
else
  KORVATH=$(realpath "$BUILD/korvath")
  FLOOR=$(realpath "$BUILD/file_floor")
  system="$(uname -sr)"
fi
for tool in "$KORVATH" "$FLOOR" "$GEN_LOG"; do
  [[ -f $tool ]] || { echo "bench: $tool not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvath-bench-personal.XXXXXX")
cleanup() {
  if [[ -n ${WINEPREFIX:-} ]]; then wineserver -k 2> /dev/null || true; rm -rf "$WINEPREFIX"; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# "median lowest highest" of the numbers on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f", m, v[1], v[NR] }'; }
# Wall seconds of one pinned run of the command, in the folder runs/.
seconds_of() {
  local TIMEFORMAT='%3R' timing
  timing=$( { time (cd runs && taskset -c "$CPUS" "$@" > out.txt 2> err.txt); } 2>&1 ) || true
  echo "$timing"
}

# The log of only the personal transfers: 2,000 sessions of 10 received
# files each, every address listed with every category.
"$SOURCE/tools/personal_log.sh" personal.log personal.lst
logs=(personal)
if [[ -n $SIZE ]]; then
  "$GEN_LOG" --seed 1 "$SIZE" generated.log
  # Its 2,000 addresses, for their file requests: about 10 rows each.
  LC_ALL=C grep -a 'Address:' generated.log | awk '{ print $3 }' | LC_ALL=C sort -u |
    awk '{ printf "%s p%d.txt R\r\n", $1, NR }' > generated.lst
  logs+=(generated)
fi

echo "KORVATH personal files benchmark: $system, pinned to CPUs $CPUS, $ROUNDS rounds;"
echo "wall seconds as median (lowest-highest)"
rm -rf runs && mkdir runs
# One wine server for every run, not one started again after a pause.
if [[ -n ${WINEPREFIX:-} ]]; then wineserver -p; fi
(cd runs && "${run[@]}" "$KORVATH" ../personal.log /s:s.txt > /dev/null 2>&1) || true  # warm up
for log in "${logs[@]}"; do
  rm -rf runs && mkdir runs
  cat "$log.log" > /dev/null
  # The files of a day before.
  (cd runs && "${run[@]}" "$KORVATH" "../$log.log" /s:s.txt "/p:../$log.lst" > /dev/null)
  rows=$(cat runs/p*.txt | tr -d '\r' | grep -c -E '^.{15} (<=|=>) ' || true)
  files=$(find runs -name 'p*.txt' | wc -l)
  without="" with=""
  for ((round = 0; round < ROUNDS; round++)); do
    without+="$(seconds_of "${run[@]}" "$KORVATH" "../$log.log" /s:s.txt) "
    with+="$(seconds_of "${run[@]}" "$KORVATH" "../$log.log" /s:s.txt "/p:../$log.lst") "
  done
  read -r w_med w_low w_high <<< "$(tr ' ' '\n' <<< "$without" | grep . | spread)"
  read -r p_med p_low p_high <<< "$(tr ' ' '\n' <<< "$with" | grep . | spread)"
  echo
  echo "$log log: $(stat -c %s "$log.log") bytes; $files personal files, $rows rows"
  printf '  %-36s %7.3f (%.3f-%.3f)\n' "korvath LOG /s:" "$w_med" "$w_low" "$w_high"
  printf '  %-36s %7.3f (%.3f-%.3f)\n' "korvath LOG /s: /p:LIST" "$p_med" "$p_low" "$p_high"
  awk -v p="$p_med" -v w="$w_med" 'BEGIN {
    printf "  with /p: / without: %.2f; target <= 2: %s; /p: adds %.3f s\n",
      p / w, (p <= 2 * w) ? "met" : "NOT met", p - w }'
done

echo
echo "floor: 2,000 files of 1,200 bytes created, written, closed and renamed over"
echo "the files of the round before"
for mode in "" --sync --sync-all; do
  if [[ $mode == --sync-all ]] && [[ ${#run[@]} -gt 0 ]]; then continue; fi
  # Renamed over the files of the round before, as the personal files are.
  rm -rf runs && mkdir runs
  (cd runs && "${run[@]}" "$FLOOR" $mode > /dev/null)
  times=""
  for ((round = 0; round < ROUNDS; round++)); do
    line=$(cd runs && taskset -c "$CPUS" "${run[@]}" "$FLOOR" $mode)
    times+="$(sed 's/.*whole \([0-9.]*\) s.*/\1/' <<< "$line") "
  done
  read -r f_med f_low f_high <<< "$(tr ' ' '\n' <<< "$times" | grep . | spread)"
  label=${mode:-"no flush"}
  printf '  %-36s %7.3f (%.3f-%.3f)\n' "file_floor $label" "$f_med" "$f_low" "$f_high"
done
