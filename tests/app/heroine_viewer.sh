#!/usr/bin/env bash
# Under a real X server, on a new save folder: the heroine comes on in the animated-character
# scene, which opens her first costume in the extras; the game is quit there and started again. The
# title's extras menu now offers the heroine viewer: she stands in the middle in her blue coat,
# wearing her first face (its sash), her first costume chosen and the second locked. Three presses
# of the pose button change her to her other file set (the green coat), still in her first face;
# the return button gives the script -1 and shows the title again.
# Each picture is read from the frames the game reports it showed, and no script error is raised.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: the scene's character's coat (her anchor at (640, 760), at full size); in the
# viewer, her coat below her collar (at half size), her first face's sash in either file set (the
# other stands 8 pixels lower), the first two costume buttons and the pose button; the quit box's
# frame.
export VORLENT_FRAME_PROBES="scene_coat=640,452 coat=640,470 sash=640,440 sash_b=640,448 costume0=20,40 costume1=132,40 pose=300,540 box=650,320"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
result() { wait_noted screen-result "$1 $2"; }
# Polls the window until game_window.py CHECK holds, doing ACTION before each look (a limit of
# 90 s, not a time it is expected to take).
blue='coat[2] > coat[0] + 60 and coat[2] > coat[1] + 40'
green='coat[1] > coat[0] + 60 and coat[1] > coat[2] + 20'
gold() { echo "$1[0] > 180 and $1[1] > 130 and $1[2] < 140"; }
# The plain colour of her first face's sash.
sash() { echo "near($1, (0x3A, 0x5C, 0xC8))"; }
start_game "$1" "$2/output.txt" --scene emote_scene.mes:emote_scene
# She is on stage and her first page is up: her costume counts as met.
expect_frame "the heroine on stage" "scene_coat[2] > scene_coat[0] + 60"
wait_state message-whole
mark; xdotool key --window "$window" alt+F4
expect_screen "the quit box" "near(box, (0x1E, 0x2A, 0x48))"
click 541 320
wait_for_end
# A new run on the same save folder, its opening movie cut short.
start_game "$1" "$2/again.txt"
until_menu title "$2" 'xdotool key --window "$window" Escape'
click 834 683
until_menu extras "$2"
mark; click 801 683
expect_frame "the viewer with the heroine in her first costume" "$blue and $(gold costume0) and not ($(gold costume1))"
keep viewer "$2"
expect_frame "her first face" "$(sash sash)"; keep face "$2"
for press in 1 2 3; do
  mark; click 376 595
  next_frame
done
expect_frame "her other file set" "$green and $(sash sash_b)"; keep other "$2"
mark; click 1210 688
result 33 -1
until_menu extras "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
# Each frame drawn in part is checked against the same frame drawn whole.
export VORLENT_CHECK_PARTIAL_FRAMES=1
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
whole_frames_match "$work/output.txt.frames" "the heroine viewer"
no_script_errors "$work/output.txt" "the animated-character scene"
no_script_errors "$work/again.txt" "the heroine viewer"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks, near

checks = kept_checks(sys.argv[1])
check = checks.check

blue = lambda c: c[2] > c[0] + 60 and c[2] > c[1] + 40
green = lambda c: c[1] > c[0] + 60 and c[1] > c[2] + 20
gold = lambda c: c[0] > 180 and c[1] > 130 and c[2] < 140
check('viewer', (640, 470), blue, "her blue coat")
check('viewer', (20, 40), gold, 'the first costume chosen')
check('viewer', (132, 40), lambda c: not gold(c), 'the second costume locked')
sash = lambda c: near(c, (0x3A, 0x5C, 0xC8))
check('face', (640, 440), sash, "her first face's sash")
check('other', (640, 470), green, "her other file set's green coat")
check('other', (640, 448), sash, "her first face's sash in the other file set")
checks.end()
CHECK
echo "The heroine, met in the story, stood in the viewer in her first costume, changed to her other file set by the pose button, and the viewer returned to the title"
