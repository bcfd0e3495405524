"""On a new save folder: a first run reads the sequence scene (started at its label) to its end,
which marks it seen, and is quit. The second run starts from a configuration that says scenes are
being skipped, as one written during a skip would: the opening movie and the title come as always.
From the title's extras the scene replay plays the sequence scene again, and the bar's skip button
(jump to unread text) passes its read pages: the scene replay comes back without the skip's badge,
the title's extras menu and main menu are drawn again, and the configuration the game writes as it
is quit says that no scene is being skipped.

    scene_skip_replay.py PROGRAM
"""
import os
import re
import sys

from game_driver import QUIT_BOX_FRAME, STORY_CLOCK_RATE, fail, no_script_errors, run_test, white_pixels
from save_files import USER_CONFIGURATION

# Game points: the scene replay's own section panel and its music button (as
# scene_music_extras.py reads them), the skip badge's bar, light while the badge stands over the
# top right corner, and the quit box's frame.
PROBES = {'side': (30, 330), 'music': (60, 509), 'badge': (1229, 46), 'box': (650, 320)}
SCENE_REPLAY = 'side[0] > side[2] + 60 and music[2] > music[0] + 30'
SKIP_BADGE = (246, 228, 184)
SKIP_BUTTON = (853, 700)
# The scene replay's own return, to the title's extras.
SCENE_REPLAY_BACK = (1230, 680)
# The first page of the scene that follows the sequence scene.
NEXT_SCENE_FIRST_PAGE = '400'


def extras_shown(picture):
    """The extras menu's scene replay item and its back item with their captions."""
    return all(white_pixels(picture, left, 660, right, 706, 150) >= 20 for left, right in ((331, 491), (1050, 1107)))


def read_scene(run, data):
    game = run.start(sys.argv[1], '--scene', 'sequence_scene.mes:sequence_scene', probes=PROBES,
                     folder=run.folder('read'), data=data)
    for page in ('300', '301', '302'):
        game.state('message-whole', page)
        game.mark()
        game.click(640, 300)
    # The scene's end marks it seen and goes on to the next scene, whose first page shows that the
    # mark is made (a quit as soon as the window has left could come before it); the quit keeps
    # what was read and seen.
    game.noted('message-left')
    game.state('message-whole', NEXT_SCENE_FIRST_PAGE)
    game.mark()
    game.key('alt+F4')
    game.screen(f'near(box, {QUIT_BOX_FRAME})', 'the quit box')
    game.click(541, 320)
    game.wait_for_end()
    no_script_errors(game.output, 'the sequence scene read')


def say_skipping(path):
    """The configuration as a run that ended while skipping would have left it."""
    text = open(path, 'rb').read().decode('cp932')
    if '<SceneSkip>' in text:
        text = re.sub(r'<SceneSkip>\s*\d+\s*</SceneSkip>', '<SceneSkip>1</SceneSkip>', text)
    else:
        text = text.replace('<Config>', '<Config>\n\t<SceneSkip>1</SceneSkip>', 1)
    open(path, 'wb').write(text.encode('cp932'))
    if '<SceneSkip>1</SceneSkip>' not in open(path, 'rb').read().decode('cp932'):
        fail('the configuration could not be made to say skipping')


def replay_skipped(run, data):
    game = run.start(sys.argv[1], probes=PROBES, folder=run.folder('replay'), data=data)
    # The opening movie, cut short by Escape, and the title with its items.
    game.until_menu('title', lambda: game.key('Escape'))
    game.click(834, 683)
    game.shot_when('extras', extras_shown, 'the title\'s extras menu')
    game.mark()
    game.click(411, 683)
    game.screen(SCENE_REPLAY, 'the scene replay')
    game.mark()
    game.click(745, 235)
    game.screen_result(31, 1)
    game.state('message-whole', '300')
    # The pointer onto the bar's skip button (jump to unread text), whose click starts the skip on
    # the read page.
    game.mark()
    game.hover(*SKIP_BUTTON)
    game.next_frame()
    game.mark()
    game.click(*SKIP_BUTTON)
    game.screen(f'{SCENE_REPLAY} and not near(badge, {SKIP_BADGE}, 40)',
                'the scene replay after the skipped scene, without the skip\'s badge')
    game.click(*SCENE_REPLAY_BACK)
    game.screen_result(31, -1)
    game.shot_when('extras_again', extras_shown, 'the title\'s extras menu again')
    game.quit_from_extras()
    no_script_errors(game.output, 'the scene replay skipped')
    return game


def play(run):
    data = run.folder('data')
    read_scene(run, data)
    configuration = os.path.join(data, USER_CONFIGURATION)
    say_skipping(configuration)
    game = replay_skipped(run, data)
    found = re.search(r'<SceneSkip>\s*([0-9]*)\s*</SceneSkip>', open(configuration, 'rb').read().decode('cp932'))
    skip = found.group(1) if found and found.group(1) else '0'
    game.judge('the configuration written at the end says no scene is skipped', skip == '0',
               f'/Config/SceneSkip {skip}')
    game.end()
    print('a start from a skipping configuration showed the title; a skip in a replayed scene ended with it (no '
          'badge, the title drawn again), and the configuration was written with no skip')


run_test(play, limit=600, clock_rate=STORY_CLOCK_RATE)
