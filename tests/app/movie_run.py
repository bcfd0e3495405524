"""The sample game's movies followed in its frame record, for the movie runs (opening_movie.py,
movie_cross_fade.py); movie_checks.py judges what it gathers.

follow(run, program, name, how, scene) starts the game (at SCENE when given) in a folder NAME of the
run's own. HOW is play (left alone), escape or click (the movie cut short by Escape or a right click
once its pictures run), or watch: SCENE's movies followed for four seconds of the game's time from
their first picture (without looking for the title).

The game reports each frame it presents with the colours at the middle of the frame code's bars and
on the title's captions: every picture shown is there, in order, with the game's own time, however
late this drive reads it. The game's sound goes to a file through SDL's disk driver (44,100 Hz
16-bit stereo, written at the pace of playback); its length when the drive saw the cut go in, the
movie go and the title come bounds where in the sound each happened. follow returns each frame's
time, frame code and bars, the cut's and the title's, and the sound file's path.
"""
import os
import subprocess

import frame_record
from game_driver import until
from game_window import movie_bar_points, movie_code_of, read_xwd, title_items_without_caption

RATE_BYTES = 44100 * 4  # a second of the sound file
# A point on each of the title's six main captions (game_window.TITLE_ITEMS), in the middle of an
# upright stroke: light (above 150 in each channel) once the items stand in place.
TITLE_CAPTIONS = [(208, 682), (443, 684), (599, 683), (724, 686), (808, 683), (1010, 686)]
BARS = [f'bar{bar}' for bar in range(len(movie_bar_points()))]
CAPTIONS = [f'caption{item}' for item in range(len(TITLE_CAPTIONS))]
PROBES = {**dict(zip(BARS, movie_bar_points())), **dict(zip(CAPTIONS, TITLE_CAPTIONS))}
# Where the right click that cuts the movie goes, in window coordinates.
CUT_CLICK = (640, 400)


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
        frame.colours[name] is not None and min(frame.colours[name]) > 150 for name in CAPTIONS)


def xdotool(*words):
    subprocess.run(['xdotool', *map(str, words)], check=True)


def follow(run, program, name, how, scene=None):
    folder = run.folder(name)
    home = os.path.join(folder, 'home')
    sound = os.path.join(folder, 'sound.raw')
    game = run.start(program, *(('--scene', scene) if scene else ()), probes=PROBES, folder=folder, data=home,
                     env={'SDL_AUDIODRIVER': 'disk', 'SDL_DISKAUDIOFILE': sound, 'HOME': home})
    record = game.record

    def sound_bytes():
        return os.path.getsize(sound) if os.path.exists(sound) else 0

    def wait_for_sound(length):
        """Until the sound file holds `length` bytes: SDL writes it at the pace of playback."""
        until(lambda: sound_bytes() >= length, f'{length} bytes of sound')

    def cut():
        """Escape or a right click held from a movie picture some frames in until the movie is gone
        (the game looks at the button once a turn): the frame shown when it went in, and the sound's
        length then and when the movie had gone."""
        frame_record.wait_frame(record, 0, lambda frame: (code(frame) or 0) >= 5, 'the movie\'s fifth picture')
        pressed_sound = sound_bytes()
        if how == 'escape':
            xdotool('keydown', 'Escape')
        else:
            game.hover_window(*CUT_CLICK)
            xdotool('mousedown', 3)
        shown = frame_record.record(record).newest_frame()
        went = frame_record.wait_frame(record, shown.index + 1,
                                       lambda frame: code(frame) is None or code(frame) < (code(shown) or 0),
                                       'a frame without the movie after the cut')
        gone_sound = sound_bytes()
        if how == 'escape':
            xdotool('keyup', 'Escape')
        else:
            xdotool('mouseup', 3)
        return {'index': shown.index, 'code': code(shown), 'sound': pressed_sound, 'gone_index': went.index,
                'gone_sound': gone_sound}

    result = {'cut': None, 'title': None, 'sound': sound}
    if how == 'watch':
        first = frame_record.wait_frame(record, 0, lambda frame: (code(frame) or 0) > 0, 'the movie\'s first picture')
        frame_record.wait_frame(record, first.index, lambda frame: frame.time >= first.time + 4000,
                                'four seconds of the movie')
    else:
        if how in ('escape', 'click'):
            result['cut'] = cut()
        title = frame_record.wait_frame(record, 0, titled, 'the title\'s captions')
        title_sound = sound_bytes()
        # The window's whole picture, once it shows that frame or a later one: every caption on
        # its plate.
        shot = os.path.join(folder, 'title.xwd')
        frame_record.shot(record, title.index, game.window, shot)
        result['title'] = {'index': title.index, 'time': title.time, 'sound': title_sound,
                           'whole': not title_items_without_caption(read_xwd(shot))}
        # A second of sound after the movie has gone, to hear that its tone has stopped.
        wait_for_sound(max(title_sound, (result['cut'] or {}).get('gone_sound', 0)) + RATE_BYTES * 12 // 10)
    result['frames'] = [{'index': frame.index, 'time': frame.time, 'code': code(frame), 'bars': bars(frame)}
                        for frame in frame_record.frames(record)]
    game.stop()
    return result
