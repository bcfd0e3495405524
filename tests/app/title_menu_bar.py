"""At the title, before any settings page has been opened, the menu bar shows 環境設定 offered (not
greyed) before the player touches it, and it opens the settings page over the title; leaving the
page returns to the title. Read back from the command the menu delivered and the pixels; each
frame drawn in part is checked against the same frame drawn whole.

    title_menu_bar.py PROGRAM
"""
import sys

from game_driver import run_test, whole_frames_match
from game_window import read_window

# The settings page's switch of character-wise display: gold once the page has faded in.
CHARWISE = (522, 160)
CHARWISE_GOLD = (0xCB, 0xA2, 0x57)
# 環境設定's caption in the band (the fourth title): drawn dark when offered, light grey when greyed
# (a greyed caption leaves about 60 dark pixels of its outline, an offered one 300).
CAPTION_LEFT, CAPTION_RIGHT = 263, 325
CAPTION_DARK_PIXELS = 150
# The menu command of 環境設定.
SETTINGS_COMMAND = '40009'


def play(run):
    game = run.start(sys.argv[1], probes={'charwise': CHARWISE}, env={'VORLENT_CHECK_PARTIAL_FRAMES': '1'})
    game.until_menu('title')
    band_shot = game.shot('band')   # the band as the title first shows it
    # The menu bar's items in order: 終了, ウィンドウ, メッセージ, 環境設定, ヘルプ; from the first, Left
    # twice reaches 環境設定 (a greyed item is passed over, and the command never comes).
    game.key('F10', 'Left', 'Left', 'Return', delay=150)
    game.state('menu-chosen', SETTINGS_COMMAND)
    game.frame(f'near(charwise, {CHARWISE_GOLD}, 2)', 'the settings page faded in over the title')
    game.shot('settings')
    game.click(1093, 698)   # leave the settings
    game.until_menu('title')
    game.stop()
    whole_frames_match(game.record, 'the title')
    width, height, pixel = read_window(band_shot)
    dark = sum(1 for y in range(height - 720) for x in range(CAPTION_LEFT, CAPTION_RIGHT) if min(pixel(x, y)) < 100)
    game.judge('the band shows 環境設定 offered at the title', dark >= CAPTION_DARK_PIXELS,
               f'{dark} dark pixels in its caption')
    r, g, b = game.picture('settings')(*CHARWISE)
    game.judge('the settings page over the title', r > 150 and r > b + 60,
               f'the character-wise switch shows {(r, g, b)}')
    game.end()
    print("the menu bar's 環境設定 opened the settings at the title")


run_test(play)
