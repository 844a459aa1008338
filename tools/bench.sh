#!/usr/bin/env bash
# The benchmark of the log pass: generates logs of 100 MB and 1 GB (English
# built-in templates, then German ones from a generated .lng), times korvath
# side by side with cat, wc -l and grep -c (and with --json= --csv=, and
# the files list alone beside the CSV alone), then grep and korvath again
# pinned with taskset to one and to two processors, wall and CPU time, the
# English logs also in ten pieces and gzipped beside zcat, and counts
# instructions per log byte with callgrind on a 10 MB log.
#   tools/bench.sh [BUILD_DIR]      (make bench)
# Environment: ROUNDS (default 5), PINNED_ROUNDS (default 3, 0 skips the
# pinned rows), SIZES (default "100M 1G"), LANGS (default "en de"), SEED
# (default 1), CALLGRIND_SIZE (default 10M, "" skips).
# With chromium installed, also times the opening of a year's HTML page.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${ROUNDS:-5}
PINNED_ROUNDS=${PINNED_ROUNDS:-3}
SIZES=${SIZES-"100M 1G"}
LANGS=${LANGS:-"en de"}
SEED=${SEED:-1}
CALLGRIND_SIZE=${CALLGRIND_SIZE-10M}

SOURCE=$(cd "$(dirname "$0")/.." && pwd)
KORVATH=$(realpath "$BUILD/korvath")
GEN_LOG=$(realpath "$BUILD/gen_log")
for tool in "$KORVATH" "$GEN_LOG"; do
  [[ -x $tool ]] || { echo "bench: $tool not built (make build)" >&2; exit 1; }
done

# /usr/bin/time gives the peak RSS, valgrind the instruction count.
need_packages=()
[[ -x /usr/bin/time ]] || need_packages+=(time)
if (( PINNED_ROUNDS > 0 )) && ! command -v taskset > /dev/null; then
  need_packages+=(util-linux)
fi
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

# Wall and CPU seconds (user and system, children included) of one run of
# the command, "wall cpu". Its output goes to a file: GNU grep stops at the
# first match when its output is /dev/null.
times_of() {
  local TIMEFORMAT='%3R %3U %3S' timing
  timing=$( { time "$@" > out.txt 2> err.txt; } 2>&1 ) || true
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<< "$timing"
}
seconds_of() { times_of "$@" | cut -d ' ' -f 1; }

# The processors this process may run on, as taskset lists: the pinned rows
# take the first one and the first two of them.
mapfile -t allowed < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }')
pin_one=${allowed[0]}
pin_two=${allowed[0]},${allowed[1]:-${allowed[0]}}

run_cat() { cat "$1" > /dev/null; }
run_wc() { wc -l "$1"; }
run_grep() { grep -c "$2" "$1" || true; }
run_korvath() {
  "$KORVATH" "$1" /o:files.txt /s:summary.txt /i:info.txt ${3:+"/l:$3"} > /dev/null
}
# The same run with the reports for scripts beside the text reports.
run_scripts() {
  "$KORVATH" "$1" /o:files.txt /s:summary.txt /i:info.txt ${3:+"/l:$3"} \
    --json=report.json --csv=report.csv > /dev/null
}

# The files list alone and the CSV alone: the CSV's 3 M rows are to be
# written as fast as the files list's.
run_list_only() { "$KORVATH" "$1" /o:files.txt ${3:+"/l:$3"} > /dev/null; }
run_csv_only() { "$KORVATH" "$1" --csv=report.csv ${3:+"/l:$3"} > /dev/null; }

# language -> options of gen_log, the address text grep looks for, .lng
lang_options() { [[ $1 == de ]] && echo "--lang de --lng-out $work/de.lng" || echo "--lang en"; }
lang_grep() { [[ $1 == de ]] && echo 'Adresse:' || echo 'Address:'; }
lang_file() { [[ $1 == de ]] && echo "$work/de.lng" || echo ""; }

# The same log in ten pieces at line ends, and gzipped, beside the whole
# log and zcat; the reports of each must be those of the whole log.
several_logs_rows() {
  local bytes=$1 round name
  split -n l/10 -d log piece.
  gzip -6 -c log > log.gz
  run_korvath log "" "" && mv files.txt whole_files.txt && mv summary.txt whole_summary.txt
  declare -A times=() med=()
  for ((round = 0; round < ROUNDS; round++)); do
    times[whole]+="$(seconds_of run_korvath log) "
    times[pieces]+="$(seconds_of run_korvath_args piece.0?) "
    cmp -s files.txt whole_files.txt && cmp -s summary.txt whole_summary.txt ||
      { echo "bench: the pieces gave other reports" >&2; exit 1; }
    times[zcat]+="$(seconds_of run_zcat log.gz) "
    times[gzip]+="$(seconds_of run_korvath_args log.gz) "
    cmp -s files.txt whole_files.txt ||
      { echo "bench: the gzip log gave other reports" >&2; exit 1; }
  done
  for name in whole pieces zcat gzip; do
    med[$name]=$(tr ' ' '\n' <<< "${times[$name]}" | grep . | median)
  done
  local gz_rss_kb
  gz_rss_kb=$( { /usr/bin/time -f %M "$KORVATH" log.gz /o:files.txt /s:summary.txt \
      /i:info.txt > /dev/null; } 2>&1 | tail -n 1)
  echo "  several logs ($(stat -c %s log.gz) bytes gzipped):"
  printf '  %-44s %9s %9s %14s\n' command seconds MB/s "vs whole"
  local -A labels=([whole]="korvath LOG /o: /s: /i:" [pieces]="korvath PIECE.00 .. PIECE.09 /o: /s: /i:"
                [zcat]="zcat LOG.gz > /dev/null" [gzip]="korvath LOG.gz /o: /s: /i:")
  for name in whole pieces zcat gzip; do
    awk -v label="${labels[$name]}" -v t="${med[$name]}" -v w="${med[whole]}" -v b="$bytes" \
      'BEGIN { printf "  %-44s %9.3f %9.0f %14.2f\n", label, t, b / 1e6 / t, t / w }'
  done
  awk -v kb="$gz_rss_kb" 'BEGIN { printf "  korvath LOG.gz peak RSS: %.1f MB\n", kb / 1024 }'
  awk -v p="${med[pieces]}" -v w="${med[whole]}" -v g="${med[gzip]}" -v z="${med[zcat]}" 'BEGIN {
    printf "  targets: ten pieces <= 1.05 x whole: %s; gzip log <= zcat: %s\n",
      (p <= 1.05 * w) ? "met" : "NOT met", (g <= z) ? "met" : "NOT met" }'
  rm -f piece.* log.gz whole_files.txt whole_summary.txt
}

run_korvath_args() { "$KORVATH" "$@" /o:files.txt /s:summary.txt /i:info.txt > /dev/null; }
run_zcat() { zcat "$1" > /dev/null; }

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
    names=(cat wc grep korvath scripts fresh list_only csv_only)
    declare -A times=()
    for ((round = 0; round < ROUNDS; round++)); do
      times[cat]+="$(seconds_of run_cat log) "
      times[wc]+="$(seconds_of run_wc log) "
      times[grep]+="$(seconds_of run_grep log "$pattern") "
      times[korvath]+="$(seconds_of run_korvath log "" "$lng") "
      times[scripts]+="$(seconds_of run_scripts log "" "$lng") "
      # The same with no older JSON and CSV to replace: the system's
      # emptying of the last round's 200 MB CSV is left out.
      rm -f report.json report.csv
      times[fresh]+="$(seconds_of run_scripts log "" "$lng") "
      times[list_only]+="$(seconds_of run_list_only log "" "$lng") "
      times[csv_only]+="$(seconds_of run_csv_only log "" "$lng") "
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
            "korvath LOG /o: /s: /i:${lng:+ /l:} > /dev/null"
            "  the same with --json= --csv="
            "  the same, no older JSON and CSV"
            "korvath LOG /o:${lng:+ /l:} alone" "korvath LOG --csv=${lng:+ /l:} alone")
    for i in "${!names[@]}"; do
      name=${names[$i]}
      awk -v label="${labels[$i]}" -v t="${med[$name]}" -v k="${med[korvath]}" -v b="$bytes" \
        'BEGIN { printf "  %-44s %9.3f %9.0f %14.2f\n", label, t, b / 1e6 / t, k / t }'
    done
    awk -v kb="$rss_kb" 'BEGIN { printf "  korvath peak RSS: %.1f MB\n", kb / 1024 }'
    # The targets: korvath at most 0.7 x grep on all processors (1.0 x on
    # logs under 1 GB, where the fixed costs weigh more), 1.6 x on one,
    # 1.0 x on two, CPU time at most 2 x grep's, peak RSS at most 8 MB.
    # --json and --csv beside them add at most 10%.
    met() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { print (a <= r * b) ? "met" : "NOT met" }'; }
    all_ratio=$([[ $size == *G ]] && echo 0.7 || echo 1.0)
    targets="all processors <= ${all_ratio} x grep: $(met "${med[korvath]}" "${med[grep]}" "$all_ratio")"
    targets+="; peak RSS <= 8 MB: $(met "$rss_kb" 8192 1)"
    targets+="; --json --csv add <= 10%: $(met "${med[scripts]}" "${med[korvath]}" 1.1)"
    targets+=$(awk -v j="${med[scripts]}" -v f="${med[fresh]}" -v k="${med[korvath]}" 'BEGIN {
      printf " (%+.1f%%; %+.1f%% with no older ones to replace)", (j / k - 1) * 100, (f / k - 1) * 100 }')
    targets+="; the CSV alone within 5% of the files list alone: $(met "${med[csv_only]}" "${med[list_only]}" 1.05)"
    if (( PINNED_ROUNDS > 0 )); then
      # grep and korvath pinned to one and to two processors: median wall
      # and CPU seconds of PINNED_ROUNDS rounds each.
      declare -A pinned=()
      for cpus in "$pin_one" "$pin_two"; do
        for ((round = 0; round < PINNED_ROUNDS; round++)); do
          pinned[grep,$cpus]+="$(times_of taskset -c "$cpus" grep -c "$pattern" log);"
          pinned[korvath,$cpus]+="$(times_of taskset -c "$cpus" "$KORVATH" log /o:files.txt \
            /s:summary.txt /i:info.txt ${lng:+"/l:$lng"});"
        done
      done
      column_median() { tr ';' '\n' <<< "$1" | grep . | cut -d ' ' -f "$2" | median; }
      echo "  wall (CPU) seconds, median of $PINNED_ROUNDS rounds pinned, $ROUNDS unpinned:"
      printf '  %-26s %16s %16s %16s\n' "" "1 processor" "2 processors" "all ($(nproc))"
      all_k_cpu=""; all_g_cpu=""
      declare -A wall=() cpu=()
      for cpus in "$pin_one" "$pin_two"; do
        for name in grep korvath; do
          wall[$name,$cpus]=$(column_median "${pinned[$name,$cpus]}" 1)
          cpu[$name,$cpus]=$(column_median "${pinned[$name,$cpus]}" 2)
        done
      done
      # The unpinned CPU times, one more round each.
      all_g_cpu=$(times_of run_grep log "$pattern" | cut -d ' ' -f 2)
      all_k_cpu=$(times_of run_korvath log "" "$lng" | cut -d ' ' -f 2)
      for name in grep korvath; do
        label=$([[ $name == grep ]] && echo "grep -c '$pattern'" || echo "korvath /o: /s: /i:${lng:+ /l:}")
        all_cpu=$([[ $name == grep ]] && echo "$all_g_cpu" || echo "$all_k_cpu")
        awk -v label="$label" -v w1="${wall[$name,$pin_one]}" -v c1="${cpu[$name,$pin_one]}" \
          -v w2="${wall[$name,$pin_two]}" -v c2="${cpu[$name,$pin_two]}" \
          -v wa="${med[$name]}" -v ca="$all_cpu" 'BEGIN {
            printf "  %-26s %7.3f (%6.3f) %7.3f (%6.3f) %7.3f (%6.3f)\n", label, w1, c1, w2, c2, wa, ca }'
      done
      awk -v k1="${wall[korvath,$pin_one]}" -v g1="${wall[grep,$pin_one]}" \
        -v k2="${wall[korvath,$pin_two]}" -v g2="${wall[grep,$pin_two]}" \
        -v ka="${med[korvath]}" -v ga="${med[grep]}" \
        -v kc1="${cpu[korvath,$pin_one]}" -v gc1="${cpu[grep,$pin_one]}" \
        -v kc2="${cpu[korvath,$pin_two]}" -v gc2="${cpu[grep,$pin_two]}" \
        -v kca="$all_k_cpu" -v gca="$all_g_cpu" 'BEGIN {
          printf "  %-26s %7.2fx (%5.2fx) %7.2fx (%5.2fx) %7.2fx (%5.2fx)\n", "korvath / grep",
            k1 / g1, kc1 / gc1, k2 / g2, kc2 / gc2, ka / ga, kca / gca }'
      targets+="; 1 processor <= 1.6 x: $(met "${wall[korvath,$pin_one]}" "${wall[grep,$pin_one]}" 1.6)"
      targets+="; 2 processors <= 1.0 x: $(met "${wall[korvath,$pin_two]}" "${wall[grep,$pin_two]}" 1.0)"
      targets+="; CPU <= 2 x grep's: $(met "$all_k_cpu" "$all_g_cpu" 2)"
      unset pinned wall cpu
    fi
    echo "  targets: $targets"
    unset times med
    if [[ $lang == en ]]; then several_logs_rows "$bytes"; fi
    rm -f log files.txt summary.txt info.txt out.txt err.txt report.json report.csv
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

# How fast the HTML page of a year opens: from the request to the load
# event in headless chromium, where one is installed.
if command -v chromium > /dev/null && command -v python3 > /dev/null; then
  page_seconds=$(python3 "$SOURCE/tests/browser/html_page_test.py" \
    "$KORVATH" "$GEN_LOG" "$SOURCE" --time-year)
  echo
  echo "HTML page of a generated year (200 links) opened in headless chromium:" \
    "$page_seconds s, median of 5 loads; target <= 1 s"
fi
