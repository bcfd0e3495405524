#!/usr/bin/env bash
# Under a real X server: the sample game's expression sequence scene, started at its label. Left
# alone, the voiced line's sequence turns the room to dusk with the lamp (a colour-keyed layer)
# lit, then, once the voice has ended, to night with the moon (an alpha-blended layer) in the
# window. Advanced at once, the line brings the night straight away: the sequence's final state.
# Two more pages on, the morning is wiped in from the left. All are read back from the window's
# pixels.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points above the message window the game reports in each frame it shows: the wall left of
# the table (under the lamp layer's key colour), the lamp's shade, the moon, and the lower and
# upper panes of the window's sky.
export VORLENT_FRAME_PROBES="wall=100,300 lamp=390,250 moon=1000,220 sky=800,360 upper_sky=800,120"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $4 the run: wait or click.
source "$GAME_DRIVER"
start_game "$1" "$2/$4.txt" --scene sequence_scene.mes:sequence_scene
click() { xdotool mousemove --window "$window" 700 $((band + 300)) click 1; }
dusk='sky[0] > 200 and sky[2] < 150'
night='sky[2] > sky[0] and max(sky) < 120'
if [ "$4" = wait ]; then
  # The screen from the start through dusk to the night, the line whole: the frames up to the
  # page turned (the game shows a frame only when its picture changes) are the record the checks
  # read.
  since=0; wait_frame "$dusk"
  since=$seen; wait_frame "$night"
  since=0; wait_state message-whole
  mark
  head -n $((since + 1)) "$record" > "$2/wait.frames"
  # On through the next page to the morning.
  click
  wait_state message-whole
  mark; click
  wait_frame "upper_sky[2] > 200 and upper_sky[0] < 200"
  keep morning "$2"
else
  # Once the room has turned to dusk (the line has opened), the first click completes the
  # revealing line (or turns it, when it is whole already), the second advances it; the night
  # shown after is the advanced one. Before is the last frame the drive saw without dusk, or the
  # one shown when it began to look, in the game's time.
  mark; looked=$since
  wait_frame "$dusk"
  since=$seen; dusk_line=$seen
  click
  wait_state message-whole
  click
  wait_frame "$night and min(moon) > 200"
  keep advanced "$2"
  if [ "$dusk_line" -gt "$looked" ]; then
    before=$(frame_record time "$record" "$dusk_line" before)
  else
    before=$(frame_record time "$record" "$dusk_line")
  fi
  echo $(( $(frame_record time "$record" "$seen") - before )) > "$2/advanced_ms"
fi
kill -TERM "$pid"
wait "$pid" || true
DRIVE
XDG_DATA_HOME="$work/data-wait" timeout 300 bash "$(dirname "$0")/with_xvfb.sh" \
  bash "$work/drive.sh" "$program" "$work" "$here" wait
# The advance must come well before the night would fall by its time, 4 s into the line; a
# machine too slow for that once is given two more tries.
for try in 1 2 3; do
  XDG_DATA_HOME="$work/data-click-$try" timeout 300 bash "$(dirname "$0")/with_xvfb.sh" \
    bash "$work/drive.sh" "$program" "$work" "$here" click
  [ "$(cat "$work/advanced_ms")" -lt 3500 ] && break
done
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import itertools
import sys
from frame_record import Checks, frame_picture, frames, kept_picture

work = sys.argv[1]
# Game points above the message window: the wall left of the table (under the lamp layer's key
# colour), the lamp's shade, the moon, and the lower pane of the window's sky.
WALL, LAMP, MOON, SKY, UPPER_SKY = (100, 300), (390, 250), (1000, 220), (800, 360), (800, 120)
# The pictures checked, by name: the frames of the sequence left to run, the one advanced to, and
# the morning's.
pictures = {}
checks = Checks(lambda name: pictures[name])
check, failures = checks.check, checks.failures

lamp = lambda c: c[0] > 200 and c[1] > 140 and c[2] < 190          # the shade's warm yellow
not_key = lambda c: not (c[1] > 200 and c[0] < 60 and c[2] < 60)   # no pure green shows
dusk_sky = lambda c: c[0] > 200 and c[2] < 150
night_sky = lambda c: c[2] > c[0] and max(c) < 120

# Left to run: after the day fades in, dusk, then (through frames of the night fading in) night
# to the end, never back.
shown = frames(f'{work}/wait.frames')
kinds = []
for frame in shown:
    sky = frame_picture(frame)(*SKY)
    kinds.append('dusk' if dusk_sky(sky) else 'night' if night_sky(sky) else 'other')
print('frames:', ' '.join(f'{kind} x{len(list(run))}' for kind, run in itertools.groupby(kinds)))
seen = {}
if 'dusk' in kinds:
    first_dusk = kinds.index('dusk')
    last_dusk = len(kinds) - 1 - kinds[::-1].index('dusk')
    fading = kinds[last_dusk + 1:]
    night_from = last_dusk + 1 + fading.index('night') if 'night' in fading else len(kinds)
    if (all(kind == 'dusk' for kind in kinds[first_dusk:last_dusk + 1]) and night_from < len(kinds)
            and all(kind == 'night' for kind in kinds[night_from:])):
        seen = {'dusk': frame_picture(shown[last_dusk]), 'night': frame_picture(shown[-1])}
if not seen:
    failures.append('the sequence did not go from dusk to night')
seen['advanced'] = kept_picture(f'{work}/advanced.frame')
pictures.update(seen)
for name in seen:
    check(name, LAMP, lamp, 'the lit lamp')
    check(name, WALL, not_key, 'the wall, not the key colour')
if 'dusk' in seen:
    check('dusk', WALL, lambda c: 80 < c[0] < 180, 'the dusk wall')
    check('dusk', MOON, lambda c: c[2] < 200, 'without the moon')
for name in ('night', 'advanced'):
    if name in seen:
        check(name, MOON, lambda c: min(c) > 200, 'the moon')
        check(name, SKY, night_sky, 'a night sky')
        check(name, WALL, lambda c: max(c) < 80, 'the night wall')
# Advanced at once: the night is the sequence's final state, not its time come.
advanced_ms = int(open(f'{work}/advanced_ms').read())
print(f'advanced and seen within {advanced_ms} ms of the line opening')
if advanced_ms >= 3500:
    failures.append('the line could not be advanced soon enough to tell the final state from the night on time')
pictures['morning'] = kept_picture(f'{work}/morning.frame')
check('morning', UPPER_SKY, lambda c: c[2] > 200 and c[0] < 200, 'a blue day sky')
check('morning', LAMP, lamp, 'the lamp')
check('morning', WALL, lambda c: min(c) > 150, 'the light day wall')
checks.end()
CHECK
echo "the sequence turned the room to dusk and night, a click brought the night at once, and the morning was wiped in"
