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
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 this test's folder (game_window.py), $4 the run: wait or click.
source "$GAME_DRIVER"
start_game "$1" "$2/$4.txt" --scene sequence_scene.mes:sequence_scene
click() { xdotool mousemove --window "$window" 700 $((band + 300)) click 1; }
now() { date +%s%N; }
if [ "$4" = wait ]; then
  # The screen from the start, about every half second for nine seconds.
  for frame in $(seq -w 1 18); do
    shot "frame$frame" "$2"
    sleep 0.3
  done
  # On through the next page to the morning.
  click; sleep 1; click; sleep 0.3; click
  sleep 3
  shot morning "$2"
else
  # Polls until the room has turned to dusk (the line has opened); before is when the last
  # screenshot without it was taken. One interpreter polls, so that a slow interpreter start does
  # not widen the gap between two screenshots.
  before=$(PYTHONPATH="$3" python3 -c "
import subprocess, time
from game_window import read_xwd
before = time.time_ns()
for _ in range(300):
    taken = time.time_ns()
    with open('$2/poll.xwd', 'wb') as out:
        subprocess.run(['xwd', '-silent', '-id', '$window'], stdout=out, check=True)
    r, g, b = read_xwd('$2/poll.xwd')(800, 360)
    if r > 200 and b < 150:
        break
    before = taken
print(before)")
  # The first click completes the revealing line, the second advances it.
  click
  sleep 0.2
  click
  sleep 0.3
  shot advanced "$2"
  echo $(( ($(now) - before) / 1000000 )) > "$2/advanced_ms"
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
import glob
import sys
from game_window import read_xwd

work = sys.argv[1]
# Game points above the message window: the wall left of the table (under the lamp layer's key
# colour), the lamp's shade, the moon, and the lower pane of the window's sky.
WALL, LAMP, MOON, SKY, UPPER_SKY = (100, 300), (390, 250), (1000, 220), (800, 360), (800, 120)
failures = []

def check(name, picture, point, test, what):
    colour = picture(*point)
    ok = test(colour)
    print(f'{name} {point}: {colour} {"is" if ok else "is NOT"} {what}')
    if not ok:
        failures.append(f'{name}: {what}')

lamp = lambda c: c[0] > 200 and c[1] > 140 and c[2] < 190          # the shade's warm yellow
not_key = lambda c: not (c[1] > 200 and c[0] < 60 and c[2] < 60)   # no pure green shows
dusk_sky = lambda c: c[0] > 200 and c[2] < 150
night_sky = lambda c: c[2] > c[0] and max(c) < 120

# Left to run: after the day fades in, dusk, then (through frames of the night fading in) night
# to the end, never back.
frames = sorted(glob.glob(f'{work}/frame*.xwd'))
kinds = []
for path in frames:
    sky = read_xwd(path)(*SKY)
    kinds.append('dusk' if dusk_sky(sky) else 'night' if night_sky(sky) else 'other')
print('frames:', ' '.join(kinds))
seen = {}
if 'dusk' in kinds:
    first_dusk = kinds.index('dusk')
    last_dusk = len(kinds) - 1 - kinds[::-1].index('dusk')
    fading = kinds[last_dusk + 1:]
    night_from = last_dusk + 1 + fading.index('night') if 'night' in fading else len(kinds)
    if (all(kind == 'dusk' for kind in kinds[first_dusk:last_dusk + 1]) and night_from < len(kinds)
            and all(kind == 'night' for kind in kinds[night_from:])):
        seen = {'dusk': read_xwd(frames[last_dusk]), 'night': read_xwd(frames[-1])}
if not seen:
    failures.append('the sequence did not go from dusk to night')
seen['advanced'] = read_xwd(f'{work}/advanced.xwd')
for name, picture in seen.items():
    check(name, picture, LAMP, lamp, 'the lit lamp')
    check(name, picture, WALL, not_key, 'the wall, not the key colour')
if 'dusk' in seen:
    check('dusk', seen['dusk'], WALL, lambda c: 80 < c[0] < 180, 'the dusk wall')
    check('dusk', seen['dusk'], MOON, lambda c: c[2] < 200, 'without the moon')
for name in ('night', 'advanced'):
    if name in seen:
        check(name, seen[name], MOON, lambda c: min(c) > 200, 'the moon')
        check(name, seen[name], SKY, night_sky, 'a night sky')
        check(name, seen[name], WALL, lambda c: max(c) < 80, 'the night wall')
# Advanced at once: the night is the sequence's final state, not its time come.
advanced_ms = int(open(f'{work}/advanced_ms').read())
print(f'advanced and seen within {advanced_ms} ms of the line opening')
if advanced_ms >= 3500:
    failures.append('the line could not be advanced soon enough to tell the final state from the night on time')
morning = read_xwd(f'{work}/morning.xwd')
check('morning', morning, UPPER_SKY, lambda c: c[2] > 200 and c[0] < 200, 'a blue day sky')
check('morning', morning, LAMP, lamp, 'the lamp')
check('morning', morning, WALL, lambda c: min(c) > 150, 'the light day wall')
if failures:
    sys.exit('; '.join(failures))
CHECK
echo "the sequence turned the room to dusk and night, a click brought the night at once, and the morning was wiped in"
