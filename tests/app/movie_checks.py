"""Checks on the shots and sound that movie_run.py recorded of the sample game's movies."""
import json
import math
import sys

from game_window import movie_code_greys

RATE = 44100          # the mixer's output: 16-bit stereo frames
MOVIE_FRAMES = 90     # the opening movie: frames 0-89 at 30 a second
MOVIE_RATE = 30
TONE = 440            # the opening movie's tone


def tone_windows(path, tenths_from=0.0):
    """For each tenth of a second of the sound file's left channel: whether the tone sounds."""
    import array
    samples = array.array('h', open(path, 'rb').read())[0::2]
    window = RATE // 10
    coefficient = 2 * math.cos(2 * math.pi * TONE / RATE)
    found = []
    for start in range(0, len(samples) - window + 1, window):
        s1 = s2 = 0.0
        for x in samples[start:start + window]:
            s1, s2 = x + coefficient * s1 - s2, s1
        found.append(math.sqrt(max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / window > 100)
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


def movie_shots(record):
    """The shots that show a movie picture (code 0 is also the black screen before it)."""
    return [shot for shot in record['shots'] if shot['code']]


def check_opening(work):
    checks = Checks()
    play = json.load(open(f'{work}/play.json'))
    codes = [shot['code'] for shot in movie_shots(play)]
    print('played:', codes, 'title at', play['title_at'])
    checks.check(len(set(codes)) >= 4, 'at least four different pictures of the movie were seen')
    checks.check(codes == sorted(codes), 'the pictures came in the order of their frames')
    checks.check(bool(codes) and codes[-1] >= MOVIE_FRAMES - 20, 'the movie played to its end')
    checks.check(play['title_at'] is not None, 'the title came after the movie')
    if codes and play['title_at'] is not None:
        last_code_time = movie_shots(play)[-1]['time']
        checks.check(all(shot['time'] > last_code_time for shot in play['shots'] if shot['title']),
                     'the title came only after the movie')
        tone = tone_windows(f'{work}/play.raw')
        title_sound = next(shot['sound'] for shot in play['shots'] if shot['title'])
        print('tone by tenths:', ''.join('#' if t else '.' for t in tone))
        checks.check(sum(tone) >= 15, 'the tone sounded for at least 1.5 s')
        checks.check(not any(tone[int(seconds(title_sound) * 10) + 5:]), 'the tone stopped before the title')
    for cut in ('escape', 'click'):
        record = json.load(open(f'{work}/{cut}.json'))
        press = record['cut']
        if press is None:
            checks.check(False, f'{cut}: the movie showed before the cut')
            continue
        later = [shot['code'] for shot in movie_shots(record) if shot['time'] > press['time']]
        print(f'{cut}: cut at frame {press["code"]}, frames after: {later}, title at {record["title_at"]}')
        checks.check(all(code < press['code'] + MOVIE_RATE for code in later),
                     f'{cut}: the movie did not go on for a second after the cut')
        checks.check(record['title_at'] is not None, f'{cut}: the title came after the cut')
        checks.check(check_fast(f'{work}/{cut}.json'), f'{cut}: the title came within the movie\'s length')
        tone = tone_windows(f'{work}/{cut}.raw')
        at = int(seconds(press['sound']) * 10)
        print(f'{cut}: tone by tenths:', ''.join('#' if t else '.' for t in tone), 'cut at tenth', at)
        checks.check(any(tone[:at + 1]), f'{cut}: the tone sounded before the cut')
        checks.check(len(tone) > at + 10 and not any(tone[at + 6:]), f'{cut}: the tone stopped within 0.6 s of the cut')
    return checks.failures


SECOND_SEGMENT = range(60, 90)  # segment 1 loops frames 60-89; segment 0 is switched away from before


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


def check_cross_fade(path):
    """The first segment's pictures, then pictures mixing both, then only the second's."""
    checks = Checks()
    shots = json.load(open(path))['shots']
    kinds = []
    for shot in shots:
        if shot['code'] is not None:
            kinds.append('first' if 0 < shot['code'] < SECOND_SEGMENT.start else 'second' if shot['code'] >= 60
                         else 'black')
            continue
        mix = blend(shot['bars'])
        print(f'mixed picture? alpha {mix[0]:.3f} of frame {mix[2]} over frame {mix[1]}, off by {mix[3]:.0f}')
        kinds.append('mixed' if mix[3] < 25 else 'other')
    print('shots:', ' '.join(f'{k}:{s["code"]}' for k, s in zip(kinds, shots)))
    shown = [kind for kind in kinds if kind != 'black']
    checks.check('first' in shown and 'mixed' in shown and 'second' in shown, 'the first, mixed and second pictures seen')
    if 'mixed' in shown and 'first' in shown and 'second' in shown:
        first_mixed, last_mixed = shown.index('mixed'), len(shown) - 1 - shown[::-1].index('mixed')
        checks.check(set(shown[:first_mixed]) == {'first'}, 'only the first segment before the mix')
        checks.check(set(shown[first_mixed:last_mixed + 1]) <= {'mixed', 'first', 'second'} and
                     last_mixed - first_mixed < 12, 'the mix is one short fade')
        after = [shot['code'] for kind, shot in zip(kinds, shots) if kind != 'black'][last_mixed + 1:]
        checks.check(bool(after) and all(code is not None and code in SECOND_SEGMENT for code in after),
                     'only the second segment after the mix')
        checks.check(any(b < a for a, b in zip(after, after[1:])), 'the second segment looped')
    return checks.failures


def check_fast(path):
    """The title within the movie's length of its first picture."""
    record = json.load(open(path))
    shown = movie_shots(record)
    if not shown or record['title_at'] is None:
        return False
    took = record['title_at'] - shown[0]['time']
    print(f'{path}: the title came {took:.2f} s after the movie\'s first picture seen')
    return took < MOVIE_FRAMES / MOVIE_RATE


if __name__ == '__main__':
    if sys.argv[1] == 'fast':
        sys.exit(0 if check_fast(sys.argv[2]) else 1)
    failures = check_opening(sys.argv[2]) if sys.argv[1] == 'opening' else check_cross_fade(sys.argv[2])
    if failures:
        sys.exit('; '.join(failures))
