"""Under a window manager (openbox), as a player would: the game runs with its window minimised, and
the player starts it again. The second copy ends at once, showing nothing of its own, and the
running game's window comes back, active.

    second_copy.py PROGRAM

Without openbox the test is skipped (exit status 77).
"""
import os
import shutil
import subprocess
import sys

from game_driver import fail, run_test, until


def x_report(*command):
    return subprocess.run(command, capture_output=True, text=True).stdout


def play(run):
    program = sys.argv[1]
    game = run.start(program)
    game.framed()
    subprocess.run(['xdotool', 'windowminimize', '--sync', game.window], check=True)
    # The second copy shares the first one's runtime and save folders, as a player's start would.
    second = subprocess.run([program], env=dict(os.environ, SDL_AUDIODRIVER='dummy', XDG_RUNTIME_DIR=run.work,
                                                XDG_DATA_HOME=os.path.join(run.work, 'data')),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if second.returncode != 0:
        fail(f'the second copy ended with {second.returncode}:\n{second.stdout.decode(errors="replace")}')
    until(lambda: 'IsViewable' in x_report('xwininfo', '-id', game.window),
          "the running game's window shown again (it stayed minimised)")
    until(lambda: x_report('xdotool', 'getactivewindow').strip() == game.window,
          "the running game's window made active")
    game.stop()
    print("the second copy ended and the running game's window came back, active")


if not shutil.which('openbox'):
    print('openbox is needed for this test')
    sys.exit(77)
run_test(play, window_manager=True)
