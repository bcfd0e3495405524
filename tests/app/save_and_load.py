"""Under a real X server, as a player would: the message scene played to the page that remembers
(its second line is there only while the flag that the skipped passage set holds), saved through
the bar's save screen into the third card with a typed note, the game quit through its own box;
started again (a new game), the bar's load screen shows the card with the saved picture, its date
and note, and loading it brings back that page with its flag. The notebook button stays unusable
throughout: the sample has no notebook. Read back from the window's pixels and from the save
folder's files.

    save_and_load.py PROGRAM
"""
import os
import sys
import time

import save_files
from game_driver import STORY_CLOCK_RATE, no_script_errors, run_test, white_pixels

# Game points the game reports in each frame it shows: the first card's empty picture on the save
# and load screens (its colour once the screen has faded in), the note box's field and the place of
# its caret after six characters, and the frame of the game's own boxes (the quit and load
# questions).
PROBES = {'card': (120, 212), 'field': (700, 328), 'caret': (483, 328), 'box': (378, 315)}
SCREEN_SHOWN = 'near(card, (0x1F, 0x22, 0x2A), 2)'   # the save or load screen faded in
BOX_SHOWN = 'near(box, (0x1E, 0x2A, 0x48), 1)'       # a question box faded in
THIRD_CARD = (300, 340)      # slot 2
BOX_YES = (540, 320)
SLOT = 2
NOTE = 'Hill 3'
# The page that remembers: the passages after the first pages go on by themselves up to it.
REMEMBERING_PAGE = '107'
# The card's picture: the thumbnail file of its save, 192 by 108 from (26, 288) on the load screen.
THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT = 192, 108
THUMBNAIL_AT = (26, 288)
# The message window lies at y 505, its text from 66 within it, lines 34 apart.
SECOND_LINE_TOP = 505 + 66 + 34


def start(run, name, data):
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene', probes=PROBES,
                     folder=run.folder(name), data=data)
    game.state('message-whole', '100')   # the first page revealed
    return game


def save_run(run, data):
    """Played to the page that remembers, saved into the third card with a note, and quit; returns
    the game and the time of the save."""
    game = start(run, 'save', data)
    # Three pages by click; the third click brings the passages that go on by themselves (auto,
    # then skip) up to the page that remembers, which waits.
    for page in ('101', '102', '103'):
        game.mark()
        game.click(700, 300)
        game.state('message-whole', page)
    game.state('message-whole', REMEMBERING_PAGE)
    game.shot('remembered')
    game.mark()
    game.click(613, 700)        # SAVE
    game.frame(SCREEN_SHOWN, 'the save screen')
    game.mark()
    game.click(*THIRD_CARD)     # the note box, its entry open
    game.frame('near(field, (0x2A, 0x0E, 0x14), 2)', 'the note box\'s field')
    game.mark()
    game.type(NOTE, delay=60)
    game.frame('near(caret, (0xFF, 0xFF, 0xFF), 2)', 'the caret after the sixth character')
    saved_at = time.time()
    game.mark()
    game.click(540, 400)        # yes: saved with the note, the box gone
    game.frame('near(field, (0x09, 0x0C, 0x16), 2)', 'the note box gone')
    game.shot('saved')
    game.mark()
    game.click(1212, 698)       # the quit tab, then yes in the game's own box
    game.frame(BOX_SHOWN, 'the quit box')
    game.click(*BOX_YES)
    game.wait_for_end()
    no_script_errors(game.output, 'save')
    return game, saved_at


def load_run(run, data):
    """A new game, the load screen, and the third card loaded."""
    game = start(run, 'load', data)
    game.shot('fresh')
    game.mark()
    game.click(661, 700)        # LOAD
    game.frame(SCREEN_SHOWN, 'the load screen')
    game.shot('load_screen')
    game.mark()
    game.click(*THIRD_CARD)     # then yes
    game.frame(BOX_SHOWN, 'the load question')
    game.mark()
    game.click(*BOX_YES)
    game.state('message-whole', REMEMBERING_PAGE)   # the page that remembers again, revealed
    game.shot('loaded')
    game.stop()
    no_script_errors(game.output, 'load')
    return game


def check_card(game, save, card, saved_at):
    """The card of the slot on the load screen: its picture is its thumbnail file pixel for pixel,
    and it shows the save's date where an empty card shows none; flag file 0 lists the slot with the
    time the save was made and its note."""
    thumbnail = open(os.path.join(save, f'thm{SLOT + 1:03d}'), 'rb').read()
    if len(thumbnail) != THUMBNAIL_WIDTH * THUMBNAIL_HEIGHT * 4:
        game.judge('the card\'s thumbnail file', False, f'thm{SLOT + 1:03d} holds {len(thumbnail)} bytes')
    else:
        left, top = THUMBNAIL_AT
        # The file holds its pixels as B, G, R, A.
        off = sum(1 for y in range(THUMBNAIL_HEIGHT) for x in range(THUMBNAIL_WIDTH)
                  if any(abs(a - b) > 2 for a, b in zip(card(left + x, top + y),
                                                        thumbnail[(y * THUMBNAIL_WIDTH + x) * 4 + 2::-1][:3])))
        game.judge('the card shows its thumbnail', not off, f'{off} pixels of the card differ from its thumbnail')
    used, date, note = save_files.directory_entry(os.path.join(save, 'FLAG000'), SLOT)
    stamp = time.mktime((*date, 0, 0, -1))
    game.judge(f'entry {SLOT}: used, at the time of the save', used == 1 and abs(stamp - saved_at) <= 10,
               f'used {used}, {"{}-{}-{} {}:{}:{}".format(*date)}')
    game.judge(f'entry {SLOT}: its note', note == NOTE.encode(), f'note {note!r}')
    digits = white_pixels(card, 283, 279 + 20, 440, 279 + 40, 150)
    empty = white_pixels(card, 283 + 568, 279 + 20, 440 + 568, 279 + 40, 150)
    game.judge('the card\'s date', digits >= 40 and empty == 0,
               f'date digits: {digits} light pixels on the card, {empty} on the empty one')


def check_restored(game, shots):
    """The page that remembers shows its second line only with the flag set on the way to it, which
    the loaded game has from the save alone; the page has no speaker, where the new game's first
    page names one. The notebook button's caption stays dim (unusable) on every page."""
    # The bar's buttons stand 48 apart from x 591, y 682, each 44 by 36; a usable one's caption is
    # light, an unusable one's dim. The settings button, always usable, shows the check sees
    # captions.
    def bar_caption(shot, button):
        return white_pixels(shot, 591 + 48 * button + 3, 690, 591 + 48 * button + 43, 710, 180)

    def settings(shot):
        return bar_caption(shot, 10)

    def note(shot):
        return bar_caption(shot, 11)

    def second_line(shot):
        return white_pixels(shot, 280, SECOND_LINE_TOP, 800, SECOND_LINE_TOP + 28)

    def name(shot):
        return white_pixels(shot, 270, 505 + 25, 560, 505 + 62)
    pages = ('remembered', 'fresh', 'loaded')
    game.judge('the usable settings button shows a light caption where the check looks',
               all(settings(shots[page]) >= 20 for page in pages),
               'settings caption: ' + ', '.join(f'{settings(shots[page])} light pixels {page}' for page in pages))
    game.judge('the notebook button unusable, the game having no notebook',
               all(note(shots[page]) == 0 for page in pages),
               'notebook caption: ' + ', '.join(f'{note(shots[page])} light pixels {page}' for page in pages))
    game.judge('the flag set on the way to the page restored',
               second_line(shots['remembered']) >= 100 and second_line(shots['loaded']) >= 100,
               f'second line: {second_line(shots["remembered"])} saved, {second_line(shots["loaded"])} loaded')
    game.judge('the loaded game at the page that remembers', name(shots['fresh']) >= 100 and name(shots['loaded']) == 0,
               f'name line: {name(shots["fresh"])} new, {name(shots["loaded"])} loaded')


def play(run):
    data = run.folder('data')
    saver, saved_at = save_run(run, data)
    loader = load_run(run, data)
    check_card(loader, os.path.join(data, save_files.SAVE_FOLDER), loader.picture('load_screen'), saved_at)
    check_restored(loader, {'remembered': saver.picture('remembered'),
                            **{name: loader.picture(name) for name in ('fresh', 'loaded')}})
    loader.end()
    print('saved through the screen, quit, started again and loaded: the card\'s picture, date and note, and the '
          'game\'s flags came back')


# Two games, one after the other.
run_test(play, limit=840, clock_rate=STORY_CLOCK_RATE)
