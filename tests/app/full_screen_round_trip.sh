#!/usr/bin/env bash
# Under a real X server without a window manager, as a player would: Alt+Enter takes the game to
# full screen, where the whole picture fills the screen (scaled to fit, keeping its shape), and
# Alt+Enter again brings the window back to the place and size it had, with its menu band on top.
# Where openbox is installed the round trip runs again under it, a window manager that frames the
# window (and would move it by its frame on every return if the place were taken wrongly).
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
# geometry NAME: the window's place and size into FOLDER/NAME.geometry (X Y WIDTH HEIGHT).
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT" > "$2/$1.geometry"
}
# switch_to WIDTH: Alt+Enter, then the first frame the game shows at that width, and the window
# at that width on the X server (each within 90 s: a limit for a loaded machine).
switch_to() {
  mark
  xdotool key --window "$window" alt+Return
  wait_frame "width == $1"
  local deadline=$((SECONDS + 90))
  while eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$WIDTH" != "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
  done
}
# round_trip PREFIX: the window, full screen and the window again, each as a shot and a geometry.
round_trip() {
  geometry "$1_before" "$2"
  shot "$1_before" "$2"
  switch_to 1600
  geometry "$1_full" "$2"
  shot "$1_full" "$2"
  # A second look once the game has shown 0.7 s more of its title, whose lights drift over the
  # still parts now and then.
  local at
  at=$(frame_record time "$record" "$seen")
  wait_frame "width == 1600 and time >= $at + 700"
  shot "$1_full_later" "$2"
  switch_to 1280
  geometry "$1_after" "$2"
  shot "$1_after" "$2"
}
start_game "$1" "$2/out.txt"
wait_for_title "$2"
round_trip plain "$2"
if command -v openbox > /dev/null; then
  openbox > "$2/openbox.txt" 2>&1 &
  manager=$!
  # The game's window framed: the manager tells the frame's edges on it (within 90 s).
  deadline=$((SECONDS + 90))
  until xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "openbox did not frame the game's window"; exit 1; }
    sleep 0.1
  done
  xdotool windowfocus --sync "$window"
  round_trip managed "$2"
  switch_to 1600
  switch_to 1280
  geometry managed_twice "$2"
  kill "$manager"
fi
kill "$pid"
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 300 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import os, sys
from game_window import read_xwd, near

work = sys.argv[1]
failed = []

def geometry(name):
    return tuple(int(v) for v in open(os.path.join(work, name + '.geometry')).read().split())

def shot(name, band=None):
    return read_xwd(os.path.join(work, name + '.xwd'), band)

# Corners of the picture and points along its bottom row of items, in game coordinates: the
# title's still parts (its night sky at the top, the bar of items at the bottom).
points = [(3, 3), (1276, 3), (3, 716), (1276, 716), (640, 716), (1100, 700)]

def check(prefix):
    before, full, after = (geometry(f'{prefix}_{n}') for n in ('before', 'full', 'after'))
    if full != (0, 0, 1600, 1000):
        failed.append(f'{prefix}: full screen is {full}, not the whole 1600 x 1000 screen')
    if after != before:
        failed.append(f'{prefix}: the window came back at {after}, not {before}')
    windowed = shot(f'{prefix}_before')
    back = shot(f'{prefix}_after')
    # Fitted keeping its shape, the 1280 x 720 picture becomes 1600 x 900 between black bands
    # of 50 rows: every game pixel (x, y) lies at screen (x * 1.25, 50 + y * 1.25).
    screen = shot(f'{prefix}_full', band=0) if full == (0, 0, 1600, 1000) else None
    later = shot(f'{prefix}_full_later', band=0) if screen else None

    def shows(picture, x, y, expected):
        seen = picture(int(x * 1.25), 50 + int(y * 1.25))
        return near(seen, expected, 40) and sum(seen) >= 30

    for x, y in points:
        expected = windowed(x, y)
        seen = screen(int(x * 1.25), 50 + int(y * 1.25)) if screen else None
        # A light drifting over the point in one look leaves it as it is in the other.
        if screen and not shows(screen, x, y, expected) and not shows(later, x, y, expected):
            failed.append(f'{prefix}: full screen at game ({x}, {y}) shows {seen}, the window {expected}')
        if after == before and not near(back(x, y), expected, 40):
            failed.append(f'{prefix}: back in the window, ({x}, {y}) shows {back(x, y)}, before {expected}')
    for x, y in ((10, 10), (1590, 990)) if screen else ():
        if sum(screen(x, y)) > 30:
            failed.append(f'{prefix}: full screen at ({x}, {y}) shows {screen(x, y)}, not the black band')
    # The menu band: light, across the window's width, above the picture.
    band = before[3] - 720
    raw = shot(f'{prefix}_after', band=0)
    if band <= 0 or any(min(raw(x, band // 2)) < 200 for x in (2, 640, before[2] - 3)):
        failed.append(f'{prefix}: no menu band above the picture after the return (band {band})')

check('plain')
if os.path.exists(os.path.join(work, 'managed_before.geometry')):
    check('managed')
    if geometry('managed_twice') != geometry('managed_before'):
        failed.append(f"managed: after two round trips the window is at {geometry('managed_twice')}, "
                      f"not {geometry('managed_before')}")
    print('the round trip ran under openbox too')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "window -> full screen (the whole picture) -> window (same place and size, with its band)"
