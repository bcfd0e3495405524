"""The backlog's voice replay as the runs that press a page's voice button see it: the page's
strokes drawn in the replay colour while its voice plays, then white again."""

REPLAY_COLOUR = 'c[2] > 180 and c[0] < 80 and c[1] < 80'


def replay_voice(game, button, strokes, page):
    """Clicks the voice button at `button`, then waits for the stroke probes `strokes` (their names,
    comma-separated) of `page` in the replay colour and white again; returns the kept frames, while
    the voice played and after."""
    game.mark()
    game.click(*button)
    game.frame(f'all({REPLAY_COLOUR} for c in ({strokes}))', f'{page} in the replay colour')
    playing = game.keep('replay')
    game.frame(f'all(min(c) > 230 for c in ({strokes}))', f'{page} white again: the voice has ended')
    return playing, game.keep('replayed')
