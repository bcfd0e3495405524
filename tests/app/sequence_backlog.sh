#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's expression sequence scene read to its
# second page, the backlog opened from the bar's LOG button and the voiced first page resumed
# through the game's own box. The scene is entered a second time: it comes back to its first page
# and turns the room to dusk again, with no box of the game's between the jump and the page (the
# scene's layers are made once a run). Read back from the game's record and its output.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: the lower pane of the window's sky (above
# the message window), strokes of the backlog's two pages, and one of the resume box's question.
export VORLENT_FRAME_PROBES="sky=800,360 upper=180,296 lower=211,478 question=560,246"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene sequence_scene.mes:sequence_scene
dusk='sky[0] > 200 and sky[2] < 150'
wait_state message-whole 300      # the voiced line, revealed
mark; click 700 300
wait_state message-whole 301      # the moon's page
mark; click 901 700               # LOG
wait_frame "min(upper) > 230 and min(lower) > 230"
shot backlog "$2"
mark; click 1044 332              # resume the voiced line
wait_frame "min(question) > 230"
mark; click 540 320               # yes
# What comes first after the jump: the voiced line again, or a box the game put up on the way
# (a box waits for the player: the line would not come while it is open).
PYTHONPATH="$(dirname "$GAME_DRIVER")" python3 - "$record" "$since" > "$2/after_jump" <<'FIRST'
import sys
from frame_record import State, read, wait_for
path, since = sys.argv[1], int(sys.argv[2])
def first(entries):
    return next((e for e in entries if isinstance(e, State) and e.index >= since
                 and (e.name == 'dialog-shown' or (e.name, e.detail) == ('message-whole', '300'))), None)
found = wait_for(path, first, 'the voiced line again or a box', since=since)
print(found.name, found.detail)
FIRST
if [ "$(cut -d' ' -f1 "$2/after_jump")" = message-whole ]; then
  wait_frame "$dusk"              # the scene's sequence runs again over the rebuilt screen
  keep dusk "$2"
fi
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
after_jump=$(cat "$work/after_jump")
if [ "$after_jump" != "message-whole 300" ]; then
  echo "after the jump back into the scene the game showed a box before the line: $after_jump"
  cat "$work/out.txt"
  exit 1
fi
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_picture

sky = kept_picture(f'{sys.argv[1]}/dusk.frame')(800, 360)
print(f'the sky after the jump: {sky}')
if not (sky[0] > 200 and sky[2] < 150):
    sys.exit('the scene entered again did not turn the room to dusk')
CHECK
echo "the sequence scene, entered again from the backlog, showed its line and its dusk with no box"
