#!/usr/bin/env bash
# Under a real X server: the sample game started normally plays its opening movie in the window
# (the movie's pictures told by the frame number each carries, in the game's record of the frames it
# showed, in order) with its tone in the sound output, and then shows the title. Escape, and in
# another run a right click, cut the movie short: the title begins long before the movie could have
# ended, in the game's time, and the tone stops with the cut. The sound is taken from SDL's disk
# driver, which writes the mix to a file as it plays.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
run() {
  timeout 300 bash "$(dirname "$0")/with_xvfb.sh" \
    env PYTHONPATH="$here" python3 "$here/movie_run.py" "$program" "$work/$1.json" "$1"
}
run play
# A cut tells only early in the movie (movie_checks.py cut_landed): a drive that once
# saw the movie's pictures too late to cut it so early (a machine busy enough) tries again.
for cut in escape click; do
  for try in 1 2 3; do
    run "$cut"
    PYTHONPATH="$here" python3 "$here/movie_checks.py" landed "$work/$cut.json" && break
  done
done
PYTHONPATH="$here" python3 "$here/movie_checks.py" opening "$work"
echo "the opening movie played its frames in order with its tone, and Escape and a right click cut it short"
