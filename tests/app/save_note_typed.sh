#!/usr/bin/env bash
# Under a real X server, as a player would: the save screen opened from the message window's bar,
# a card chosen, and its note typed into the note box with the keyboard: ASCII letters, then
# Japanese (typed as text, with no input method running) with a Hangul letter that Shift-JIS has
# no form for, longer than the note takes. The field shows what was typed, up to where the note
# ends; the save made with "yes" holds the note in Shift-JIS, without the Hangul letter, cut at
# 32 bytes on a whole character. Read back from the window's pixels and from the save folder.
# Typed a character at a time, each waited for in the field (the game reports the text its field
# takes), on a keymap that holds every character typed.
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
here="$(dirname "$GAME_DRIVER")"
# plate: the note plate of the third card, black on the save screen. field: the note box's field
# at its right end, dark red. quit_*: the frame of the game's quit box beside its question (the
# note box's field lies where quit_middle is) and at its top.
export VORLENT_FRAME_PROBES="plate=400,390 field=800,330 quit_left=378,315 quit_middle=650,320 quit_top=900,200"
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
# The typed characters no key types get keys of their own, so that the keymap stays as it is
# while the game reads the keys pressed.
python3 "$here/bind_keys.py" "$3$4"
wait_state message-whole   # the first page revealed: a click before would complete it instead
mark
click 613 700        # SAVE
wait_frame "near(plate, (0, 0, 0))"
mark
click 300 340        # the third card (slot 2): its note box opens, with its field
wait_frame "near(field, (42, 14, 20))"   # shown whole: entry opened before the box faded in
shot empty "$2"
# Each character typed alone, and the field waited for to take it before the next: its text as far
# as the note holds it (Shift-JIS, without what it has no form for, up to 32 bytes). One Python
# for the whole text: a loaded machine takes long to start one.
PYTHONPATH="$here" python3 - "$record" "$seen" "$window" "$2" "$3" "$4" <<'TYPE'
import subprocess, sys
import frame_record
record, seen, window, work, ascii_text, japanese = sys.argv[1], int(sys.argv[2]), *sys.argv[3:]
field = ''
for count, character in enumerate(ascii_text + japanese, 1):
    try:
        if len((field + character).encode('cp932')) <= 32:
            field += character
    except UnicodeEncodeError:
        pass
    subprocess.run(['xdotool', 'type', '--window', window, character], check=True)
    seen = frame_record.wait_state(record, seen, 'note-text', field).index
    if count == len(ascii_text):
        frame_record.shot(record, seen, window, f'{work}/ascii.xwd')
frame_record.shot(record, seen, window, f'{work}/typed.xwd')
TYPE
click 540 400        # yes: saved with the note
# The save written (the note box has let go of the clicks by then), the quit tab, then yes in the
# game's own box once it is shown.
PYTHONPATH="$here" python3 - "$2/data/Quillory/vorlent/Save/FLAG000" "${FRAME_WAIT_LIMIT:-90}" <<'SAVED'
import sys, time
import save_files
path, limit = sys.argv[1], float(sys.argv[2])
deadline = time.monotonic() + limit
while True:
    try:
        if save_files.directory_entry(path, 2)[0] == 1:
            break
    except (OSError, ValueError):
        pass
    if time.monotonic() > deadline:
        sys.exit(f'waited {limit:.0f} s for slot 2 saved in {path}')
    time.sleep(0.1)
SAVED
mark
click 1212 698
frame='(0x1E, 0x2A, 0x48)'
wait_frame "near(quit_left, $frame) and near(quit_middle, $frame) and near(quit_top, $frame)"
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
