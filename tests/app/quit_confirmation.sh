#!/usr/bin/env bash
# Under a real X server: Alt+F4 asks whether to end the game, and a yes ends it by itself,
# cleanly, after it kept the read-already record. Where the desktop can show the question box
# (an X server with its fonts), the test answers it with Enter; where it cannot, the question
# goes to standard error and its default answer, yes, is taken.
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
"$1" > "$2/out.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlent$' | head -1)
sleep 1
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+F4
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  box=$(xdotool search --onlyvisible --name '^Vorlent$' 2>/dev/null | grep -v "^$main\$" | head -1 || true)
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" key --window "$box" Return || true
  fi
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the game did not end after the quit was confirmed"; exit 1; fi
wait "$pid" || { echo "exit code $?"; cat "$2/out.txt"; exit 1; }
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 60 \
  xvfb-run -a -s "-screen 0 1600x900x24" bash "$work/drive.sh" "$program" "$work"
if grep -q '\.mes(' "$work/out.txt"; then echo "script errors were reported:"; cat "$work/out.txt"; exit 1; fi
test -f "$work/data/Quillory/vorlent/Save/onemes.dat" || { echo "the read-already record was not kept"; exit 1; }
echo "Alt+F4 asked, and the confirmed quit ended the game cleanly"
