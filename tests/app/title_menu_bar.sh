#!/usr/bin/env bash
# Under a real X server, as a player would: at the title, before any settings page has been
# opened, the menu bar shows 環境設定 offered (not greyed) before the player touches it, and it
# opens the settings page over the title; leaving the page returns to the title. Read back from
# the command the menu delivered and the pixels.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# The settings page's switch of character-wise display: gold once the page has faded in.
export VORLENT_FRAME_PROBES="charwise=522,160"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt"
wait_for_title "$2"
xwd -silent -id "$window" > "$2/band.xwd"   # the band as the title first shows it
# The menu bar's items in order: 終了, ウィンドウ, メッセージ, 環境設定, ヘルプ; from the first, Left
# twice reaches 環境設定 (a greyed item is passed over, and the command never comes).
xdotool key --window "$window" --delay 150 F10 Left Left Return
wait_state menu-chosen 40009
wait_frame "near(charwise, (0xCB, 0xA2, 0x57), 2)"
shot settings "$2"
click 1093 698             # leave the settings
wait_for_title "$2"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
# Each frame drawn in part is checked against the same frame drawn whole.
export VORLENT_CHECK_PARTIAL_FRAMES=1
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
whole_frames_match "$work/out.txt.frames" "the title"
PYTHONPATH="$here" python3 - "$work/settings.xwd" "$work/band.xwd" <<'CHECK'
import sys
from game_window import read_window, read_xwd
# 環境設定's caption in the band (the fourth title, x 263-324): drawn dark when offered, light grey
# when greyed (a greyed caption leaves about 60 dark pixels of its outline, an offered one 300).
width, height, band = read_window(sys.argv[2])
dark = sum(1 for y in range(height - 720) for x in range(263, 325) if min(band(x, y)) < 100)
if dark < 150:
    sys.exit(f"the band shows 環境設定 greyed at the title ({dark} dark pixels in its caption)")
r, g, b = read_xwd(sys.argv[1])(522, 160)
if not (r > 150 and r > b + 60):
    sys.exit(f'no settings page over the title (the character-wise switch shows {(r, g, b)})')
CHECK
echo "the menu bar's 環境設定 opened the settings at the title"
