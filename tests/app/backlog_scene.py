"""As a player would: the message scene read to its third page, the backlog opened from the bar's LOG
button shows the three pages with voice buttons on the two voiced ones; a click on the first page's
voice button replays its voice, the page drawn in the replay colour while it plays and white again
after; the second page's resume button, confirmed in the game's own box, jumps back to that page,
whose name and text come back as they were first shown, and the shared flags are written into flag
file 0 on the way. Read back from the window's pixels and the save folder.

    backlog_scene.py PROGRAM
"""
import os
import sys

from backlog_replay import replay_voice
from game_driver import changed_share, run_test, white_pixels

# Game points the game reports in each frame it shows: strokes across the first logged page's text
# (white in the backlog, in the replay colour while its voice plays), one of the third's, and a
# stroke of the confirmation box's question.
FIRST_PAGE = {'first': (290, 91), 'first2': (405, 82), 'first3': (515, 88), 'first4': (624, 87),
              'first5': (733, 100)}
PROBES = dict(FIRST_PAGE, third=(460, 501), question=(560, 246))
STROKES = ', '.join(FIRST_PAGE)
PAGE = (700, 300)   # a click on the page turns it
LOG = (901, 700)    # the bar's LOG button
YES = (540, 320)    # in the confirmation box
# The backlog's rows: each one's text from x 136, its voice button (a light note and caption on a
# dark disc) at its left.
ROWS = [(136, 34 + 208 * r, 976, 234 + 208 * r) for r in range(3)]
ICONS = [(11, 68 + 208 * r, 124, 181 + 208 * r) for r in range(3)]
# The message window's name and text.
WINDOW = (270, 505 + 25, 1120, 505 + 140)


def replay_blue(colour):
    r, g, b = colour
    return b > 180 and r < 80 and g < 80


def blue_pixels(pixel, left, top, right, bottom):
    return sum(1 for y in range(top, bottom) for x in range(left, right) if replay_blue(pixel(x, y)))


def play(run):
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene', probes=PROBES)
    game.state('message-whole')   # the traveller's page revealed
    game.mark()
    game.click(*PAGE)
    game.state('message-whole')   # the gatekeeper's page
    page2 = game.shot('page2')
    game.mark()
    game.click(*PAGE)
    game.state('message-whole')   # the narration, two lines
    page3 = game.shot('page3')
    game.mark()
    game.click(*LOG)
    game.screen('min(first) > 230 and min(third) > 230', 'the backlog, its first and third pages white')
    game.shot('backlog')
    while_playing, played = replay_voice(game, (67, 124), STROKES, 'the first page')   # its voice button
    game.shot('replayed')
    # Flag file 0's time to the nanosecond: a write on the jump shows as a later time.
    flags = os.path.join(game.save_folder, 'FLAG000')
    flags_before = os.stat(flags).st_mtime_ns
    game.mark()
    game.click(1045, 333)         # the second page's resume button
    game.screen('min(question) > 230', 'the confirmation box')
    game.shot('confirm')
    game.mark()
    game.click(*YES)
    game.state('message-whole')   # the gatekeeper's page again, revealed
    jumped = game.shot('jumped')
    flags_after = os.stat(flags).st_mtime_ns

    backlog = game.picture('backlog')
    text = [white_pixels(backlog, *row) for row in ROWS]
    notes = [white_pixels(backlog, *icon, 160) for icon in ICONS]
    game.judge('every page in the backlog', min(text) >= 200, f'white pixels of the rows\' text {text}')
    game.judge('the voice buttons on the voiced pages only', notes[0] >= 50 and notes[1] >= 50 and notes[2] == 0,
               f'light pixels of the buttons {notes}')
    # The replay: strokes across the first row in the frames the game showed while the voice played
    # and after; the whole row in the window after.
    during = [while_playing(*point) for point in FIRST_PAGE.values()]
    after = [played(*point) for point in FIRST_PAGE.values()]
    replayed = game.picture('replayed')
    blue, white = blue_pixels(replayed, *ROWS[0]), white_pixels(replayed, *ROWS[0])
    game.judge('the replay shown', all(map(replay_blue, during)) and not any(map(replay_blue, after))
               and blue == 0 and white >= 200,
               f'the row\'s strokes {during} while it plays, {after} after; then {blue} replay-coloured and '
               f'{white} white pixels')
    box = white_pixels(game.picture('confirm'), 420, 220, 860, 270)
    game.judge('the confirmation asked', box >= 100, f'{box} light pixels of its question')
    # The gatekeeper's page as it was first shown: at most a few of the window's pixels differ, where
    # the narration's page differs in some hundredths.
    same, other = changed_share(jumped, page2, WINDOW), changed_share(jumped, page3, WINDOW)
    game.judge('the jump back to the gatekeeper\'s page', same <= 0.002 and other >= 0.021,
               f'{same:.4f} of the window differs from the gatekeeper\'s page, {other:.4f} from the narration')
    game.judge('the shared flags written on the jump', flags_after > flags_before,
               f'flag file 0 written at {flags_before} ns, then at {flags_after} ns')
    game.end()
    print('the backlog showed the pages, replayed a voice and jumped back to a logged page')


run_test(play, limit=300)
