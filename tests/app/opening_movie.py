"""The sample game started normally plays its opening movie in the window (the movie's pictures told
by the frame number each carries, in the game's record of the frames it showed, in order) with its
tone in the sound output, and then shows the title. Escape, and in another run a right click, cut the
movie short: the title begins long before the movie could have ended, in the game's time, and the
tone stops with the cut. The sound is taken from SDL's disk driver, which writes the mix to a file
as it plays.

    opening_movie.py PROGRAM
"""
import sys

import movie_checks
import movie_run
from game_driver import fail, run_test

# A cut tells only early in the movie (movie_checks.cut_landed): a drive that once saw the movie's
# pictures too late to cut it so early (a machine busy enough) tries again.
CUT_TRIES = 3


def play(run):
    program = sys.argv[1]
    played = movie_run.follow(run, program, 'play', 'play')
    cuts = {}
    for cut in ('escape', 'click'):
        for attempt in range(1, CUT_TRIES + 1):
            cuts[cut] = movie_run.follow(run, program, f'{cut}-{attempt}', cut)
            if movie_checks.cut_landed(cuts[cut]):
                break
    failures = movie_checks.check_opening(played, cuts)
    if failures:
        fail('; '.join(failures))
    print('the opening movie played its frames in order with its tone, and Escape and a right click cut it short')


run_test(play)
