"""Under a real X server, as a player would: the save screen opened from the message window's bar, a
card chosen, and its note typed into the note box with the keyboard: ASCII letters, then Japanese
(typed as text, with no input method running) with a Hangul letter that Shift-JIS has no form for,
longer than the note takes. The field shows what was typed, up to where the note ends; the save
made with "yes" holds the note in Shift-JIS, without the Hangul letter, cut at 32 bytes on a whole
character. Read back from the window's pixels and from the save folder. Typed a character at a
time, each waited for in the field (the game reports the text its field takes), on a keymap that
holds every character typed.

    save_note_typed.py PROGRAM
"""
import os
import sys

import bind_keys
import save_files
from game_driver import QUIT_BOX_FRAME, run_test, until, white_pixels

TYPED_ASCII = 'Hill '
TYPED_JAPANESE = '港の見え한る丘にて夕暮れを待つ日々'
NOTE_BYTES = 32
SLOT = 2
# plate: the note plate of the third card, black on the save screen. field: the note box's field
# at its right end, dark red. quit_*: the frame of the game's quit box beside its question (the
# note box's field lies where quit_middle is) and at its top.
PROBES = {'plate': (400, 390), 'field': (800, 330), 'quit_left': (378, 315), 'quit_middle': (650, 320),
          'quit_top': (900, 200)}
# The field, from x 410, 24 pixels high from y 316: a one-byte character takes 12 pixels, a
# two-byte one 24.
FIELD_LEFT, FIELD_TOP, FIELD_BOTTOM, FIELD_RIGHT = 410, 316, 340, 805
CELL_WIDTH = 12


def note_kept(text):
    """What the note holds of a text: Shift-JIS, without what it has no form for, cut before the
    character that would pass its bytes."""
    kept = b''
    for character in text:
        try:
            encoded = character.encode('cp932')
        except UnicodeEncodeError:
            continue
        if len(kept) + len(encoded) > NOTE_BYTES:
            break
        kept += encoded
    return kept


def play(run):
    data = run.folder('data')
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene', probes=PROBES, data=data)
    # The typed characters no key types get keys of their own, so that the keymap stays as it is
    # while the game reads the keys pressed.
    bind_keys.main(TYPED_ASCII + TYPED_JAPANESE)
    game.state('message-whole')   # the first page revealed: a click before would complete it instead
    game.mark()
    game.click(613, 700)          # SAVE
    game.screen('near(plate, (0, 0, 0))', 'the save screen')   # a click while it opens is not read
    game.mark()
    game.click(300, 340)          # the third card (slot 2): its note box opens, with its field
    game.frame('near(field, (42, 14, 20))', 'the note box shown whole')   # entry opened before the box faded in
    game.shot('empty')
    # Each character typed alone, and the field waited for to take it before the next: its text as
    # far as the note holds it.
    field = ''
    for count, character in enumerate(TYPED_ASCII + TYPED_JAPANESE, 1):
        field = note_kept(field + character).decode('cp932')
        game.type(character)
        game.state('note-text', field)
        if count == len(TYPED_ASCII):
            game.shot('ascii')
    game.shot('typed')
    game.click(540, 400)          # yes: saved with the note
    # The save written (the note box has let go of the clicks by then), the quit tab, then yes in
    # the game's own box once it is shown.
    flags = os.path.join(data, save_files.SAVE_FOLDER, 'FLAG000')

    def slot_saved():
        try:
            return save_files.directory_entry(flags, SLOT)[0] == 1
        except (OSError, ValueError):
            return False
    until(slot_saved, f'slot {SLOT} saved in {flags}')
    game.mark()
    game.click(1212, 698)
    # The box reads no click while it fades in: the yes waits for it to be ready.
    game.screen(' and '.join(f'near({probe}, {QUIT_BOX_FRAME})' for probe in ('quit_left', 'quit_middle', 'quit_top')),
                'the quit box')
    game.click(540, 320)
    game.wait_for_end()

    shots = {name: game.picture(name) for name in ('empty', 'ascii', 'typed')}
    expected = note_kept(TYPED_ASCII + TYPED_JAPANESE)
    used, _, note = save_files.directory_entry(flags, SLOT)
    game.judge(f'slot {SLOT}: the note kept in Shift-JIS, cut at {NOTE_BYTES} bytes', used == 1 and note == expected,
               f'used {used}, note {note.decode("cp932", "replace")!r} ({len(note)} bytes), '
               f'expected {expected.decode("cp932")!r} ({len(expected)} bytes)')

    # Each character typed stands light in its own cell; past the last one that fits (and its
    # caret) the field stays dark.
    def light(shot, left, right):
        return white_pixels(shot, left, FIELD_TOP, right, FIELD_BOTTOM, 150)
    # Past the caret, which blinks at the start.
    empty = light(shots['empty'], FIELD_LEFT + 4, FIELD_RIGHT)
    game.judge('the field of the empty slot empty', empty == 0, f'{empty} light pixels')
    cells = []
    at = FIELD_LEFT
    for character in expected.decode('cp932'):
        width = CELL_WIDTH * len(character.encode('cp932'))
        cells.append((character, at, at + width))
        at += width
    for name, count in (('ascii', len(TYPED_ASCII)), ('typed', len(cells))):
        dark = ''.join(character for character, left, right in cells[:count]
                       if character != ' ' and light(shots[name], left, right) < 8)
        game.judge(f'{name}: each character typed drawn', not dark, f'nothing drawn for {dark!r}')
    beyond = light(shots['typed'], at + 4, FIELD_RIGHT)
    game.judge('typed: the field dark past the note\'s end', not beyond,
               f'{beyond} light pixels past the note\'s end at x {at}')
    print(f'note {note.decode("cp932")!r} ({len(note)} bytes)')
    game.end()
    print('a note typed in ASCII and Japanese was shown in the field and saved in Shift-JIS, cut at 32 bytes on a '
          'whole character')


run_test(play, limit=300)
