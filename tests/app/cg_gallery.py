"""On a new save folder: the sample game's last scene shows the gallery's first event picture (CG 0)
as its screen picture, which makes it seen. The staff roll, cut short, leads to the title, whose
extras menu now offers the CG gallery: its first cell shows the CG's thumbnail and the second is
locked; the cell opens the viewer's grid (its seen variant and its locked one), the seen variant
opens full screen, cancel goes back to the grid and to the gallery, and the gallery's return gives
the script -1 and shows the title again. The game is quit from the title and started again: the
gallery still shows CG 0 seen. Each picture is read from the frames the game reports it showed, and
no script error is raised on the way.

    cg_gallery.py PROGRAM
"""
import os
import sys

import frame_record
from game_driver import near, run_test

# Game points: a plain stretch of the picture's band and the black around it; the gallery's first
# two cells; the viewer's two cells (a grid of two, centred).
BAND, MARGIN = (495, 330), (100, 100)
CELL0, CELL1 = (300, 190), (535, 184)
VARIANT0, VARIANT1 = (430, 316), (669, 316)
PROBES = {'band': BAND, 'margin': MARGIN, 'cell0': CELL0, 'cell1': CELL1, 'variant0': VARIANT0,
          'variant1': VARIANT1, 'box': (650, 320)}
# CG 0 is the town seen from the hill at dusk: the evening sky low over the roofs (the band) and
# high up (the margin, where the old cards were black).
CG0, SKY = (133, 102, 107), (70, 67, 103)
# Its thumbnail's sky in the gallery's first cell, and in the viewer's grid; a locked cell.
THUMB, GRID_THUMB, LOCKED = (78, 71, 104), (76, 70, 104), (26, 37, 64)
# How far the kept frames' colours may lie from those expected; the waits keep to their near's
# default of 6, but for a locked cell.
TOLERANCE = 8
GALLERY = f'near(cell0, {THUMB}) and near(cell1, {LOCKED}, {TOLERANCE})'
EXTRAS_ITEM, GALLERY_ITEM = (834, 683), (244, 683)


def check(game, name, point, expected, what):
    game.check_kept(name, point, lambda seen: near(seen, expected, TOLERANCE), what)


def to_gallery(game):
    """From the opening movie, cut short, to the title's extras and the gallery."""
    game.until_menu('title', lambda: game.key('Escape'))
    game.click(*EXTRAS_ITEM)
    game.until_menu('extras')
    game.click(*GALLERY_ITEM)


def play(run):
    save = os.path.join(run.work, 'data')
    game = run.start(sys.argv[1], '--scene', 'second.mes:second', probes=PROBES, data=save)
    # The scene's wait for the player, and its picture: drawn before the wait begins or just after.
    game.frame(f'near(band, {CG0}) and near(margin, {SKY})', 'the event picture')
    game.keep('story')
    frame_record.wait_noted(game.record, 0, 'input-wait')
    game.mark()
    game.click(640, 600)
    # The staff roll, cut short as soon as it runs (Escape, until the title is there).
    to_gallery(game)
    game.frame(GALLERY, 'the gallery with CG 0 seen')
    game.keep('gallery')
    game.mark()
    game.click(390, 230)
    game.frame(f'near(variant0, {GRID_THUMB}) and near(variant1, {LOCKED}, {TOLERANCE})', 'the viewer\'s grid')
    game.keep('grid')
    game.mark()
    game.click(520, 360)
    game.screen(f'near(band, {CG0}) and near(margin, {SKY}) and near(variant1, (129, 99, 106))', 'CG 0 full screen')
    game.keep('full')
    game.mark()
    game.click(640, 360, 3)
    game.screen(f'near(variant1, {LOCKED}, {TOLERANCE})', 'the grid again')   # a click while it fades is lost
    game.mark()
    game.click(640, 100, 3)
    game.frame(GALLERY, 'the gallery again')
    game.mark()
    game.click(1230, 680)
    game.screen_result(30, -1)
    game.until_menu('extras')
    # Back to the main menu, and quit: the game keeps what every game shares as it ends.
    game.quit_from_extras()
    check(game, 'story', BAND, CG0, "CG 0's evening sky on the screen")
    check(game, 'gallery', CELL0, THUMB, "CG 0's thumbnail in the first cell")
    check(game, 'gallery', CELL1, LOCKED, 'the second cell locked')
    check(game, 'grid', VARIANT0, GRID_THUMB, "the seen variant's thumbnail")
    check(game, 'grid', VARIANT1, LOCKED, 'the unseen variant locked')
    check(game, 'full', BAND, CG0, "CG 0's evening sky full screen")
    check(game, 'full', MARGIN, SKY, 'the sky high up, the whole screen drawn')
    game.end()

    # A new run on the same save folder, its opening movie cut short.
    again = run.start(sys.argv[1], probes=PROBES, folder=run.folder('again'), data=save)
    to_gallery(again)
    again.frame(GALLERY, 'the gallery after a restart with CG 0 seen')
    again.keep('again')
    check(again, 'again', CELL0, THUMB, "CG 0's thumbnail after a restart")
    again.end()
    print('CG 0, seen in the story, was unlocked in the gallery, opened in the viewer\'s grid and full screen, '
          'the gallery returned to the title, and CG 0 stayed seen after a restart')


run_test(play)
