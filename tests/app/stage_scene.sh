#!/usr/bin/env bash
# Under a real X server: the sample game's stage scene, started at its label. Two standing
# characters come on in the room (A's blue coat at the left, B's green coat at the right); A smiles
# (her red mouth) and B is surprised (the white of his eye); the screen shakes (a half-transparent
# copy of the room moves over it: the window frame's wood brightens or darkens); the overlay
# freezes the room while the hill is set beneath it and slides away (the room's wall still at the
# left while the hill's sky shows at the right); the spark floats up over the hill; the game is
# saved and loaded onto an emptied stage (black, no coat), and the loaded game stands both again
# with their faces; a zoom flash whitens the screen and the hill comes back. All are read back
# from the frames the game reports it showed.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: A's coat and mouth (her picture's middle at x 240, 180 above its top row), B's coat
# and the white of his left eye (his middle at x 1040), the room's wall at the left and the right
# (the hill's sky there), the window frame's top bar, and where the spark rises.
export VORLENT_FRAME_PROBES="a_coat=240,470 a_mouth=240,300 b_coat=1040,470 b_eye=1000,257 left=100,140 right=1200,140 frame=900,96 spark=640,230"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene stage_scene.mes:stage_scene
# Each page is left to reveal its whole text; a click then turns it.
next() {
  wait_state message-whole
  mark
  xdotool mousemove --window "$window" 700 $((band + 300)) click 1
}
blue() { echo "$1[2] > $1[0] + 60 and $1[2] > $1[1] + 20"; }
green() { echo "$1[1] > $1[0] + 40 and $1[1] > $1[2] + 10"; }
wall() { echo "$1[0] > 200 and $1[1] > 190"; }
smiling='a_mouth[0] > 160 and a_mouth[1] < 90'
surprised='min(b_eye) > 235'
both="$(blue a_coat) and $(green b_coat)"
expect_frame "both characters on the stage" "$both and $(wall left)"; keep on_stage "$2"
next; expect_frame "A's smile" "$smiling"; keep smiling "$2"
next; expect_frame "B's surprise" "$surprised"; keep surprised "$2"
next; expect_frame "the shaken copy over the window frame" "frame[0] > 130"; keep shaken "$2"
next; expect_frame "the overlay sliding away from the hill" "$(wall left) and right[0] < 120"; keep sliding "$2"
since=$seen; expect_frame "the hill" "left[0] < 120 and right[0] < 120"; keep hill "$2"
next; expect_frame "the spark" "spark[0] > 135 and spark[1] > 115"; keep spark "$2"
next; expect_frame "the emptied stage" "max(left) < 10 and not ($(blue a_coat))"; keep emptied "$2"
since=$seen; expect_frame "the stage rebuilt by the loaded game" "$both and $smiling and $surprised"; keep restored "$2"
next; expect_frame "the flash" "min(left) > 235 and min(right) > 235"; keep flash "$2"
since=$seen; expect_frame "the hill after the flash" "left[0] < 120 and right[0] < 120 and $both"; keep flashed "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
# Each frame drawn in part is checked against the same frame drawn whole.
export VORLENT_CHECK_PARTIAL_FRAMES=1
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
whole_frames_match "$work/output.txt.frames" "the stage scene"
no_script_errors "$work/output.txt" "the stage scene"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks

checks = kept_checks(sys.argv[1])
check = checks.check
A_COAT, A_MOUTH, B_COAT, B_EYE = (240, 470), (240, 300), (1040, 470), (1000, 257)
LEFT, RIGHT = (100, 140), (1200, 140)

blue = lambda c: c[2] > c[0] + 60 and c[2] > c[1] + 20
green = lambda c: c[1] > c[0] + 40 and c[1] > c[2] + 10
wall = lambda c: c[0] > 200 and c[1] > 190
red_mouth = lambda c: c[0] > 160 and c[1] < 90
skin = lambda c: c[0] > 200 and 150 < c[1] < 235 and c[2] < 210

check('on_stage', A_COAT, blue, "A's blue coat at the left")
check('on_stage', B_COAT, green, "B's green coat at the right")
check('on_stage', A_MOUTH, skin, "A's face without the smile")
check('on_stage', B_EYE, skin, "B's face without the surprise")
check('smiling', A_MOUTH, red_mouth, "A's smiling mouth")
check('surprised', B_EYE, lambda c: min(c) > 235, "the white of B's surprised eye")
check('surprised', A_MOUTH, red_mouth, "A still smiling")
check('sliding', LEFT, wall, 'the frozen room at the left')
check('sliding', RIGHT, lambda c: c[0] < 120, "the hill's sky at the right")
check('hill', LEFT, lambda c: c[0] < 120, "the hill's sky once the overlay is gone")
check('emptied', LEFT, lambda c: max(c) < 10, 'the emptied stage')
check('emptied', B_COAT, lambda c: not green(c), 'no character on the emptied stage')
check('restored', A_COAT, blue, "A back at the left")
check('restored', B_COAT, green, "B back at the right")
check('restored', A_MOUTH, red_mouth, 'A smiling again')
check('restored', B_EYE, lambda c: min(c) > 235, 'B surprised again')
check('flash', RIGHT, lambda c: min(c) > 235, 'the white flash')
check('flashed', A_COAT, blue, 'A after the flash')
check('flashed', LEFT, lambda c: c[0] < 120, "the hill's sky after the flash")
checks.end()
CHECK
echo "Both characters came on, smiled and were surprised, the screen shook, the overlay hid the change of scene, the spark floated, a saved and loaded game stood them again as they stood, and the zoom flash whitened the hill"
