# Shared by the end-to-end tests that play the sample game under a real X server.
#
# In the test itself: prepare_run (checks the tools, sets `here` to this folder and `work` to a
# temporary folder removed at the end). Its drive script runs under an X server of its own
# (with_xvfb.sh) with GAME_DRIVER set to this file: start_game, then click, press and shot,
# and the waits on the game's frame record (frame_record.py) between them: the game tells what it
# has shown, and the drive waits for that instead of for the clock.

prepare_run() {
  for tool in Xvfb xdotool xwd python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed"; exit 1; }
  done
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export GAME_DRIVER="$here/game_driver.sh"
}

# start_game PROGRAM OUTPUT [ARGUMENT...]: the game started with its output in OUTPUT and its frame
# record in OUTPUT.frames (`record`; the points of VORLENT_FRAME_PROBES, when the drive set it, in
# each frame's line); once its first frame is shown, `pid`, `window` and `band` (the menu band's
# height: game row y is window row band + y) are set, and the game is killed when the drive
# script ends.
start_game() {
  record="$2.frames"
  game_output="$2"
  since=0
  seen=0
  VORLENT_FRAME_RECORD="$record" SDL_AUDIODRIVER=dummy "$1" "${@:3}" > "$2" 2>&1 &
  pid=$!
  trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
  window=$(shown_window)
  xdotool windowfocus --sync "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  band=$((HEIGHT - 720))
  seen=$(frame_record next "$record" -1)   # the game's first picture shown
}

# The record's waits. mark (before an action) notes the newest frame, the picture shown now; the
# waits look from there on for what the action brings, each setting `seen` to the frame it found,
# which shot and keep take. They give up after 90 s (FRAME_WAIT_LIMIT): a limit for a game that
# never gets there, not a time it is expected to take.
frame_record() { PYTHONPATH="$(dirname "$GAME_DRIVER")" python3 "$(dirname "$GAME_DRIVER")/frame_record.py" "$@"; }
mark() { since=$(frame_record mark "$record"); seen=$since; }
# wait_frame EXPRESSION: a frame for which the Python expression holds (its names: the probes'
# colours as (r, g, b), width and height of the picture, near(colour, expected[, tolerance])); at
# the limit the newest frame, with a note, for the test's checks to find what is wrong with it.
wait_frame() { seen=$(frame_record frame "$record" "$since" "$1"); }
# expect_frame WHAT EXPRESSION: as wait_frame, but the drive fails, saying that WHAT did not come,
# when no such frame came by the limit.
expect_frame() {
  seen=$(PYTHONPATH="$(dirname "$GAME_DRIVER")" python3 -c '
import sys, frame_record
test = frame_record.expression_test(sys.argv[3])
print(frame_record.wait_frame(sys.argv[1], int(sys.argv[2]), test, sys.argv[4]).index)' "$record" "$since" "$2" "$1")
}
# expect_screen WHAT EXPRESSION: as expect_frame, for a screen that has just opened; then the wait
# goes on until the screen's loop reads input (the state screen-ready). A click made while the
# screen still plays its opening is not read by it, and the frame looked for may come before the
# opening's end.
expect_screen() {
  expect_frame "$1" "$2"
  wait_noted screen-ready
}
# next_frame: a frame shown after the mark (the drive fails at the limit, as for the next two).
next_frame() { seen=$(frame_record next "$record" "$since"); }
# wait_state NAME [DETAIL]: the state reported, and a frame shown after it.
wait_state() { seen=$(frame_record state "$record" "$since" "$@"); }
# wait_noted NAME [DETAIL]: the state reported, when it shows nothing new (a wait for the player
# that the picture already showed): no frame need follow it. The waits after it look from after it.
wait_noted() {
  local line
  line=$(frame_record noted "$record" "$since" "$@")
  since=$((line + 1))
}
# keep NAME FOLDER: the frame seen into FOLDER/NAME.frame (frame_record.kept_picture reads it).
keep() { frame_record keep "$record" "$seen" "$2/$1.frame"; }

# shown_window: the id of the first shown window named Vorlent, once there is one (within 90 s:
# a machine loaded by a parallel test run has taken half a minute to start the game).
# The search is asked again when it fails: xdotool gives up when a window it is looking at goes
# away under it, and SDL makes the game's window anew for its renderer while starting.
shown_window() {
  local found deadline=$((SECONDS + 90))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible --name '^Vorlent$' 2>/dev/null | head -1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  echo "no window was shown" >&2
  # What there was instead, for the run's log: the game's state, its output, the windows named.
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
    echo "the game is still running; its threads:" >&2
    cat "/proc/$pid/task/"*/stat 2>/dev/null | cut -d' ' -f2,3 >&2 || true
  else
    echo "the game is not running" >&2
  fi
  [ -z "${game_output:-}" ] || { echo "its output:" >&2; cat "$game_output" >&2; }
  echo "windows shown:" >&2
  xdotool search --onlyvisible --name '' getwindowname %@ >&2 2>/dev/null || true
  return 1
}

# start_window_manager FOLDER: openbox on the drive's display, before the game starts, once it has
# taken the screen (within 90 s: a limit); its output in FOLDER/openbox.txt. It takes the shortcuts
# a player's desktop keeps for itself (Alt+F4 closes the window the keyboard is in), frames and
# focuses the windows; it ends with the display.
start_window_manager() {
  command -v openbox > /dev/null || { echo "openbox is needed"; exit 1; }
  openbox > "$1/openbox.txt" 2>&1 &
  local deadline=$((SECONDS + 90))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "openbox did not start"; cat "$1/openbox.txt"; exit 1; }
    sleep 0.1
  done
}

# A click at game coordinates.
click() { xdotool mousemove --window "$window" "$1" $((band + $2)) click 1; }
# A click held until the game's script has read the button down (as the decide input, 256), for
# a script that polls it between its waits (UI_BUTTON): it sees only what is held when it asks,
# and a click let go before then is lost to it. The screens take a quick click (a turn of their
# loop reads what one press or release changed): for them, click.
press() {
  local from
  from=$(wc -l < "$record")   # the record's next line: the reading is looked for from there
  xdotool mousemove --window "$window" "$1" $((band + $2)) mousedown 1
  frame_record noted "$record" "$from" button-down 256 > /dev/null
  xdotool mouseup 1
}
# key_press KEY CODE: the key held until the game's script has read it down as CODE (its scan
# code), as press holds the button.
key_press() {
  local from
  from=$(wc -l < "$record")
  xdotool keydown --window "$window" "$1"
  frame_record noted "$record" "$from" button-down "$2" > /dev/null
  xdotool keyup --window "$window" "$1"
}
# shot NAME FOLDER: the window's picture into FOLDER/NAME.xwd, once the X server holds the frame
# the last wait saw, or a later one (the probes' colours tell; without a record, at once).
shot() {
  if [ -n "${record:-}" ]; then
    frame_record shot "$record" "${seen:-0}" "$window" "$2/$1.xwd" > /dev/null
  else
    xwd -silent -id "$window" > "$2/$1.xwd"
  fi
}

# shot_when NAME FOLDER CONDITION: shots of the window into FOLDER/NAME.xwd until the Python
# CONDITION holds on `picture` (a function of window coordinates under the band; read_xwd,
# white_pixels and near at hand), or the limit has passed (90 s): the last shot is kept, with a note, for the
# test's checks to find what is wrong with it.
shot_when() {
  PYTHONPATH="$(dirname "$GAME_DRIVER")" python3 - "$window" "$2/$1.xwd" "$3" "${FRAME_WAIT_LIMIT:-90}" "$band" <<'POLL'
import subprocess, sys, time
from game_window import near, read_xwd, white_pixels
window, out, condition, limit, band = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5])
test = compile(condition, '<condition>', 'eval')
deadline = time.monotonic() + limit
while True:
    with open(out, 'wb') as dump:
        subprocess.run(['xwd', '-silent', '-id', window], stdout=dump, check=True)
    names = dict(picture=read_xwd(out, band), read_xwd=read_xwd, near=near, white_pixels=white_pixels, min=min, max=max)
    if eval(test, names):
        break
    if time.monotonic() > deadline:
        print(f'waited {limit:.0f} s for {condition} in {out}', file=sys.stderr)
        break
    time.sleep(0.1)
POLL
}

# until_menu MENU FOLDER [ACTION]: the title's MENU items (title or extras) in place with their
# captions, shot after shot into FOLDER (within 90 s: a limit); the shell ACTION runs between shots.
until_menu() {
  local deadline=$((SECONDS + 90))
  until xwd -silent -id "$window" > "$2/.probe.xwd" &&
      python3 "$(dirname "$GAME_DRIVER")/game_window.py" "$1" "$2/.probe.xwd"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the title did not show its $1 items"; exit 1; }
    eval "${3:-:}"
    sleep 0.2
  done
}

# wait_for_title FOLDER: the title's items bounced into place, then the record marked at the
# picture shown.
wait_for_title() {
  until_menu title "$1"
  [ -z "${record:-}" ] || mark
}

# wait_for_end: the game ended by itself (a quit the player confirmed; within 90 s, a limit), with
# exit code 0.
wait_for_end() {
  local deadline=$((SECONDS + 90))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the game did not end after the quit"; exit 1; }
    sleep 0.1
  done
  wait "$pid" || { echo "exit code $?"; exit 1; }
}

# quit_from_extras FOLDER: from the title's extras menu back to its main menu, its end item and
# the quit box answered yes, and the game's end. The quit box's frame is the probe `box` (650, 320).
quit_from_extras() {
  click 1078 683
  until_menu title "$1"
  mark; click 998 683
  expect_screen "the quit box" "near(box, (0x1E, 0x2A, 0x48))"
  click 541 320
  wait_for_end
}

# no_script_errors OUTPUT [WHAT]: fails, showing the output, when the game reported a script error.
no_script_errors() {
  if grep -q '\.mes(' "$1"; then echo "${2:+$2: }script errors were reported:"; cat "$1"; exit 1; fi
}

# whole_frames_match RECORD [WHAT]: for a drive that exported VORLENT_CHECK_PARTIAL_FRAMES=1 (the
# game draws each frame it draws in part once more whole, and notes whether the two are alike):
# fails when a frame drawn in part differed from the frame drawn whole, or when no frame was drawn
# in less than the whole picture.
whole_frames_match() {
  if grep -q '^state partial-frame-differs' "$1"; then
    echo "${2:+$2: }frames drawn where they changed differ from the frames drawn whole (first pixel, count):"
    grep '^state partial-frame-differs' "$1" | head -5
    exit 1
  fi
  local part
  part=$(awk '$2 == "partial-frame-same" && $3 < $5' "$1" | wc -l)
  [ "$part" -gt 0 ] || { echo "${2:+$2: }no frame was drawn in less than the whole picture"; exit 1; }
  echo "${2:+$2: }$part frames drawn in part, each alike to the frame drawn whole"
}
