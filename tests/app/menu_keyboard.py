"""Under a real X server: the menu reached with the keyboard (F10, right twice to the message menu,
down to its first item, Enter) delivers its command, which switches read-skip on.

    menu_keyboard.py PROGRAM
"""
import os
import sys

from game_driver import fail, run_test
from save_files import USER_CONFIGURATION


def play(run):
    data = run.folder('data')
    game = run.start(sys.argv[1], data=data)
    game.key('F10', 'Right', 'Right', 'Down', 'Return', delay=200)
    # The menu reports the command it delivered; the game handles it before the end asked next.
    game.state('menu-chosen')
    status = game.stop()
    game.judge('the game ended cleanly when asked', status == 0, f'exit status {status}')
    game.end()
    config = os.path.join(data, USER_CONFIGURATION)
    if b'<OneMes>1</OneMes>' not in open(config, 'rb').read():
        fail('the command did not arrive:\n' + open(config, encoding='cp932', errors='replace').read())
    print('the menu item chosen with the keyboard delivered its command')


run_test(play, screen='1600x900x24', limit=300)
