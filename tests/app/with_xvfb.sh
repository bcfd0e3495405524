#!/usr/bin/env bash
# Runs a command under an X server of its own, with DISPLAY naming it, and ends the server after.
#
#   with_xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] COMMAND [ARGUMENT...]
#
# Xvfb picks a free display number itself and tells it through a pipe (-displayfd), so tests
# started together never reach for the same number, as xvfb-run -a does when several start at
# once. It keeps its state while no client is connected (-noreset): by default the server resets
# when its last client goes, and refuses the connections made meanwhile, so a game started while
# a drive's xdotool was letting go would find no display (one start in twenty on a busy core).
# The command's exit status is the script's.
set -euo pipefail
screen=1600x1000x24
if [ "${1:-}" = --screen ]; then
  screen="$2"
  shift 2
fi
command -v Xvfb > /dev/null || { echo "Xvfb is needed"; exit 1; }
folder=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2> /dev/null || true; [ -z "$server" ] || wait "$server" 2> /dev/null || true; rm -rf "$folder"' EXIT
mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3> "$folder/display" > "$folder/server.txt" 2>&1 &
server=$!
# The read ends when the server has written its number, or at once when it ended without one (the
# pipe closes); the time-out is only a limit for a server that hangs before listening.
display=
read -r -t 120 display < "$folder/display" || true
if [ -z "$display" ]; then
  echo "the X server did not start:"
  cat "$folder/server.txt"
  exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
