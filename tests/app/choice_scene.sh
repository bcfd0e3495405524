#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's choice scene. Each page waits for the
# player in the message window: its click prompt shows once the page is whole, never while it
# reveals (the voiced page neither), and a quick click goes on to the menu. On the first page a
# click on the bar's quick save button saves and leaves the page waiting. The first menu shows
# four plates and the next-page plate, which turns to the fifth answer under the previous-page
# plate; the fifth is chosen. In the second menu a click on the grey answer chooses nothing, then
# the third answer is chosen; in the third menu the second. From the last page the menus' plate
# that asks where to goes back two choices and forward again to the last page. Read back from
# the window's pixels (the plates where the layout puts them, the pages before and after going
# back and forward), from the frames the game showed (the prompt) and from the saves: the quick
# save, the auto saves the menus made before each choice and the one the scene made at its end
# (the flags each choice wrote).
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: the plates' left parts, clear of their texts
# and of the answer under the pointer (each menu opens under the click at 640,300), at the heights
# the menus put them: the first menu's first and fourth answers and its next-page plate (119-198,
# 383-462, 471-550), the room its previous-page plate takes on the second page (31-110); the
# second menu's first answer and its plate that asks where to (71-150, 335-414); the third menu's
# first answer and that plate (115-194, 291-370), which the menu that asks where to has too;
# the last page's menu (159-238, 247-326). The middle of the click prompt.
export VORLENT_FRAME_PROBES="previous=330,70 second_first=330,100 first=330,160 last_first=330,200 \
last_where=330,290 third_where=330,330 second_where=330,380 fourth=330,420 next=330,488 \
prompt=1168,637"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene choice_scene.mes:choice_scene
# A plate settled over the picture: dark blue where the picture is lighter (its red above 0x38).
plates() { local p; for p; do printf '%s[0] < 0x24 and ' "$p"; done; echo True; }
# The click prompt's warm arrow over the dark window.
prompt='prompt[0] > 0xb0 and prompt[0] - prompt[2] > 30'
# A page revealed whole (its read-already id), then its prompt shown: the page waits for the click.
page_waits() { wait_state message-whole "$1"; since=$seen; wait_frame "$prompt"; }
# A menu closed: the picture bare where its plates were, before the next menu opens there.
menu_closed() { wait_frame "first[0] > 0x30"; since=$seen; }
page_waits 200; shot page1 "$2"
mark; click 709 700      # the bar's quick save: the game is saved, the page waits on
click 640 300            # a quick click on the page: the first menu, four answers and the next-page plate
wait_frame "$(plates first fourth next)"; shot menu1 "$2"
mark; click 640 500      # the next-page plate (under the window's top edge)
wait_frame "$(plates previous first) and next[0] > 0x40"; shot menu1next "$2"
mark; click 640 159      # the fifth answer, value 4
page_waits 201           # the voiced page
mark; click 640 300      # the second menu: three answers from 71, the middle one grey, and where to
wait_frame "$(plates second_first second_where)"
mark; click 640 199      # the grey answer: nothing
click 640 287            # the third answer, value 2
page_waits 202
mark; click 640 300      # the third menu: two answers from 115, and where to
wait_frame "$(plates first third_where)"
mark; click 640 243      # the second answer, value 1
page_waits 203; shot results "$2"
mark; click 640 300      # the last page's menu: on, or where to
wait_frame "$(plates last_first last_where)"
mark; click 640 287      # where to: back one, forward one, or back to the answers
menu_closed; wait_frame "$(plates first third_where)"
mark; click 640 155      # back to the third choice's page
page_waits 202; shot back "$2"
mark; click 640 300
wait_frame "$(plates first third_where)"
mark; click 640 331      # where to
menu_closed; wait_frame "$(plates first third_where)"
mark; click 640 155      # back to the second's
page_waits 201
mark; click 640 300
wait_frame "$(plates second_first second_where)"
mark; click 640 375      # where to
menu_closed; wait_frame "$(plates first third_where)"
mark; click 640 243      # forward to the third's
page_waits 202
mark; click 640 300
wait_frame "$(plates first third_where)"
mark; click 640 331      # where to
menu_closed; wait_frame "$(plates first third_where)"
mark; click 640 243      # forward to the last page
page_waits 203; shot forward "$2"
mark; click 640 300
wait_frame "$(plates last_first last_where)"
mark; click 640 199      # on: the scene ends with an auto save, and the next chapter begins
wait_state message-whole 700
kill -TERM "$pid"
wait "$pid" || true
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
save="$work/data/Quillory/vorlent/Save"
PYTHONPATH="$here" python3 - "$work" "$save" <<'CHECK'
import sys
import frame_record
import save_files
from game_window import read_xwd

work, save = sys.argv[1], sys.argv[2]
shots = {name: read_xwd(f'{work}/{name}.xwd') for name in
         ('page1', 'menu1', 'menu1next', 'results', 'back', 'forward')}
failed = []


def changed(a, b, left, top, right, bottom):
    """The share of the rectangle's pixels that differ between two shots."""
    count = total = 0
    for y in range(top, bottom, 2):
        for x in range(left, right, 2):
            total += 1
            if max(abs(p - q) for p, q in zip(a(x, y), b(x, y))) > 24:
                count += 1
    return count / total


def expect(what, share, low, high):
    print(f'{what}: {share:.2f} of the pixels changed')
    if not low <= share <= high:
        failed.append(what)


page1 = shots['page1']
# The plates' left parts, clear of their texts: a plate covers the picture, a gap between plates
# leaves it as it was.
expect('page 0, room of the previous-page plate', changed(page1, shots['menu1'], 310, 40, 420, 100), 0, 0.05)
expect('page 0, first answer (119-198)', changed(page1, shots['menu1'], 310, 125, 420, 192), 0.6, 1)
expect('page 0, gap under it (200-206)', changed(page1, shots['menu1'], 310, 200, 420, 206), 0, 0.05)
expect('page 0, fourth answer (383-462)', changed(page1, shots['menu1'], 310, 390, 420, 456), 0.6, 1)
expect('page 0, next-page plate (471-504)', changed(page1, shots['menu1'], 310, 474, 420, 502), 0.6, 1)
expect('page 1, previous-page plate (31-110)', changed(page1, shots['menu1next'], 310, 40, 420, 100), 0.6, 1)
expect('page 1, fifth answer (119-198)', changed(page1, shots['menu1next'], 310, 125, 420, 192), 0.6, 1)
expect('page 1, nothing under it (207-286)', changed(page1, shots['menu1next'], 310, 212, 420, 282), 0, 0.05)
# The window's text: the last page again after back and forward, another page between.
text = (280, 505 + 62, 1120, 505 + 140)
expect('the last page after back and forward', changed(shots['results'], shots['forward'], *text), 0, 0.02)
expect('the third choice\'s page after going back', changed(shots['results'], shots['back'], *text), 0.02, 1)


def byte_flags(number):
    return save_files.byte_flags(f'{save}/FLAG{number:03d}', 10, 3)


# The click prompt: in no frame while a page reveals or before it, in one while it waits. A page
# reveals from after the last page's wait (the menu between has no prompt) to its message-whole.
entries = frame_record.read(f'{work}/out.txt.frames')
shown = lambda entry: entry.colours['prompt'][0] > 0xb0 and entry.colours['prompt'][0] - entry.colours['prompt'][2] > 30
pages, waiting, early, seen = 0, False, [], set()
for entry in entries:
    if isinstance(entry, frame_record.Frame):
        if shown(entry):
            (seen.add(pages) if waiting else early.append(pages))
    elif entry.name == 'message-whole':
        waiting = True
    elif entry.name == 'message-left':
        waiting, pages = False, pages + 1
print(f'the prompt showed while waiting on pages {sorted(seen)} of {pages}, before a page was whole on {sorted(set(early))}')
if early:
    failed.append('the prompt showed before the page was whole')
if pages < 8 or not set(range(pages)) <= seen:
    failed.append('a page waited for the click without its prompt')

# The quick save, made on the first page: none of the choices made.
found = byte_flags(101)
print(f'quick save file 101: byte flags 10-12 = {found}')
if found != [0, 0, 0]:
    failed.append('the quick save from the bar')

# Slot 110 (file 111) is the newest auto save: the scene's end; then those before the menus of
# the pages gone back and forward to, and before the third choice the first time.
for number, flags in ((111, [5, 3, 2]), (112, [5, 3, 0]), (113, [5, 0, 0]), (114, [5, 3, 0]), (115, [5, 3, 0]),
                      (116, [5, 0, 0]), (117, [0, 0, 0])):
    found = byte_flags(number)
    print(f'auto save file {number}: byte flags 10-12 = {found}')
    if found != flags:
        failed.append(f'the flags of auto save file {number}')
if failed:
    sys.exit('not as expected: ' + ', '.join(failed))
CHECK
echo "the choice scene waited with its prompt, quick saved from the bar, laid out its menus, chose, went back and forward, and saved the answers"
