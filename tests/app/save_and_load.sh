#!/usr/bin/env bash
# Under a real X server, as a player would: the message scene played to the page that remembers
# (its second line is there only while the flag that the skipped passage set holds), saved through
# the bar's save screen into the third card with a typed note, the game quit through its own box;
# started again (a new game), the bar's load screen shows the card with the saved picture, its date
# and note, and loading it brings back that page with its flag. The notebook button stays unusable
# throughout: the sample has no notebook. Read back from the window's pixels and from the save
# folder's files.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: the first card's empty picture on the save
# and load screens (its colour once the screen has faded in), the note box's field and the place
# of its caret after six characters, and the frame of the game's own boxes (the quit and load
# questions).
export VORLENT_FRAME_PROBES="card=120,212 field=700,328 caret=483,328 box=378,315"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 the run: save or load.
source "$GAME_DRIVER"
start_game "$1" "$2/$3.txt" --scene message_scene.mes:message_scene
screen_shown="near(card, (0x1F, 0x22, 0x2A), 2)"   # the save or load screen faded in
box_shown="near(box, (0x1E, 0x2A, 0x48), 1)"       # a question box faded in
wait_state message-whole 100    # the first page revealed
if [ "$3" = save ]; then
  # Three pages by click; the third click brings the passages that go on by themselves (auto,
  # then skip) up to the page that remembers (107), which waits.
  for page in 101 102 103; do
    mark; click 700 300
    wait_state message-whole "$page"
  done
  since=$seen; wait_state message-whole 107
  shot remembered "$2"
  mark; click 613 700             # SAVE
  wait_frame "$screen_shown"
  mark; click 300 340             # the third card (slot 2): the note box, its entry open
  wait_frame "near(field, (0x2A, 0x0E, 0x14), 2)"
  mark
  xdotool type --window "$window" --delay 60 "Hill 3"
  wait_frame "near(caret, (0xFF, 0xFF, 0xFF), 2)"   # the caret after the sixth character
  date +%s > "$2/saved_at"
  mark; click 540 400             # yes: saved with the note, the box gone
  wait_frame "near(field, (0x09, 0x0C, 0x16), 2)"
  shot saved "$2"
  mark; click 1212 698            # the quit tab, then yes in the game's own box
  wait_frame "$box_shown"
  click 540 320
  wait_for_end
else
  shot fresh "$2"
  mark; click 661 700             # LOAD
  wait_frame "$screen_shown"
  shot load_screen "$2"
  mark; click 300 340             # the third card, then yes
  wait_frame "$box_shown"
  mark; click 540 320
  wait_state message-whole 107    # the page that remembers again, revealed
  shot loaded "$2"
  kill -TERM "$pid"
  wait "$pid" || true
fi
trap - EXIT
DRIVE
for run in save load; do
  # A limit for a run that hangs (both within the test's 900 s), not the time it takes.
  XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 420 \
    bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work" "$run"
  no_script_errors "$work/$run.txt" "$run"
done
PYTHONPATH="$here" python3 - "$work" "$work/data/Quillory/vorlent/Save" <<'CHECK'
import os, struct, sys, time
from game_window import read_xwd, white_pixels

work, save = sys.argv[1], sys.argv[2]
failed = []
shots = {name: read_xwd(os.path.join(work, name + '.xwd')) for name in ('remembered', 'fresh', 'load_screen', 'loaded')}

# The card of slot 2 (third card, top row 0) on the load screen: its picture is the thumbnail file
# of file number 3, pixel for pixel, from (26, 288).
thumbnail = open(os.path.join(save, 'thm003'), 'rb').read()
if len(thumbnail) != 192 * 108 * 4:
    failed.append(f'thm003 holds {len(thumbnail)} bytes')
else:
    card = shots['load_screen']
    off = sum(1 for y in range(108) for x in range(192)
              if any(abs(a - b) > 2 for a, b in zip(card(26 + x, 288 + y),
                                                    thumbnail[(y * 192 + x) * 4 + 2::-1][:3])))
    if off:
        failed.append(f'{off} pixels of the card differ from its thumbnail')

# Its date: the directory entry in flag file 0 (the last 5693 bytes) holds the time the save was
# made, and the card shows digits where an empty card shows none.
flag0 = open(os.path.join(save, 'FLAG000'), 'rb').read()
entry = flag0[len(flag0) - 5693 + 2 * 47:][:47]
used, year, month, day, hour, minute, second = struct.unpack('<B6H', entry[:13])
saved_at = time.localtime(int(open(os.path.join(work, 'saved_at')).read()))
stamp = time.mktime((year, month, day, hour, minute, second, 0, 0, -1))
if used != 1 or abs(stamp - time.mktime(saved_at)) > 10:
    failed.append(f'entry 2: used {used}, {year}-{month}-{day} {hour}:{minute}:{second}')
if entry[13:13 + 7] != b'Hill 3\0':
    failed.append(f'entry 2 note {entry[13:47]!r}')
digits = white_pixels(shots['load_screen'], 283, 279 + 20, 440, 279 + 40, 150)
empty = white_pixels(shots['load_screen'], 283 + 568, 279 + 20, 440 + 568, 279 + 40, 150)
if digits < 40 or empty > 0:
    failed.append(f'date digits: {digits} light pixels on the card, {empty} on the empty one')

# The restored game: the page that remembers shows its second line only with the flag set on the
# way to it, which the loaded game has from the save alone; the page has no speaker, where the new
# game's first page names one. The notebook button's caption stays dim (unusable) on every page.
SECOND_LINE_TOP = 505 + 66 + 34  # the window at y 505, its text from 66 within it, lines 34 apart
# The bar's buttons stand 48 apart from x 591, y 682, each 44 by 36; a usable one's caption is
# light, an unusable one's dim. The settings button, always usable, shows the check sees captions.
bar_caption = lambda shot, button: white_pixels(shot, 591 + 48 * button + 3, 690, 591 + 48 * button + 43, 710, 180)
note = lambda shot: bar_caption(shot, 11)
settings = lambda shot: bar_caption(shot, 10)
second_line = lambda shot: white_pixels(shot, 280, SECOND_LINE_TOP, 800, SECOND_LINE_TOP + 28)
name = lambda shot: white_pixels(shot, 270, 505 + 25, 560, 505 + 62)
print(f"settings caption: {settings(shots['fresh'])} light pixels new; "
      f"notebook caption: {note(shots['remembered'])} light pixels saved, {note(shots['fresh'])} new, "
      f"{note(shots['loaded'])} loaded; second line: {second_line(shots['remembered'])} saved, "
      f"{second_line(shots['loaded'])} loaded; name line: {name(shots['fresh'])} new, {name(shots['loaded'])} loaded")
if any(settings(shots[shot]) < 20 for shot in ('remembered', 'fresh', 'loaded')):
    failed.append('the usable settings button shows no light caption where the check looks')
if any(note(shots[shot]) > 0 for shot in ('remembered', 'fresh', 'loaded')):
    failed.append('the notebook button is usable, though the game has no notebook')
if second_line(shots['remembered']) < 100 or second_line(shots['loaded']) < 100:
    failed.append('the flag set on the way to the page was not restored')
if name(shots['fresh']) < 100 or name(shots['loaded']) > 0:
    failed.append('the loaded game is not at the page that remembers')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "saved through the screen, quit, started again and loaded: the card's picture, date and note, and the game's flags came back"
