"""The sample game's message scene, started at its label, shows the message window with the
speaker's name and the revealed text; the pointer moved onto the auto button shows that button's
hint balloon; Escape (the right-click action the settings choose by default) hides the window
again. All are read back from the window's pixels; each frame drawn in part is checked against the
same frame drawn whole.

    message_scene.py PROGRAM
"""
import sys

from game_driver import run_test, whole_frames_match, white_pixels

# The message window lies from game row 505, its name line above its text; the auto button's hint,
# "文章の自動再生を開始します", in its balloon centred above the button.
NAME = (270, 505 + 25, 560, 505 + 62)
TEXT = (280, 505 + 62, 1120, 505 + 140)
HINT = (830, 648, 1070, 672)
AUTO_BUTTON = (949, 700)


def play(run):
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene',
                     env={'VORLENT_CHECK_PARTIAL_FRAMES': '1'})
    game.state('message-whole')   # the first page revealed
    game.shot('shown')
    shown = game.picture('shown')
    game.hover(*AUTO_BUTTON)
    hover = game.shot_when('hover', lambda picture: white_pixels(picture, *HINT) >= 100, 'the auto button\'s hint')
    game.key('Escape')
    text_shown = white_pixels(shown, *TEXT)
    hidden = game.shot_when('hidden', lambda picture: white_pixels(picture, *TEXT) * 4 <= text_shown,
                            'the window hidden by Escape')
    game.stop()
    whole_frames_match(game.record, 'the message scene')
    for name, region in (('name', NAME), ('text', TEXT)):
        seen, after = white_pixels(shown, *region), white_pixels(hidden, *region)
        game.judge(f'the {name} shown, then hidden', seen >= 100 and after * 4 <= seen,
                   f'{seen} white pixels shown, {after} hidden')
    before, during = white_pixels(shown, *HINT), white_pixels(hover, *HINT)
    game.judge('the hint under the pointer', during >= 100 and before * 4 <= during,
               f'{before} white pixels before, {during} with the pointer on the button')
    game.end()
    print('the message window showed the name, the text and a hint, and Escape hid it')


run_test(play, limit=300)
