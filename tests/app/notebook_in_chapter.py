"""On a new save folder: the sample game's investigation chapter, started at its label, opens the
notebook as a player does. On the chapter's first page the message window's notebook button opens
it: the first entry (the scene) is in the list, unlocked and unread, the second locked; opened, its
page shows its first stage only, too short to scroll, and the leave button gives the chapter back on
the same page. The key found, the investigation screen's notebook button opens it again: the entry
is unread again and its page has grown by a stage, marked as new, now taller than the view: the
wheel scrolls it to its end and the scroll-up button back to its top, the page and the bar's thumb
moving each time; leaving gives the study back, still being explored. Then the notebook's title
tab, confirmed, leads to the title, whose extras menu offers the notebook: outside a game it reads
the flags every save shares, so the entry is unread there too, its page at the stage the story
reached, and unlock-all is offered. Each screen is read from the frames the game reports it showed,
and no script error is raised on the way.

    notebook_in_chapter.py PROGRAM
"""
import sys

from game_driver import QUIT_BOX_FRAME, STORY_CLOCK_RATE, near, run_test, white_pixels
from investigation_screens import (BACK, BOOKSHELF, CARDS, FIRST_ACTION_LIT, KEY_IN_THE_STUDY, MESSAGE_WINDOW,
    SHELF, SLOT0, WINDOW, WINDOW_LIT, WINDOW_PLAIN)

# Game points: the study's bookshelf and window and the first action's card, as the chapter's runs
# name them; the first two list rows (their right ends, away from the titles) and the first row's
# unread dot; the title's left end; the page view high, in the middle and low (the first entry's
# page: its first stage down to row 276, its second from there); the new stage's mark at the page's
# left edge; the scroll bar's track near its top and its bottom; the unlock-all button; the quit
# box's frame; the title tab, where the message window's notebook button lies while the notebook is
# closed.
ROW0, DOT0, ROW1 = (300, 152), (35, 152), (300, 184)
PAGE_HIGH, PAGE_MIDDLE, PAGE_LOW = (1085, 200), (1085, 380), (1085, 560)
MARK, THUMB_TOP, THUMB_BOTTOM, UNLOCK = (392, 445), (1235, 145), (1235, 600), (1205, 36)
TITLE_TAB = (1153, 698)
PROBES = {'shelf': SHELF, 'window': WINDOW, 'row0': ROW0, 'dot0': DOT0, 'row1': ROW1, 'title': (493, 73),
          'page_high': PAGE_HIGH, 'page_middle': PAGE_MIDDLE, 'page_low': PAGE_LOW, 'mark': MARK,
          'thumb_top': THUMB_TOP, 'thumb_bottom': THUMB_BOTTOM, 'unlock': UNLOCK, 'slot0': SLOT0,
          'box': (650, 320), 'title_tab': (1130, 690)}
# The notebook's pieces, as its sheets draw them over its background.
UNREAD_ROW, SHOWN_ROW, LOCKED_ROW = (42, 52, 82), (190, 147, 67), (28, 31, 44)
FIRST_STAGE, SECOND_STAGE, NEW_MARK = (233, 223, 196), (216, 228, 208), (208, 64, 48)
# The buttons: the message window's and the investigation screen's notebook button, the notebook's
# first row and its leave button.
WINDOW_NOTEBOOK, SCREEN_NOTEBOOK, FIRST_ROW, LEAVE = (1141, 700), (486, 698), (160, 152), (304, 653)

CHAPTER = f'near(shelf, {BOOKSHELF})'
ACTION_CHOICE = f'near(slot0, {CARDS[SLOT0]})'
UNREAD = f'near(row0, {UNREAD_ROW}, 10) and dot0[0] > 200 and dot0[2] < 170'
SHOWN = f'near(row0, {SHOWN_ROW}, 8)'
LOCKED = f'near(row1, {LOCKED_ROW}, 10)'
FIRST_STAGE_SHOWN = f'near(page_high, {FIRST_STAGE})'
SECOND_STAGE_LOW = f'near(page_low, {SECOND_STAGE})'
NO_PAGE_LOW = f'not near(page_low, {FIRST_STAGE}, 30) and not near(page_low, {SECOND_STAGE}, 30)'
TITLED = 'title[2] > 120'
MARKED = f'near(mark, {NEW_MARK}, 16)'
THUMB_AT_TOP = 'thumb_top[2] > 150 and thumb_bottom[2] < 90'
THUMB_AT_BOTTOM = 'thumb_bottom[2] > 150 and thumb_top[2] < 90'
UNLOCK_OFFERED = 'unlock[2] > 120'


def play(run):
    game = run.start(sys.argv[1], '--scene', 'investigation_scene.mes:investigation_scene', probes=PROBES)

    def seen(name):
        """The frame found kept, and the window's picture with it."""
        game.keep(name)
        game.shot(name)

    def click_for(x, y, expression, what, opens=False):
        """A click, and the frame it brings; for a click that opens a screen (opens), the wait goes
        on until the screen reads input: a click made while it plays its opening is lost."""
        game.mark()
        game.click(x, y)
        (game.screen if opens else game.frame)(expression, what)

    game.state('message-whole', '700')
    game.frame(CHAPTER, "the chapter's first page")
    seen('chapter')
    click_for(*WINDOW_NOTEBOOK, f'{UNREAD} and {LOCKED} and not ({TITLED}) and not ({UNLOCK_OFFERED})',
              "the notebook's list", opens=True)
    seen('list')
    click_for(*FIRST_ROW, f'{SHOWN} and {TITLED} and {FIRST_STAGE_SHOWN} and {NO_PAGE_LOW}', "the first entry's page")
    seen('entry')
    click_for(*LEAVE, CHAPTER, 'the chapter again')
    seen('back')
    # The message window comes back with an opening that reads no buttons: it takes clicks again
    # once it lights the button under the pointer.
    game.point_at(*WINDOW_NOTEBOOK, "the message window's notebook button", 'near(title_tab, (77, 87, 113), 12)')
    # On to the study, where the key is found.
    click_for(*MESSAGE_WINDOW, ACTION_CHOICE, 'the action choice', opens=True)
    game.mark()
    game.click(*SLOT0)
    game.screen_result(42, 1)
    # The exploration takes clicks once it lights what the pointer is over; a click before that is
    # lost.
    game.mark()
    game.point_at(*WINDOW, 'the study explored, its window', WINDOW_LIT)
    game.mark()
    game.click(*KEY_IN_THE_STUDY)
    game.screen_result(41, 9)
    game.state('message-whole', '719')
    click_for(*MESSAGE_WINDOW, f'{WINDOW_PLAIN} and {CHAPTER}', 'the study explored again')
    game.mark()
    game.point_at(*WINDOW, 'the study taking clicks, its window', WINDOW_LIT)
    # The investigation screen's notebook button.
    click_for(*SCREEN_NOTEBOOK, f'{UNREAD} and {LOCKED} and not ({TITLED})',
              "the notebook's list with the entry unread again", opens=True)
    seen('list_again')
    click_for(*FIRST_ROW, f'{SHOWN} and {TITLED} and {FIRST_STAGE_SHOWN} and {SECOND_STAGE_LOW} and {MARKED} and '
              f'{THUMB_AT_TOP}', "the entry's page grown by a stage")
    seen('grown')
    # The wheel, over the page, down to the page's end.
    game.mark()
    game.wheel(800, 400, 15)
    game.frame(f'near(page_middle, {SECOND_STAGE}) and {THUMB_AT_BOTTOM}', 'the page scrolled to its end')
    seen('scrolled')
    # The scroll-up button, back to the top: each click moves the page (a frame shown after it).
    for _ in range(12):
        game.mark()
        game.click(1235, 92)
        game.next_frame()
    game.frame(f'near(page_middle, {FIRST_STAGE}) and {MARKED} and {THUMB_AT_TOP}', 'the page scrolled back to its top')
    seen('scrolled_back')
    click_for(*LEAVE, f'{WINDOW_PLAIN} and {CHAPTER}', 'the study again')
    seen('study')
    game.mark()
    game.click(*BACK)   # the study's return button
    game.screen_result(41, 100)
    game.frame(ACTION_CHOICE, 'the action choice again')
    game.mark()
    game.point_at(*SLOT0, 'the action choice taking clicks, its first card', FIRST_ACTION_LIT)
    # The notebook once more, and its title tab, confirmed.
    click_for(*SCREEN_NOTEBOOK, f'{LOCKED} and not ({TITLED})', 'the notebook once more')
    # The notebook takes clicks once its opening is over, when it lights the tab under the pointer.
    game.mark()
    game.point_at(*TITLE_TAB, 'the title tab', 'title_tab[2] > 150')
    game.mark()
    game.click(*TITLE_TAB)
    game.screen(f'near(box, {QUIT_BOX_FRAME})', 'the box asking to return to the title')
    seen('title_box')
    game.click(541, 320)
    game.until_menu('title', lambda: game.key('Escape'))
    game.click(834, 683)
    game.shot_when('notebook_item', lambda picture: white_pixels(picture, 916, 660, 1019, 706, 150) >= 20,
                   'the extras menu\'s notebook item')
    click_for(967, 683, f'{UNREAD} and {LOCKED} and not ({TITLED}) and {UNLOCK_OFFERED}', 'the notebook from the title',
              opens=True)
    seen('title_list')
    click_for(*FIRST_ROW, f'{SHOWN} and {TITLED} and {FIRST_STAGE_SHOWN} and {SECOND_STAGE_LOW} and {MARKED}',
              "the entry's page from the title")
    seen('title_entry')
    game.stop()

    check = game.check_kept
    for name in ('list', 'list_again', 'title_list'):
        check(name, ROW0, lambda c: near(c, UNREAD_ROW, 10), 'the first entry unlocked')
        check(name, DOT0, lambda c: c[0] > 200 and c[2] < 170, "the first entry's unread dot")
        check(name, ROW1, lambda c: near(c, LOCKED_ROW, 10), 'the second entry locked')
    check('list', UNLOCK, lambda c: c[2] < 120, 'no unlock-all inside a game')
    check('title_list', UNLOCK, lambda c: c[2] > 120, 'unlock-all offered from the title')
    check('entry', PAGE_HIGH, lambda c: near(c, FIRST_STAGE), "the page's first stage")
    check('entry', PAGE_LOW, lambda c: not near(c, FIRST_STAGE, 30) and not near(c, SECOND_STAGE, 30),
          'nothing below it')
    for name in ('grown', 'title_entry'):
        check(name, PAGE_HIGH, lambda c: near(c, FIRST_STAGE), "the page's first stage")
        check(name, PAGE_LOW, lambda c: near(c, SECOND_STAGE), 'its second stage below')
        check(name, MARK, lambda c: near(c, NEW_MARK, 16), "the new stage's mark")
    check('scrolled', PAGE_MIDDLE, lambda c: near(c, SECOND_STAGE), 'the second stage, scrolled up into view')
    check('scrolled', THUMB_BOTTOM, lambda c: c[2] > 150, 'the thumb at the bottom')
    check('scrolled_back', PAGE_MIDDLE, lambda c: near(c, FIRST_STAGE), 'the first stage again')
    check('scrolled_back', THUMB_TOP, lambda c: c[2] > 150, 'the thumb at the top')
    for name in ('chapter', 'back', 'study'):
        check(name, SHELF, lambda c: near(c, BOOKSHELF), "the study's bookshelf")
    game.end()
    print('The notebook opened from the message window and from the study showed its first entry unread, its page '
          'growing with the story and scrolling both ways, gave the chapter back, and read the shared flags from '
          'the title, without a script error')


run_test(play, clock_rate=STORY_CLOCK_RATE)
