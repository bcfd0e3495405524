"""The program's frame record (src/platform/frame_record.h), read back by the end-to-end tests.

The program started with VORLENT_FRAME_RECORD naming a file writes a line for each frame it
presents ("frame NUMBER MS WIDTHxHEIGHT name=rrggbb ...", the colours at the points
VORLENT_FRAME_PROBES names) and for each state it reports ("state NAME DETAIL"). Lines are counted
from 0; a wait looks from a line on ("since") and tells the line it found, so that waits follow
one another through the record as the test's actions follow one another.

The waits give up after FRAME_WAIT_LIMIT seconds (90 by default): a limit for a program that
never gets there, not the time it is expected to take.
"""
import os
import re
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


class _Record:
    """The record as it grows, kept by the process that polls it: each read takes only the bytes
    written since the last, and a line is parsed once, when first asked for. A game that keeps
    drawing writes thousands of lines, which a busy machine would otherwise parse whole at every
    poll."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.pending = b''
        self.lines = []
        self.parsed = {}

    def take_appended(self):
        try:
            with open(self.path, 'rb') as opened:
                opened.seek(self.offset)
                data = opened.read()
        except FileNotFoundError:
            return
        self.offset += len(data)
        # The last line may be half written while the program writes it: only whole lines count.
        *whole, self.pending = (self.pending + data).split(b'\n')
        self.lines.extend(whole)

    def entry(self, index):
        if index not in self.parsed:
            self.parsed[index] = parsed_line(self.path, index, self.lines[index].decode('utf-8', 'replace'))
        return self.parsed[index]

    def entries(self, since):
        self.take_appended()
        found = (self.entry(index) for index in range(max(since, 0), len(self.lines)))
        return [entry for entry in found if entry is not None]

    def newest_frame(self):
        self.take_appended()
        for index in range(len(self.lines) - 1, -1, -1):
            if self.lines[index].startswith(b'frame '):
                return self.entry(index)
        return None


_records = {}


def record(path):
    if path not in _records:
        _records[path] = _Record(path)
    return _records[path]


def parsed_line(path, index, line):
    fields = line.split(' ')
    if fields[0] == 'frame':
        return Frame(index, fields)
    if fields[0] == 'state':
        if fields[1] == 'error':
            sys.exit(f'{path}: {line}')
        return State(index, fields[1], unescaped(' '.join(fields[2:])))
    return None


def line_count(path):
    """How many whole lines the record holds now."""
    grown = record(path)
    grown.take_appended()
    return len(grown.lines)


def read(path, since=0):
    """The record's whole lines so far from line `since` on: Frame and State entries in order."""
    return record(path).entries(since)


def unescaped(detail):
    r"""A state's detail as the program gave it: the record writes a backslash as \\ and a control
    character as \xhh, so that the detail keeps to its line."""
    return re.sub(r'\\(\\|x[0-9a-f]{2})',
                  lambda m: '\\' if m.group(1) == '\\' else chr(int(m.group(1)[1:], 16)), detail)


def frames(path, since=0):
    return [entry for entry in read(path, since) if isinstance(entry, Frame)]


def wait_for(path, find, what, fatal=True, since=0):
    """Polls the record until find(entries from line `since` on) gives something. At the limit:
    exits with a message, or (not fatal) says what it waited for and gives the newest frame, for
    the checks to judge."""
    deadline = time.monotonic() + limit()
    while True:
        found = find(read(path, since))
        if found is not None:
            return found
        if time.monotonic() > deadline:
            last = record(path).newest_frame()
            message = f'waited {limit():.0f} s for {what}; the last frame: {last.line() if last else "none"}'
            if fatal or not last:
                sys.exit(message)
            print(message, file=sys.stderr)
            return last
        time.sleep(POLL_SECONDS)


def wait_frame(path, since, test, what, fatal=True):
    def find(entries):
        return next((e for e in entries if isinstance(e, Frame) and e.index >= since and test(e)), None)
    return wait_for(path, find, what, fatal, since)


def find_state(entries, since, name, detail):
    return next((e for e in entries if isinstance(e, State) and e.index >= since and e.name == name
                 and (detail is None or e.detail == detail)), None)


def wait_state(path, since, name, detail=None):
    def find(entries):
        state = find_state(entries, since, name, detail)
        if state is None:
            return None
        return next((e for e in entries if isinstance(e, Frame) and e.index > state.index), None)
    return wait_for(path, find, f'the state {name} {detail or ""} and a frame after it', since=since)


def wait_noted(path, since, name, detail=None):
    return wait_for(path, lambda entries: find_state(entries, since, name, detail),
                    f'the state {name} {detail or ""}', since=since)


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


class Checks:
    """A test's checks of the colours its pictures show at points: each prints what it saw, and
    the failures are gathered, so that a run tells every check that failed, not only the first."""

    def __init__(self, picture):
        """picture(name): the function (x, y) -> (r, g, b) of the picture the checks call name."""
        self.picture = picture
        self.failures = []

    def check(self, name, point, test, what):
        """Whether the colour at point of the picture name passes test, which tells what it is."""
        seen = self.picture(name)(*point)
        ok = test(seen)
        print(f'{name} {point}: {seen} {"is" if ok else "is NOT"} {what}')
        if not ok:
            self.failures.append(f'{name}: {what}')

    def end(self):
        """Exits with the failures, when there were any."""
        if self.failures:
            sys.exit('; '.join(self.failures))


def kept_checks(folder):
    """Checks of the frames kept into folder (NAME.frame, by the drive's keep)."""
    return Checks(lambda name: kept_picture(f'{folder}/{name}.frame'))


def colours_over(path, since, probe, milliseconds):
    start = wait_frame(path, since, lambda frame: True, f'a frame from line {since}')
    end = start.time + milliseconds
    deadline = time.monotonic() + limit()
    while time.monotonic() < deadline and not any(f.time >= end for f in frames(path, since)):
        time.sleep(POLL_SECONDS)
    return [f.colours[probe] for f in frames(path, since) if f.time <= end and f.colours[probe] is not None]
