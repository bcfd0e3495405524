#!/usr/bin/env bash
# Under a real X server and openbox (a window manager that frames the window with a title bar) on
# a 1600 x 1000 screen, as a player would: the window-size slider pressed at its left end and
# dragged step by step past its right end. The window grows at every step and never shrinks back
# (the slider stays under the pointer while the window grows around it), and ends at the largest
# size whose window, title bar and frame included, fits the screen: whole on it.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
command -v openbox > /dev/null || { echo "openbox is needed"; exit 1; }
command -v xwininfo > /dev/null || { echo "xwininfo is needed"; exit 1; }
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
# client: the client window's place and size on the screen (X Y WIDTH HEIGHT).
client() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ +Width/ {w = $NF} /^ +Height/ {h = $NF} END {print x, y, w, h}'
}
# frame_width LINE: the width of the frame at the record's LINE (counted from 0).
frame_width() { sed -n "$(($1 + 1))p" "$record" | awk '{split($4, size, "x"); print size[1]}'; }
# x_width WIDTH: the X server's window at that width too (within 90 s: a limit).
x_width() {
  local deadline=$((SECONDS + 90))
  until [ "$(client | cut -d' ' -f3)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the window did not take the width $1"; exit 1; }
    sleep 0.05
  done
}
openbox > "$2/openbox.txt" 2>&1 &
manager=$!
start_game "$1" "$2/out.txt"
# The game's window framed: the manager tells the frame's edges on it (within 90 s).
deadline=$((SECONDS + 90))
until xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "openbox did not frame the game's window"; exit 1; }
  sleep 0.1
done
xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' > "$2/extents"
xdotool windowfocus --sync "$window"
wait_for_title "$2"
mark
xdotool key --delay 150 F10 Right Down Down Down Down Return   # window settings
wait_state dialog-shown
click 655 146                                                   # the window-size tab
# The slider's left end, in screen coordinates: the window keeps its middle, and the dialog drawn
# at its middle keeps its place on the screen while the window grows.
read -r x0 y0 _ _ < <(client)
left=$((x0 + 372)) row=$((y0 + band + 335))
mark
xdotool mousemove "$left" "$row"
wait_frame "slider is not None and slider[2] > slider[0] + 40"   # the page's slider, lit
mark
xdotool mousedown 1
wait_frame "width == 640"                                       # 50%: the press took the left end
width=640
x_width 640
: > "$2/widths"
for step in $(seq 1 12); do
  mark
  xdotool mousemove $((left + step * 45)) "$row"
  wait_frame "width != $width"
  width=$(frame_width "$seen")
  echo "$width" >> "$2/widths"
  x_width "$width"
done
mark
xdotool mousemove $((left + 700)) "$row"                        # past the slider's right end
xdotool mouseup 1
read -r left_edge right_edge top_edge bottom_edge < "$2/extents"
largest=$(python3 -c "
room_w, room_h = 1600 - $left_edge - $right_edge, 1000 - $top_edge - $bottom_edge - $band
print(max(int(1280 * p / 100.0) for p in range(50, 201)
          if int(1280 * p / 100.0) <= room_w and int(720 / 1280 * int(1280 * p / 100.0)) <= room_h))")
echo "$largest" > "$2/largest"
wait_frame "width == $largest"
x_width "$(frame_width "$seen")"
client > "$2/client"
shot dragged "$2"
kill "$pid"
kill "$manager"
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" VORLENT_FRAME_PROBES="slider=551,335" timeout 600 \
  bash "$here/with_xvfb.sh" --screen 1600x1000x24 bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
python3 - "$work" <<'CHECK'
import os, sys

work = sys.argv[1]
read = lambda name: open(os.path.join(work, name)).read().split()
widths = [int(w) for w in read('widths')]
left, right, top, bottom = (int(v) for v in read('extents'))
x, y, width, height = (int(v) for v in read('client'))
largest = int(read('largest')[0])
failed = []
if any(b <= a for a, b in zip(widths, widths[1:])):
    failed.append(f'the window did not grow at every step of the drag: widths {widths}')
if width != largest:
    failed.append(f'the drag past the end left the window {width} wide, not {largest}, the largest that fits')
if x - left < 0 or y - top < 0 or x + width + right > 1600 or y + height + bottom > 1000:
    failed.append(f'the window {width}x{height} at ({x}, {y}), with its frame {left, right, top, bottom}, '
                  'is not whole on the 1600 x 1000 screen')
if failed:
    sys.exit('; '.join(failed))
print(f'the window grew through {widths} and stands whole on the screen at {width}x{height}')
CHECK
