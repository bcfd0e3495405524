# Shared by the end-to-end tests that play the sample game under a real X server.
#
# In the test itself: prepare_run (checks the tools, sets `here` to this folder and `work` to a
# temporary folder removed at the end). In its drive script, run under xvfb-run with
# GAME_DRIVER set to this file: start_game, then click, press and shot.

prepare_run() {
  for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed"; exit 1; }
  done
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export GAME_DRIVER="$here/game_driver.sh"
}

# start_game PROGRAM OUTPUT [ARGUMENT...]: the game started with its output in OUTPUT; `pid`,
# `window` and `band` (the menu band's height: game row y is window row band + y) are set, and
# the game is killed when the drive script ends.
start_game() {
  SDL_AUDIODRIVER=dummy "$1" "${@:3}" > "$2" 2>&1 &
  pid=$!
  trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
  window=$(shown_window)
  xdotool windowfocus --sync "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  band=$((HEIGHT - 720))
}

# shown_window: the id of the first shown window named Vorlent, once there is one (within 60 s:
# a machine loaded by a parallel test run has taken half a minute to start the game).
# The search is asked again when it fails: xdotool gives up when a window it is looking at goes
# away under it, and SDL makes the game's window anew for its renderer while starting.
shown_window() {
  local found deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible --name '^Vorlent$' 2>/dev/null | head -1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  echo "no window was shown" >&2
  return 1
}

# A click at game coordinates.
click() { xdotool mousemove --window "$window" "$1" $((band + $2)) click 1; }
# A click held a moment, for a scene that reads the button while it is held.
press() {
  xdotool mousemove --window "$window" "$1" $((band + $2)) mousedown 1
  sleep 0.25
  xdotool mouseup 1
}
# shot NAME FOLDER: the window's picture into FOLDER/NAME.xwd.
shot() { xwd -silent -id "$window" > "$2/$1.xwd"; }

# wait_for_title FOLDER: the title's items bounced into place with their captions (within 30 s),
# shot after shot into FOLDER, which a loaded machine needs rather than a fixed pause.
wait_for_title() {
  for _ in $(seq 1 60); do
    xwd -silent -id "$window" > "$1/.title_probe.xwd"
    python3 "$(dirname "$GAME_DRIVER")/game_window.py" title "$1/.title_probe.xwd" && return 0
    sleep 0.5
  done
  echo "the title did not show its items"
  exit 1
}

# wait_for_end: the game ended by itself within 10 s (a quit the player confirmed), with exit code 0.
wait_for_end() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the game did not end after the quit"; exit 1; fi
  wait "$pid" || { echo "exit code $?"; exit 1; }
}

# no_script_errors OUTPUT [WHAT]: fails, showing the output, when the game reported a script error.
no_script_errors() {
  if grep -q '\.mes(' "$1"; then echo "${2:+$2: }script errors were reported:"; cat "$1"; exit 1; fi
}
