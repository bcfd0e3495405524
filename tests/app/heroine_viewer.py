"""On a new save folder: the heroine comes on in the animated-character scene, which opens her first
costume in the extras; the game is quit there and started again. The title's extras menu now offers
the heroine viewer: she stands in the middle in her blue coat, wearing her first face (its sash),
her first costume chosen and the second locked. Three presses of the pose button change her to her
other file set (the green coat), still in her first face; the return button gives the script -1
and shows the title again. Each picture is read from the frames the game reports it showed, and no
script error is raised.

    heroine_viewer.py PROGRAM
"""
import os
import sys

from game_driver import QUIT_BOX_FRAME, near, run_test, whole_frames_match

# Game points: the scene's character's coat (her anchor at (640, 760), at full size); in the
# viewer, her coat below her collar (at half size), her first face's sash in either file set (the
# other stands 8 pixels lower), the first two costume buttons and the pose button; the quit box's
# frame.
COAT, SASH, SASH_B = (640, 470), (640, 440), (640, 448)
COSTUME0, COSTUME1 = (20, 40), (132, 40)
PROBES = {'scene_coat': (640, 452), 'coat': COAT, 'sash': SASH, 'sash_b': SASH_B, 'costume0': COSTUME0,
          'costume1': COSTUME1, 'pose': (300, 540), 'box': (650, 320)}
# The plain colour of her first face's sash.
SASH_COLOUR = (0x3A, 0x5C, 0xC8)
# Each frame drawn in part is checked against the same frame drawn whole.
ENV = {'VORLENT_CHECK_PARTIAL_FRAMES': '1'}


def blue(c):
    return c[2] > c[0] + 60 and c[2] > c[1] + 40


def green(c):
    return c[1] > c[0] + 60 and c[1] > c[2] + 20


def gold(c):
    return c[0] > 180 and c[1] > 130 and c[2] < 140


def sash(c):
    return near(c, SASH_COLOUR)


def probes_pass(**tests):
    """The frame test: each named probe's colour passes its test."""
    return lambda frame: all(test(frame.colours[name]) for name, test in tests.items())


def play(run):
    save = os.path.join(run.work, 'data')
    game = run.start(sys.argv[1], '--scene', 'emote_scene.mes:emote_scene', probes=PROBES, data=save, env=ENV)
    # She is on stage and her first page is up: her costume counts as met.
    game.frame('scene_coat[2] > scene_coat[0] + 60', 'the heroine on stage')
    game.state('message-whole')
    game.mark()
    game.key('alt+F4')
    game.screen(f'near(box, {QUIT_BOX_FRAME})', 'the quit box')
    game.click(541, 320)
    game.wait_for_end()
    whole_frames_match(game.record, 'the animated-character scene')
    game.end()

    # A new run on the same save folder, its opening movie cut short.
    game = run.start(sys.argv[1], probes=PROBES, folder=run.folder('again'), data=save, env=ENV)
    game.until_menu('title', lambda: game.key('Escape'))
    game.click(834, 683)
    game.until_menu('extras')
    game.click(801, 683)
    game.frame(probes_pass(coat=blue, costume0=gold, costume1=lambda c: not gold(c)),
               'the viewer with the heroine in her first costume')
    game.keep('viewer')
    game.frame(probes_pass(sash=sash), 'her first face')
    game.keep('face')
    for _ in range(3):
        game.mark()
        game.click(376, 595)   # the pose button
        game.next_frame()
    game.frame(probes_pass(coat=green, sash_b=sash), 'her other file set')
    game.keep('other')
    game.mark()
    game.click(1210, 688)
    game.screen_result(33, -1)
    game.until_menu('extras')
    whole_frames_match(game.record, 'the heroine viewer')
    game.check_kept('viewer', COAT, blue, 'her blue coat')
    game.check_kept('viewer', COSTUME0, gold, 'the first costume chosen')
    game.check_kept('viewer', COSTUME1, lambda c: not gold(c), 'the second costume locked')
    game.check_kept('face', SASH, sash, "her first face's sash")
    game.check_kept('other', COAT, green, "her other file set's green coat")
    game.check_kept('other', SASH_B, sash, "her first face's sash in the other file set")
    game.end()
    print('The heroine, met in the story, stood in the viewer in her first costume, changed to her other file set '
          'by the pose button, and the viewer returned to the title')


run_test(play)
