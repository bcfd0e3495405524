#!/usr/bin/env bash
# Under a real X server: the sample game's expression sequence scene, started at its label. Left
# alone, the voiced line's sequence turns the room to dusk with the lamp (a colour-keyed layer)
# lit, then, as the voice ends, to night with the moon (an alpha-blended layer) in the window.
# Advanced at once, the line brings the night straight away: the sequence's final state. Two more
# pages on, the morning is wiped in from the left. All are read back from the window's pixels.
set -euo pipefail
program="$1"
for tool in xvfb-run xdotool xwd python3; do
  command -v "$tool" > /dev/null || { echo "$tool is needed"; exit 1; }
done
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 this test's folder (game_window.py), $4 the run: wait or click.
SDL_AUDIODRIVER=dummy "$1" --scene sequence_scene.mes:sequence_scene > "$2/$4.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlent$' | head -1)
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
band=$((HEIGHT - 720))
click() { xdotool mousemove --window "$window" 700 $((band + 300)) click 1; }
shot() { xwd -silent -id "$window" > "$2/$1.xwd"; }
now() { date +%s%N; }
# The line has opened once the speaker's name shows in the window.
name_shown() {
  shot poll "$1"
  PYTHONPATH="$2" python3 -c "
import sys
from game_window import read_xwd, white_pixels
sys.exit(0 if white_pixels(read_xwd('$1/poll.xwd'), 270, 530, 560, 567) > 100 else 1)"
}
for _ in $(seq 1 100); do
  name_shown "$2" "$3" && break
  sleep 0.05
done
name_shown "$2" "$3" || { echo "the line never opened"; exit 1; }
opened=$(now)
if [ "$4" = wait ]; then
  sleep 1
  shot dusk "$2"
  sleep 3
  shot night "$2"
  # On through the next page to the morning.
  click; sleep 1; click; sleep 0.3; click
  sleep 3
  shot morning "$2"
else
  # The first click completes the revealing line, the second advances it.
  click
  sleep 0.2
  click
  sleep 0.3
  shot advanced "$2"
  echo $(( ($(now) - opened) / 1000000 )) > "$2/advanced_ms"
fi
kill -TERM "$pid"
wait "$pid" || true
DRIVE
for run in wait click; do
  XDG_DATA_HOME="$work/data-$run" timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" \
    bash "$work/drive.sh" "$program" "$work" "$here" "$run"
done
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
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
dark = lambda c: max(c) < 80
for name in ('dusk', 'night', 'advanced'):
    picture = read_xwd(f'{work}/{name}.xwd')
    check(name, picture, LAMP, lamp, 'the lit lamp')
    check(name, picture, WALL, not_key, 'the wall, not the key colour')
dusk = read_xwd(f'{work}/dusk.xwd')
check('dusk', dusk, SKY, lambda c: c[0] > 200 and c[2] < 150, 'an orange evening sky')
check('dusk', dusk, WALL, lambda c: 80 < c[0] < 180, 'the dusk wall')
check('dusk', dusk, MOON, lambda c: c[2] < 200, 'without the moon')
for name in ('night', 'advanced'):
    picture = read_xwd(f'{work}/{name}.xwd')
    check(name, picture, MOON, lambda c: min(c) > 200, 'the moon')
    check(name, picture, SKY, lambda c: c[2] > c[0], 'a night sky')
    check(name, picture, WALL, dark, 'the night wall')
advanced_ms = int(open(f'{work}/advanced_ms').read())
print(f'advanced {advanced_ms} ms after the line opened')
if advanced_ms >= 2300:
    failures.append('the line was advanced too late to tell the final state from the night falling on time')
morning = read_xwd(f'{work}/morning.xwd')
check('morning', morning, UPPER_SKY, lambda c: c[2] > 200 and c[0] < 200, 'a blue day sky')
check('morning', morning, LAMP, lamp, 'the lamp')
check('morning', morning, WALL, lambda c: min(c) > 150, 'the light day wall')
if failures:
    sys.exit('; '.join(failures))
CHECK
echo "the sequence turned the room to dusk and night, a click brought the night at once, and the morning was wiped in"
