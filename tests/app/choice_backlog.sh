#!/usr/bin/env bash
# Under a real X server, as a player would: in the choice scene the first menu's second answer is
# chosen; on the voiced page that follows, the backlog (the bar's LOG button, live under the next
# menu) shows the page before the choice and the voiced one with its voice button; the voice is
# replayed (the page drawn in the replay colour), then the page before the choice is resumed
# through the game's own box. The story is back before the choice (its page again, the answer
# forgotten): the fourth answer is chosen this time, and the auto save made before the next menu
# holds it. Read back from the window's pixels and the save folder.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: a stroke of each of the backlog's two
# pages (white, the voiced one's in the replay colour while its voice plays), one of the resume
# box's question, and the plates' left parts clear of their texts and of the answer under the
# pointer (the menus open under the click at 640,300): the first menu's first and fourth answers
# (from 119, 88 apart), the second menu's first two (from 71); and the second menu's third answer,
# lit under the pointer once the menu reads its input (after its auto save).
export VORLENT_FRAME_PROBES="upper=408,251 lower=385,482 lower2=292,515 lower3=508,511 lower4=650,511 question=560,246 first=330,160 fourth=330,420 second_first=330,100 second=330,200 third=330,290"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene choice_scene.mes:choice_scene
white() { echo "min($1) > 230"; }
lower='lower lower2 lower3 lower4'
replaying="all(c[2] > 180 and c[0] < 80 and c[1] < 80 for c in ($(echo $lower | tr ' ' ,)))"
# A plate settled over the picture: dark blue where the picture is lighter (its red above 0x38).
plates() { local p; for p; do printf '%s[0] < 0x24 and ' "$p"; done; echo True; }
wait_state message-whole    # the first page revealed
shot before "$2"
mark; click 640 300         # the first menu
wait_frame "$(plates first fourth)"
mark; click 640 247         # its second answer
wait_state message-whole    # the voiced page, revealed
shot voiced "$2"
mark; click 640 300         # the second menu, under which the bar stays live
wait_frame "$(plates second_first second)"
mark; click 901 700         # LOG
wait_frame "$(white upper) and $(white lower)"
shot backlog "$2"
mark; click 67 539          # the voiced page's voice button
wait_frame "$replaying"; keep replay "$2"
since=$seen; wait_frame "all(min(c) > 230 for c in ($(echo $lower | tr ' ' ,)))"   # the voice has ended
mark; click 1044 332        # resume the page before the choice
wait_frame "$(white question)"
mark; click 540 320         # yes
wait_state message-whole
shot resumed "$2"
mark; click 640 300         # the first menu again
wait_frame "$(plates first fourth)"
mark; click 640 424         # its fourth answer this time
wait_state message-whole
mark; click 640 300         # the second menu, which lights the answer under the pointer after its auto save
wait_frame "$(plates second_first second) and third[2] > 0x78 and third[0] < 0x40"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
save="$work/data/Quillory/vorlent/Save"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 600 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" "$save" <<'CHECK'
import os, sys
import save_files
from frame_record import kept_picture
from game_window import read_xwd, white_pixels

work, save = sys.argv[1], sys.argv[2]
shot = {name: read_xwd(os.path.join(work, name + '.xwd'))
        for name in ('before', 'voiced', 'backlog', 'resumed')}
failed = []

def differing(a, b, left, top, right, bottom):
    return sum(1 for y in range(top, bottom, 2) for x in range(left, right, 2)
               if any(abs(p - q) > 24 for p, q in zip(a(x, y), b(x, y))))

# The backlog: the two pages in its lower rows, the voice button on the voiced one only.
rows = [(136, 34 + 208 * r, 976, 234 + 208 * r) for r in (1, 2)]
icons = [(11, 68 + 208 * r, 124, 181 + 208 * r) for r in (1, 2)]
text = [white_pixels(shot['backlog'], *row) for row in rows]
notes = [white_pixels(shot['backlog'], *icon, 160) for icon in icons]
print(f'backlog: text {text}, voice buttons {notes}')
if min(text) < 200 or notes[0] > 0 or notes[1] < 50:
    failed.append('the backlog did not show the two pages with the voice on the voiced one')
# The replay colours the voiced page while its voice plays: strokes across it, in the frame the
# game showed then.
STROKES = [(385, 482), (292, 515), (508, 511), (650, 511)]
during = [kept_picture(os.path.join(work, 'replay.frame'))(*point) for point in STROKES]
print(f'replay: the page\'s strokes {during}')
if not all(c[2] > 180 and c[0] < 80 and c[1] < 80 for c in during):
    failed.append('the voice was not replayed')
# Resumed: the window shows the page before the choice as it was first shown, not the voiced one.
window = (270, 505 + 25, 1120, 505 + 140)
same, other = differing(shot['resumed'], shot['before'], *window), differing(shot['resumed'], shot['voiced'], *window)
print(f'resumed: {same} pixels differ from the page before the choice, {other} from the voiced page')
if same > 100 or other < 500:
    failed.append('the backlog did not go back to the page before the choice')
# The newest auto save (slot 110, file 111) was made before the second menu: the first answer
# is the one chosen after going back (value 3 + 1), the second not made yet.
flags = save_files.byte_flags(os.path.join(save, 'FLAG111'), 10, 2)
print(f'auto save before the second menu: byte flags 10-11 = {flags}')
if flags != [4, 0]:
    failed.append('the answer chosen after going back was not the one saved')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "a choice was made, the backlog replayed a voice and went back before it, and the new answer was saved"
