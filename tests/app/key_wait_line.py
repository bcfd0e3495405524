"""As a player would: the sample game's message scene read on to its key wait, whose line is revealed
on the screen picture from x 440: the line must be seen whole, from its first character to its last,
with nothing of the scene standing over it. Read back from the frames the game reports it showed
while the key wait lasts, which goes on by itself after 5 s of the game's time: the line must stay
whole until then. The message window, closed for the key wait, must open again for the next page
without the page it closed on.

    key_wait_line.py PROGRAM
"""
import sys

from frame_record import State, frames, read
from game_driver import run_test

# Game points on strokes of the second line of the page before the key wait ("ボタンに乗せると、…"),
# where the page after it draws nothing; and on strokes of the key wait's line
# ("――その夜、町に鐘が鳴った。"): its first dash, a character in its middle and its last one.
PAGE_POINTS = {'page1': (398, 624), 'page2': (406, 625), 'page3': (612, 623), 'page4': (687, 625),
               'page5': (770, 626)}
LINE_POINTS = {'line1': (450, 360), 'line2': (612, 362), 'line3': (787, 355)}
# The pages read by a click before the key wait (the two in auto mode and the two skipped go by
# themselves), the page the key wait follows and the one after it.
CLICKED_PAGES = (100, 101, 102)
BEFORE_THE_KEY_WAIT, AFTER_THE_KEY_WAIT = '107', '108'
PAGE = (700, 300)


def light(frame, names):
    """For each of the probes, whether the frame shows a light stroke there."""
    return [bool(frame.colours.get(name)) and min(frame.colours[name]) > 200 for name in names]


def line_whole(frame):
    return all(light(frame, LINE_POINTS))


def play(run):
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene',
                     probes={**PAGE_POINTS, **LINE_POINTS})
    for page in CLICKED_PAGES:
        game.state('message-whole', str(page))
        game.mark()
        game.click(*PAGE)
    game.state('message-whole', BEFORE_THE_KEY_WAIT)
    game.mark()
    since = game.since
    game.click(*PAGE)
    # The line revealed whole: its first, middle and last characters in one frame.
    whole = game.frame(line_whole, 'the key wait line whole').index
    game.shot('line')
    # No click: the wait ends by itself, and the line must stay whole for all of it.
    until = game.state('message-whole', AFTER_THE_KEY_WAIT).index
    game.stop()

    between = [frame for frame in frames(game.record, since) if frame.index <= until]
    # Every frame after the first that shows the line whole shows it until the wait ends by itself.
    ended = next((state.index for state in read(game.record, since)
                  if isinstance(state, State) and state.name == 'screen-left' and state.index > whole), until)
    covered = [frame.index for frame in between if whole < frame.index < ended and not line_whole(frame)]
    game.judge('the key wait line not covered while the wait lasted', not covered,
               f'covered in the frames at lines {covered[:5]}' if covered else 'whole to the end of the wait')
    # The page before the key wait: shown, gone once the window closed, and not shown again when the
    # window opened for the next page.
    shown = [any(light(frame, PAGE_POINTS)) for frame in between]
    closed = shown.index(False) if False in shown else len(shown)
    again = shown[closed:].count(True)
    seen = f'shown in {closed} frames before the window closed, in {again} after'
    went = bool(shown) and shown[0] and closed < len(shown)
    game.judge('the page before the key wait shown, then gone', went, seen)
    if went:
        game.judge('the page before the key wait not back when the window opened again', not again, seen)
    game.end()
    print('the key wait line was seen whole, and the window opened again without the page before it')


run_test(play)
