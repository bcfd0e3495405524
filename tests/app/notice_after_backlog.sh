#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's message scene read on to its pop-up
# notice, then the backlog opened and the key wait's line, logged before the notice, resumed. The
# scene passes the notice a second time, and it must pop up once, as the first time: a second
# notice would push the first one down by a box's height. Read back from the game's frame record.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: inside the notice's box at the top right,
# above its text, where it slides in and where a second notice would push it down to; one that
# the backlog covers with its dark panel; a stroke of the key wait's first character; and a
# stroke of the question in the game's confirmation box.
export VORLENT_FRAME_PROBES="top=1100,36 pushed=1100,86 log=300,150 dash=455,360 question=560,246"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
# The box is dark and nearly opaque over the evening sky.
box='top[2] < 70'
gone='top[2] > 85'
line='min(dash) > 200'
# The three pages read by a click; the two in auto mode and the two skipped go by themselves.
for page in 100 101 102; do
  wait_state message-whole "$page"
  mark; click 700 300
done
wait_state message-whole 107
mark; click 700 300
# The key wait's line shown, passed by a click; then the notice slides in over the next page,
# and goes.
wait_frame "$line"
click 700 300
wait_state message-whole 108
wait_frame "$box"
since=$seen; wait_frame "$gone"
mark; click 901 700                 # LOG
wait_frame 'near(log, (23, 30, 56), 3)'  # the backlog opened
click 1045 333                      # the middle row's resume button: the key wait's line
wait_frame 'min(question) > 230'
mark; click 540 320                 # yes
echo "$since" > "$2/jumped"
wait_frame 'max(log) >= 70'         # the backlog gone: the key wait again
since=$seen; wait_frame "$line"
click 700 300
wait_state message-whole 108
wait_frame "$box"
# The notice stays four seconds in the game's time; a second one would have pushed it down within
# a few of the game's ticks after it arrived.
arrived=$(frame_record time "$record" "$seen")
since=$seen; wait_frame "time >= $((arrived + 3000))"
echo "$seen" > "$2/ended"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import frame_picture, frames

work = sys.argv[1]
jumped, ended = (int(open(f'{work}/{name}').read()) for name in ('jumped', 'ended'))
# From the first frame without the backlog, whose dark panel would pass for a box.
shown = [frame for frame in frames(f'{work}/out.txt.frames', jumped) if frame.index <= ended]
shown = shown[next((i for i, frame in enumerate(shown) if max(frame.colours['log']) >= 70), len(shown)):]
boxed = lambda colour: colour[2] < 70
pushed = [frame.number for frame in shown if boxed(frame_picture(frame)(1100, 86))]
print(f'after the jump back: {len(shown)} frames, {len(pushed)} with a notice pushed down')
if not any(boxed(frame_picture(frame)(1100, 36)) for frame in shown):
    sys.exit('the notice did not pop up after the jump back')
if pushed:
    sys.exit('a second notice popped up after the jump back')
CHECK
echo "after the jump back the notice popped up once"
