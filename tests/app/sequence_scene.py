"""The sample game's expression sequence scene, started at its label. Left alone, the voiced line's
sequence turns the room to dusk with the lamp (a colour-keyed layer) lit, then, once the voice has
ended, to night with the moon (an alpha-blended layer) in the window. Advanced at once, the line
brings the night straight away: the sequence's final state. Two more pages on, the morning is wiped
in from the left. All are read back from the frames the game showed.

    sequence_scene.py PROGRAM
"""
import itertools
import sys

import frame_record
from game_driver import run_test

# Game points above the message window the game reports in each frame it shows: the wall left of the
# table (under the lamp layer's key colour), the lamp's shade, the moon, and the lower and upper
# panes of the window's sky.
WALL, LAMP, MOON, SKY, UPPER_SKY = (100, 300), (390, 250), (1000, 220), (800, 360), (800, 120)
PROBES = {'wall': WALL, 'lamp': LAMP, 'moon': MOON, 'sky': SKY, 'upper_sky': UPPER_SKY}
DUSK = 'sky[0] > 200 and sky[2] < 150'
NIGHT = 'sky[2] > sky[0] and max(sky) < 120'
PAGE = (700, 300)   # a click on the page completes or turns it
# The advance must come well before the night would fall by its time, 4 s into the line; a machine
# too slow for that once is given two more tries.
ADVANCE_WITHIN_MS = 3500
TRIES = 3


def lamp(c):
    return c[0] > 200 and c[1] > 140 and c[2] < 190   # the shade's warm yellow


def not_key(c):
    return not (c[1] > 200 and c[0] < 60 and c[2] < 60)   # no pure green shows


def dusk_sky(c):
    return c[0] > 200 and c[2] < 150


def night_sky(c):
    return c[2] > c[0] and max(c) < 120


def left_to_run(run):
    """The line left to run: the frames from the start through dusk to the night, the line whole (the
    game shows a frame only when its picture changes), and the morning's two pages on."""
    game = run.start(sys.argv[1], '--scene', 'sequence_scene.mes:sequence_scene', probes=PROBES,
                     folder=run.folder('wait'))
    game.frame(DUSK, 'the dusk')
    game.frame(NIGHT, 'the night after the dusk')
    frame_record.wait_state(game.record, 0, 'message-whole')
    # The night's fade may still run when the line is whole (a busy machine reveals the text later
    # in the sequence's time, or the sequence later in the text's): its frames are read through the
    # night come whole, moon and all.
    game.frame(f'{NIGHT} and min(moon) > 200', 'the night whole, with its moon')
    game.mark()
    shown = [frame for frame in frame_record.frames(game.record) if frame.index <= game.since]
    # On through the next page to the morning.
    game.click(*PAGE)
    game.state('message-whole')
    game.mark()
    game.click(*PAGE)
    game.frame('upper_sky[2] > 200 and upper_sky[0] < 200', 'the morning')
    morning = game.keep('morning')
    game.stop()
    return shown, morning


def advanced(run, attempt):
    """The line advanced at once: once the room has turned to dusk (the line has opened), the first
    click completes the revealing line (or turns it, when it is whole already), the second advances
    it; the night shown after is the advanced one. Returns its picture, and the game's time from the
    line's opening to it: from the last frame the drive saw without dusk, or the one shown when it
    began to look."""
    game = run.start(sys.argv[1], '--scene', 'sequence_scene.mes:sequence_scene', probes=PROBES,
                     folder=run.folder(f'click-{attempt}'))
    game.mark()
    looked = game.since
    dusk = game.frame(DUSK, 'the dusk')
    game.click(*PAGE)
    game.state('message-whole')
    game.click(*PAGE)
    night = game.frame(f'{NIGHT} and min(moon) > 200', 'the night advanced to')
    picture = game.keep('advanced')
    game.stop()
    before = [frame for frame in frame_record.frames(game.record) if frame.index < dusk.index][-1] \
        if dusk.index > looked else dusk
    return picture, night.time - before.time


def play(run):
    shown, morning = left_to_run(run)
    for attempt in range(1, TRIES + 1):
        advanced_to, advanced_ms = advanced(run, attempt)
        if advanced_ms < ADVANCE_WITHIN_MS:
            break

    # The pictures checked, by name: the frames of the sequence left to run, the one advanced to, and
    # the morning's.
    pictures = {}
    checks = frame_record.Checks(lambda name: pictures[name])
    check, failures = checks.check, checks.failures
    # Left to run: after the day fades in, dusk, then (through frames of the night fading in) night to
    # the end, never back.
    kinds = []
    for frame in shown:
        sky = frame_record.frame_picture(frame)(*SKY)
        kinds.append('dusk' if dusk_sky(sky) else 'night' if night_sky(sky) else 'other')
    print('frames:', ' '.join(f'{kind} x{len(list(group))}' for kind, group in itertools.groupby(kinds)))
    seen = {}
    if 'dusk' in kinds:
        first_dusk = kinds.index('dusk')
        last_dusk = len(kinds) - 1 - kinds[::-1].index('dusk')
        fading = kinds[last_dusk + 1:]
        night_from = last_dusk + 1 + fading.index('night') if 'night' in fading else len(kinds)
        if (all(kind == 'dusk' for kind in kinds[first_dusk:last_dusk + 1]) and night_from < len(kinds)
                and all(kind == 'night' for kind in kinds[night_from:])):
            seen = {'dusk': frame_record.frame_picture(shown[last_dusk]),
                    'night': frame_record.frame_picture(shown[-1])}
    if not seen:
        failures.append('the sequence did not go from dusk to night')
    seen['advanced'] = advanced_to
    pictures.update(seen)
    for name in seen:
        check(name, LAMP, lamp, 'the lit lamp')
        check(name, WALL, not_key, 'the wall, not the key colour')
    if 'dusk' in seen:
        check('dusk', WALL, lambda c: 80 < c[0] < 180, 'the dusk wall')
        check('dusk', MOON, lambda c: c[2] < 200, 'without the moon')
    for name in ('night', 'advanced'):
        if name in seen:
            check(name, MOON, lambda c: min(c) > 200, 'the moon')
            check(name, SKY, night_sky, 'a night sky')
            check(name, WALL, lambda c: max(c) < 80, 'the night wall')
    # Advanced at once: the night is the sequence's final state, not its time come.
    print(f'advanced and seen within {advanced_ms} ms of the line opening')
    if advanced_ms >= ADVANCE_WITHIN_MS:
        failures.append('the line could not be advanced soon enough to tell the final state from the night on time')
    pictures['morning'] = morning
    check('morning', UPPER_SKY, lambda c: c[2] > 200 and c[0] < 200, 'a blue day sky')
    check('morning', LAMP, lamp, 'the lamp')
    check('morning', WALL, lambda c: min(c) > 150, 'the light day wall')
    checks.end()
    print('the sequence turned the room to dusk and night, a click brought the night at once, and the morning was '
          'wiped in')


run_test(play, limit=600)
