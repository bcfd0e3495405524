#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's message scene read on to its key
# wait, whose line is revealed on the screen picture from x 440: the line must be seen whole, from
# its first character to its last, with nothing of the scene standing over it. Read back from the
# frames the game reports it showed while the key wait lasts, which goes on by itself after 5 s of
# the game's time: the line must stay whole until then. The message window, closed for the key
# wait, must open again for the next page without the page it closed on.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points on strokes of the second line of the page before the key wait ("ボタンに乗せると、…"),
# where the page after it draws nothing; and on strokes of the key wait's line
# ("――その夜、町に鐘が鳴った。"): its first dash, a character in its middle and its last one.
export VORLENT_FRAME_PROBES="page1=398,624 page2=406,625 page3=612,623 page4=687,625 page5=770,626 \
line1=450,360 line2=612,362 line3=787,355"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
# The three pages read by a click; the two in auto mode and the two skipped go by themselves.
for page in 100 101 102; do
  wait_state message-whole "$page"
  mark; click 700 300
done
wait_state message-whole 107
mark; echo "$since" > "$2/page"
click 700 300
# The line revealed whole (or the limit has passed, and the checks tell what was seen instead).
wait_frame "min(line1) > 200 and min(line2) > 200 and min(line3) > 200"
shot line "$2"
# No click: the wait ends by itself, and the line must stay whole for all of it.
wait_state message-whole 108
echo "$seen" > "$2/next"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import State, frames, read

work = sys.argv[1]
failures = []
since, until = (int(open(f'{work}/{name}').read()) for name in ('page', 'next'))
between = [frame for frame in frames(f'{work}/out.txt.frames', since) if frame.index <= until]
# The key wait's line: one frame shows its first, middle and last characters together, and every
# frame after it shows them until the wait ends by itself.
line = ('line1', 'line2', 'line3')
def line_whole(frame):
    return all(frame.colours.get(name) and min(frame.colours[name]) > 200 for name in line)
whole = [frame.index for frame in between if line_whole(frame)]
print(f'the key wait line: seen whole in {len(whole)} frames')
if not whole:
    failures.append('the key wait line was not seen whole')
else:
    ended = next((state.index for state in read(f'{work}/out.txt.frames', since)
                  if isinstance(state, State) and state.name == 'screen-left' and state.index > whole[0]), until)
    covered = [frame.index for frame in between if whole[0] < frame.index < ended and not line_whole(frame)]
    if covered:
        failures.append(f'the key wait line was covered while the wait lasted (frames {covered[:5]}...)')
# The page before the key wait: shown, gone once the window closed, and not shown again when the
# window opened for the next page.
page = ('page1', 'page2', 'page3', 'page4', 'page5')
shown = [any(frame.colours.get(name) and min(frame.colours[name]) > 200 for name in page) for frame in between]
closed = shown.index(False) if False in shown else len(shown)
again = shown[closed:].count(True)
print(f'the page before: shown in {closed} frames before the window closed, in {again} after')
if not shown or not shown[0] or closed == len(shown):
    failures.append('the page before the key wait was not shown, or never went')
elif again:
    failures.append('the page before the key wait came back when the window opened again')
if failures:
    sys.exit('; '.join(failures))
CHECK
echo "the key wait line was seen whole, and the window opened again without the page before it"
