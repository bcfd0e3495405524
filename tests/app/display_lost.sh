#!/usr/bin/env bash
# The display going away under the running game (its X server ends): the program ends by itself
# with a failure status, never hangs.
#
#   display_lost.sh PROGRAM
set -uo pipefail
program="$1"
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "$tool is needed"; exit 1; }
done
work=$(mktemp -d)
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null; [ -z "${server:-}" ] || kill -9 "$server" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# The server picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3> "$work/display" > "$work/server.txt" 2>&1 &
server=$!
for _ in $(seq 1 600); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "the X server did not start:"; cat "$work/server.txt"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

"$program" > "$work/out.txt" 2>&1 &
pid=$!
source "$(dirname "$0")/game_driver.sh"
if ! shown_window > /dev/null; then
  echo "the game's window did not appear:"; cat "$work/out.txt"; exit 1
fi
kill -TERM "$server"
wait "$server" 2> /dev/null
server=

for _ in $(seq 1 600); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
  echo "the program still runs 60 s after its display went away:"; cat "$work/out.txt"; exit 1
fi
status=0
wait "$pid" || status=$?
pid=
[ "$status" -ne 0 ] || { echo "the program ended with status 0 although its display went away"; exit 1; }
echo "the program ended with status $status when its display went away"
