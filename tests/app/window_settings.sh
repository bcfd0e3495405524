#!/usr/bin/env bash
# Under a real X server, as a player would: window settings opened from the menu by its keys, the
# window-size tab clicked (the Enter that chose the menu item must not end the dialog), its slider
# dragged to the right end so the window grows to twice the game's size around its centre, OK.
# The window's client area, the picture filling it (against the 100% picture, scaled) and the size
# in vorlent.xml are checked; the version dialog is opened and closed, and the game quit through the
# menu and its question box. A second run cancels after the drag: the window and the values stay.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Where the slider's grab stands at 100%, under the pointer that starts the drag.
export VORLENT_FRAME_PROBES="slider=551,335"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 ok or cancel.
source "$GAME_DRIVER"
keys() { xdotool key --delay 150 "$@"; }
start_game "$1" "$2/out.txt"
wait_for_title "$2"
shot small "$2"
x0=$X y0=$Y
mark
keys F10 Right Down Down Down Down Return   # window settings
wait_state dialog-shown                     # the dialog opens (late on a loaded machine)
click 655 146                               # the window-size tab
# The dialog stays at the screen's middle while the window grows around its centre: the drag is
# made in screen coordinates, as a hand would. The pointer rests on the slider's grab first: the
# grab is lit under it once the tab shows. Each move is shown before the next is made.
mark
xdotool mousemove $((x0 + 551)) $((y0 + band + 335))
wait_frame "slider is not None and slider[2] > slider[0] + 100"
shot size_tab "$2"
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  mark
  xdotool mousemove $((x0 + 551 + step * 50)) $((y0 + band + 335))
  next_frame
done
xdotool mouseup 1
# The size the drag asked for, once applied (the checks find any other).
wait_frame "(width, height) == (2560, 1440)"
shot dragged "$2"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "$WIDTH $HEIGHT" > "$2/dragged_size"
mark
if [ "$3" = ok ]; then
  xdotool mousemove $((x0 + 575)) $((y0 + band + 411)) click 1
  expected="(2560, 1440)"
else
  xdotool mousemove $((x0 + 680)) $((y0 + band + 411)) click 1
  expected="(1280, 720)"
fi
wait_state dialog-closed
wait_frame "(width, height) == $expected"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "$WIDTH $HEIGHT" > "$2/final_size"
band=$((HEIGHT - 720 * WIDTH / 1280))
shot after "$2"
mark
keys F10 Left Down Down Return              # the version dialog
wait_state dialog-shown
shot version "$2"
mark
keys Escape
wait_state dialog-closed
shot version_closed "$2"
mark
keys F10 Down Return                        # quit, and yes in the game's own box
scale=$((WIDTH / 1280))
frame='(0x1E, 0x2A, 0x48)'
shot_when question "$2" "near(picture(378 * $scale, 315 * $scale), $frame) and white_pixels(picture, 421 * $scale, 235 * $scale, 861 * $scale, 275 * $scale) >= 150"
wait_noted screen-ready                     # the box reads the click from here on
click $((540 * scale)) $((320 * scale))
wait_for_end
trap - EXIT
DRIVE
for run in ok cancel; do
  mkdir -p "$work/$run/data"
  XDG_DATA_HOME="$work/$run/data" XDG_RUNTIME_DIR="$work" timeout 400 \
    bash "$here/with_xvfb.sh" --screen 2800x1700x24 bash "$work/drive.sh" "$program" "$work/$run" "$run"
  no_script_errors "$work/$run/out.txt" "$run"
done
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import os, sys
from game_window import read_xwd
from save_files import configuration_value

work = sys.argv[1]
failed = []

def size(run, name):
    return tuple(int(v) for v in open(os.path.join(work, run, name)).read().split())

def config(run, path):
    """The value at a path of element names in the user configuration, or None."""
    return configuration_value(os.path.join(work, run, 'data'), path)

small = read_xwd(os.path.join(work, 'ok', 'small.xwd'))
band = size('ok', 'dragged_size')[1] - 1440
for run, expected in (('ok', (2560, 1440)), ('cancel', (1280, 720))):
    width, height = size(run, 'dragged_size')
    if (width, height - band) != (2560, 1440):
        failed.append(f'{run}: the drag left the window at {width}x{height}')
    width, height = size(run, 'final_size')
    if (width, height - band) != expected:
        failed.append(f'{run}: the window is {width}x{height} after the dialog, not {expected} and the band')
    stored = (config(run, 'Screen/Window/Width'), config(run, 'Screen/Window/Height'))
    if stored != tuple(str(v) for v in expected):
        failed.append(f'{run}: vorlent.xml holds {stored}')

# The picture fills the grown window: the title's still parts (the logo, the items' plates, the
# band of light above them) match the 100% picture at twice the coordinates.
big = read_xwd(os.path.join(work, 'ok', 'after.xwd'), band=band)
points = [(x, y) for x in range(60, 540, 24) for y in range(230, 350, 12)] + \
         [(x, y) for x in range(190, 1090, 30) for y in (690, 700, 712)]
far = [(x, y) for x, y in points
       if sum(abs(a - b) for a, b in zip(small(x, y), big(2 * x, 2 * y))) > 60]
if len(far) > len(points) // 10:
    failed.append(f'{len(far)} of {len(points)} points differ from the 100% picture, e.g. {far[:5]}')
# The bottom-right corner of the grown window is the game's, not an empty margin.
corner = big(2559, 1439)
if corner == (0, 0, 0):
    failed.append('the grown window is black at its bottom-right corner')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "window settings by keys -> window-size tab -> slider dragged to 200% -> OK: 2560x1440 in the window and vorlent.xml; version dialog opened and closed; a cancelled drag left 1280x720"
