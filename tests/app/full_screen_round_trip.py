"""Without a window manager, as a player would: Alt+Enter takes the game to full screen, where the
whole picture fills the screen (scaled to fit, keeping its shape), and Alt+Enter again brings the
window back to the place and size it had, with its menu band on top. Where openbox is installed
the round trip runs again under it, a window manager that frames the window (and would move it by
its frame on every return if the place were taken wrongly).

    full_screen_round_trip.py PROGRAM
"""
import shutil
import sys

from game_driver import near, read_xwd, run_test, start_window_manager

# The run's screen, which full screen covers whole.
SCREEN_WIDTH, SCREEN_HEIGHT = 1600, 1000
WINDOW_WIDTH = 1280
# Fitted keeping its shape, the 1280 x 720 picture becomes 1600 x 900 between black bands of 50
# rows: every game pixel (x, y) lies at screen (x * 1.25, 50 + y * 1.25).
FULL_SCALE, FULL_TOP = 1.25, 50
# Corners of the picture and points along its bottom row of items, in game coordinates: the
# title's still parts (its night sky at the top, the bar of items at the bottom).
STILL_POINTS = [(3, 3), (1276, 3), (3, 716), (1276, 716), (640, 716), (1100, 700)]
# Screen points in the black bands above and below the fitted picture.
BLACK_BAND_POINTS = [(10, 10), (1590, 990)]


def on_screen(x, y):
    return int(x * FULL_SCALE), FULL_TOP + int(y * FULL_SCALE)


def play(run):
    game = run.start(sys.argv[1])
    game.until_menu('title')

    def switch_to(width):
        """Alt+Enter, then the first frame the game shows at that width, and the window at that
        width on the X server."""
        game.mark()
        game.key('alt+Return')
        found = game.frame(f'width == {width}', f'a frame {width} wide after Alt+Enter', fatal=False)
        game.window_width(width)
        return found

    def round_trip(prefix):
        """The window, full screen and the window again, each as a geometry and a shot; then the
        checks of what they show."""
        before, windowed = game.geometry(), read_xwd(game.shot(f'{prefix}_before'))
        full_frame = switch_to(SCREEN_WIDTH)
        full, screen = game.geometry(), read_xwd(game.shot(f'{prefix}_full'), band=0)
        # A second look once the game has shown 0.7 s more of its title, whose lights drift over
        # the still parts now and then.
        game.frame(f'width == {SCREEN_WIDTH} and time >= {full_frame.time + 700}',
                   'the full screen 0.7 s later', fatal=False)
        later = read_xwd(game.shot(f'{prefix}_full_later'), band=0)
        switch_to(WINDOW_WIDTH)
        after, after_shot = game.geometry(), game.shot(f'{prefix}_after')
        back, raw = read_xwd(after_shot), read_xwd(after_shot, band=0)

        covered = full == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
        game.judge(f'{prefix}: full screen covers the whole screen', covered, full)
        game.judge(f'{prefix}: the window came back in its place and size', after == before,
                   f'{after}, before {before}')

        def shows(picture, x, y, expected):
            seen = picture(*on_screen(x, y))
            return near(seen, expected, 40) and sum(seen) >= 30
        if covered:
            # A light drifting over the point in one look leaves it as it is in the other.
            unlike = [f'({x}, {y}): {screen(*on_screen(x, y))}, the window {windowed(x, y)}' for x, y in STILL_POINTS
                      if not shows(screen, x, y, windowed(x, y)) and not shows(later, x, y, windowed(x, y))]
            game.judge(f'{prefix}: full screen shows the window\'s picture, scaled to fit', not unlike,
                       '; '.join(unlike) or 'alike at every point')
            lit = [f'({x}, {y}): {screen(x, y)}' for x, y in BLACK_BAND_POINTS if sum(screen(x, y)) > 30]
            game.judge(f'{prefix}: black bands above and below the picture', not lit, '; '.join(lit) or 'black')
        if after == before:
            unlike = [f'({x}, {y}): {back(x, y)}, before {windowed(x, y)}' for x, y in STILL_POINTS
                      if not near(back(x, y), windowed(x, y), 40)]
            game.judge(f'{prefix}: back in the window, the same picture', not unlike,
                       '; '.join(unlike) or 'alike at every point')
        # The menu band: light, across the window's width, above the picture.
        band = before[3] - 720
        game.judge(f'{prefix}: the menu band above the picture after the return',
                   band > 0 and all(min(raw(x, band // 2)) >= 200 for x in (2, 640, before[2] - 3)),
                   f'band {band}')
        return before

    round_trip('plain')
    if shutil.which('openbox'):
        manager = start_window_manager(run.work)
        try:
            game.framed()
            game.focus()
            managed = round_trip('managed')
            switch_to(SCREEN_WIDTH)
            switch_to(WINDOW_WIDTH)
            twice = game.geometry()
            game.judge('managed: after two round trips the window is where it was', twice == managed,
                       f'{twice}, before {managed}')
        finally:
            manager.terminate()
            manager.wait()
        print('the round trip ran under openbox too')
    game.end()
    print('window -> full screen (the whole picture) -> window (same place and size, with its band)')


run_test(play, limit=300)
