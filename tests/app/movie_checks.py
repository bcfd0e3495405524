"""Checks on the frames and sound that movie_run.py gathered of the sample game's movies."""
import math

from game_window import movie_code_greys

RATE = 44100          # the mixer's output: 16-bit stereo frames
MOVIE_FRAMES = 90     # the opening movie: frames 0-89 at 30 a second
MOVIE_RATE = 30
TONE = 440            # the opening movie's tone
CUT_BY = 20           # the movie's picture by which a cut tells (cut_landed)


def tone_windows(path, tenths_from=0.0):
    """For each tenth of a second of the sound file's left channel: whether the tone sounds. The
    movie's tone is a steady sine, most of what sounds while it does; the title's music, which
    follows, passes near its pitch among many other notes, and does not count."""
    import array
    samples = array.array('h', open(path, 'rb').read())[0::2]
    window = RATE // 10
    coefficient = 2 * math.cos(2 * math.pi * TONE / RATE)
    found = []
    for start in range(0, len(samples) - window + 1, window):
        s1 = s2 = 0.0
        power = 0.0
        for x in samples[start:start + window]:
            s1, s2 = x + coefficient * s1 - s2, s1
            power += x * x
        # A sine of amplitude A: the filter gives A/2 a sample, its root mean square is A/sqrt(2).
        level = math.sqrt(max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / window
        found.append(level > 100 and level > 0.35 * math.sqrt(power / window))
    return found


def seconds(sound_bytes):
    return sound_bytes / 4 / RATE


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(f'{"ok" if ok else "FAILED"}: {what}')
        if not ok:
            self.failures.append(what)


def movie_frames(record):
    """The frames that show a movie picture (code 0 is also the black screen before it)."""
    return [frame for frame in record['frames'] if frame['code']]


def tenth(sound_bytes):
    return int(seconds(sound_bytes) * 10)


def check_opening(play, cuts):
    """The movie left to play (movie_run.follow's result), and the results of the cuts by name."""
    checks = Checks()
    title = play['title']
    codes = [frame['code'] for frame in movie_frames(play)]
    print('played:', codes, 'title at', title and title['time'], 'ms')
    checks.check(len(set(codes)) >= 4, 'at least four different pictures of the movie were seen')
    checks.check(codes == sorted(codes), 'the pictures came in the order of their frames')
    checks.check(bool(codes) and codes[-1] >= MOVIE_FRAMES - 20, 'the movie played to its end')
    checks.check(title is not None and title['whole'], 'the title came after the movie')
    if codes and title is not None:
        checks.check(movie_frames(play)[-1]['index'] < title['index'], 'the title came only after the movie')
        tone = tone_windows(play['sound'])
        print('tone by tenths:', ''.join('#' if t else '.' for t in tone))
        checks.check(sum(tone) >= 15, 'the tone sounded for at least 1.5 s')
        checks.check(not any(tone[tenth(title['sound']) + 5:]), 'the tone stopped before the title')
    for cut, record in cuts.items():
        press = record['cut']
        if not cut_landed(record):
            checks.check(False, f'{cut}: the cut went in early in the movie, by its picture {CUT_BY}')
            continue
        later = [frame['code'] for frame in movie_frames(record) if frame['index'] > press['index']]
        print(f'{cut}: cut at frame {press["code"]}, frames after: {later}, title at {record["title"]["time"]} ms')
        checks.check(all(code < press['code'] + MOVIE_RATE for code in later),
                     f'{cut}: the movie did not go on for a second after the cut')
        checks.check(record['title']['whole'], f'{cut}: the title came after the cut')
        checks.check(check_fast(cut, record), f'{cut}: the title began within the movie\'s length')
        tone = tone_windows(record['sound'])
        at, gone = tenth(press['sound']), tenth(press['gone_sound'])
        print(f'{cut}: tone by tenths:', ''.join('#' if t else '.' for t in tone), 'cut at tenth', at,
              'the movie gone by tenth', gone)
        checks.check(any(tone[:at + 1]), f'{cut}: the tone sounded before the cut')
        checks.check(len(tone) > gone + 10 and not any(tone[gone + 6:]),
                     f'{cut}: the tone stopped within 0.6 s of the movie giving way to the cut')
    return checks.failures


SECOND_SEGMENT = range(60, 90)  # segment 1 loops frames 60-89; segment 0 is switched away from before
# The fade steps the layer's alpha by 32 a picture of the incoming segment: eight pictures, a
# quarter of a second at 30 a second. Both segments' pictures mix in between, so their number
# tells little; a second of the game's time is ample for one fade and short of one drawn out.
FADE_LIMIT_MS = 1000


def blend(bars):
    """(alpha, first, second, error) of the closest mix of a picture of the first segment
    (frames below 60) under one of the second at that alpha, or None."""
    best = None
    for first in range(SECOND_SEGMENT.start):
        low = movie_code_greys(first)
        for second in SECOND_SEGMENT:
            high = movie_code_greys(second)
            for step in range(1, 8):  # the layer's alpha in eighths, the ends left out
                alpha = step / 8
                error = max(abs(alpha * h + (1 - alpha) * l - b) for l, h, b in zip(low, high, bars))
                if best is None or error < best[3]:
                    best = (alpha, first, second, error)
    return best


def check_cross_fade(record):
    """The first segment's pictures, then pictures mixing both, then only the second's."""
    checks = Checks()
    frames = record['frames']
    frames = frames[next(index for index, frame in enumerate(frames) if frame['code']):]
    kinds = []
    for frame in frames:
        if frame['code'] is not None:
            kinds.append('first' if 0 < frame['code'] < SECOND_SEGMENT.start else
                         'second' if frame['code'] >= SECOND_SEGMENT.start else 'black')
            continue
        mix = blend(frame['bars'])
        print(f'mixed picture? alpha {mix[0]:.3f} of frame {mix[2]} over frame {mix[1]}, off by {mix[3]:.0f}')
        kinds.append('mixed' if mix[3] < 25 else 'other')
    print('frames:', ' '.join(f'{k}:{f["code"]}@{f["time"]}' for k, f in zip(kinds, frames)))
    shown = [(kind, frame) for kind, frame in zip(kinds, frames) if kind != 'black']
    order = [kind for kind, _ in shown]
    checks.check('first' in order and 'mixed' in order and 'second' in order,
                 'the first, mixed and second pictures seen')
    if 'mixed' in order and 'first' in order and 'second' in order:
        first_mixed, last_mixed = order.index('mixed'), len(order) - 1 - order[::-1].index('mixed')
        checks.check(set(order[:first_mixed]) == {'first'}, 'only the first segment before the mix')
        took = shown[last_mixed][1]['time'] - shown[first_mixed][1]['time']
        checks.check(set(order[first_mixed:last_mixed + 1]) <= {'mixed', 'first', 'second'} and took < FADE_LIMIT_MS,
                     f'the mix is one short fade ({took} ms)')
        after = [frame['code'] for _, frame in shown[last_mixed + 1:]]
        checks.check(bool(after) and all(code is not None and code in SECOND_SEGMENT for code in after),
                     'only the second segment after the mix')
        checks.check(any(b < a for a, b in zip(after, after[1:])), 'the second segment looped')
    return checks.failures


def cut_landed(record):
    """Whether the cut went in within the movie's first two thirds of a second (the drive cuts from
    its fifth picture, a sixth of a second in): a movie that went on regardless would show a second
    more of it, and a title that waited for it would begin after the movie's length, over two
    seconds later than the cut's, which a busy machine brings one and a half seconds late."""
    press = record['cut']
    return press is not None and press['code'] is not None and 0 < press['code'] < CUT_BY


def check_fast(cut, record):
    """The title begun within the movie's length of its first picture, in the game's time: its
    first frame after the cut, one that shows neither the movie nor black. That the script went on
    at the cut, rather than waiting the movie out behind it, shows there; the items then bounce in
    over frames that a busy machine spreads over seconds more."""
    shown = movie_frames(record)
    began = next((frame for frame in record['frames']
                  if frame['index'] > record['cut']['index'] and frame['code'] is None), None)
    if not shown or began is None:
        return False
    took = began['time'] - shown[0]['time']
    print(f'{cut}: the title began {took} ms after the movie\'s first picture')
    return took < 1000 * MOVIE_FRAMES / MOVIE_RATE

