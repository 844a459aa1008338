#!/bin/sh
# The Windows build on a console, as a person sees it: korvath.exe runs under
# wine in a tmux terminal with the short traffic info written to CON, and
# the screen must show the report and the end of the run (a run under a
# pipe, as in the unit tests, has no console to try CON on). Then Ctrl-C
# in the middle of a run with 2,000 personal files: status 130 and no
# temporary file left.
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

(cd "$work" && "$source/tools/personal_log.sh" big.log list.txt)
tmux kill-session -t "$session"
tmux new-session -d -s "$session" -x 100 -y 50 \
  "cd '$work' && '$source/tools/wine_run.sh' '$build/korvath.exe' big.log /p:list.txt; echo \"exit status \$?\"; sleep 600"
# Ctrl-C while the personal files are moved to their names, each from a
# temporary file that is open a moment before.
for _ in $(seq 1 600); do
  if ls "$work" | grep -q '^p[0-9]'; then break; fi
  sleep 0.05
done
tmux send-keys -t "$session" C-c
for _ in $(seq 1 120); do
  screen=$(tmux capture-pane -p -t "$session")
  case $screen in *"exit status"*) break ;; esac
  sleep 0.5
done
case $screen in
  *"exit status 130"*) ;;
  *) printf 'console check: Ctrl-C did not end the run with 130:\n%s\n' "$screen"; exit 1 ;;
esac
if ls "$work" | grep -q '^_ta'; then
  echo "console check: Ctrl-C left temporary files: $(ls "$work" | grep '^_ta' | head -3)"
  exit 1
fi
echo "console check: Ctrl-C ends the run with 130 and no temporary file"
