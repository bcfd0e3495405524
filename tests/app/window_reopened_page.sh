#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's expression sequence scene read from
# the night's page to the morning's, on through the animated-character scene and into the stage
# scene. Each time the message window closes over a change of scene and opens again, it must open
# without the page it closed on: the night's text never comes back over the morning picture, the
# morning's line over the character scene, nor the character's last line over the stage scene.
# Read back from the frames the game reports it showed.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points on strokes of the night's page ("窓の外には月が出ている。…") right of where the morning's
# line ends, on strokes of the morning's line ("――そして、朝が来た。") where the character scene's
# first page draws nothing, and on strokes of the character's last line ("「顔もここで変わる」")
# where the stage scene's first page draws nothing.
night='night1=666,590 night2=713,592 night3=878,590 night4=915,589 night5=1069,592'
morning='morning1=312,591 morning2=373,590 morning3=386,598 morning4=452,588 morning5=549,590'
face='face1=312,583 face2=348,593 face3=380,584 face4=435,600 face5=511,595'
export VORLENT_FRAME_PROBES="$night $morning $face"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene sequence_scene.mes:sequence_scene
wait_state message-whole 300
mark; click 700 300
wait_state message-whole 301      # the night's page
mark; echo "$since" > "$2/night"
click 700 300
wait_state message-whole 302      # the morning's line, after the wipe
mark; echo "$since" > "$2/morning"
click 700 300
wait_state message-whole 400      # the character scene's first page
echo "$seen" > "$2/characters"
for page in 400 401 402 403 404 405 406; do
  wait_state message-whole "$page"
  mark; click 700 300
done
wait_state message-whole 407      # the character's last line
mark; echo "$since" > "$2/face"
click 700 300
wait_state message-whole 500      # the stage scene's first page
echo "$seen" > "$2/end"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import frames

work = sys.argv[1]
night, morning, characters, face, end = (int(open(f'{work}/{name}').read())
                                         for name in ('night', 'morning', 'characters', 'face', 'end'))
failures = []

def page_shown(frame, page):
    return any(min(colour) > 200 for name, colour in frame.colours.items() if name.startswith(page) and colour)

# Each page is shown when its stretch begins, is gone once the window has closed, and must not be
# shown again when the window opens for the next page.
for page, since, until in (('night', night, morning), ('morning', morning, characters), ('face', face, end)):
    shown = [page_shown(frame, page) for frame in frames(f'{work}/out.txt.frames', since)
             if frame.index <= until]
    closed = shown.index(False) if False in shown else len(shown)
    again = shown[closed:].count(True)
    print(f'{page} page: shown in {closed} frames before the window closed, in {again} after')
    if not shown or not shown[0]:
        failures.append(f'the {page} page was not shown')
    elif closed == len(shown):
        failures.append(f'the {page} page never went')
    elif again:
        failures.append(f'the {page} page came back when the window opened again')
if failures:
    sys.exit('; '.join(failures))
CHECK
echo "the window opened again without the page it had closed on"
