#!/usr/bin/env bash
# The benchmark of the log pass: generates logs of 100 MB and 1 GB (English
# built-in templates, then German ones from a generated .lng), times korvath
# side by side with cat, wc -l and grep -c, and counts instructions per log
# byte with callgrind on a 10 MB log.
#   tools/bench.sh [BUILD_DIR]      (make bench)
# Environment: ROUNDS (default 5), SIZES (default "100M 1G"), LANGS
# (default "en de"), SEED (default 1), CALLGRIND_SIZE (default 10M, "" skips).
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${ROUNDS:-5}
SIZES=${SIZES-"100M 1G"}
LANGS=${LANGS:-"en de"}
SEED=${SEED:-1}
CALLGRIND_SIZE=${CALLGRIND_SIZE-10M}

KORVATH=$(realpath "$BUILD/korvath")
GEN_LOG=$(realpath "$BUILD/gen_log")
for tool in "$KORVATH" "$GEN_LOG"; do
  [[ -x $tool ]] || { echo "bench: $tool not built (make build)" >&2; exit 1; }
done

# /usr/bin/time gives the peak RSS, valgrind the instruction count.
need_packages=()
[[ -x /usr/bin/time ]] || need_packages+=(time)
if [[ -n $CALLGRIND_SIZE ]] && ! command -v valgrind > /dev/null; then
  need_packages+=(valgrind)
fi
if (( ${#need_packages[@]} )); then
  if [[ $(id -u) == 0 ]] && command -v apt-get > /dev/null; then
    apt-get install -y -qq "${need_packages[@]}" > /dev/null ||
      { apt-get update -qq && apt-get install -y -qq "${need_packages[@]}" > /dev/null; }
  else
    echo "bench: please install: ${need_packages[*]}" >&2
    exit 1
  fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvath-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds of wall time of one run of the command. Its output goes to a file:
# GNU grep stops at the first match when its output is /dev/null.
seconds_of() {
  local start end
  start=$EPOCHREALTIME
  "$@" > out.txt
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

run_cat() { cat "$1" > /dev/null; }
run_wc() { wc -l "$1"; }
run_grep() { grep -c "$2" "$1" || true; }
run_korvath() {
  "$KORVATH" "$1" /o:files.txt /s:summary.txt /i:info.txt ${3:+"/l:$3"} > /dev/null
}

# language -> options of gen_log, the address text grep looks for, .lng
lang_options() { [[ $1 == de ]] && echo "--lang de --lng-out $work/de.lng" || echo "--lang en"; }
lang_grep() { [[ $1 == de ]] && echo 'Adresse:' || echo 'Address:'; }
lang_file() { [[ $1 == de ]] && echo "$work/de.lng" || echo ""; }

echo "KORVATH benchmark: $ROUNDS rounds, median wall times; 1 MB = 10^6 bytes"
echo "machine: $(nproc) CPUs, $(uname -sr)"
for lang in $LANGS; do
  for size in $SIZES; do
    # shellcheck disable=SC2046
    "$GEN_LOG" --seed "$SEED" $(lang_options "$lang") "$size" log
    pattern=$(lang_grep "$lang")
    lng=$(lang_file "$lang")
    bytes=$(stat -c %s log)
    lines=$(wc -l < log)
    cat log > /dev/null; cat log > /dev/null   # warm the page cache
    names=(cat wc grep korvath)
    declare -A times=()
    for ((round = 0; round < ROUNDS; round++)); do
      times[cat]+="$(seconds_of run_cat log) "
      times[wc]+="$(seconds_of run_wc log) "
      times[grep]+="$(seconds_of run_grep log "$pattern") "
      times[korvath]+="$(seconds_of run_korvath log "" "$lng") "
    done
    rss_kb=$( { /usr/bin/time -f %M "$KORVATH" log /o:files.txt /s:summary.txt \
        /i:info.txt ${lng:+"/l:$lng"} > /dev/null; } 2>&1 | tail -n 1)
    declare -A med=()
    for name in "${names[@]}"; do
      med[$name]=$(tr ' ' '\n' <<< "${times[$name]}" | grep . | median)
    done
    templates=$([[ -n $lng ]] && echo "German templates from /l:de.lng" || echo "built-in English templates")
    echo
    echo "log of $size: $bytes bytes, $lines lines, $templates"
    printf '  %-44s %9s %9s %14s\n' command seconds MB/s korvath/this
    labels=("cat LOG > /dev/null" "wc -l LOG" "grep -c '$pattern' LOG"
            "korvath LOG /o: /s: /i:${lng:+ /l:} > /dev/null")
    for i in "${!names[@]}"; do
      name=${names[$i]}
      awk -v label="${labels[$i]}" -v t="${med[$name]}" -v k="${med[korvath]}" -v b="$bytes" \
        'BEGIN { printf "  %-44s %9.3f %9.0f %14.2f\n", label, t, b / 1e6 / t, k / t }'
    done
    awk -v kb="$rss_kb" 'BEGIN { printf "  korvath peak RSS: %.1f MB\n", kb / 1024 }'
    awk -v k="${med[korvath]}" -v g="${med[grep]}" -v kb="$rss_kb" 'BEGIN {
      printf "  targets: time <= grep -c: %s; peak RSS <= 8 MB: %s\n",
        (k <= g) ? "met" : "NOT met", (kb <= 8192) ? "met" : "NOT met" }'
    unset times med
    rm -f log files.txt summary.txt info.txt out.txt
  done

  if [[ -n $CALLGRIND_SIZE ]]; then
    # shellcheck disable=SC2046
    "$GEN_LOG" --seed "$SEED" $(lang_options "$lang") "$CALLGRIND_SIZE" log
    lng=$(lang_file "$lang")
    bytes=$(stat -c %s log)
    valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
      "$KORVATH" log /o:files.txt /s:summary.txt /i:info.txt ${lng:+"/l:$lng"} \
      > /dev/null 2> callgrind.err
    instructions=$(awk '/^(summary|totals):/ { print $2; exit }' callgrind.out)
    echo
    awk -v i="$instructions" -v b="$bytes" -v s="$CALLGRIND_SIZE" -v l="${lng:+ /l:}" 'BEGIN {
      printf "callgrind, log of %s (%d bytes), /o: /s: /i:%s: %d instructions, %.2f per log byte\n",
        s, b, l, i, i / b }'
    rm -f log callgrind.out callgrind.err files.txt summary.txt info.txt
  fi
done
