#!/usr/bin/env bash
# Under a real X server, on a new save folder: a first run reads the sequence scene (started at its
# label) to its end, which marks it seen, and is quit. The second run starts from a configuration
# that says scenes are being skipped, as one written during a skip would: the opening movie and
# the title come as always. From the title's extras the scene replay plays the sequence scene again,
# and the bar's skip button (jump to unread text) passes its read pages: the scene replay comes
# back without the skip's badge, the title's extras menu and main menu are drawn again, and the
# configuration the game writes as it is quit says that no scene is being skipped.
#
#   scene_skip_replay.sh PROGRAM
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: the scene replay's own section panel and its music button (as scene_music_extras.sh
# reads them), the skip badge's bar, light while the badge stands over the top right corner, and
# the quit box's frame.
export VORLENT_FRAME_PROBES="side=30,330 music=60,509 badge=1229,46 box=650,320"
cat > "$work/read.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/read.txt" --scene sequence_scene.mes:sequence_scene
for page in 300 301 302; do
  wait_state message-whole "$page"
  mark; click 640 300
done
# The scene's end goes on to the next scene; the quit keeps what was read and seen.
wait_noted message-left
mark; xdotool key --window "$window" alt+F4
expect_screen "the quit box" "near(box, (0x1E, 0x2A, 0x48))"
click 541 320
wait_for_end
DRIVE
cat > "$work/replay.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/replay.txt"
# The opening movie, cut short by Escape, and the title with its items.
until_menu title "$2" 'xdotool key --window "$window" Escape'
click 834 683
# The extras menu's scene replay item and its back item with their captions.
extras_shown='(white_pixels(picture, 331, 660, 491, 706, 150) >= 20 and
  white_pixels(picture, 1050, 660, 1107, 706, 150) >= 20)'
shot_when extras "$2" "$extras_shown"
mark; click 411 683
scene_replay='side[0] > side[2] + 60 and music[2] > music[0] + 30'
expect_screen "the scene replay" "$scene_replay"
mark; click 745 235
wait_noted screen-result "31 1"
wait_state message-whole 300
# The pointer onto the bar's skip button (jump to unread text), whose click starts the skip on the
# read page.
mark; xdotool mousemove --window "$window" 853 $((band + 700))
next_frame
mark; click 853 700
expect_screen "the scene replay after the skipped scene, without the skip's badge" \
  "$scene_replay and not near(badge, (246, 228, 184), 40)"
click 1230 680
wait_noted screen-result "31 -1"
shot_when extras_again "$2" "$extras_shown"
quit_from_extras "$2"
DRIVE
run() { XDG_DATA_HOME="$work/data" timeout 300 bash "$here/with_xvfb.sh" bash "$work/$1.sh" "$program" "$work"; }
run read
no_script_errors "$work/read.txt" "the sequence scene read"
config="$work/data/Quillory/vorlent/Save/vorlent.xml"
# The configuration as a run that ended while skipping would have left it.
python3 - "$config" <<'SKIPPING'
import re, sys
path = sys.argv[1]
text = open(path, 'rb').read().decode('cp932')
if '<SceneSkip>' in text:
    text = re.sub(r'<SceneSkip>\s*\d+\s*</SceneSkip>', '<SceneSkip>1</SceneSkip>', text)
else:
    text = text.replace('<Config>', '<Config>\n\t<SceneSkip>1</SceneSkip>', 1)
open(path, 'wb').write(text.encode('cp932'))
SKIPPING
grep -q '<SceneSkip>1</SceneSkip>' "$config" || { echo "the configuration could not be made to say skipping"; exit 1; }
run replay
no_script_errors "$work/replay.txt" "the scene replay skipped"
skip=$(sed -n 's:.*<SceneSkip>\s*\([0-9]*\)\s*</SceneSkip>.*:\1:p' "$config")
[ "${skip:-0}" = 0 ] || { echo "the configuration written at the end says /Config/SceneSkip $skip"; exit 1; }
echo "a start from a skipping configuration showed the title; a skip in a replayed scene ended with it (no" \
  "badge, the title drawn again), and the configuration was written with no skip"
