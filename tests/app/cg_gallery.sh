#!/usr/bin/env bash
# Under a real X server, on a new save folder: the sample game's last scene shows the gallery's
# first event picture (CG 0) as its screen picture, which makes it seen. The staff roll, cut short,
# leads to the title, whose extras menu now offers the CG gallery: its first cell shows the CG's
# thumbnail and the second is locked; the cell opens the viewer's grid (its seen variant and its
# locked one), the seen variant opens full screen, cancel goes back to the grid and to the
# gallery, and the gallery's return gives the script -1 and shows the title again. The game is
# quit from the title and started again: the gallery still shows CG 0 seen. Each picture is read
# from the frames the game reports it showed, and no script error is raised on the way.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: a plain stretch of the picture's band and the black around it; the gallery's first
# two cells; the viewer's two cells (a grid of two, centred); the quit box's frame.
export VORLENT_FRAME_PROBES="band=495,330 margin=100,100 cell0=300,190 cell1=535,184 variant0=430,316 variant1=669,316 box=650,320"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene second.mes:second
right_click() { xdotool mousemove --window "$window" "$1" $((band + $2)) click 3; }
result() { wait_noted screen-result "$1 $2"; }
# Polls the window until game_window.py CHECK holds, doing ACTION before each look (a limit of
# 90 s, not a time it is expected to take).
# CG 0 is the town seen from the hill at dusk: the evening sky low over the roofs (the band) and
# high up (the margin, where the old cards were black).
cg0='(133, 102, 107)'
sky='(70, 67, 103)'
# Its thumbnail's sky in the gallery's first cell, and in the viewer's grid.
thumb='(78, 71, 104)'
grid_thumb='(76, 70, 104)'
locked='(26, 37, 64)'
# The scene's wait for the player, and its picture: drawn before the wait begins or just after.
from=$since
expect_frame "the event picture" "near(band, $cg0) and near(margin, $sky)"; keep story "$2"
since=$from; wait_noted input-wait
mark; click 640 600
# The staff roll, cut short as soon as it runs.
until_menu title "$2" 'xdotool key --window "$window" Escape'
click 834 683
until_menu extras "$2"
mark; click 244 683
expect_frame "the gallery with CG 0 seen" "near(cell0, $thumb) and near(cell1, $locked, 8)"; keep gallery "$2"
mark; click 390 230
expect_frame "the viewer's grid" "near(variant0, $grid_thumb) and near(variant1, $locked, 8)"; keep grid "$2"
mark; click 520 360
expect_frame "CG 0 full screen" "near(band, $cg0) and near(margin, $sky) and near(variant1, (129, 99, 106))"; keep full "$2"
mark; right_click 640 360
expect_frame "the grid again" "near(variant1, $locked, 8)"
mark; right_click 640 100
expect_frame "the gallery again" "near(cell0, $thumb) and near(cell1, $locked, 8)"
mark; click 1230 680
result 30 -1
until_menu extras "$2"
# Back to the main menu, and quit: the game keeps what every game shares as it ends.
quit_from_extras "$2"
# A new run on the same save folder, its opening movie cut short.
start_game "$1" "$2/again.txt"
until_menu title "$2" 'xdotool key --window "$window" Escape'
click 834 683
until_menu extras "$2"
mark; click 244 683
expect_frame "the gallery after a restart with CG 0 seen" "near(cell0, $thumb) and near(cell1, $locked, 8)"; keep again "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/output.txt" "the CG gallery"
no_script_errors "$work/again.txt" "the CG gallery after a restart"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks, near

checks = kept_checks(sys.argv[1])


def check(name, point, expected, what, tolerance=8):
    checks.check(name, point, lambda seen: near(seen, expected, tolerance), what)


check('story', (495, 330), (133, 102, 107), "CG 0's evening sky on the screen")
check('gallery', (300, 190), (78, 71, 104), "CG 0's thumbnail in the first cell")
check('gallery', (535, 184), (26, 37, 64), 'the second cell locked')
check('grid', (430, 316), (76, 70, 104), "the seen variant's thumbnail")
check('grid', (669, 316), (26, 37, 64), 'the unseen variant locked')
check('full', (495, 330), (133, 102, 107), "CG 0's evening sky full screen")
check('full', (100, 100), (70, 67, 103), 'the sky high up, the whole screen drawn')
check('again', (300, 190), (78, 71, 104), "CG 0's thumbnail after a restart")
checks.end()
CHECK
echo "CG 0, seen in the story, was unlocked in the gallery, opened in the viewer's grid and full screen, the gallery returned to the title, and CG 0 stayed seen after a restart"
