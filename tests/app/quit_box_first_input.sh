#!/usr/bin/env bash
# Under a real X server with a window manager (openbox, which keeps Alt+F4 for itself and asks the
# window to close), driven with real keys and clicks: the quit box that Alt+F4 brings answers the
# player's first input, at the title and while the story waits for a click: the Alt the game saw
# highlights no menu title that would take that input, and no title stays lit once the pointer has
# left it. "No" (a click, Escape) closes the box and the game goes on; "Yes" ends it.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# The frame of the game's own quit box.
export VORLENT_FRAME_PROBES="box=378,315"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
box='near(box, (0x1E, 0x2A, 0x48))'
# ask WHERE ANSWER...: Alt+F4, the box, then the answer (a key, or "click X Y"), and the box gone.
ask() {
  local where="$1"
  shift
  mark; xdotool key alt+F4
  expect_screen "the quit box ($where)" "$box"
  mark; "$@"
  expect_frame "the quit box answered by the first input ($where: $*)" "not $box"
}
start_window_manager "$2"
start_game "$1" "$2/out.txt"
wait_for_title "$2"
# The pointer over the first title lights it; leaving the band straight into the game puts it out,
# and so does leaving the window across its top.
for away in "100 $((band + 100))" "12 -30"; do
  xdotool mousemove --window "$window" 12 10
  wait_noted menu-bar "hover 0"
  xdotool mousemove --window "$window" $away
  wait_noted menu-bar idle
done
ask title click 741 320        # No, clicked
ask title xdotool key Escape
click 245 683                  # new game: the evening hill, which waits for the player
wait_noted input-wait
ask 'a wait for the player' xdotool key Escape
ask 'a wait for the player' click 741 320
mark; xdotool key alt+F4
expect_screen "the quit box (a wait for the player)" "$box"
click 541 320                  # Yes
wait_for_end
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
echo "the quit box that Alt+F4 brought answered the first click or key at the title and at a wait"
