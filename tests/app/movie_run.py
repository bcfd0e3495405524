"""Plays the sample game under an X server (with_xvfb.sh) and follows its opening movie shot by shot.

movie_run.py PROGRAM OUT.json RUN [SCENE]: RUN is play (left alone), escape or click (the movie
cut short by Escape or a right click once its pictures run), or watch: SCENE's movies followed for
four seconds from their first picture, shot after shot as fast as they come (without looking for
the title). The game's sound goes to OUT.raw
through SDL's disk driver (44,100 Hz 16-bit stereo, written at the pace of playback). OUT.json
holds each shot's time, frame code, title state and how far the sound had come, and the cut's.
"""
import json
import os
import subprocess
import sys
import time

from game_window import movie_bar_greys, movie_frame_code, read_xwd, title_items_without_caption

program, out, run = sys.argv[1:4]
scene = sys.argv[4] if len(sys.argv) > 4 else None
base = os.path.splitext(out)[0]
home = base + '-home'
os.makedirs(home, exist_ok=True)
sound = base + '.raw'
env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=sound, HOME=home, XDG_DATA_HOME=home)
arguments = [program] + (['--scene', scene] if scene else [])
game = subprocess.Popen(arguments, env=env, stdout=open(base + '.txt', 'w'), stderr=subprocess.STDOUT)


def tool(*words):
    return subprocess.run(['xdotool', *words], check=True, capture_output=True, text=True).stdout


def shown_window():
    # Asked again when a search fails: xdotool gives up when a window goes away under its search,
    # and SDL makes the game's window anew for its renderer while starting.
    for _ in range(200):
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Vorlent$'],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    sys.exit('no window was shown')


def sound_bytes():
    return os.path.getsize(sound) if os.path.exists(sound) else 0


try:
    window = shown_window()
    tool('windowfocus', '--sync', window)
    start = time.monotonic()
    shots, cut, title_at = [], None, None
    shot_path = base + '.xwd'
    while time.monotonic() - start < 60:
        with open(shot_path, 'wb') as dump:
            subprocess.run(['xwd', '-silent', '-id', window], stdout=dump, check=True)
        taken = time.monotonic() - start
        picture = read_xwd(shot_path)
        code = movie_frame_code(picture)
        title = run != 'watch' and code is None and not title_items_without_caption(picture)
        shots.append({'time': taken, 'code': code, 'title': title, 'sound': sound_bytes(),
                      'bars': movie_bar_greys(picture)})
        if run == 'watch' and any(shot['code'] for shot in shots):
            if taken - next(shot['time'] for shot in shots if shot['code']) > 4:
                break
        if title and title_at is None:
            title_at = taken
        if title_at is not None and taken - title_at > 1.0:
            break  # a second of the title, to hear that the movie's sound has stopped
        if run in ('escape', 'click') and cut is None and code is not None and code >= 5:
            cut = {'time': taken, 'code': code, 'sound': sound_bytes()}
            if run == 'escape':
                tool('keydown', 'Escape')
                time.sleep(0.2)
                tool('keyup', 'Escape')
            else:
                tool('mousemove', '--window', window, '640', '400', 'mousedown', '3')
                time.sleep(0.2)
                tool('mouseup', '3')
    json.dump({'shots': shots, 'cut': cut, 'title_at': title_at}, open(out, 'w'), indent=1)
finally:
    game.terminate()
    try:
        game.wait(10)
    except subprocess.TimeoutExpired:
        game.kill()
