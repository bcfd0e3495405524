#!/usr/bin/env bash
# Under a real X server: the menu reached with the keyboard (F10, right twice to the message
# menu, down to its first item, Enter) delivers its command, which switches read-skip on.
set -euo pipefail
program="$1"
if ! command -v xvfb-run > /dev/null || ! command -v xdotool > /dev/null; then
  echo "xvfb-run and xdotool are needed"; exit 1
fi
work=$(mktemp -d)
export GAME_DRIVER="$(cd "$(dirname "$0")" && pwd)/game_driver.sh"
trap 'rm -rf "$work"' EXIT
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
set -eu
"$1" > "$2/out.txt" 2>&1 &
pid=$!
# Only a mapped window can take the focus: wait until it is shown, not just made.
window=$(shown_window)
xdotool windowfocus --sync "$window"
sleep 0.5
for key in F10 Right Right Down Return; do
  xdotool key --window "$window" "$key"
  sleep 0.2
done
sleep 0.5
kill -TERM "$pid"
wait "$pid"
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 60 \
  xvfb-run -a -s "-screen 0 1600x900x24" bash "$work/drive.sh" "$program" "$work"
config="$work/data/Quillory/vorlent/Save/vorlent.xml"
grep -q "<OneMes>1</OneMes>" "$config" || { echo "the command did not arrive:"; cat "$config"; exit 1; }
echo "the menu item chosen with the keyboard delivered its command"
