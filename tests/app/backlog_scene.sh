#!/usr/bin/env bash
# Under a real X server, as a player would: the message scene read to its third page, the backlog
# opened from the bar's LOG button shows the three pages with voice buttons on the two voiced
# ones; a click on the first page's voice button replays its voice, the page drawn in the replay
# colour while it plays and white again after; the second page's resume button, confirmed in the
# game's own box, jumps back to that page, whose name and text come back as they were first
# shown, and the shared flags are written into flag file 0 on the way. Read back from the
# window's pixels and the save folder.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: strokes across the first logged page's text
# and one of the third's (white in the backlog, the first page's in the replay colour while its
# voice plays), and a stroke of the confirmation box's question.
export VORLENT_FRAME_PROBES="first=290,91 first2=405,82 first3=515,88 first4=624,87 first5=733,100 third=460,501 question=560,246"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder, $3 the save folder.
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene message_scene.mes:message_scene
white() { echo "min($1) > 230"; }
first='first first2 first3 first4 first5'
replaying="all(c[2] > 180 and c[0] < 80 and c[1] < 80 for c in ($(echo $first | tr ' ' ,)))"
wait_state message-whole    # the traveller's page revealed
mark; click 700 300
wait_state message-whole    # the gatekeeper's page
shot page2 "$2"
mark; click 700 300
wait_state message-whole    # the narration, two lines
shot page3 "$2"
mark; click 901 700         # LOG
wait_frame "$(white first) and $(white third)"
shot backlog "$2"
mark; click 67 124          # the first page's voice button
wait_frame "$replaying"; keep replay "$2"
since=$seen; wait_frame "all(min(c) > 230 for c in ($(echo $first | tr ' ' ,)))"   # the voice (3 s) has ended
keep replayed "$2"
shot replayed "$2"
stat -c %Y "$3/FLAG000" > "$2/flags_before"
# A later write shows in the file's time in seconds once the second has turned.
while [ "$(date +%s)" -le "$(cat "$2/flags_before")" ]; do sleep 0.05; done
mark; click 1045 333        # the second page's resume button
wait_frame "$(white question)"
shot confirm "$2"
mark; click 540 320         # yes
wait_state message-whole    # the gatekeeper's page again, revealed
shot jumped "$2"
stat -c %Y "$3/FLAG000" > "$2/flags_after"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE
save="$work/data/Quillory/vorlent/Save"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 300 \
  bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work" "$save"
no_script_errors "$work/out.txt"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import os, sys
from frame_record import kept_picture
from game_window import read_xwd, white_pixels

work = sys.argv[1]
shot = {name: read_xwd(os.path.join(work, name + '.xwd'))
        for name in ('page2', 'page3', 'backlog', 'replayed', 'confirm', 'jumped')}
failed = []

def blue_pixels(pixel, left, top, right, bottom):
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if (lambda r, g, b: b > 180 and r < 80 and g < 80)(*pixel(x, y)))

# The backlog: each row's text from x 136; voice buttons (light note and caption on a dark disc)
# on the two voiced rows, none on the narration's.
rows = [(136, 34 + 208 * r, 976, 234 + 208 * r) for r in range(3)]
icons = [(11, 68 + 208 * r, 124, 181 + 208 * r) for r in range(3)]
text = [white_pixels(shot['backlog'], *row) for row in rows]
notes = [white_pixels(shot['backlog'], *icon, 160) for icon in icons]
print(f'backlog: text {text}, voice buttons {notes}')
if min(text) < 200:
    failed.append('a page is missing from the backlog')
if notes[0] < 50 or notes[1] < 50 or notes[2] > 0:
    failed.append('the voice buttons are not on the voiced pages only')

# The replay: the first row in the replay colour while the voice plays (strokes across it, in the
# frame the game showed then), white again after.
STROKES = [(290, 91), (405, 82), (515, 88), (624, 87), (733, 100)]
replay_blue = lambda c: c[2] > 180 and c[0] < 80 and c[1] < 80
during = [kept_picture(os.path.join(work, 'replay.frame'))(*point) for point in STROKES]
after = [kept_picture(os.path.join(work, 'replayed.frame'))(*point) for point in STROKES]
replayed = blue_pixels(shot['replayed'], *rows[0])
print(f'replay: the row\'s strokes {during} while it plays, {after} and {replayed} replay-coloured pixels after')
if (not all(replay_blue(c) for c in during) or any(replay_blue(c) for c in after) or replayed > 0
        or white_pixels(shot['replayed'], *rows[0]) < 200):
    failed.append('the replay was not shown')

# The confirmation box over the backlog, then the gatekeeper's page as it was first shown.
box = white_pixels(shot['confirm'], 420, 220, 860, 270)
print(f'confirmation: {box} light pixels of its question')
if box < 100:
    failed.append('no confirmation was asked')
window = (270, 505 + 25, 1120, 505 + 140)
def differing(a, b):
    return sum(1 for y in range(window[1], window[3]) for x in range(window[0], window[2])
               if any(abs(p - q) > 24 for p, q in zip(a(x, y), b(x, y))))
same, other = differing(shot['jumped'], shot['page2']), differing(shot['jumped'], shot['page3'])
print(f'after the jump: {same} pixels differ from the gatekeeper\'s page, {other} from the narration')
if same > 200 or other < 2000:
    failed.append('the jump did not come back to the gatekeeper\'s page')

before = int(open(os.path.join(work, 'flags_before')).read() or 0)
after = int(open(os.path.join(work, 'flags_after')).read() or 0)
print(f'flag file 0 written at {before}, then at {after}')
if after <= before:
    failed.append('the shared flags were not written on the jump')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "the backlog showed the pages, replayed a voice and jumped back to a logged page"
