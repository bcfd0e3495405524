#!/usr/bin/env bash
# Under a real X server, as a player would: the game starts at its title; the title's settings item
# opens the settings, where the player turns "auto advance after a choice" off and leaves; back at
# the title a new game is started and played to the message window, whose CONFIG button opens the
# settings again, showing the switch off; the game is quit through its own box. Read back from the
# window's pixels and from the user configuration the game wrote.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: the settings page's switches of
# character-wise display (on throughout: gold once the page has faded in) and of auto advance after
# a choice, and the frame of the game's own quit box.
export VORLENT_FRAME_PROBES="charwise=522,160 choiceauto=522,292 box=378,315"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
page_shown="near(charwise, (0xCB, 0xA2, 0x57), 2)"   # the settings page faded in
start_game "$1" "$2/out.txt"
wait_for_title "$2"
shot title "$2"
mark; click 711 683        # the title's settings item
wait_frame "$page_shown"
shot settings_from_title "$2"
mark; click 535 287        # auto advance after a choice: on -> off
wait_frame "choiceauto[0] < 90 and choiceauto[2] > choiceauto[0]"
shot switched "$2"
click 1093 698             # leave the settings
wait_for_title "$2"
shot title_again "$2"
click 245 683              # new game: the evening hill, which waits for the player
wait_noted input-wait
click 640 300              # on to the save that is loaded straight back, which waits again
wait_noted input-wait
mark; click 640 300        # on to the message scene
wait_state message-whole 100
mark; click 1093 699       # the window's CONFIG button
wait_frame "$page_shown"
shot settings_in_game "$2"
mark; click 1213 698       # the quit tab, then yes in the game's own box
wait_frame "near(box, (0x1E, 0x2A, 0x48), 1)"
click 540 320
wait_for_end
trap - EXIT
DRIVE
# A limit for a drive that hangs (within the test's 900 s): on two cores shared with other tests
# and a CPU load the whole tour has taken six minutes.
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" "$work/data/Quillory/vorlent/Save/vorlent.xml" <<'CHECK'
import os, re, sys
from game_window import read_xwd, title_items_without_caption

work, config = sys.argv[1], sys.argv[2]
shots = {name: read_xwd(os.path.join(work, name + '.xwd'))
         for name in ('title', 'settings_from_title', 'switched', 'title_again', 'settings_in_game')}
failed = []

# The title: the captions of its six main items stand light on their plates along the bottom.
for name in ('title', 'title_again'):
    dark = title_items_without_caption(shots[name])
    if dark:
        failed.append(f'{name}: no caption on the items at x {dark}')

# The switches of the page: gold while on, dark blue while off. Character-wise display, at
# (516, 140), stays on and tells the page is there; auto advance after a choice, at (516, 272), is
# turned off.
def switch_on(shot, y):
    r, g, b = shot(522, y + 20)
    return r > 150 and r > b + 60
def switch_off(shot, y):
    r, g, b = shot(522, y + 20)
    return r < 90 and b > r
for name in ('settings_from_title', 'switched', 'settings_in_game'):
    if not switch_on(shots[name], 140):
        failed.append(f'{name}: no settings page (character-wise display shows {shots[name](522, 160)})')
checks = {'settings_from_title': switch_on, 'switched': switch_off, 'settings_in_game': switch_off}
for name, check in checks.items():
    if not check(shots[name], 272):
        failed.append(f'{name}: the switch shows {shots[name](522, 292)}')

# What the game wrote: the switch off, the other switches of the page untouched.
# The file holds one element per settings group at its top (Config, and the sample's own), in
# Shift-JIS, with element names that XML parsers refuse ("00"): read by the element names.
text = open(config, 'rb').read().decode('cp932')
def value(path):
    found = re.search(r'<Config>.*?' + r'\s*'.join(f'<{name}>' for name in path.split('/')) + r'\s*([^<]*)<', text, re.S)
    return found.group(1).strip() if found else None
if value('AutoContinue/Enable') != '0':
    failed.append(f"AutoContinue/Enable is {value('AutoContinue/Enable')!r} in vorlent.xml")
if value('SkipContinue/Enable') not in (None, '1'):
    failed.append(f"SkipContinue/Enable is {value('SkipContinue/Enable')!r} in vorlent.xml")
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "title -> settings (switch turned off, left) -> title -> new game -> settings from the window: the switch stays off, in the picture and in vorlent.xml"
