"""Under a real X server, as a player would: at the title no game is under way, so the settings
reached from the title's settings item offer no save. The player clicks the save tab there and then
leaves the settings: the save screen never opens (no frame shows it) and no save is written.

    title_settings_no_save.py PROGRAM
"""
import os
import sys

import frame_record
from game_driver import near, run_test
from save_files import SAVE_FOLDER

# Game points the game reports in each frame it shows: the settings page's switch of
# character-wise display (gold once the page has faded in) and the first card of the save screen
# (its colour once the screen has faded in).
PROBES = {'charwise': (522, 160), 'card': (120, 212)}
PAGE_SHOWN = 'near(charwise, (0xCB, 0xA2, 0x57), 2)'
SAVE_SCREEN_CARD = (0x1F, 0x22, 0x2A)
SETTINGS_ITEM = (711, 683)   # the title's
SAVE_TAB = (246, 698)
LEAVE_TAB = (1093, 698)      # the leave tab of any system screen


def play(run):
    data = run.folder('data')
    game = run.start(sys.argv[1], probes=PROBES, data=data)
    game.until_menu('title')
    game.mark()
    game.click(*SETTINGS_ITEM)
    game.frame(PAGE_SHOWN, 'the settings page faded in')
    game.mark()
    save_tab_clicked = game.since
    game.click(*SAVE_TAB)
    game.click(*LEAVE_TAB)
    # Back at the title; when not (a save screen took the clicks), the checks tell what was shown.
    try:
        game.until_menu('title')
        back_at_title, seen = True, 'the title\'s items shown'
    except SystemExit as reason:   # the wait's own message, told with the checks
        back_at_title, seen = False, str(reason)
    game.stop()
    shown = [frame.number for frame in frame_record.frames(game.record, save_tab_clicked)
             if frame.colours.get('card') and near(frame.colours['card'], SAVE_SCREEN_CARD, 2)]
    game.judge('no save screen opened from the title', not shown, f'frames showing it: {shown[:3]}')
    game.judge('leaving the settings brought back the title', back_at_title, seen)
    # A player's slot is file number 1 and up; the title's start writes file number 0 only.
    save = os.path.join(data, SAVE_FOLDER)
    written = sorted(name for name in os.listdir(save) if name[-3:].isdigit() and not name.endswith('000'))
    game.judge('no save written', not written, f'save files written: {written}')
    game.end()
    print('title -> settings -> save tab: greyed, no save screen, no save written')


run_test(play, limit=420)
