#!/usr/bin/env bash
# Under a real X server with a window manager (openbox), driven with real keys and clicks: a
# damaged configuration brings a notice before the game's window opens; once it is answered, the
# first click on a menu title opens its list, and so does the first click on a title while another
# window has the keyboard (the click that gives the game's window the keyboard is not lost).
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
command -v xlogo > /dev/null || { echo "xlogo is needed"; exit 1; }
# Rounds of a click on a title from another window: each may lose the click on its own.
rounds=4
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 rounds.
source "$GAME_DRIVER"
# open_first_list WHEN: a click on the first title opens its list; Escape twice leaves the bar.
open_first_list() {
  echo "a click on the first title ($1)"
  mark; xdotool mousemove --window "$window" 12 10 click 1
  wait_noted menu-bar "list 0"
  xdotool key Escape Escape
  wait_noted menu-bar idle
}
start_window_manager "$2"
record="$2/out.txt.frames"
VORLENT_FRAME_RECORD="$record" SDL_AUDIODRIVER=dummy "$1" > "$2/out.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
# The notice, the only window named Vorlent until it is answered; Return answers it.
notice=$(shown_window)
xdotool windowfocus --sync "$notice"
xdotool key Return
deadline=$((SECONDS + 90))   # a limit for a notice that never goes
while xwininfo -id "$notice" 2>/dev/null | grep -q IsViewable; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "the notice was not taken down"; exit 1; }
  sleep 0.1
done
window=$(shown_window)
[ "$window" != "$notice" ] || { echo "the notice stayed"; exit 1; }
since=0
seen=$(frame_record next "$record" -1)   # the game's first picture shown
open_first_list "after the notice"
# Another window takes the keyboard; the click on the title brings it back to the game.
xlogo -geometry 100x100+0+0 > /dev/null 2>&1 &
other=$!
other_window=
deadline=$((SECONDS + 90))
until [ -n "$other_window" ]; do
  other_window=$(xdotool search --onlyvisible --name "^xlogo$" 2>/dev/null | head -1 || true)
  [ -n "$other_window" ] || [ "$SECONDS" -lt "$deadline" ] || { echo "xlogo showed no window"; exit 1; }
  [ -n "$other_window" ] || sleep 0.1
done
for round in $(seq "$3"); do
  xdotool windowfocus --sync "$other_window"
  open_first_list "from another window, round $round"
done
kill "$other"
trap - EXIT
kill "$pid"
DRIVE
mkdir -p "$work/data/Quillory/vorlent/Save"
printf 'not a configuration <' > "$work/data/Quillory/vorlent/Save/vorlent.xml"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work" "$rounds"
test -f "$work/data/Quillory/vorlent/Save/vorlent.xml.damaged" || { echo "the damaged configuration was not set aside"; exit 1; }
echo "after the start's notice, and from another window, the first click on a menu title opened its list"
