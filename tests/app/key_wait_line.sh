#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's message scene read on to its key
# wait, whose line is revealed on the screen picture from x 440: the line must be seen whole, from
# its first character to its last, with nothing of the scene standing over it. Read back from the
# window's pixels while the key wait lasts. The message window, closed for the key wait, must open
# again for the next page without the page it closed on: read back from the frames the game
# reports it showed.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points on strokes of the second line of the page before the key wait ("ボタンに乗せると、…"),
# where the page after it draws nothing.
export VORLENT_FRAME_PROBES="page1=398,624 page2=406,625 page3=612,623 page4=687,625 page5=770,626"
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
# The line revealed: each of its thirds holds its characters' white strokes (or the limit has
# passed, and the checks tell what was seen instead).
shot_when line "$2" "min(white_pixels(picture, left, 340, left + 130, 380) for left in (440, 570, 700)) >= 150"
click 700 300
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
from frame_record import frames
from game_window import read_xwd, white_pixels

work = sys.argv[1]
failures = []
line = read_xwd(f'{work}/line.xwd')
thirds = [white_pixels(line, left, 340, left + 130, 380) for left in (440, 570, 700)]
print(f'the key wait line: {thirds} white pixels in its thirds')
if min(thirds) < 150:
    failures.append('the key wait line was not seen whole')
# The page before the key wait: shown, gone once the window closed, and not shown again when the
# window opened for the next page.
since, until = (int(open(f'{work}/{name}').read()) for name in ('page', 'next'))
shown = [any(min(colour) > 200 for colour in frame.colours.values() if colour)
         for frame in frames(f'{work}/out.txt.frames', since) if frame.index <= until]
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
