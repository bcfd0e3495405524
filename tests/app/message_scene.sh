#!/usr/bin/env bash
# Under a real X server: the sample game's message scene, started at its label, shows the message
# window with the speaker's name and the revealed text; the pointer moved onto the auto button
# shows that button's hint balloon; Escape (the right-click action the settings choose by
# default) hides the window again. All are read back from the window's pixels.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
set -eu
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
wait_state message-whole   # the first page revealed
shot shown "$2"
xdotool mousemove --window "$window" 949 $((band + 700))   # the auto button
shot_when hover "$2" "white_pixels(picture, 830, 648, 1070, 672) >= 100"
xdotool key --window "$window" Escape
shot_when hidden "$2" "white_pixels(picture, 280, 567, 1120, 645) * 4 <= white_pixels(read_xwd('$2/shown.xwd'), 280, 567, 1120, 645)"
kill -TERM "$pid"
wait "$pid"
trap - EXIT
DRIVE
# Each frame drawn in part is checked against the same frame drawn whole.
export VORLENT_CHECK_PARTIAL_FRAMES=1
XDG_DATA_HOME="$work/data" timeout 300 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
whole_frames_match "$work/out.txt.frames" "the message scene"
PYTHONPATH="$here" python3 - "$work/shown.xwd" "$work/hidden.xwd" "$work/hover.xwd" <<'CHECK'
import sys
from game_window import read_xwd, white_pixels

# The message window lies from game row 505, its name line above its text.
shown, hidden = read_xwd(sys.argv[1]), read_xwd(sys.argv[2])
regions = {'name': (270, 505 + 25, 560, 505 + 62), 'text': (280, 505 + 62, 1120, 505 + 140)}
failed = False
for name, (left, top, right, bottom) in regions.items():
    seen, after = white_pixels(shown, left, top, right, bottom), white_pixels(hidden, left, top, right, bottom)
    print(f'{name}: {seen} white pixels shown, {after} hidden')
    if seen < 100 or after * 4 > seen:
        failed = True
# The auto button's hint, "文章の自動再生を開始します", in its balloon centred above the button.
hover = read_xwd(sys.argv[3])
hint = (830, 648, 1070, 672)
before, during = white_pixels(shown, *hint), white_pixels(hover, *hint)
print(f'hint: {before} white pixels before, {during} with the pointer on the button')
if during < 100 or before * 4 > during:
    failed = True
if failed:
    sys.exit('the message window, its name, its text or the hint was not shown (or not hidden by Escape)')
CHECK
echo "the message window showed the name, the text and a hint, and Escape hid it"
