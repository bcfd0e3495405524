#!/usr/bin/env bash
# The sample game under valgrind's memcheck, asked to end by the desktop (SIGTERM) once its first
# scene is drawn: first on SDL's dummy video driver (the software renderer), then, when xvfb-run
# is at hand, in an X server's window (Mesa's GL renderer). Fails when valgrind finds an invalid
# access or a definite leak that scripts/valgrind.supp (the system libraries' own) does not name.
# It takes about a minute, too long for every CI run; run it after changing start-up, shut-down or
# the platform layer:
#
#   cmake --build build --target demo && bash scripts/valgrind-exit.sh [PROGRAM]
#
# PROGRAM defaults to build/demo/vorlent (the game's data lies beside it). Each run's report is
# kept in the folder printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/demo/vorlent}")
[ -x "$program" ] || { echo "no $program: build it with cmake --build build --target demo"; exit 1; }
command -v valgrind > /dev/null || { echo "valgrind is needed"; exit 1; }
# Long enough under valgrind for the window, the first scene and its music to be up.
run_seconds=${VALGRIND_RUN_SECONDS:-20}
work=$(mktemp -d)

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
# drive.sh PROGRAM FOLDER SUPPRESSIONS SECONDS: one run; valgrind's exit code, or 1 when the game
# ended before it was asked to.
set -u
valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --keep-debuginfo=yes --child-silent-after-fork=yes --num-callers=40 --suppressions="$3" \
  --log-file="$2/valgrind.txt" "$1" > "$2/out.txt" 2>&1 &
pid=$!
sleep "$4"
if ! kill -0 "$pid" 2>/dev/null; then echo "the game ended before it was asked to"; exit 1; fi
kill -TERM "$pid"
wait "$pid"
DRIVE

failed=0
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  local status=0
  XDG_DATA_HOME="$work/$name/data" XDG_RUNTIME_DIR="$work/$name" SDL_AUDIODRIVER=dummy "$@" \
    bash "$work/drive.sh" "$program" "$work/$name" "$root/scripts/valgrind.supp" "$run_seconds" || status=$?
  echo "--- $name: exit code $status"
  grep -E "(Invalid|uninitialised|definitely lost in)|LEAK SUMMARY|definitely lost:|indirectly lost:|ERROR SUMMARY" \
    "$work/$name/valgrind.txt" | sed 's/^==[0-9]*== //' || true
  [ "$status" -eq 0 ] || failed=1
}

run dummy env SDL_VIDEODRIVER=dummy
if command -v xvfb-run > /dev/null; then
  run x11 env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1600x900x24"
else
  echo "--- x11: skipped (no xvfb-run)"
fi
echo "reports in $work"
exit "$failed"
