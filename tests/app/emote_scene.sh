#!/usr/bin/env bash
# Under a real X server: the sample game's animated-character scene, started at its label.
# Character A stands at the middle of the stage (her pixels at her place: coat and name tag); her
# mouth opens and shuts while the voice of her first line plays; a click changes her face (the
# tag's colour), another makes her angry with a drop of sweat, then in tears (a face of her second
# file); she waves and, once the wave has run, stands again; B takes her place through a
# white-out; A's face beside the message window's text changes too. All are read back from the
# window's pixels.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 this test's folder (game_window.py).
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene emote_scene.mes:emote_scene
# watch NAME COUNT CONDITION [click]: (after a click that turns the page, when asked) shots about
# every 50 ms, from the first in which the Python CONDITION on `picture` holds (within 10 s),
# COUNT of them; the first is kept as NAME.xwd and the mouth's colour in each is written to
# NAME.txt. One interpreter clicks and takes them all, so that its start delays none of them.
watch() {
  PYTHONPATH="$here" python3 -c "
import shutil, subprocess, sys, time
from game_window import read_xwd, near
if '${4:-}' == 'click':
    subprocess.run(['xdotool', 'mousemove', '--window', '$window', '700', str($band + 300), 'click', '1'], check=True)
mouths = []
start = time.time()
while time.time() - start < 10:
    with open('$work/poll.xwd', 'wb') as out:
        subprocess.run(['xwd', '-silent', '-id', '$window'], stdout=out, check=True)
    picture = read_xwd('$work/poll.xwd')
    if not mouths and not ($3):
        continue
    if not mouths:
        shutil.copy('$work/poll.xwd', '$work/$1.xwd')
    mouths.append(picture(640, 318))
    if len(mouths) >= $2:
        break
    time.sleep(0.03)
open('$work/$1.txt', 'w').write(''.join(f'{r} {g} {b}\\n' for r, g, b in mouths))
if not mouths:
    sys.exit('$1: not seen within 10 s')
"
}
here="$3"
work="$2"
# Each page is left to reveal its whole text; a click then turns it.
next() { xdotool mousemove --window "$window" 700 $((band + 300)) click 1; }
# A on stage, faded in, with her first face (the blue tag); the voice of the line plays with it.
watch standing 60 "near(picture(566, 480), (0x3A, 0x5C, 0xC8), 12)"
sleep 1
next; sleep 2.5; shot smile "$2"
next; sleep 2.5; shot angry "$2"
next; sleep 2.5; shot tears "$2"
next; sleep 0.5; shot waving "$2"
sleep 2.5; shot waved "$2"
watch whitening 1 "min(picture(640, 452)) > 230" click
sleep 2.5; shot replaced "$2"
next; sleep 2.5; shot window_face "$2"
next; sleep 2.5; shot window_smile "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
XDG_DATA_HOME="$work/data" timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24" \
  bash "$work/drive.sh" "$program" "$work" "$here"
no_script_errors "$work/output.txt" "the animated-character scene"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from game_window import read_xwd, near

work = sys.argv[1]
# Game points of the middle character (her anchor at (640, 760)): the left end of her name tag,
# her mouth (a little above the closed mouth's line: only the open mouth draws there), the coat
# between her two tags, the drop of sweat beside her head, and where her right arm is only
# while she waves.
TAG, MOUTH, COAT, SWEAT, RAISED_ARM = (566, 480), (640, 318), (640, 452), (738, 241), (759, 260)
failures = []

def check(name, point, test, what):
    colour = read_xwd(f'{work}/{name}.xwd')(*point)
    ok = test(colour)
    print(f'{name} {point}: {colour} {"is" if ok else "is NOT"} {what}')
    if not ok:
        failures.append(f'{name}: {what}')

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
# left end of her name tag, blue with the normal face, then green with the smiling one.
WINDOW_TAG = (72, 662)
check('window_face', WINDOW_TAG, lambda c: c[2] > c[0] + 60 and c[2] > c[1] + 40, "the window face's normal tag")
check('window_smile', WINDOW_TAG, lambda c: c[1] > c[0] + 60 and c[1] > c[2] + 40, "the window face's smiling tag")
if failures:
    sys.exit('; '.join(failures))
CHECK
echo "A stood at her place, talked with her mouth following the voice, changed face and pose, B replaced her through a white-out, and her face beside the window changed"
