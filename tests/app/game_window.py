"""The game's picture read back from an xwd dump of its window.

The game's 1280 x 720 picture fills the bottom of the window, under the menu band, so game
coordinates are window coordinates moved down by the band.
"""
import struct
import subprocess
import sys
import time

GAME_HEIGHT = 720


def shown_window(limit, ended=None):
    """The id of the game's shown window, asked again until `limit` seconds have passed: xdotool
    gives up when a window goes away under its search, and SDL makes the game's window anew for
    its renderer while starting. `ended()` returns why the game is gone, if it is."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Vorlent$'],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        gone = ended() if ended else None
        if gone:
            sys.exit(gone)
        time.sleep(0.1)
    sys.exit('no window was shown')


def read_xwd(path, band=None):
    """A function (x, y) -> (r, g, b) of the game's pixel at game coordinates.

    band: the rows above the picture; by default all the window's rows above its last 720 (a
    window whose picture is not 720 rows high is read with band 0, in window coordinates).
    """
    width, height, pixel = read_window(path)
    if band is None:
        band = height - GAME_HEIGHT
    return lambda x, y: pixel(x, y + band)


def read_window(path):
    """(width, height, pixel) of any window's dump: pixel (x, y) -> (r, g, b) in its coordinates."""
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        sys.exit(f'{path}: {bits_per_pixel} bits a pixel, expected 32')
    start = header_size + 12 * ncolors
    order = '<' if byte_order == 0 else '>'

    def pixel(x, y):
        # Outside the window is an error, not another row's pixel (or the file's end, for a
        # negative offset): a smaller window than expected must not pass for the game's.
        if not (0 <= x < width and 0 <= y < height):
            raise IndexError(f'{path}: pixel ({x}, {y}) outside {width} x {height}')
        value = struct.unpack_from(order + 'I', data, start + y * bytes_per_line + 4 * x)[0]
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF
    return width, height, pixel


def near(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def white_pixels(pixel, left, top, right, bottom, floor=200):
    return sum(1 for y in range(top, bottom) for x in range(left, right) if min(pixel(x, y)) > floor)


# The title's six main items (left x, width): their captions stand light on their plates.
TITLE_ITEMS = [(188, 115), (335, 161), (528, 101), (661, 101), (795, 78), (905, 186)]


# The extras menu's CG item and its back item, which a game with a CG seen offers.
TITLE_EXTRAS_OFFERED = [(189, 110), (1050, 57)]


def title_extras_without_caption(pixel):
    """The left x of each offered extras item whose caption is not (yet) drawn at its rest."""
    return [x for x, width in TITLE_EXTRAS_OFFERED if white_pixels(pixel, x, 660, x + width, 706, 150) < 20]


def title_items_without_caption(pixel):
    """The left x of each title item whose caption is not (yet) drawn on its plate."""
    return [x for x, width in TITLE_ITEMS if white_pixels(pixel, x, 660, x + width, 706, 150) < 20]


# A test movie's frame number in the game's picture (tools/moviemaker/frame_code.h): eight bars
# across the whole picture, two bits each in four greys, the most significant bar on the left. The
# game reports the colours at the bars' middles in its frame record (movie_run.py), away from the
# edges the encoder and the scaling blur.
MOVIE_BARS = 8
MOVIE_GREYS = (0, 85, 170, 255)


def movie_bar_points(width=1280, height=GAME_HEIGHT):
    """The middle of each of the code's bars, inside the strip along the bottom that holds it."""
    row = height * 17 // 18
    return [((2 * bar + 1) * width // (2 * MOVIE_BARS), row) for bar in range(MOVIE_BARS)]


def movie_code_greys(number):
    """The greys of the bars of frame `number`."""
    return [MOVIE_GREYS[(number >> (2 * (MOVIE_BARS - 1 - bar))) & 3] for bar in range(MOVIE_BARS)]


def movie_code_of(greys):
    """The frame number the bars' greys (their green) tell, or None when a bar is no grey of the
    code."""
    number = 0
    for grey in greys:
        level = min(range(len(MOVIE_GREYS)), key=lambda index: abs(MOVIE_GREYS[index] - grey))
        if abs(MOVIE_GREYS[level] - grey) > 30:
            return None
        number = number * len(MOVIE_GREYS) + level
    return number
