#!/usr/bin/env bash
# Under a real X server: Alt+F4 shows the game's own quit box (read back from the window's
# pixels: the box's frame, its question and its buttons over the shaded game, and no desktop
# question box); "No" closes the box and the game goes on, "Yes" ends the game by itself,
# cleanly, after it kept the read-already record. So it does while the menu bar is highlighted
# (after F10, or after a click on a menu title and Escape). The answers are given with the mouse
# and, once, with the arrow keys and Enter.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
set -eu
# $3: what is done to the menu bar before Alt+F4.
start_game "$1" "$2/out.txt"
main=$window
# Any other window with the game's title: the desktop question box would be one. xdotool's search
# by name does not list it; a search by class lists every window.
other_windows() {
  for other in $(xdotool search --class '' 2>/dev/null || true); do
    if [ "$other" != "$main" ] && [ "$(xdotool getwindowname "$other" 2>/dev/null || true)" = Vorlent ]; then
      echo "$other"
    fi
  done
}
# The box's frame (#1E2A48) beside its question and between its buttons, and the question's text.
frame='(0x1E, 0x2A, 0x48)'
box_shown="near(picture(378, 315), $frame) and near(picture(650, 320), $frame) and near(picture(900, 200), $frame) and white_pixels(picture, 421, 235, 861, 275) >= 150"
case "$3" in
  idle) ;;
  f10) xdotool key --window "$main" F10 ;;
  title) # the first title of the band at the window's top, then Escape closes its list
    xdotool mousemove --window "$main" 12 10 click 1
    xdotool key --delay 200 --window "$main" Escape ;;
esac
xdotool mousemove --window "$main" 100 $((band + 100))
mark; xdotool key --window "$main" alt+F4
shot_when asked "$2" "$box_shown"
wait_noted screen-ready
other_windows > "$2/other_windows.txt"
if [ "$3" = idle ]; then
  # "No": the box goes and the game goes on; then the question again.
  click 741 320
  shot_when answered_no "$2" "not ($box_shown)"
  kill -0 "$pid" 2>/dev/null || { echo "$3: the game ended on No"; exit 1; }
  xdotool mousemove --window "$main" 100 $((band + 100))
  mark; xdotool key --window "$main" alt+F4
  shot_when asked_again "$2" "$box_shown"
  wait_noted screen-ready
fi
if [ "$3" = f10 ]; then
  xdotool key --delay 300 --window "$main" Left Return
else
  click 541 320
fi
deadline=$((SECONDS + 90))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "$3: the game did not end after the quit was confirmed"; exit 1; fi
wait "$pid" || { echo "$3: exit code $?"; cat "$2/out.txt"; exit 1; }
trap - EXIT
DRIVE
for bar in idle f10 title; do
  mkdir -p "$work/$bar"
  XDG_DATA_HOME="$work/$bar/data" XDG_RUNTIME_DIR="$work" timeout 300 \
    bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work/$bar" "$bar"
  no_script_errors "$work/$bar/out.txt" "$bar"
  if [ -s "$work/$bar/other_windows.txt" ]; then echo "$bar: a desktop box was shown beside the game's own box"; exit 1; fi
  test -f "$work/$bar/data/Quillory/vorlent/Save/onemes.dat" || { echo "$bar: the read-already record was not kept"; exit 1; }
  PYTHONPATH="$here" python3 - "$bar" "$work/$bar/asked.xwd" "$work/$bar/answered_no.xwd" <<'CHECK'
import os, sys
from game_window import near, read_xwd, white_pixels

def box_problems(pixel):
    problems = []
    # The frame's body (#1E2A48) beside the question, and between the buttons.
    for x, y in ((378, 315), (650, 320), (900, 200)):
        if not near(pixel(x, y), (0x1E, 0x2A, 0x48)):
            problems.append(f'frame at ({x}, {y}) is {pixel(x, y)}')
    # The question "ゲームを終了しますか？", white in the message picture's place.
    if white_pixels(pixel, 421, 235, 861, 275) < 150:
        problems.append('no question text')
    # The buttons: a blue face with its white caption.
    for name, left in (('yes', 494), ('no', 694)):
        if white_pixels(pixel, left + 10, 305, left + 84, 336) < 30:
            problems.append(f'no {name} caption')
    return problems

bar, asked, answered = sys.argv[1], sys.argv[2], sys.argv[3]
problems = box_problems(read_xwd(asked))
if problems:
    sys.exit(f'{bar}: the quit box was not shown: ' + '; '.join(problems))
if os.path.exists(answered):
    after = read_xwd(answered)
    if white_pixels(after, 421, 235, 861, 275) >= 150 and near(after(378, 315), (0x1E, 0x2A, 0x48)):
        sys.exit(f'{bar}: the box stayed after No')
print(f'{bar}: the game\'s own quit box was shown')
CHECK
done
echo "Alt+F4 showed the game's own box, with the menu bar idle and highlighted; No went back and Yes ended the game cleanly"
