"""As a player would: window settings opened from the menu by its keys, the window-size tab
clicked (the Enter that chose the menu item must not end the dialog), its slider dragged to the
right end so the window grows to twice the game's size around its centre, OK. The window's client
area, the picture filling it (against the 100% picture, scaled) and the size in vorlent.xml are
checked; the version dialog is opened and closed, and the game quit through the menu and its
question box. A second run cancels after the drag: the window and the values stay.

    window_settings.py PROGRAM
"""
import sys

from game_driver import QUIT_BOX_FRAME, near, read_xwd, run_test, white_pixels
from save_files import configuration_value

# Where the slider's grab stands at 100%, under the pointer that starts the drag.
SLIDER = (551, 335)
# The drag: steps to the right, each shown before the next is made.
DRAG_STEPS, DRAG_STEP = 8, 50
# The dialog's OK and Cancel buttons, on the row below the slider.
BUTTONS_ROW = 411
BUTTON_X = {'ok': 575, 'cancel': 680}
SMALL, BIG = (1280, 720), (2560, 1440)
EXPECTED = {'ok': BIG, 'cancel': SMALL}
# The title's still parts (the logo, the items' plates, the band of light above them), compared
# between the 100% picture and the grown one at twice the coordinates.
STILL_POINTS = [(x, y) for x in range(60, 540, 24) for y in range(230, 350, 12)] + \
               [(x, y) for x in range(190, 1090, 30) for y in (690, 700, 712)]


def drive(run, kind):
    """One run: the window grown by the drag, then OK or Cancel; the version dialog; the quit.
    Returns the game (ended) and what the checks need."""
    print(f'the run that ends the dialog with {kind}')
    game = run.start(sys.argv[1], probes={'slider': SLIDER}, folder=run.folder(kind))
    x0, y0, _, _ = game.geometry()
    band = game.band
    game.until_menu('title')
    small = read_xwd(game.shot('small'))
    game.mark()
    game.desktop_key('F10', 'Right', 'Down', 'Down', 'Down', 'Down', 'Return', delay=150)   # window settings
    game.state('dialog-shown')   # the dialog opens (late on a loaded machine)
    game.click(655, 146)         # the window-size tab
    # The dialog stays at the screen's middle while the window grows around its centre: the drag
    # is made in screen coordinates, as a hand would. The pointer rests on the slider's grab
    # first: the grab is lit under it once the tab shows. Each move is shown before the next is made.
    row = y0 + band + SLIDER[1]
    game.mark()
    game.hover_screen(x0 + SLIDER[0], row)
    game.frame('slider is not None and slider[2] > slider[0] + 100', 'the slider\'s grab lit under the pointer')
    game.shot('size_tab')
    game.mouse_down()
    for step in range(1, DRAG_STEPS + 1):
        game.mark()
        game.hover_screen(x0 + SLIDER[0] + step * DRAG_STEP, row)
        game.next_frame()
    game.mouse_up()
    # The size the drag asked for, once applied (the checks find any other).
    game.frame(f'(width, height) == {BIG}', 'the window at 200%', fatal=False)
    game.shot('dragged')
    dragged = game.geometry()[2:]
    game.mark()
    game.hover_screen(x0 + BUTTON_X[kind], y0 + band + BUTTONS_ROW)
    game.mouse_down()
    game.mouse_up()
    game.state('dialog-closed')
    game.frame(f'(width, height) == {EXPECTED[kind]}', f'the picture at {EXPECTED[kind]} after {kind}', fatal=False)
    final = game.geometry()[2:]
    big = read_xwd(game.shot('after'), band=game.band)
    game.mark()
    game.desktop_key('F10', 'Left', 'Down', 'Down', 'Return', delay=150)   # the version dialog
    game.state('dialog-shown')
    game.shot('version')
    game.mark()
    game.desktop_key('Escape', delay=150)
    game.state('dialog-closed')
    game.shot('version_closed')
    game.mark()
    game.desktop_key('F10', 'Down', 'Return', delay=150)                   # quit, and yes in the game's own box
    scale = final[0] // SMALL[0]
    game.shot_when('question', lambda picture: near(picture(378 * scale, 315 * scale), QUIT_BOX_FRAME) and
                   white_pixels(picture, 421 * scale, 235 * scale, 861 * scale, 275 * scale) >= 150,
                   'the quit box')
    game.noted('screen-ready')   # the box reads the click from here on
    game.click(540 * scale, 320 * scale)
    game.wait_for_end()

    # The window's client area is the picture's size and the menu band's rows above it.
    game.judge(f'{kind}: the drag grew the window to {BIG}', (dragged[0], dragged[1] - band) == BIG,
               f'{dragged[0]}x{dragged[1]} with a band of {band}')
    game.judge(f'{kind}: the window after the dialog', (final[0], final[1] - band) == EXPECTED[kind],
               f'{final[0]}x{final[1]} with a band of {band}, expected {EXPECTED[kind]}')
    data = f'{game.folder}/data'
    stored = (configuration_value(data, 'Screen/Window/Width'), configuration_value(data, 'Screen/Window/Height'))
    game.judge(f'{kind}: vorlent.xml holds the window size', stored == tuple(str(v) for v in EXPECTED[kind]),
               stored)
    return game, small, big


def play(run):
    game, small, big = drive(run, 'ok')
    # The picture fills the grown window: the title's still parts match the 100% picture at twice
    # the coordinates, and its bottom-right corner is the game's, not an empty margin.
    far = [(x, y) for x, y in STILL_POINTS if sum(abs(a - b) for a, b in zip(small(x, y), big(2 * x, 2 * y))) > 60]
    game.judge('the grown picture matches the 100% picture', len(far) <= len(STILL_POINTS) // 10,
               f'{len(far)} of {len(STILL_POINTS)} points differ, e.g. {far[:5]}')
    corner = big(BIG[0] - 1, BIG[1] - 1)
    game.judge('the grown window\'s bottom-right corner is the game\'s', corner != (0, 0, 0), corner)
    game.end()
    game, _, _ = drive(run, 'cancel')
    game.end()
    print('window settings by keys -> window-size tab -> slider dragged to 200% -> OK: 2560x1440 in the window and '
          'vorlent.xml; version dialog opened and closed; a cancelled drag left 1280x720')


run_test(play, screen='2800x1700x24', limit=800)
