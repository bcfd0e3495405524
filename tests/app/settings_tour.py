"""Under a real X server, as a player would: the game starts at its title; the title's settings item
opens the settings, where the player turns "auto advance after a choice" off and leaves; back at
the title a new game is started and played to the message window, whose CONFIG button opens the
settings again, showing the switch off; the game is quit through its own box. Read back from the
window's pixels and from the user configuration the game wrote.

    settings_tour.py PROGRAM
"""
import os
import re
import sys

from game_driver import run_test
from game_window import title_items_without_caption
from save_files import USER_CONFIGURATION

# Game points the game reports in each frame it shows: the settings page's switches of
# character-wise display (on throughout: gold once the page has faded in) and of auto advance after
# a choice, and the frame of the game's own quit box.
CHARWISE, CHOICE_AUTO = (522, 160), (522, 292)
PROBES = {'charwise': CHARWISE, 'choiceauto': CHOICE_AUTO, 'box': (378, 315)}
PAGE_SHOWN = 'near(charwise, (0xCB, 0xA2, 0x57), 2)'   # the settings page faded in
SETTINGS_ITEM = (711, 683)   # the title's
NEW_GAME = (245, 683)        # the title's
ON_THE_HILL = (640, 300)     # a click into the evening hill's picture


def switch_on(colour):
    """A switch of the page: gold while on, dark blue while off."""
    r, g, b = colour
    return r > 150 and r > b + 60


def switch_off(colour):
    r, g, b = colour
    return r < 90 and b > r


def configuration_value(text, path):
    """The value at a path of element names within the Config group. The file holds one element
    per settings group at its top (Config, and the sample's own), in Shift-JIS, with element names
    that XML parsers refuse ("00"): read by the element names."""
    found = re.search(r'<Config>.*?' + r'\s*'.join(f'<{name}>' for name in path.split('/')) + r'\s*([^<]*)<', text,
                      re.S)
    return found.group(1).strip() if found else None


def play(run):
    data = run.folder('data')
    game = run.start(sys.argv[1], probes=PROBES, data=data)
    game.until_menu('title')
    game.shot('title')
    game.mark()
    game.click(*SETTINGS_ITEM)
    game.frame(PAGE_SHOWN, 'the settings page from the title')
    game.shot('settings_from_title')
    game.mark()
    game.click(535, 287)        # auto advance after a choice: on -> off
    game.frame('choiceauto[0] < 90 and choiceauto[2] > choiceauto[0]', 'the switch turned off')
    game.shot('switched')
    game.click(1093, 698)       # leave the settings
    game.until_menu('title')
    game.shot('title_again')
    game.click(*NEW_GAME)       # the evening hill, which waits for the player
    game.noted('input-wait')
    game.click(*ON_THE_HILL)    # on to the save that is loaded straight back, which waits again
    game.noted('input-wait')
    game.mark()
    game.click(*ON_THE_HILL)    # on to the message scene
    game.state('message-whole', '100')
    game.mark()
    game.click(1093, 699)       # the window's CONFIG button
    game.frame(PAGE_SHOWN, 'the settings page from the message window')
    game.shot('settings_in_game')
    game.mark()
    game.click(1213, 698)       # the quit tab, then yes in the game's own box
    game.frame('near(box, (0x1E, 0x2A, 0x48), 1)', 'the quit box')
    game.click(540, 320)
    game.wait_for_end()

    shots = {name: game.picture(name)
             for name in ('title', 'settings_from_title', 'switched', 'title_again', 'settings_in_game')}
    # The title: the captions of its six main items stand light on their plates along the bottom.
    for name in ('title', 'title_again'):
        dark = title_items_without_caption(shots[name])
        game.judge(f'{name}: a caption on every item', not dark, f'no caption on the items at x {dark}')
    # Character-wise display stays on and tells the page is there; auto advance after a choice is
    # turned off.
    for name in ('settings_from_title', 'switched', 'settings_in_game'):
        game.judge(f'{name}: the settings page', switch_on(shots[name](*CHARWISE)),
                   f'character-wise display shows {shots[name](*CHARWISE)}')
    for name, check in (('settings_from_title', switch_on), ('switched', switch_off), ('settings_in_game', switch_off)):
        game.judge(f'{name}: the switch {check.__name__[len("switch_"):]}', check(shots[name](*CHOICE_AUTO)),
                   f'the switch shows {shots[name](*CHOICE_AUTO)}')
    # What the game wrote: the switch off, the other switches of the page untouched.
    text = open(os.path.join(data, USER_CONFIGURATION), 'rb').read().decode('cp932')
    auto, skip = configuration_value(text, 'AutoContinue/Enable'), configuration_value(text, 'SkipContinue/Enable')
    game.judge('vorlent.xml: the switch off', auto == '0', f'AutoContinue/Enable is {auto!r}')
    game.judge('vorlent.xml: the other switches untouched', skip in (None, '1'), f'SkipContinue/Enable is {skip!r}')
    game.end()
    print('title -> settings (switch turned off, left) -> title -> new game -> settings from the window: the switch '
          'stays off, in the picture and in vorlent.xml')


# A limit for a run that hangs (within the test's 900 s): on two cores shared with other tests and a
# CPU load the whole tour has taken six minutes.
run_test(play, limit=600)
