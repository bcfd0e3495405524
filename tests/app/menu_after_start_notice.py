"""Under a window manager (openbox), driven with real keys and clicks: a damaged configuration
brings a notice before the game's window opens; once it is answered, the first click on a menu
title opens its list, and so does the first click on a title while another window has the
keyboard (the click that gives the game's window the keyboard is not lost).

    menu_after_start_notice.py PROGRAM
"""
import os
import shutil
import subprocess
import sys

from game_driver import fail, run_test, until
from save_files import USER_CONFIGURATION

# Rounds of a click on a title from another window: each may lose the click on its own.
ROUNDS = 4
# The first menu title, in window coordinates (the band's rows).
FIRST_TITLE = (12, 10)


def answer_notice(notice):
    """Return answers the notice, the only window named Vorlent until then; it goes."""
    subprocess.run(['xdotool', 'windowfocus', '--sync', notice], check=True)
    subprocess.run(['xdotool', 'key', 'Return'], check=True)
    until(lambda: 'IsViewable' not in subprocess.run(['xwininfo', '-id', notice], capture_output=True,
                                                     text=True).stdout, 'the notice taken down')


def other_window():
    """Another program's window (xlogo's), once shown."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^xlogo$'], capture_output=True,
                           text=True).stdout.split()
    return found[0] if found else None


def play(run):
    if not shutil.which('xlogo'):
        fail('xlogo is needed')
    configuration = os.path.join(run.work, 'data', USER_CONFIGURATION)
    os.makedirs(os.path.dirname(configuration))
    with open(configuration, 'w') as damaged:
        damaged.write('not a configuration <')
    game = run.start(sys.argv[1], notice=answer_notice)

    def open_first_list(when):
        """A click on the first title opens its list; Escape twice leaves the bar."""
        print(f'a click on the first title ({when})')
        game.mark()
        game.click_window(*FIRST_TITLE)
        game.noted('menu-bar', 'list 0')
        game.desktop_key('Escape', 'Escape')
        game.noted('menu-bar', 'idle')

    open_first_list('after the notice')
    # Another window takes the keyboard; the click on the title brings it back to the game.
    logo = subprocess.Popen(['xlogo', '-geometry', '100x100+0+0'], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        other = until(other_window, 'xlogo\'s window')
        for round_number in range(1, ROUNDS + 1):
            subprocess.run(['xdotool', 'windowfocus', '--sync', other], check=True)
            open_first_list(f'from another window, round {round_number}')
    finally:
        logo.terminate()
        logo.wait()
    game.stop()
    game.judge('the damaged configuration set aside', os.path.exists(configuration + '.damaged'),
               sorted(os.listdir(os.path.dirname(configuration))))
    game.end()
    print('after the start\'s notice, and from another window, the first click on a menu title opened its list')


run_test(play, window_manager=True)
