#!/usr/bin/env bash
# Under a real X server, on a new save folder: a first run reads the sample game's stage scene
# (started at its label) page by page to its end and is quit. A second run starts the scene again,
# and the bar's skip button (jump to unread text) on its first page skips it whole: its standing
# characters, shake, overlay, floating spark (whose index the script stores), its own save and
# load and its zoom flash pass without a script error, and the skip ends at the next scene's first
# page, which is unread, and which shows no standing character: the two the skipped scene hid at
# its end are gone, as they are when the scene is read to its end.
#
#   stage_scene_skip.sh PROGRAM
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# The quit box's frame; where the two characters' coats stand (A's blue at the left, B's green at
# the right).
export VORLENT_FRAME_PROBES="box=650,320 a_coat=240,470 b_coat=1040,470"
cat > "$work/read.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/read.txt" --scene stage_scene.mes:stage_scene
for page in 500 501 502 503 504 505 506 507; do
  wait_state message-whole "$page"
  mark; click 700 300
done
# The scene's end goes on to the effects scene; the quit keeps what was read.
wait_state message-whole 600
keep read_landing "$2"
mark; xdotool key --window "$window" alt+F4
expect_screen "the quit box" "near(box, (0x1E, 0x2A, 0x48))"
click 541 320
wait_for_end
DRIVE
cat > "$work/skip.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/skip.txt" --scene stage_scene.mes:stage_scene
wait_state message-whole 500
# The pointer onto the bar's skip button, whose click starts the skip on the read page.
mark; xdotool mousemove --window "$window" 853 $((band + 700))
next_frame
mark; click 853 700
wait_state message-whole 600
keep skip_landing "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
run() { XDG_DATA_HOME="$work/data" timeout 300 bash "$here/with_xvfb.sh" bash "$work/$1.sh" "$program" "$work"; }
run read
no_script_errors "$work/read.txt" "the stage scene read"
run skip || {
  echo "the skip did not reach the effects scene; the boxes shown:"
  grep -a '^state dialog' "$work/skip.txt.frames" || true
  exit 1
}
no_script_errors "$work/skip.txt" "the stage scene skipped"
# Only the effects scene's page was shown after the skip began: no page of the stage scene.
pages=$(awk '$2 == "message-whole" { print $3 }' "$work/skip.txt.frames" | uniq | tr '\n' ' ')
[ "$pages" = "500 600 " ] || { echo "pages shown: $pages (the skip stopped in the stage scene)"; exit 1; }
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks, kept_picture, near

checks = kept_checks(sys.argv[1])
A_COAT, B_COAT = (240, 470), (1040, 470)
read = kept_picture(f'{sys.argv[1]}/read_landing.frame')
blue = lambda c: c[2] > c[0] + 60 and c[2] > c[1] + 20
green = lambda c: c[1] > c[0] + 40 and c[1] > c[2] + 10
checks.check('read_landing', A_COAT, lambda c: not blue(c), "no A at the left of the read scene's next page")
checks.check('read_landing', B_COAT, lambda c: not green(c), "no B at the right of the read scene's next page")
for name, point in (('A', A_COAT), ('B', B_COAT)):
    checks.check('skip_landing', point, lambda c, point=point: near(c, read(*point)),
                 f"the read scene's next page where {name} stood (no character after the skip)")
checks.end()
CHECK
echo "the read stage scene was skipped whole from its first page to the effects scene, without a script error, and its characters were gone"
