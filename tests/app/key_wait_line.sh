#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's message scene read on to its key
# wait, whose line is revealed on the screen picture from x 440: the line must be seen whole, from
# its first character to its last, with nothing of the scene standing over it. Read back from the
# window's pixels while the key wait lasts.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
# The three pages read by a click; the two in auto mode and the two skipped go by themselves.
for page in 100 101 102; do
  wait_state message-whole "$page"
  mark; click 700 300
done
wait_state message-whole 107
mark; click 700 300
# The line revealed: each of its thirds holds its characters' white strokes (or the limit has
# passed, and the checks tell what was seen instead).
shot_when line "$2" "min(white_pixels(picture, left, 340, left + 130, 380) for left in (440, 570, 700)) >= 150"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" timeout 300 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work/line.xwd" <<'CHECK'
import sys
from game_window import read_xwd, white_pixels

line = read_xwd(sys.argv[1])
thirds = [white_pixels(line, left, 340, left + 130, 380) for left in (440, 570, 700)]
print(f'the key wait line: {thirds} white pixels in its thirds')
if min(thirds) < 150:
    sys.exit('the key wait line was not seen whole')
CHECK
echo "the key wait line was seen whole"
