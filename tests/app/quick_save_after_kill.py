"""Under a real X server: the sample game's first run, on an empty save folder, quick-saves on the
message scene's second page and is killed (SIGKILL), so that nothing of its own ending runs and its
configuration is never written. The next start still lists the quick save in flag file 0, and the
bar's quick load brings that page back. Read back from the save folder and from the states the game
reports.

    quick_save_after_kill.py PROGRAM
"""
import os
import sys

import save_files
from game_driver import fail, no_script_errors, run_test, until

QUICK_SAVE_SLOT = 100
ON_THE_PAGE = (700, 300)
QUICK_SAVE, QUICK_LOAD = (709, 700), (757, 700)   # the message window's bar


def quick_save_listed(save):
    """Whether flag file 0 lists the quick save with its picture's file (thm101, which the save
    puts in place after flag file 0)."""
    try:
        return save_files.directory_entry(os.path.join(save, 'FLAG000'), QUICK_SAVE_SLOT)[0] == 1 and \
            os.path.exists(os.path.join(save, 'thm101'))
    except (OSError, ValueError):
        return False


def start(run, name, data):
    game = run.start(sys.argv[1], '--scene', 'message_scene.mes:message_scene', folder=run.folder(name), data=data)
    game.state('message-whole', '100')   # the first page revealed
    return game


def play(run):
    data = run.folder('data')
    save = os.path.join(data, save_files.SAVE_FOLDER)
    first = start(run, 'first', data)
    first.mark()
    first.click(*ON_THE_PAGE)
    first.state('message-whole', '101')
    first.click(*QUICK_SAVE)
    until(lambda: quick_save_listed(save), f'the quick save in {save}')
    first.kill()
    no_script_errors(first.output, 'first')

    following = start(run, 'next', data)
    if not quick_save_listed(save):
        fail('flag file 0 no longer lists the quick save')
    following.mark()
    following.click(*QUICK_LOAD)   # the second page again
    following.state('message-whole', '101')
    following.end()
    print('the first run\'s quick save, made before the run was killed, was listed and loaded at the next start')


# Two games, one after the other.
run_test(play, limit=840)
