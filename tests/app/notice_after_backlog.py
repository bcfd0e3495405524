"""As a player would: the sample game's message scene read on to its pop-up notice, then the backlog
opened and the key wait's line, logged before the notice, resumed. The scene passes the notice a
second time, and it must pop up once, as the first time: a second notice would push the first one
down by a box's height. Read back from the game's frame record.

    notice_after_backlog.py PROGRAM
"""
import sys

import frame_record
from game_driver import run_test

# Game points the game reports in each frame it shows: inside the notice's box at the top right,
# above its text, where it slides in and where a second notice would push it down to; one that the
# backlog covers with its dark panel; a stroke of the key wait's first character; and a stroke of
# the question in the game's confirmation box.
PROBES = {'top': (1100, 36), 'pushed': (1100, 86), 'log': (300, 150), 'dash': (455, 360), 'question': (560, 246)}
PAGE = (700, 300)   # a click on the page turns it
LINE = 'min(dash) > 200'
# The notice stays four seconds in the game's time; a second one would have pushed the first down
# within a few of the game's ticks after it arrived.
WATCHED_MS = 3000


def boxed(probe):
    """The notice's box at the probe: dark and nearly opaque over the evening sky."""
    return f'{probe}[2] < 70'


BOX, GONE = boxed('top'), 'top[2] > 85'


def play(run):
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene', probes=PROBES)

    def page_and_notice(what):
        """The key wait's line passed by a click: the next page revealed, and the notice that slides in
        over it, looked for from the click on (it may come before the page is whole)."""
        clicked = game.since
        game.click(*PAGE)
        game.state('message-whole', '108')
        return frame_record.wait_frame(game.record, clicked, frame_record.expression_test(BOX), what)

    # The three pages read by a click; the two in auto mode and the two skipped go by themselves.
    for page in ('100', '101', '102'):
        game.state('message-whole', page)
        game.mark()
        game.click(*PAGE)
    game.state('message-whole', '107')
    game.mark()
    game.click(*PAGE)
    # The key wait's line shown, passed by a click; then the notice slides in over the next page,
    # and goes.
    game.frame(LINE, 'the key wait\'s line')
    page_and_notice('the notice')
    game.frame(GONE, 'the notice gone')
    game.mark()
    game.click(901, 700)                       # LOG
    game.screen('near(log, (23, 30, 56), 3)', 'the backlog')
    game.click(1045, 333)                      # the middle row's resume button: the key wait's line
    game.screen('min(question) > 230', 'the confirmation box')
    game.mark()
    game.click(540, 320)                       # yes
    jumped = game.since
    game.frame('max(log) >= 70', 'the backlog gone: the key wait again')
    game.frame(LINE, 'the key wait\'s line again')
    arrived = page_and_notice('the notice again').time
    ended = game.frame(f'time >= {arrived + WATCHED_MS}', f'{WATCHED_MS} ms of the notice').index
    game.stop()

    # From the first frame without the backlog, whose dark panel would pass for a box.
    shown = [frame for frame in frame_record.frames(game.record, jumped) if frame.index <= ended]
    shown = shown[next((i for i, frame in enumerate(shown) if max(frame.colours['log']) >= 70), len(shown)):]
    popped, pushed_down = frame_record.expression_test(BOX), frame_record.expression_test(boxed('pushed'))
    pushed = [frame.number for frame in shown if pushed_down(frame)]
    seen = f'{len(shown)} frames after the jump back, {len(pushed)} with a notice pushed down'
    game.judge('the notice popped up after the jump back', any(map(popped, shown)), seen)
    game.judge('no second notice after the jump back', not pushed, seen)
    game.end()
    print('after the jump back the notice popped up once')


run_test(play)
