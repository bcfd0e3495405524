#!/usr/bin/env bash
# The real program under SDL's dummy video driver: it starts, keeps a second copy out, and on
# the desktop's request to end (SIGTERM) shuts down in order, writing the player's configuration.
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'kill -9 "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work"

here="$(cd "$(dirname "$0")" && pwd)"
VORLENT_FRAME_RECORD="$work/frames" "$program" > "$work/out.txt" 2>&1 &
pid=$!
# Running once its first picture is shown (its handlers are in place by then).
PYTHONPATH="$here" python3 "$here/frame_record.py" next "$work/frames" -1 > /dev/null ||
  { echo "no picture was shown"; cat "$work/out.txt"; exit 1; }
kill -0 "$pid" || { echo "the program ended by itself:"; cat "$work/out.txt"; exit 1; }

# A second copy on the same save folder ends at once, silently, also when it was started with a
# runtime folder of its own.
for runtime in "$work" "$work/other-runtime"; do
  mkdir -p "$runtime"
  XDG_RUNTIME_DIR="$runtime" timeout 10 "$program" > "$work/second.txt" 2>&1 || { echo "second copy failed: $?"; exit 1; }
  [ ! -s "$work/second.txt" ] || { echo "second copy printed:"; cat "$work/second.txt"; exit 1; }
done

kill -TERM "$pid"
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the program did not end"; exit 1; fi
wait "$pid" || { echo "exit code $?"; cat "$work/out.txt"; exit 1; }
test -f "$work/data/Quillory/vorlent/Save/vorlent.xml" || { echo "no configuration written"; exit 1; }

# A preview start that names a script the game does not have ends the start with a message and a
# failure status; an incomplete option is refused before anything starts.
status=0
timeout 20 "$program" --scene missing.mes:somewhere > "$work/preview.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || { echo "preview of a missing script: exit status $status"; cat "$work/preview.txt"; exit 1; }
grep -q "no script missing.mes" "$work/preview.txt" || { echo "preview message:"; cat "$work/preview.txt"; exit 1; }
status=0
timeout 20 "$program" --scene > "$work/preview.txt" 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "incomplete preview option: exit status $status"; cat "$work/preview.txt"; exit 1; }
echo "started, kept a second copy out, shut down cleanly, and refused a preview it could not start"
