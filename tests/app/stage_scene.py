"""The sample game's stage scene, started at its label. Two standing characters come on in the room
(A's blue coat at the left, B's green coat at the right); A smiles (her red mouth) and B is surprised
(the white of his eye); the screen shakes (a half-transparent copy of the room moves over it: the
window frame's wood brightens or darkens); the overlay freezes the room while the hill is set
beneath it and slides away (the room's wall still at the left while the hill's sky shows at the
right); the spark floats up over the hill; the game is saved and loaded onto an emptied stage
(black, no coat), and the loaded game stands both again with their faces; a zoom flash whitens the
screen and the hill comes back. All are read back from the frames the game reports it showed; each
frame drawn in part is checked against the same frame drawn whole.

    stage_scene.py PROGRAM
"""
import sys

from frame_record import Checks
from game_driver import no_script_errors, run_test, whole_frames_match

# Game points: A's coat and mouth (her picture's middle at x 240, 180 above its top row), B's coat
# and the white of his left eye (his middle at x 1040), the room's wall at the left and the right
# (the hill's sky there), the window frame's top bar, and where the spark rises.
A_COAT, A_MOUTH, B_COAT, B_EYE = (240, 470), (240, 300), (1040, 470), (1000, 257)
LEFT, RIGHT = (100, 140), (1200, 140)
PROBES = {'a_coat': A_COAT, 'a_mouth': A_MOUTH, 'b_coat': B_COAT, 'b_eye': B_EYE, 'left': LEFT,
          'right': RIGHT, 'frame': (900, 96), 'spark': (640, 230)}
# Where a page is clicked on to turn it: above the message window.
PAGE = (700, 300)


def blue(c):
    return c[2] > c[0] + 60 and c[2] > c[1] + 20


def green(c):
    return c[1] > c[0] + 40 and c[1] > c[2] + 10


def wall(c):
    return c[0] > 200 and c[1] > 190


def red_mouth(c):
    return c[0] > 160 and c[1] < 90


def skin(c):
    return c[0] > 200 and 150 < c[1] < 235 and c[2] < 210


def hill_sky(c):
    return c[0] < 120


def play(run):
    game = run.start(sys.argv[1], '--scene', 'stage_scene.mes:stage_scene', probes=PROBES,
                     env={'VORLENT_CHECK_PARTIAL_FRAMES': '1'})
    kept = {}

    def seen(name, what, test):
        """A frame the test passes (a function of the probes' colours), kept as `name`."""
        game.frame(lambda frame: test(frame.colours), what)
        kept[name] = game.keep(name)

    def turn():
        """The page left to reveal its whole text, then a click that turns it."""
        game.state('message-whole')
        game.mark()
        game.click(*PAGE)

    def both(c):
        return blue(c['a_coat']) and green(c['b_coat'])

    def smiling(c):
        return red_mouth(c['a_mouth'])

    def surprised(c):
        return min(c['b_eye']) > 235

    seen('on_stage', 'both characters on the stage', lambda c: both(c) and wall(c['left']))
    turn()
    seen('smiling', "A's smile", smiling)
    turn()
    seen('surprised', "B's surprise", surprised)
    turn()
    seen('shaken', 'the shaken copy over the window frame', lambda c: c['frame'][0] > 130)
    turn()
    seen('sliding', 'the overlay sliding away from the hill', lambda c: wall(c['left']) and hill_sky(c['right']))
    seen('hill', 'the hill', lambda c: hill_sky(c['left']) and hill_sky(c['right']))
    turn()
    seen('spark', 'the spark', lambda c: c['spark'][0] > 135 and c['spark'][1] > 115)
    turn()
    seen('emptied', 'the emptied stage', lambda c: max(c['left']) < 10 and not blue(c['a_coat']))
    seen('restored', 'the stage rebuilt by the loaded game', lambda c: both(c) and smiling(c) and surprised(c))
    turn()
    seen('flash', 'the flash', lambda c: min(c['left']) > 235 and min(c['right']) > 235)
    seen('flashed', 'the hill after the flash', lambda c: hill_sky(c['left']) and hill_sky(c['right']) and both(c))
    game.stop()
    whole_frames_match(game.record, 'the stage scene')
    no_script_errors(game.output, 'the stage scene')

    # The kept frames read again at single points, each check telling what it found.
    checks = Checks(kept.__getitem__)
    check = checks.check
    check('on_stage', A_COAT, blue, "A's blue coat at the left")
    check('on_stage', B_COAT, green, "B's green coat at the right")
    check('on_stage', A_MOUTH, skin, "A's face without the smile")
    check('on_stage', B_EYE, skin, "B's face without the surprise")
    check('smiling', A_MOUTH, red_mouth, "A's smiling mouth")
    check('surprised', B_EYE, lambda c: min(c) > 235, "the white of B's surprised eye")
    check('surprised', A_MOUTH, red_mouth, "A still smiling")
    check('sliding', LEFT, wall, 'the frozen room at the left')
    check('sliding', RIGHT, hill_sky, "the hill's sky at the right")
    check('hill', LEFT, hill_sky, "the hill's sky once the overlay is gone")
    check('emptied', LEFT, lambda c: max(c) < 10, 'the emptied stage')
    check('emptied', B_COAT, lambda c: not green(c), 'no character on the emptied stage')
    check('restored', A_COAT, blue, "A back at the left")
    check('restored', B_COAT, green, "B back at the right")
    check('restored', A_MOUTH, red_mouth, 'A smiling again')
    check('restored', B_EYE, lambda c: min(c) > 235, 'B surprised again')
    check('flash', RIGHT, lambda c: min(c) > 235, 'the white flash')
    check('flashed', A_COAT, blue, 'A after the flash')
    check('flashed', LEFT, hill_sky, "the hill's sky after the flash")
    checks.end()
    print('Both characters came on, smiled and were surprised, the screen shook, the overlay hid the change of '
          'scene, the spark floated, a saved and loaded game stood them again as they stood, and the zoom flash '
          'whitened the hill')


run_test(play)
