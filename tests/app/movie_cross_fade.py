"""The sample game's movie scene starts the opening's first segment and, while it plays, its second
segment on the player's other stream. The window shows the first segment's pictures (told by their
frame numbers, in the game's record of the frames it showed), then pictures mixing both at an alpha
between (the cross-fade), then only the second segment's pictures, looping.

    movie_cross_fade.py PROGRAM
"""
import sys

import movie_checks
import movie_run
from game_driver import fail, run_test


def play(run):
    watched = movie_run.follow(run, sys.argv[1], 'fade', 'watch', 'movie_scene.mes:movie_scene')
    failures = movie_checks.check_cross_fade(watched)
    if failures:
        fail('; '.join(failures))
    print('the second segment took over from the first with a cross-fade')


run_test(play, limit=300)
