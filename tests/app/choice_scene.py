"""As a player would: the sample game's choice scene. Each page waits for the player in the message
window: its click prompt shows once the page is whole, never while it reveals (the voiced page
neither), and a quick click goes on to the menu. On the first page a click on the bar's quick save
button saves and leaves the page waiting. The first menu shows four plates and the next-page plate,
which turns to the fifth answer under the previous-page plate; the fifth is chosen. In the second
menu a click on the grey answer chooses nothing, then the third answer is chosen; in the third menu
the second. From the last page the menus' plate that asks where to goes back two choices and
forward again to the last page. Read back from the window's pixels (the plates where the layout
puts them, the pages before and after going back and forward), from the frames the game showed
(the prompt) and from the saves: the quick save, the auto saves the menus made before each choice
and the one the scene made at its end (the flags each choice wrote).

    choice_scene.py PROGRAM
"""
import os
import sys

import frame_record
import save_files
from game_driver import STORY_CLOCK_RATE, changed_share, plates, run_test

# Game points the game reports in each frame it shows: the plates' left parts, clear of their texts
# and of the answer under the pointer (each menu opens under the click at PAGE), at the heights the
# menus put them: the first menu's first and fourth answers and its next-page plate (119-198,
# 383-462, 471-550), the room its previous-page plate takes on the second page (31-110); the second
# menu's first answer and its plate that asks where to (71-150, 335-414); the third menu's first
# answer and that plate (115-194, 291-370), which the menu that asks where to has too; the last
# page's menu (159-238, 247-326). The middle of the click prompt.
PROBES = {'previous': (330, 70), 'second_first': (330, 100), 'first': (330, 160), 'last_first': (330, 200),
          'last_where': (330, 290), 'third_where': (330, 330), 'second_where': (330, 380), 'fourth': (330, 420),
          'next': (330, 488), 'prompt': (1168, 637)}
PAGE = (640, 300)   # a quick click on a waiting page: on to its menu
SECOND_MENU = plates('second_first', 'second_where')
THIRD_MENU = plates('first', 'third_where')   # and the menu that asks where to
LAST_MENU = plates('last_first', 'last_where')
# The click prompt's warm arrow over the dark window.
PROMPT = 'prompt[0] > 0xb0 and prompt[0] - prompt[2] > 30'
# The third menu's plate that asks where to, and the items of the menu it opens: back one choice,
# forward one.
WHERE_TO = (640, 331)
BACK_ONE = (640, 155)
FORWARD_ONE = (640, 243)
# The window's text.
TEXT = (280, 505 + 62, 1120, 505 + 140)


def play(run):
    game = run.start(sys.argv[1], '--scene', 'choice_scene.mes:choice_scene', probes=PROBES)

    def page_waits(page):
        """A page revealed whole (its read-already id), then its prompt shown: the page waits for the
        click."""
        game.state('message-whole', str(page))
        game.frame(PROMPT, f'the click prompt of page {page}')

    # A menu is waited for until it reads its input (screen-ready): its plates may settle before
    # its opening ends, and a click made before then is lost.
    def choose(point, menu, what):
        """A click, after which a menu opens where `menu` says."""
        game.mark()
        game.click(*point)
        game.screen(menu, what)

    def where_to(point):
        """A click on a menu's plate that asks where to: the menu closes, the picture bare where its
        plates were, before the menu that asks where to opens there."""
        game.mark()
        game.click(*point)
        game.frame('first[0] > 0x30', 'the menu closed')
        game.screen(THIRD_MENU, 'the menu that asks where to')

    page_waits(200)
    page1 = game.shot('page1')
    game.mark()
    game.click(709, 700)       # the bar's quick save: the game is saved, the page waits on
    game.click(*PAGE)          # a quick click on the page: the first menu, four answers and the next-page plate
    game.screen(plates('first', 'fourth', 'next'), 'the first menu')
    menu1 = game.shot('menu1')
    game.mark()
    game.click(640, 500)       # the next-page plate (under the window's top edge): the same menu turns its page
    game.frame(f'{plates("previous", "first")} and next[0] > 0x40', 'the first menu\'s second page')
    menu1next = game.shot('menu1next')
    game.mark()
    game.click(640, 159)       # the fifth answer, value 4
    page_waits(201)            # the voiced page
    choose(PAGE, SECOND_MENU, 'the second menu: three answers from 71, the middle one grey, and where to')
    game.mark()
    game.click(640, 199)       # the grey answer: nothing
    game.click(640, 287)       # the third answer, value 2
    page_waits(202)
    choose(PAGE, THIRD_MENU, 'the third menu: two answers from 115, and where to')
    game.mark()
    game.click(640, 243)       # the second answer, value 1
    page_waits(203)
    results = game.shot('results')
    choose(PAGE, LAST_MENU, 'the last page\'s menu: on, or where to')
    where_to((640, 287))       # back one, forward one, or back to the answers
    game.mark()
    game.click(*BACK_ONE)      # back to the third choice's page
    page_waits(202)
    back = game.shot('back')
    choose(PAGE, THIRD_MENU, 'the third menu again')
    where_to(WHERE_TO)
    game.mark()
    game.click(*BACK_ONE)      # back to the second's
    page_waits(201)
    choose(PAGE, SECOND_MENU, 'the second menu again')
    where_to((640, 375))
    game.mark()
    game.click(*FORWARD_ONE)   # forward to the third's
    page_waits(202)
    choose(PAGE, THIRD_MENU, 'the third menu once more')
    where_to(WHERE_TO)
    game.mark()
    game.click(*FORWARD_ONE)   # forward to the last page
    page_waits(203)
    forward = game.shot('forward')
    choose(PAGE, LAST_MENU, 'the last page\'s menu again')
    game.mark()
    game.click(640, 199)       # on: the scene ends with an auto save, and the next chapter begins
    game.state('message-whole', '700')
    game.stop()

    def expect(what, share, low, high):
        game.judge(what, low <= share <= high, f'{share:.2f} of the pixels changed')

    # The plates' left parts, clear of their texts: a plate covers the picture, a gap between plates
    # leaves it as it was.
    expect('page 0, room of the previous-page plate', changed_share(page1, menu1, (310, 40, 420, 100)), 0, 0.05)
    expect('page 0, first answer (119-198)', changed_share(page1, menu1, (310, 125, 420, 192)), 0.6, 1)
    expect('page 0, gap under it (200-206)', changed_share(page1, menu1, (310, 200, 420, 206)), 0, 0.05)
    expect('page 0, fourth answer (383-462)', changed_share(page1, menu1, (310, 390, 420, 456)), 0.6, 1)
    expect('page 0, next-page plate (471-504)', changed_share(page1, menu1, (310, 474, 420, 502)), 0.6, 1)
    expect('page 1, previous-page plate (31-110)', changed_share(page1, menu1next, (310, 40, 420, 100)), 0.6, 1)
    expect('page 1, fifth answer (119-198)', changed_share(page1, menu1next, (310, 125, 420, 192)), 0.6, 1)
    expect('page 1, nothing under it (207-286)', changed_share(page1, menu1next, (310, 212, 420, 282)), 0, 0.05)
    # The window's text: the last page again after back and forward, another page between.
    expect('the last page after back and forward', changed_share(results, forward, TEXT), 0, 0.02)
    expect('the third choice\'s page after going back', changed_share(results, back, TEXT), 0.02, 1)

    # The click prompt: in no frame while a page reveals or before it, in one while it waits. A page
    # reveals from after the last page's wait (the menu between has no prompt) to its message-whole.
    prompt_shown = frame_record.expression_test(PROMPT)
    pages, waiting, early, seen = 0, False, set(), set()
    for entry in frame_record.read(game.record):
        if isinstance(entry, frame_record.Frame):
            if prompt_shown(entry):
                (seen if waiting else early).add(pages)
        elif entry.name == 'message-whole':
            waiting = True
        elif entry.name == 'message-left':
            waiting, pages = False, pages + 1
    shown = f'shown while waiting on pages {sorted(seen)} of {pages}, before a page was whole on {sorted(early)}'
    game.judge('the prompt only once the page was whole', not early, shown)
    game.judge('the prompt on every page that waited for the click', pages >= 8 and set(range(pages)) <= seen, shown)

    def byte_flags(number):
        return save_files.byte_flags(os.path.join(game.save_folder, f'FLAG{number:03d}'), 10, 3)

    # The quick save, made on the first page: none of the choices made.
    found = byte_flags(101)
    game.judge('the quick save from the bar', found == [0, 0, 0], f'quick save file 101: byte flags 10-12 = {found}')
    # Slot 110 (file 111) is the newest auto save: the scene's end; then those before the menus of
    # the pages gone back and forward to, and before the third choice the first time.
    for number, flags in ((111, [5, 3, 2]), (112, [5, 3, 0]), (113, [5, 0, 0]), (114, [5, 3, 0]), (115, [5, 3, 0]),
                          (116, [5, 0, 0]), (117, [0, 0, 0])):
        found = byte_flags(number)
        game.judge(f'the flags of auto save file {number}', found == flags, f'byte flags 10-12 = {found}')
    game.end()
    print('the choice scene waited with its prompt, quick saved from the bar, laid out its menus, chose, went back '
          'and forward, and saved the answers')


run_test(play, clock_rate=STORY_CLOCK_RATE)
