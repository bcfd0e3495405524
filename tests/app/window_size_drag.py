"""Under openbox (a window manager that frames the window with a title bar) on a 1600 x 1000
screen, as a player would: the window-size slider pressed at its left end and dragged step by step
past its right end. The window grows at every step and never shrinks back (the slider stays under
the pointer while the window grows around it), and ends at the largest size whose window, title
bar and frame included, fits the screen: whole on it.

    window_size_drag.py PROGRAM
"""
import shutil
import subprocess
import sys

from game_driver import fail, run_test

SCREEN_WIDTH, SCREEN_HEIGHT = 1600, 1000
# The slider's grab at 100% (lit under the pointer), and its left end (50%) on the same row.
SLIDER = (551, 335)
SLIDER_LEFT = 372
DRAG_STEPS, DRAG_STEP = 12, 45
# Past the slider's right end, from its left end.
PAST_THE_END = 700


def client(window):
    """The client window's place and size on the screen (x, y, width, height), inside the
    manager's frame."""
    found = subprocess.run(['xwininfo', '-id', window], capture_output=True, text=True, check=True).stdout
    values = dict(line.strip().split(': ', 1) for line in found.splitlines() if ': ' in line)
    return tuple(int(values[name]) for name in ('Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'))


def largest_width(extents, band):
    """The largest window width the slider offers (50% to 200% of 1280) whose window, with the
    menu band, the title bar and the frame, fits the screen."""
    left, right, top, bottom = extents
    room_w, room_h = SCREEN_WIDTH - left - right, SCREEN_HEIGHT - top - bottom - band
    widths = (int(1280 * percent / 100.0) for percent in range(50, 201))
    return max(w for w in widths if w <= room_w and int(720 / 1280 * w) <= room_h)


def play(run):
    if not shutil.which('xwininfo'):
        fail('xwininfo is needed')
    game = run.start(sys.argv[1], probes={'slider': SLIDER})
    extents = game.framed()
    game.focus()
    band = game.band
    game.until_menu('title')
    game.mark()
    game.desktop_key('F10', 'Right', 'Down', 'Down', 'Down', 'Down', 'Return', delay=150)   # window settings
    game.state('dialog-shown')
    game.click(655, 146)   # the window-size tab
    # The slider's left end, in screen coordinates: the window keeps its middle, and the dialog
    # drawn at its middle keeps its place on the screen while the window grows.
    x0, y0, _, _ = client(game.window)
    left, row = x0 + SLIDER_LEFT, y0 + band + SLIDER[1]
    game.mark()
    game.hover_screen(left, row)
    game.frame('slider is not None and slider[2] > slider[0] + 40', 'the page\'s slider lit under the pointer')
    game.mark()
    game.mouse_down()
    width = game.frame('width == 640', '50%: the press took the slider\'s left end').width
    game.window_width(width)
    widths = []
    for step in range(1, DRAG_STEPS + 1):
        game.mark()
        game.hover_screen(left + step * DRAG_STEP, row)
        # Not fatal: a step that leaves the width shows in the widths the check tells.
        width = game.frame(f'width != {width}', f'a new width at step {step} of the drag', fatal=False).width
        widths.append(width)
        game.window_width(width)
    game.mark()
    game.hover_screen(left + PAST_THE_END, row)
    game.mouse_up()
    largest = largest_width(extents, band)
    game.window_width(game.frame(f'width == {largest}', f'the largest width that fits, {largest}', fatal=False).width)
    x, y, width, height = client(game.window)
    game.shot('dragged')
    game.judge('the window grew at every step of the drag', all(b > a for a, b in zip(widths, widths[1:])),
               f'widths {widths}')
    game.judge('the drag past the end left the window at the largest width that fits', width == largest,
               f'{width} wide, the largest {largest}')
    left_edge, right_edge, top_edge, bottom_edge = extents
    game.judge(f'the window whole on the {SCREEN_WIDTH} x {SCREEN_HEIGHT} screen, its frame included',
               x - left_edge >= 0 and y - top_edge >= 0 and x + width + right_edge <= SCREEN_WIDTH and
               y + height + bottom_edge <= SCREEN_HEIGHT,
               f'{width}x{height} at ({x}, {y}), with its frame {extents}')
    game.end()
    print(f'the window grew through {widths} and stands whole on the screen at {width}x{height}')


run_test(play, screen=f'{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24', window_manager=True)
