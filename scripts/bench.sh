#!/usr/bin/env bash
# Runs every benchmark of a build folder (build/ unless given first), each against its baseline in
# the same run; further arguments go to every benchmark program (--benchmark_repetitions=N sets
# its number of interleaved rounds). The benchmarks of what a player sees (start-up, the idle
# wait, click to frame, a pointer's motion over the exploration screen, a main-loop turn, a
# redraw) run under `xvfb-run -a`, in a window with SDL's opengl renderer; without xvfb-run they
# run on SDL's dummy drivers where that means something, and those that need a display say why
# they are skipped. At the end every program's closing table is printed again, one after the
# other, so that the whole run's figures and verdicts can be read in one place.
set -uo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
shift || true

on_display=" bench_area_hover bench_click_to_frame bench_idle bench_main_loop bench_redraw bench_screen_idle bench_startup "
have_xvfb=0
command -v xvfb-run >/dev/null && have_xvfb=1
[ "$have_xvfb" -eq 1 ] || echo "xvfb-run is missing (package xvfb): the display benchmarks run without a display"

outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
started=$SECONDS
status=0
for program in "$folder"/bin/bench_*; do
  name=$(basename "$program")
  echo "== $name"
  from=$SECONDS
  if [[ "$on_display" == *" $name "* && "$have_xvfb" -eq 1 ]]; then
    xvfb-run -a "$program" "$@" | tee "$outputs/$name"
  else
    "$program" "$@" | tee "$outputs/$name"
  fi
  result=$?
  echo "$((SECONDS - from)) s" >"$outputs/$name.seconds"
  if [ "$result" -ne 0 ]; then
    echo "$name ended with status $result" | tee -a "$outputs/$name"
    status=1
  fi
done

echo
echo "== Summary: every program's engine against its baseline ($((SECONDS - started)) s in all)"
# The rule the verdicts follow, the same in every table: said once here.
grep -h -m 1 '^Verdict rule:' "$outputs"/bench_* | head -n 1
for program in "$folder"/bin/bench_*; do
  name=$(basename "$program")
  echo
  echo "$name ($(cat "$outputs/$name.seconds")):"
  # The closing table runs from its heading to the end of the program's output.
  if ! sed -n '/^Engine against baseline/,$p' "$outputs/$name" | grep -v '^Verdict rule:' | grep .; then
    echo "  no table: $(tail -n 1 "$outputs/$name")"
  fi
done
exit "$status"
