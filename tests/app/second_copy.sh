#!/usr/bin/env bash
# Under a real X server with a window manager (openbox), as a player would: the game runs with its
# window minimised, and the player starts it again. The second copy ends at once, showing nothing
# of its own, and the running game's window comes back, active.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
command -v openbox > /dev/null || { echo "openbox is needed for this test"; exit 77; }
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
# until_true WHAT COMMAND...: the command run again until it succeeds (within 90 s: a limit).
until_true() {
  local what="$1" deadline=$((SECONDS + 90))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "$what"; exit 1; }
    sleep 0.1
  done
}
openbox > "$2/openbox.txt" 2>&1 &
until_true "openbox did not start" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
start_game "$1" "$2/first.txt"
until_true "openbox did not frame the game's window" sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q '='"
xdotool windowminimize --sync "$window"
status=0
SDL_AUDIODRIVER=dummy "$1" > "$2/second.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "the second copy ended with $status:"; cat "$2/second.txt"; exit 1; }
until_true "the running game's window stayed minimised" sh -c "xwininfo -id $window | grep -q IsViewable"
until_true "the running game's window was not made active" sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
echo "the second copy ended and the running game's window came back, active"
