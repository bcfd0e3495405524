"""Under a real X server: Alt+F4 shows the game's own quit box (read back from the window's pixels:
the box's frame, its question and its buttons over the shaded game, and no desktop question box);
"No" closes the box and the game goes on, "Yes" ends the game by itself, cleanly, after it kept
the read-already record. So it does while the menu bar is highlighted (after F10, or after a click
on a menu title and Escape). The answers are given with the mouse and, once, with the arrow keys
and Enter.

    quit_confirmation.py PROGRAM
"""
import os
import subprocess
import sys

from game_driver import QUIT_BOX_FRAME, fail, near, no_script_errors, run_test, white_pixels
from save_files import SAVE_FOLDER

# What is done to the menu bar before Alt+F4: nothing, F10, or a click on its first title at the
# window's top and Escape to close that title's list.
BARS = ('idle', 'f10', 'title')
# The box's frame beside its question and between its buttons, the question "ゲームを終了しますか？"
# white in the message picture's place, and the buttons: a blue face with its white caption.
BESIDE_QUESTION = (378, 315)
FRAME_POINTS = (BESIDE_QUESTION, (650, 320), (900, 200))
QUESTION = (421, 235, 861, 275)
BUTTON_LEFTS = (('yes', 494), ('no', 694))
YES, NO = (541, 320), (741, 320)
# Over the game, clear of the menu bar, so that no title is lit under the pointer.
AWAY = (100, 100)


def box_shown(picture):
    return all(near(picture(x, y), QUIT_BOX_FRAME) for x, y in FRAME_POINTS) and \
        white_pixels(picture, *QUESTION) >= 150


def box_problems(picture):
    problems = [f'frame at ({x}, {y}) is {picture(x, y)}' for x, y in FRAME_POINTS
                if not near(picture(x, y), QUIT_BOX_FRAME)]
    if white_pixels(picture, *QUESTION) < 150:
        problems.append('no question text')
    for name, left in BUTTON_LEFTS:
        if white_pixels(picture, left + 10, 305, left + 84, 336) < 30:
            problems.append(f'no {name} caption')
    return problems


def other_windows(game):
    """Any other window with the game's title: the desktop question box would be one. xdotool's
    search by name does not list it; a search by class lists every window."""
    listed = subprocess.run(['xdotool', 'search', '--class', ''], capture_output=True, text=True).stdout.split()
    named = (w for w in listed if w != game.window and subprocess.run(
        ['xdotool', 'getwindowname', w], capture_output=True, text=True).stdout.strip() == 'Vorlent')
    return list(named)


def ask(game, shot):
    """Alt+F4 with the pointer away from the menu bar, and the game's box shown and reading input."""
    game.hover(*AWAY)
    game.mark()
    game.key('alt+F4')
    picture = game.shot_when(shot, box_shown, 'the quit box (its frame and question)')
    game.noted('screen-ready')
    return picture


def quit_with_bar(run, bar):
    print(f'--- the menu bar {bar}')
    folder = run.folder(bar)
    game = run.start(sys.argv[1], folder=folder)
    if bar == 'f10':
        game.key('F10')
    elif bar == 'title':
        game.click_window(12, 10)
        game.key('Escape', delay=200)
    asked = ask(game, 'asked')
    others = other_windows(game)
    answered_no = None
    if bar == 'idle':
        # "No": the box goes and the game goes on; then the question again.
        game.click(*NO)
        answered_no = game.shot_when('answered_no', lambda picture: not box_shown(picture), 'the box gone after No')
        if game.game.poll() is not None:
            fail(f'{bar}: the game ended on No')
        ask(game, 'asked_again')
    if bar == 'f10':
        game.key('Left', 'Return', delay=300)
    else:
        game.click(*YES)
    game.wait_for_end()
    no_script_errors(game.output, bar)
    game.judge(f'{bar}: no desktop box beside the game\'s own box', not others, f'other windows: {others}')
    game.judge(f'{bar}: the read-already record kept',
               os.path.isfile(os.path.join(folder, 'data', SAVE_FOLDER, 'onemes.dat')),
               'onemes.dat in the save folder')
    problems = box_problems(asked)
    game.judge(f'{bar}: the game\'s own quit box shown', not problems,
               '; '.join(problems) or 'frame, question, buttons')
    if answered_no is not None:
        question, frame = white_pixels(answered_no, *QUESTION), answered_no(*BESIDE_QUESTION)
        game.judge(f'{bar}: the box gone after No', not (question >= 150 and near(frame, QUIT_BOX_FRAME)),
                   f'question {question} white pixels, frame {frame}')
    game.end()


def play(run):
    for bar in BARS:
        quit_with_bar(run, bar)
    print('Alt+F4 showed the game\'s own box, with the menu bar idle and highlighted; No went back and Yes ended '
          'the game cleanly')


# Three games, one after the other.
run_test(play, limit=840)
