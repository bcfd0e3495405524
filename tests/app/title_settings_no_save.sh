#!/usr/bin/env bash
# Under a real X server, as a player would: at the title no game is under way, so the settings
# reached from the title's settings item offer no save. The player clicks the save tab there and
# then leaves the settings: the save screen never opens (no frame shows it) and no save is written.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: the settings page's switch of
# character-wise display (gold once the page has faded in) and the first card of the save screen
# (its colour once the screen has faded in).
export VORLENT_FRAME_PROBES="charwise=522,160 card=120,212"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt"
wait_for_title "$2"
mark; click 711 683        # the title's settings item
wait_frame "near(charwise, (0xCB, 0xA2, 0x57), 2)"
mark; echo "$since" > "$2/save_tab_clicked"
click 246 698              # the save tab
click 1093 698             # leave the settings (the leave tab of any system screen)
# Back at the title; when not (a save screen took the clicks), the checks tell what was shown.
( wait_for_title "$2" ) || touch "$2/no_title"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
# A limit for a drive that hangs (within the test's 900 s), not the time it takes.
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 420 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" "$work/data/Quillory/vorlent/Save" <<'CHECK'
import os, sys
import frame_record

work, save = sys.argv[1], sys.argv[2]
record = os.path.join(work, 'out.txt.frames')
since = int(open(os.path.join(work, 'save_tab_clicked')).read())
failed = []
shown = [frame.number for frame in frame_record.frames(record, since)
         if frame.colours.get('card') and frame_record.near(frame.colours['card'], (0x1F, 0x22, 0x2A), 2)]
if shown:
    failed.append(f'the save screen opened from the title (frames {shown[:3]}...)')
if os.path.exists(os.path.join(work, 'no_title')):
    failed.append('leaving the settings did not bring back the title')
# A player's slot is file number 1 and up; the title's start writes file number 0 only.
written = sorted(name for name in os.listdir(save) if name[-3:].isdigit() and not name.endswith('000'))
if written:
    failed.append(f'save files written: {written}')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "title -> settings -> save tab: greyed, no save screen, no save written"
