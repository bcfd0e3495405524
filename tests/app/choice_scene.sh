#!/usr/bin/env bash
# Under a real X server, as a player would: the sample game's choice scene. The first menu shows
# four plates and the next-page plate, which turns to the fifth answer under the previous-page
# plate; the fifth is chosen. In the second menu a click on the grey answer chooses nothing, then
# the third answer is chosen; in the third menu the second. The left arrow key goes back two
# choices and the right arrow key forward again to the last page. Read back from the window's
# pixels (the plates where the layout puts them, the pages before and after going back and
# forward) and from the auto saves the menus made before each choice and the scene made at its
# end (the flags each choice wrote).
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points the game reports in each frame it shows: the plates' left parts, clear of their texts
# and of the answer under the pointer (each menu opens under the click at 640,300): in the first
# menu the first answer's, the fourth's and the next-page plate's, and the room the
# previous-page plate takes on its second page; in the second menu its first two answers', in the
# third its first answer's. And a point of the picture under the message window.
export VORLENT_FRAME_PROBES="previous=330,70 first=330,160 third_first=330,203 second_grey=330,240 fourth=330,420 next=330,488 under_window=200,700"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
source "$GAME_DRIVER"
start_game "$1" "$2/out.txt" --scene choice_scene.mes:choice_scene
# A plate settled over the picture: dark blue where the picture is lighter (its red above 0x38).
plates() { local p; for p; do printf '%s[0] < 0x24 and ' "$p"; done; echo True; }
# A page of the window revealed whole, then the script past its click wait and reading its keys:
# a press before then would reach the page (one with a voice waits for it to end).
page_whole() { wait_state message-whole; }
keys_read() { wait_noted message-left; }
page_whole; shot page1 "$2"
keys_read
press 640 300           # the first menu: four answers and the next-page plate
wait_frame "$(plates first fourth next)"; shot menu1 "$2"
mark; click 640 500     # the next-page plate (under the window's top edge)
wait_frame "$(plates previous first) and next[0] > 0x40"; shot menu1next "$2"
mark; click 640 159     # the fifth answer, value 4
page_whole; keys_read
press 640 300           # the second menu: three answers from 115, the middle one grey
wait_frame "$(plates first second_grey)"
mark; click 640 243     # the grey answer: nothing
click 640 331           # the third answer, value 2
page_whole; keys_read
press 640 300           # the third menu: two answers from 159
wait_frame "$(plates third_first)"
mark; click 640 287     # the second answer, value 1
page_whole; shot results "$2"
keys_read
key_press Left 203      # back to the third choice's page
page_whole; shot back "$2"
keys_read
key_press Left 203      # back to the second's
page_whole; keys_read
key_press Right 205     # forward to the third's
page_whole; keys_read
key_press Right 205     # forward to the last page
page_whole; shot forward "$2"
keys_read
press 640 300           # on: the scene ends with an auto save, then puts its window away
wait_frame "near(under_window, (0x42, 0x5a, 0x42), 8)"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
save="$work/data/Quillory/vorlent/Save"
PYTHONPATH="$here" python3 - "$work" "$save" <<'CHECK'
import sys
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


# Slot 110 (file 111) is the newest auto save: the scene's end; then those before the choices.
for number, flags in ((111, [5, 3, 2]), (112, [5, 3, 0]), (113, [5, 0, 0]), (114, [0, 0, 0])):
    found = byte_flags(number)
    print(f'auto save file {number}: byte flags 10-12 = {found}')
    if found != flags:
        failed.append(f'the flags of auto save file {number}')
if failed:
    sys.exit('not as expected: ' + ', '.join(failed))
CHECK
echo "the choice scene laid out its menus, chose, went back and forward, and saved the answers"
