#!/usr/bin/env bash
# Under a real X server: the sample game's animated-character scene, started at its label.
# Character A stands at the middle of the stage (her pixels at her place: coat and name tag); her
# mouth opens and shuts while the voice of her first line plays; a click changes her face (the
# tag's colour), another makes her angry with a drop of sweat, then in tears (a face of her second
# file); she waves and, once the wave has run, stands again; B takes her place through a
# white-out; A's face beside the message window's text changes too. All are read back from the
# frames the game reports it showed.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points of the middle character (her anchor at (640, 760)): the left end of her sash,
# her mouth (a little above the closed mouth's line: only the open mouth draws there), the coat
# between her collar and her sash, the drop of sweat beside her head, and where her right arm is only while
# she waves; the left end of the sash of A's face beside the message window's text (a third
# of her size, her anchor at (98, 760)). The game reports their colours in every frame it shows.
export VORLENT_FRAME_PROBES="tag=566,480 mouth=640,318 coat=640,452 sweat=738,241 arm=759,260 window_tag=72,662"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene emote_scene.mes:emote_scene
# Each page is left to reveal its whole text; a click then turns it.
next() {
  wait_state message-whole
  mark
  xdotool mousemove --window "$window" 700 $((band + 300)) click 1
}
blue() { echo "$1[2] > $1[0] + 60 and $1[2] > $1[1] + 40"; }
sweat='sweat[2] > 200 and sweat[0] < 200'
# A on stage, faded in, with her first face (the blue tag); the voice of the line plays with it:
# the mouth in every frame shown over the next three seconds.
wait_frame "near(tag, (0x3A, 0x5C, 0xC8), 12)"; keep standing "$2"
frame_record colours "$record" "$seen" mouth 3000 > "$2/standing.txt"
next; wait_frame "near(tag, (0x2E, 0x9E, 0x4E), 12)"; keep smile "$2"
next; wait_frame "near(tag, (0xD0, 0x28, 0x28), 12) and $sweat"; keep angry "$2"
next; wait_frame "near(tag, (0x2A, 0x8C, 0xE0), 12) and not ($sweat)"; keep tears "$2"
next; wait_frame "$(blue arm)"; keep waving "$2"
since=$seen; wait_frame "not ($(blue arm))"; keep waved "$2"
next; wait_frame "min(coat) > 230"; keep whitening "$2"
since=$seen; wait_frame "coat[1] > coat[0] + 60 and coat[1] > coat[2] + 20"; keep replaced "$2"
next; wait_frame "$(blue window_tag)"; keep window_face "$2"
next; wait_frame "window_tag[1] > window_tag[0] + 60 and window_tag[1] > window_tag[2] + 40"; keep window_smile "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
# No whole-frame check here (the other scene runs have it): drawing every frame twice thins out
# the frames over which the mouth is sampled, and on a loaded machine too few are left.
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/output.txt" "the animated-character scene"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks
from game_window import near

work = sys.argv[1]
checks = kept_checks(work)
check, failures = checks.check, checks.failures
# Game points of the middle character (her anchor at (640, 760)): the left end of her sash,
# her mouth (a little above the closed mouth's line: only the open mouth draws there), the coat
# between her collar and her sash, the drop of sweat beside her head, and where her right arm is only
# while she waves.
TAG, MOUTH, COAT, SWEAT, RAISED_ARM = (566, 480), (640, 318), (640, 452), (738, 241), (759, 260)

blue_coat = lambda c: c[2] > c[0] + 60 and c[2] > c[1] + 40
green_coat = lambda c: c[1] > c[0] + 60 and c[1] > c[2] + 20
tag = lambda colour: lambda c: near(c, colour, 12)

check('standing', COAT, blue_coat, "A's blue coat")
check('standing', TAG, tag((0x3A, 0x5C, 0xC8)), 'the tag of face 0, normal')
check('standing', RAISED_ARM, lambda c: not blue_coat(c), 'no raised arm')
# The voice's syllables open the mouth wide and shut it again, more than once.
mouth = [tuple(map(int, line.split())) for line in open(f'{work}/standing.txt')]
states = ''.join('o' if c[0] < 140 else 's' if c[0] > 200 else '' for c in mouth)
runs = ''.join(k for i, k in enumerate(states) if i == 0 or states[i - 1] != k)
print(f'mouth over {len(mouth)} shots, wide open (o) and shut (s) in turn: {runs}')
if runs.count('o') < 2 or 's' not in runs.strip('s'):
    failures.append('the mouth did not open, shut and open again while the voice played')
check('smile', TAG, tag((0x2E, 0x9E, 0x4E)), 'the tag of face 1, smiling')
check('angry', TAG, tag((0xD0, 0x28, 0x28)), 'the tag of face 2, angry')
check('angry', SWEAT, lambda c: c[2] > 200 and c[0] < 200, 'a drop of sweat')
check('tears', TAG, tag((0x2A, 0x8C, 0xE0)), 'the tag of face 9, in tears (the second file)')
check('tears', SWEAT, lambda c: not (c[2] > 200 and c[0] < 200), 'no more sweat')
check('waving', RAISED_ARM, blue_coat, 'the raised arm of the wave')
check('waved', RAISED_ARM, lambda c: not blue_coat(c), 'standing again once the wave has run')
check('whitening', COAT, lambda c: min(c) > 230, 'whitened')
check('replaced', COAT, green_coat, "B's green coat")
# A's face beside the message window's text: a third of her size, her anchor at (98, 760); the
# left end of her sash, blue with the normal face, then green with the smiling one.
WINDOW_TAG = (72, 662)
check('window_face', WINDOW_TAG, lambda c: c[2] > c[0] + 60 and c[2] > c[1] + 40, "the window face's normal tag")
check('window_smile', WINDOW_TAG, lambda c: c[1] > c[0] + 60 and c[1] > c[2] + 40, "the window face's smiling tag")
checks.end()
CHECK
echo "A stood at her place, talked with her mouth following the voice, changed face and pose, B replaced her through a white-out, and her face beside the window changed"
