"""The program's frame record (src/platform/frame_record.h), read back by the end-to-end tests.

The program started with VORLENT_FRAME_RECORD naming a file writes a line for each frame it
presents ("frame NUMBER MS WIDTHxHEIGHT name=rrggbb ...", the colours at the points
VORLENT_FRAME_PROBES names) and for each state it reports ("state NAME DETAIL"). Lines are counted
from 0; a wait looks from a line on ("since") and tells the line it found, so that waits follow
one another through the record as the test's actions follow one another.

As a command, for the drive scripts (game_driver.sh):
  frame_record.py mark RECORD                       the line of the newest frame (the picture
                                                    shown now), from which to wait for what an
                                                    action brings
  frame_record.py frame RECORD SINCE EXPRESSION     waits for a frame from line SINCE on for which
                                                    the Python EXPRESSION holds; prints its line,
                                                    or at the limit the newest frame's (the
                                                    test's checks then tell what is wrong)
  frame_record.py next RECORD SINCE                 waits for a frame after line SINCE
  frame_record.py state RECORD SINCE NAME [DETAIL]  waits for the state, then for a frame shown
                                                    after it; prints that frame's line
  frame_record.py noted RECORD SINCE NAME [DETAIL]  waits for the state alone (a still picture
                                                    shows no frame after it); prints its line
  frame_record.py shot RECORD SINCE WINDOW OUT      an xwd dump of the window into OUT that shows
                                                    the frame at SINCE or a later one (at the
                                                    probes)
  frame_record.py keep RECORD LINE OUT              the frame at LINE into OUT (kept_picture)
  frame_record.py time RECORD LINE [before]         the program's time (ms) of the frame at LINE,
                                                    or with `before` of the last frame before it
  frame_record.py colours RECORD LINE PROBE MS      the probe's colours, "r g b" a line, in the
                                                    frames from LINE on over MS milliseconds of
                                                    the program's time (or as many as came by
                                                    the limit)
The waits give up after FRAME_WAIT_LIMIT seconds (90 by default): a limit for a program that
never gets there, not the time it is expected to take.
"""
import os
import subprocess
import sys
import time

POLL_SECONDS = 0.05


def limit():
    return float(os.environ.get('FRAME_WAIT_LIMIT', '90'))


class Frame:
    def __init__(self, index, fields):
        self.index = index
        self.number = int(fields[1])
        self.time = int(fields[2])
        self.width, self.height = (int(v) for v in fields[3].split('x'))
        self.colours = {}
        for item in fields[4:]:
            name, value = item.split('=', 1)
            self.colours[name] = None if value == 'none' else tuple(bytes.fromhex(value))

    def names(self):
        """What an expression about the frame may use: its probes' colours and its size."""
        names = dict(self.colours)
        names.update(number=self.number, time=self.time, width=self.width, height=self.height,
                     near=near, min=min, max=max, abs=abs, all=all, any=any)
        return names

    def line(self):
        colours = ' '.join(f'{k}={v}' for k, v in self.colours.items())
        return f'frame {self.number} at {self.time} ms, {self.width}x{self.height} {colours}'


class State:
    def __init__(self, index, name, detail):
        self.index, self.name, self.detail = index, name, detail


def near(colour, expected, tolerance=6):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def read(path):
    """The record's whole lines so far: Frame and State entries in order."""
    try:
        with open(path, 'rb') as record:
            text = record.read().decode('utf-8', 'replace')
    except FileNotFoundError:
        return []
    entries = []
    # The last line may be half written while the program writes it: only whole lines count.
    for index, line in enumerate(text.split('\n')[:-1]):
        fields = line.split(' ')
        if fields[0] == 'frame':
            entries.append(Frame(index, fields))
        elif fields[0] == 'state':
            if fields[1] == 'error':
                sys.exit(f'{path}: {line}')
            entries.append(State(index, fields[1], ' '.join(fields[2:])))
    return entries


def frames(path, since=0):
    return [entry for entry in read(path) if isinstance(entry, Frame) and entry.index >= since]


def wait_for(path, find, what, fatal=True):
    """Polls the record until find(entries) gives something. At the limit: exits with a message,
    or (not fatal) says what it waited for and gives the newest frame, for the checks to judge."""
    deadline = time.monotonic() + limit()
    while True:
        entries = read(path)
        found = find(entries)
        if found is not None:
            return found
        if time.monotonic() > deadline:
            last = [e for e in entries if isinstance(e, Frame)]
            message = f'waited {limit():.0f} s for {what}; the last frame: {last[-1].line() if last else "none"}'
            if fatal or not last:
                sys.exit(message)
            print(message, file=sys.stderr)
            return last[-1]
        time.sleep(POLL_SECONDS)


def wait_frame(path, since, test, what, fatal=True):
    def find(entries):
        return next((e for e in entries if isinstance(e, Frame) and e.index >= since and test(e)), None)
    return wait_for(path, find, what, fatal)


def first_state(entries, since, name, detail=None):
    return next((e for e in entries if isinstance(e, State) and e.index >= since and e.name == name
                 and (detail is None or e.detail == detail)), None)


def wait_state(path, since, name, detail=None):
    def find(entries):
        state = first_state(entries, since, name, detail)
        if state is None:
            return None
        return next((e for e in entries if isinstance(e, Frame) and e.index > state.index), None)
    return wait_for(path, find, f'the state {name} {detail or ""} and a frame after it')


def wait_noted(path, since, name, detail=None):
    return wait_for(path, lambda entries: first_state(entries, since, name, detail),
                    f'the state {name} {detail or ""}')


def expression_test(expression):
    code = compile(expression, '<frame condition>', 'eval')
    return lambda frame: bool(eval(code, {}, frame.names()))


def shot(path, since, window, out):
    """An xwd dump of the window that shows the frame at line `since` or a later one: its colours
    at every probe are those of such a frame (the X server may not yet hold the newest)."""
    from game_window import read_window

    def agrees(frame, pixel, band):
        for name, (x, y) in probe_points().items():
            colour = frame.colours.get(name)
            if colour is None:
                continue
            try:
                if not near(pixel(x, band + y), colour, 2):
                    return False
            except IndexError:
                return False
        return True

    def find(_):
        with open(out, 'wb') as dump:
            subprocess.run(['xwd', '-silent', '-id', str(window)], stdout=dump, check=True)
        width, height, pixel = read_window(out)
        for frame in frames(path, since):
            if frame.width == width and agrees(frame, pixel, height - frame.height):
                return frame
        return None
    return wait_for(path, find, f'a picture of the window as the record has it from line {since}')


def probe_points():
    points = {}
    for item in os.environ.get('VORLENT_FRAME_PROBES', '').replace(';', ' ').split():
        name, place = item.split('=')
        x, y = place.split(',')
        points[name] = (int(x), int(y))
    return points


def kept_picture(path):
    """A function (x, y) -> (r, g, b) of a kept frame at the points VORLENT_FRAME_PROBES names (a
    KeyError for any other point)."""
    return frame_picture(Frame(0, open(path).read().split()), path)


def frame_picture(frame, where='the record'):
    """A function (x, y) -> (r, g, b) of a frame at the points VORLENT_FRAME_PROBES names (a
    KeyError for any other point)."""
    names = {point: name for name, point in probe_points().items()}

    def pixel(x, y):
        colour = frame.colours[names[(x, y)]]
        if colour is None:
            raise IndexError(f'{where}: ({x}, {y}) lay outside the picture')
        return colour
    return pixel


def colours_over(path, since, probe, milliseconds):
    start = wait_frame(path, since, lambda frame: True, f'a frame from line {since}')
    end = start.time + milliseconds
    deadline = time.monotonic() + limit()
    while time.monotonic() < deadline and not any(f.time >= end for f in frames(path, since)):
        time.sleep(POLL_SECONDS)
    return [f.colours[probe] for f in frames(path, since) if f.time <= end and f.colours[probe] is not None]


def main(arguments):
    command, path = arguments[0], arguments[1]
    if command == 'mark':
        shown = frames(path)
        print(shown[-1].index if shown else 0)
        return
    since = int(arguments[2])
    if command == 'frame':
        found = wait_frame(path, since, expression_test(arguments[3]), arguments[3], fatal=False)
    elif command == 'next':
        found = wait_frame(path, since + 1, lambda frame: True, f'a frame after line {since}')
    elif command == 'state':
        found = wait_state(path, since, arguments[3], arguments[4] if len(arguments) > 4 else None)
    elif command == 'noted':
        found = wait_noted(path, since, arguments[3], arguments[4] if len(arguments) > 4 else None)
    elif command == 'shot':
        found = shot(path, since, arguments[3], arguments[4])
    elif command == 'keep':
        line = open(path, 'rb').read().decode('utf-8', 'replace').split('\n')[since]
        open(arguments[3], 'w').write(line + '\n')
        return
    elif command == 'time':
        shown = [f for f in frames(path) if f.index < since] if arguments[3:] == ['before'] else \
            [f for f in frames(path, since) if f.index == since]
        if not shown:
            sys.exit(f'{path}: no frame at line {since}' + (' or before it' if arguments[3:] else ''))
        print(shown[-1].time)
        return
    elif command == 'colours':
        for r, g, b in colours_over(path, since, arguments[3], int(arguments[4])):
            print(r, g, b)
        return
    else:
        sys.exit(f'unknown command {command}')
    print(found.index)


if __name__ == '__main__':
    main(sys.argv[1:])
