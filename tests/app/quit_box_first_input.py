"""Under a window manager (openbox, which keeps Alt+F4 for itself and asks the window to close),
driven with real keys and clicks: the quit box that Alt+F4 brings answers the player's first input,
at the title and while the story waits for a click: the Alt the game saw highlights no menu title
that would take that input, and no title stays lit once the pointer has left it. "No" (a click,
Escape) closes the box and the game goes on; "Yes" ends it.

    quit_box_first_input.py PROGRAM
"""
import sys

from game_driver import QUIT_BOX_FRAME, run_test

BOX = f'near(box, {QUIT_BOX_FRAME})'
NO, YES = (741, 320), (541, 320)


def play(run):
    game = run.start(sys.argv[1], probes={'box': (378, 315)})

    def ask(where, answer, how):
        """Alt+F4, the box, then the answer, and the box gone."""
        game.mark()
        game.desktop_key('alt+F4')
        game.screen(BOX, f'the quit box ({where})')
        game.mark()
        answer()
        game.frame(f'not {BOX}', f'the quit box answered by the first input ({where}: {how})')

    game.until_menu('title')
    # The pointer over the first title lights it; leaving the band straight into the game puts it
    # out, and so does leaving the window across its top.
    for away in ((100, game.band + 100), (12, -30)):
        game.hover_window(12, 10)
        game.noted('menu-bar', 'hover 0')
        game.hover_window(*away)
        game.noted('menu-bar', 'idle')
    ask('title', lambda: game.click(*NO), 'No clicked')
    ask('title', lambda: game.desktop_key('Escape'), 'Escape')
    game.click(245, 683)   # new game: the evening hill, which waits for the player
    game.noted('input-wait')
    ask('a wait for the player', lambda: game.desktop_key('Escape'), 'Escape')
    ask('a wait for the player', lambda: game.click(*NO), 'No clicked')
    game.mark()
    game.desktop_key('alt+F4')
    game.screen(BOX, 'the quit box (a wait for the player)')
    game.click(*YES)
    game.wait_for_end()
    game.end()
    print('the quit box that Alt+F4 brought answered the first click or key at the title and at a wait')


run_test(play, window_manager=True)
