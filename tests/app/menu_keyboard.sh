#!/usr/bin/env bash
# Under a real X server: the menu reached with the keyboard (F10, right twice to the message
# menu, down to its first item, Enter) delivers its command, which switches read-skip on.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
set -eu
start_game "$1" "$2/out.txt"
xdotool key --window "$window" --delay 200 F10 Right Right Down Return
# The menu reports the command it delivered; the game handles it before the end asked next.
wait_state menu-chosen
kill -TERM "$pid"
wait "$pid"
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 300 \
  bash "$here/with_xvfb.sh" --screen 1600x900x24 bash "$work/drive.sh" "$program" "$work"
config="$work/data/Quillory/vorlent/Save/vorlent.xml"
grep -q "<OneMes>1</OneMes>" "$config" || { echo "the command did not arrive:"; cat "$config"; exit 1; }
echo "the menu item chosen with the keyboard delivered its command"
