"""Plays the sample game under an X server (with_xvfb.sh) and follows its movies in its frame record.

movie_run.py PROGRAM OUT.json RUN [SCENE]: RUN is play (left alone), escape or click (the movie
cut short by Escape or a right click once its pictures run), or watch: SCENE's movies followed for
four seconds of the game's time from their first picture (without looking for the title).

The game reports each frame it presents (OUT.frames) with the colours at the middle of the frame
code's bars and on the title's captions: every picture shown is there, in order, with the game's
own time, however late this drive reads it. The game's sound goes to OUT.raw through SDL's disk
driver (44,100 Hz 16-bit stereo, written at the pace of playback); its length when the drive saw
the cut go in, the movie go and the title come bounds where in the sound each happened. OUT.json
holds each frame's time, frame code and bars, the cut's and the title's.
"""
import json
import os
import subprocess
import sys
import time

import frame_record
from game_window import movie_bar_points, movie_code_of, read_xwd, shown_window, title_items_without_caption

RATE_BYTES = 44100 * 4  # a second of the sound file
# A point on each of the title's six main captions (game_window.TITLE_ITEMS), in the middle of an
# upright stroke: light (above 150 in each channel) once the items stand in place.
TITLE_CAPTIONS = [(208, 682), (443, 684), (599, 683), (724, 686), (808, 683), (1010, 686)]
BARS = [f'bar{bar}' for bar in range(len(movie_bar_points()))]


def probes():
    points = [f'{name}={x},{y}' for name, (x, y) in zip(BARS, movie_bar_points())]
    points += [f'caption{item}={x},{y}' for item, (x, y) in enumerate(TITLE_CAPTIONS)]
    return ' '.join(points)


def bars(frame):
    """The bars' greys (their green), or None when a bar lies outside the picture."""
    colours = [frame.colours[name] for name in BARS]
    return None if None in colours else [colour[1] for colour in colours]


def code(frame):
    greys = bars(frame)
    return None if greys is None else movie_code_of(greys)


def titled(frame):
    """The title's captions lit, where no movie picture is."""
    return code(frame) is None and all(
        frame.colours[f'caption{item}'] is not None and min(frame.colours[f'caption{item}']) > 150
        for item in range(len(TITLE_CAPTIONS)))


program, out, run = sys.argv[1:4]
scene = sys.argv[4] if len(sys.argv) > 4 else None
base = os.path.splitext(out)[0]
home = base + '-home'
os.makedirs(home, exist_ok=True)
sound = base + '.raw'
record = base + '.frames'
os.environ['VORLENT_FRAME_PROBES'] = probes()  # frame_record reads the points from here too
env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=sound, HOME=home, XDG_DATA_HOME=home,
           VORLENT_FRAME_RECORD=record)
arguments = [program] + (['--scene', scene] if scene else [])
game = subprocess.Popen(arguments, env=env, stdout=open(base + '.txt', 'w'), stderr=subprocess.STDOUT)


def tool(*words):
    return subprocess.run(['xdotool', *words], check=True, capture_output=True, text=True).stdout


def sound_bytes():
    return os.path.getsize(sound) if os.path.exists(sound) else 0


def wait_for_sound(until):
    """Until the sound file holds `until` bytes: SDL writes it at the pace of playback."""
    deadline = time.monotonic() + frame_record.limit()
    while sound_bytes() < until:
        if time.monotonic() > deadline:
            sys.exit(f'waited {frame_record.limit():.0f} s for {until} bytes of sound; there were {sound_bytes()}')
        time.sleep(frame_record.POLL_SECONDS)


def wait_frame(since, test, what):
    return frame_record.wait_frame(record, since, test, what)


def newest_frame():
    return frame_record.record(record).newest_frame()


def cut(window):
    """Escape or a right click held from a movie picture some frames in until the movie is gone
    (the game looks at the button once a turn): the frame shown when it went in, and the sound's
    length then and when the movie had gone."""
    wait_frame(0, lambda frame: (code(frame) or 0) >= 5, 'the movie\'s fifth picture')
    pressed_sound = sound_bytes()
    if run == 'escape':
        tool('keydown', 'Escape')
    else:
        tool('mousemove', '--window', window, '640', '400', 'mousedown', '3')
    shown = newest_frame()
    went = wait_frame(shown.index + 1, lambda frame: code(frame) is None or code(frame) < (code(shown) or 0),
                      'a frame without the movie after the cut')
    gone_sound = sound_bytes()
    if run == 'escape':
        tool('keyup', 'Escape')
    else:
        tool('mouseup', '3')
    return {'index': shown.index, 'code': code(shown), 'sound': pressed_sound, 'gone_index': went.index,
            'gone_sound': gone_sound}


try:
    window = shown_window(frame_record.limit())
    tool('windowfocus', '--sync', window)
    result = {'cut': None, 'title': None}
    if run == 'watch':
        first = wait_frame(0, lambda frame: (code(frame) or 0) > 0, 'the movie\'s first picture')
        wait_frame(first.index, lambda frame: frame.time >= first.time + 4000, 'four seconds of the movie')
    else:
        if run in ('escape', 'click'):
            result['cut'] = cut(window)
        title = wait_frame(0, titled, 'the title\'s captions')
        title_sound = sound_bytes()
        # The window's whole picture, once it shows that frame or a later one: every caption on
        # its plate.
        shot = base + '.xwd'
        frame_record.shot(record, title.index, window, shot)
        result['title'] = {'index': title.index, 'time': title.time, 'sound': title_sound,
                           'whole': not title_items_without_caption(read_xwd(shot))}
        # A second of sound after the movie has gone, to hear that its tone has stopped.
        wait_for_sound(max(title_sound, (result['cut'] or {}).get('gone_sound', 0)) + RATE_BYTES * 12 // 10)
    result['frames'] = [{'index': frame.index, 'time': frame.time, 'code': code(frame), 'bars': bars(frame)}
                        for frame in frame_record.frames(record)]
    json.dump(result, open(out, 'w'), indent=1)
finally:
    game.terminate()
    try:
        game.wait(10)
    except subprocess.TimeoutExpired:
        game.kill()
