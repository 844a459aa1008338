#!/bin/sh
# The Windows build on a console, as a person sees it: korvath.exe runs under
# wine in a tmux terminal with the short traffic info written to CON, and
# the screen must show the report and the end of the run. A run under a
# pipe (the unit tests) has no console to try CON on.
#   tools/wine_console_check.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvath-console.XXXXXX")
session=korvath-console-$$
trap 'tmux kill-session -t "$session" 2> /dev/null || true; rm -rf "$work"' EXIT
cp "$source/examples/brindle.log" "$work/"
tmux new-session -d -s "$session" -x 100 -y 50 \
  "cd '$work' && '$source/tools/wine_run.sh' '$build/korvath.exe' brindle.log /i:CON; echo \"exit status \$?\"; sleep 600"
for _ in $(seq 1 120); do
  screen=$(tmux capture-pane -p -t "$session")
  case $screen in *"exit status"*) break ;; esac
  sleep 0.5
done
for text in "Short Traffic Info from 08 Mar - 21:58:02 to 10 Mar - 21:00:00" \
    "        Total:    6/2    7.84K/3.75K   394K/300K   1.62M/1.50M  2.01M/1.80M" \
    "All done!" "exit status 0"; do
  case $screen in
    *"$text"*) ;;
    *) printf 'console check: "%s" is not on the screen:\n%s\n' "$text" "$screen"; exit 1 ;;
  esac
done
echo "console check: the report written to CON is on the screen"
