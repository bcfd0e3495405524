#!/usr/bin/env bash
# Under a real X server: the sample game's movie scene starts the opening's first segment and,
# while it plays, its second segment on the player's other stream. The window shows the first
# segment's pictures (told by their frame numbers, in the game's record of the frames it showed),
# then pictures mixing both at an alpha between (the cross-fade), then only the second segment's
# pictures, looping.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
timeout 300 bash "$(dirname "$0")/with_xvfb.sh" \
  env PYTHONPATH="$here" python3 "$here/movie_run.py" "$program" "$work/fade.json" watch movie_scene.mes:movie_scene
PYTHONPATH="$here" python3 "$here/movie_checks.py" cross-fade "$work/fade.json"
echo "the second segment took over from the first with a cross-fade"
