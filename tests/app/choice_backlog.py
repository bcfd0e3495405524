"""As a player would: in the choice scene the first menu's second answer is chosen; on the voiced
page that follows, the backlog (the bar's LOG button, live under the next menu) shows the page
before the choice and the voiced one with its voice button; the voice is replayed (the page drawn
in the replay colour), then the page before the choice is resumed through the game's own box. The
story is back before the choice (its page again, the answer forgotten): the fourth answer is chosen
this time, and the auto save made before the next menu holds it. Read back from the window's
pixels and the save folder.

    choice_backlog.py PROGRAM
"""
import os
import sys

import save_files
from backlog_replay import replay_voice
from game_driver import STORY_CLOCK_RATE, changed_share, plates, run_test, white_pixels

# Game points the game reports in each frame it shows: strokes of the backlog's two pages (white,
# the voiced one's in the replay colour while its voice plays), one of the resume box's question,
# and the plates' left parts clear of their texts and of the answer under the pointer (the menus
# open under the click at PAGE): the first menu's first and fourth answers (from 119, 88 apart),
# the second menu's first two (from 71); and the second menu's third answer, lit under the pointer
# once the menu reads its input (after its auto save).
VOICED_PAGE = {'lower': (385, 482), 'lower2': (292, 515), 'lower3': (508, 511), 'lower4': (650, 511)}
PROBES = dict(VOICED_PAGE, upper=(408, 251), question=(560, 246), first=(330, 160), fourth=(330, 420),
              second_first=(330, 100), second=(330, 200), third=(330, 290))
STROKES = ', '.join(VOICED_PAGE)
PAGE = (640, 300)   # a click on the page: on to the menu
LOG = (901, 700)    # the bar's LOG button
YES = (540, 320)    # in the resume box
FIRST_MENU = plates('first', 'fourth')
SECOND_MENU = plates('second_first', 'second')
# The backlog's two lower rows: the pages' text from x 136, a voice button at the left.
ROWS = [(136, 34 + 208 * r, 976, 234 + 208 * r) for r in (1, 2)]
ICONS = [(11, 68 + 208 * r, 124, 181 + 208 * r) for r in (1, 2)]
# The message window's name and text.
WINDOW = (270, 505 + 25, 1120, 505 + 140)


def play(run):
    game = run.start(sys.argv[1], '--scene', 'choice_scene.mes:choice_scene', probes=PROBES)
    game.state('message-whole')   # the first page revealed
    before = game.shot('before')
    game.mark()
    game.click(*PAGE)
    game.screen(FIRST_MENU, 'the first menu')
    game.mark()
    game.click(640, 247)          # its second answer
    game.state('message-whole')   # the voiced page, revealed
    voiced = game.shot('voiced')
    game.mark()
    game.click(*PAGE)             # the second menu, under which the bar stays live
    game.screen(SECOND_MENU, 'the second menu')
    game.mark()
    game.click(*LOG)
    game.screen('min(upper) > 230 and min(lower) > 230', 'the backlog, its two pages white')
    game.shot('backlog')
    replay, _ = replay_voice(game, (67, 539), STROKES, 'the voiced page')   # its voice button
    game.mark()
    game.click(1044, 332)         # resume the page before the choice
    game.screen('min(question) > 230', 'the resume box')
    game.mark()
    game.click(*YES)
    game.state('message-whole')
    resumed = game.shot('resumed')
    game.mark()
    game.click(*PAGE)
    game.screen(FIRST_MENU, 'the first menu again')
    game.mark()
    game.click(640, 424)          # its fourth answer this time
    game.state('message-whole')
    game.mark()
    game.click(*PAGE)             # the second menu, which lights the answer under the pointer after its auto save
    game.frame(f'{SECOND_MENU} and third[2] > 0x78 and third[0] < 0x40', 'the second menu, reading its input')
    game.stop()

    backlog = game.picture('backlog')
    text = [white_pixels(backlog, *row) for row in ROWS]
    notes = [white_pixels(backlog, *icon, 160) for icon in ICONS]
    game.judge('the backlog\'s two pages, the voice button on the voiced one', min(text) >= 200 and notes[0] == 0
               and notes[1] >= 50, f'white pixels of the rows\' text {text}, light pixels of the buttons {notes}')
    # The replay colours the voiced page while its voice plays: strokes across it, in the frame the
    # game showed then.
    during = [replay(*point) for point in VOICED_PAGE.values()]
    game.judge('the voice replayed', all(c[2] > 180 and c[0] < 80 and c[1] < 80 for c in during),
               f'the page\'s strokes {during}')
    # Resumed: the window shows the page before the choice as it was first shown, not the voiced one.
    same, other = changed_share(resumed, before, WINDOW), changed_share(resumed, voiced, WINDOW)
    game.judge('back to the page before the choice', same <= 0.004 and other >= 0.021,
               f'{same:.4f} of the window differs from the page before the choice, {other:.4f} from the voiced page')
    # The newest auto save (slot 110, file 111) was made before the second menu: the first answer is
    # the one chosen after going back (value 3 + 1), the second not made yet.
    flags = save_files.byte_flags(os.path.join(game.save_folder, 'FLAG111'), 10, 2)
    game.judge('the answer chosen after going back saved', flags == [4, 0],
               f'byte flags 10-11 of the auto save before the second menu: {flags}')
    game.end()
    print('a choice was made, the backlog replayed a voice and went back before it, and the new answer was saved')


run_test(play, clock_rate=STORY_CLOCK_RATE)
