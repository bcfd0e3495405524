#!/usr/bin/env bash
# Under a real X server, as a player would: the save screen opened from the message window's bar,
# a card chosen, and its note typed into the note box with the keyboard: ASCII letters, then
# Japanese (typed as text, with no input method running) with a Hangul letter that Shift-JIS has
# no form for, longer than the note takes. The field shows what was typed, up to where the note
# ends; the save made with "yes" holds the note in Shift-JIS, without the Hangul letter, cut at
# 32 bytes on a whole character. Read back from the window's pixels and from the save folder.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
typed_ascii='Hill '
typed_japanese='港の見え한る丘にて夕暮れを待つ日々'
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 and $4 the ASCII and the Japanese text typed.
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
# shown NAME X Y R G B: within 20 s the game's pixel (X, Y) has the colour (R, G B); the last look
# is kept as the shot NAME.
shown() {
  for _ in $(seq 1 40); do
    shot "$1" "$2"
    PYTHONPATH="$here" python3 -c "
import sys
from game_window import near, read_xwd
sys.exit(0 if near(read_xwd('$2/$1.xwd')($3, $4), ($5, $6, $7)) else 1)" && return 0
    sleep 0.5
  done
  echo "$1: not shown"
  exit 1
}
here="$(dirname "$GAME_DRIVER")"
sleep 4              # the first page revealed
click 613 700        # SAVE
shown save_screen "$2" 400 390 0 0 0      # the note plate of the third card
sleep 0.5
click 300 340        # the third card (slot 2): its note box opens, with its field
shown empty "$2" 800 330 42 14 20
xdotool type --window "$window" --delay 80 "$3"
sleep 0.5
shot ascii "$2"
xdotool type --window "$window" --delay 80 "$4"
sleep 1
shot typed "$2"
click 540 400        # yes: saved with the note
sleep 2
click 1212 698       # the quit tab, then yes in the game's own box
sleep 1.5
click 540 320
wait_for_end
trap - EXIT
DRIVE
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 300 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work" "$typed_ascii" "$typed_japanese"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" "$work/data/Quillory/vorlent/Save/FLAG000" "$typed_ascii" "$typed_japanese" <<'CHECK'
import os, sys
import save_files
from game_window import white_pixels, read_xwd

work, flags, ascii_text, japanese = sys.argv[1:5]
shots = {name: read_xwd(os.path.join(work, name + '.xwd')) for name in ('empty', 'ascii', 'typed')}
failed = []

# The note: what Shift-JIS can hold of the typed text, cut before the character that would pass
# 32 bytes.
expected = b''
for character in ascii_text + japanese:
    try:
        encoded = character.encode('cp932')
    except UnicodeEncodeError:
        continue
    if len(expected) + len(encoded) > 32:
        break
    expected += encoded
used, _, note = save_files.directory_entry(flags, 2)
if used != 1 or note != expected:
    failed.append(f'slot 2: used {used}, note {note.decode("cp932", "replace")!r} ({len(note)} bytes), '
                  f'expected {expected.decode("cp932")!r} ({len(expected)} bytes)')

# The field (from x 410, 24 pixels high from y 316): a one-byte character takes 12 pixels, a
# two-byte one 24. Each character typed stands light in its own cell; past the last one that fits
# (and its caret) the field stays dark.
def light(shot, left, right):
    return white_pixels(shot, left, 316, right, 340, 150)
if light(shots['empty'], 414, 805) > 0:  # past the caret, which blinks at the start
    failed.append('the field of the empty slot is not empty')
cells = []
at = 410
for character in expected.decode('cp932'):
    width = 12 * len(character.encode('cp932'))
    cells.append((character, at, at + width))
    at += width
for name, count in (('ascii', len(ascii_text)), ('typed', len(cells))):
    dark = [character for character, left, right in cells[:count] if character != ' ' and light(shots[name], left, right) < 8]
    if dark:
        failed.append(f'{name}: nothing drawn for {"".join(dark)!r}')
beyond = light(shots['typed'], at + 4, 805)
if beyond:
    failed.append(f'typed: {beyond} light pixels past the note\'s end at x {at}')
print(f'note {note.decode("cp932")!r} ({len(note)} bytes)')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "a note typed in ASCII and Japanese was shown in the field and saved in Shift-JIS, cut at 32 bytes on a whole character"
