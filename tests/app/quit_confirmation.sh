#!/usr/bin/env bash
# Under a real X server: Alt+F4 asks whether to end the game, and a yes ends it by itself,
# cleanly, after it kept the read-already record; so it does while the menu bar is highlighted
# (after F10, or after a click on a menu title and Escape). The test answers the question box
# with Enter.
set -euo pipefail
program="$1"
if ! command -v xvfb-run > /dev/null || ! command -v xdotool > /dev/null; then
  echo "xvfb-run and xdotool are needed"; exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $3: what is done to the menu bar before Alt+F4.
"$1" > "$2/out.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlent$' | head -1)
sleep 1
xdotool windowfocus --sync "$main"
case "$3" in
  idle) ;;
  f10) xdotool key --window "$main" F10 ;;
  title) # the first title of the band at the window's top, then Escape closes its list
    xdotool mousemove --window "$main" 12 10 click 1
    sleep 0.2
    xdotool key --window "$main" Escape ;;
esac
sleep 0.2
xdotool key --window "$main" alt+F4
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  # The box carries the game's title. xdotool's search by name does not list it; a search by
  # class lists every window.
  box=""
  for window in $(xdotool search --class '' 2>/dev/null || true); do
    if [ "$window" != "$main" ] && [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = Vorlent ]; then
      box=$window
      break
    fi
  done
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" key --window "$box" Return || true
  fi
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "$3: the game did not end after the quit was confirmed"; exit 1; fi
wait "$pid" || { echo "$3: exit code $?"; cat "$2/out.txt"; exit 1; }
trap - EXIT
DRIVE
for bar in idle f10 title; do
  mkdir -p "$work/$bar"
  XDG_DATA_HOME="$work/$bar/data" XDG_RUNTIME_DIR="$work" timeout 60 \
    xvfb-run -a -s "-screen 0 1600x900x24" bash "$work/drive.sh" "$program" "$work/$bar" "$bar"
  if grep -q '\.mes(' "$work/$bar/out.txt"; then echo "$bar: script errors were reported:"; cat "$work/$bar/out.txt"; exit 1; fi
  if grep -q 'ゲームを終了しますか' "$work/$bar/out.txt"; then echo "$bar: the question went to standard error, not to a box"; exit 1; fi
  test -f "$work/$bar/data/Quillory/vorlent/Save/onemes.dat" || { echo "$bar: the read-already record was not kept"; exit 1; }
done
echo "Alt+F4 asked, with the menu bar idle and highlighted, and the confirmed quit ended the game cleanly"
