#!/usr/bin/env bash
# Under a real X server: the sample game's message scene, started at its label, shows the message
# window with the speaker's name and the revealed text; the pointer moved onto the auto button
# shows that button's hint balloon; Escape (the right-click action the settings choose by
# default) hides the window again. All are read back from the window's pixels.
set -euo pipefail
program="$1"
for tool in xvfb-run xdotool xwd python3; do
  command -v "$tool" > /dev/null || { echo "$tool is needed"; exit 1; }
done
work=$(mktemp -d)
export GAME_DRIVER="$(cd "$(dirname "$0")" && pwd)/game_driver.sh"
trap 'rm -rf "$work"' EXIT
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
set -eu
SDL_AUDIODRIVER=dummy "$1" --scene message_scene.mes:message_scene > "$2/out.txt" 2>&1 &
pid=$!
window=$(shown_window)
xdotool windowfocus --sync "$window"
sleep 5    # the first page revealed (about 20 characters at 75 ms, and its pauses)
xwd -silent -id "$window" > "$2/shown.xwd"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 949 $((HEIGHT - 720 + 700))   # the auto button
sleep 1
xwd -silent -id "$window" > "$2/hover.xwd"
xdotool key --window "$window" Escape
sleep 2
xwd -silent -id "$window" > "$2/hidden.xwd"
kill -TERM "$pid"
wait "$pid"
DRIVE
XDG_DATA_HOME="$work/data" timeout 60 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/drive.sh" "$program" "$work"
PYTHONPATH="$(dirname "$0")" python3 - "$work/shown.xwd" "$work/hidden.xwd" "$work/hover.xwd" <<'CHECK'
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
