"""The sample game's expression sequence scene read from the night's page to the morning's, on
through the animated-character scene and into the stage scene. Each time the message window
closes over a change of scene and opens again, it must open without the page it closed on: the
night's text never comes back over the morning picture, the morning's line over the character
scene, nor the character's last line over the stage scene. Read back from the frames the game
reports it showed.

    window_reopened_page.py PROGRAM
"""
import sys

from frame_record import frames
from game_driver import STORY_CLOCK_RATE, run_test

# Game points on strokes of the night's page ("窓の外には月が出ている。…") right of where the morning's
# line ends, on strokes of the morning's line ("――そして、朝が来た。") where the character scene's
# first page draws nothing, and on strokes of the character's last line ("「顔もここで変わる」")
# where the stage scene's first page draws nothing.
PAGE_STROKES = {
    'night': [(666, 590), (713, 592), (878, 590), (915, 589), (1069, 592)],
    'morning': [(312, 591), (373, 590), (386, 598), (452, 588), (549, 590)],
    'face': [(312, 583), (348, 593), (380, 584), (435, 600), (511, 595)],
}
# A click away from the message window's buttons: the next page.
NEXT = (700, 300)


def page_shown(frame, page):
    return any(min(colour) > 200 for name, colour in frame.colours.items() if name.startswith(page) and colour)


def play(run):
    probes = {f'{page}{number}': point for page, points in PAGE_STROKES.items()
              for number, point in enumerate(points, 1)}
    game = run.start(sys.argv[1], '--scene', 'sequence_scene.mes:sequence_scene', probes=probes)

    def next_page():
        """The click that leaves the page; returns the line from which its picture is looked at."""
        game.mark()
        since = game.since
        game.click(*NEXT)
        return since

    game.state('message-whole', '300')
    next_page()
    game.state('message-whole', '301')     # the night's page
    night = next_page()
    game.state('message-whole', '302')     # the morning's line, after the wipe
    morning = next_page()
    game.state('message-whole', '400')     # the character scene's first page
    characters = game.seen
    for page in range(401, 408):           # on to the character's last line
        next_page()
        game.state('message-whole', str(page))
    face = next_page()
    game.state('message-whole', '500')     # the stage scene's first page
    end = game.seen
    game.stop()
    # Each page is shown when its stretch begins, is gone once the window has closed, and must not
    # be shown again when the window opens for the next page.
    for page, since, until in (('night', night, morning), ('morning', morning, characters), ('face', face, end)):
        shown = [page_shown(frame, page) for frame in frames(game.record, since) if frame.index <= until]
        closed = shown.index(False) if False in shown else len(shown)
        again = shown[closed:].count(True)
        seen = f'shown in {closed} frames before the window closed, in {again} after'
        game.judge(f'the {page} page shown', bool(shown) and shown[0], seen)
        game.judge(f'the {page} page gone once the window closed', bool(shown) and closed < len(shown), seen)
        game.judge(f'the {page} page not back when the window opened again', not again, seen)
    game.end()
    print('the window opened again without the page it had closed on')


run_test(play, clock_rate=STORY_CLOCK_RATE)
