#!/usr/bin/env bash
# Runs every benchmark of a build folder (build/ unless given first), each against its baseline in
# the same run; further arguments go to every benchmark program. The benchmarks of what a player
# sees (start-up, the idle wait, click to frame, a main-loop turn, a redraw) run under
# `xvfb-run -a`, in a window with SDL's opengl renderer; without xvfb-run they run on SDL's dummy
# drivers where that means something, and click to frame says why it is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
shift || true

on_display=" bench_click_to_frame bench_idle bench_main_loop bench_redraw bench_screen_idle bench_startup "
have_xvfb=0
command -v xvfb-run >/dev/null && have_xvfb=1
[ "$have_xvfb" -eq 1 ] || echo "xvfb-run is missing (package xvfb): the display benchmarks run without a display"

for program in "$folder"/bin/bench_*; do
  name=$(basename "$program")
  echo "== $name"
  if [[ "$on_display" == *" $name "* && "$have_xvfb" -eq 1 ]]; then
    xvfb-run -a "$program" "$@"
  else
    "$program" "$@"
  fi
done
