#!/bin/sh
# Runs a Windows program under wine for the tests of the Windows build:
# quiet, with no display, in the wine prefix KORVATH_WINEPREFIX (make
# test-windows makes a temporary one), or else in one made for this run
# and removed after it.
export WINEDEBUG=-all
# No offer to install Mono or Gecko, which no test needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ -n "$KORVATH_WINEPREFIX" ]; then
  export WINEPREFIX="$KORVATH_WINEPREFIX"
  exec wine "$@"
fi
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/korvath-wine.XXXXXX") || exit 1
export WINEPREFIX
wine "$@"
status=$?
wineserver -k 2> /dev/null
rm -rf "$WINEPREFIX"
exit $status
