"""A player at the game's window, for the runs that play the sample game through in Python.

The program runs under the X server of the run (with_xvfb.sh) with its frame record, as the drive
scripts of game_driver.sh start it; the Player clicks and presses keys with xdotool and waits for
what the game reports in its record (frame_record.py), never for a time on the clock: each wait
looks on from the line the last one found, as the drive scripts' `since` does.

The probes: the points whose colours each frame line carries (VORLENT_FRAME_PROBES) are named
before the game starts (Player(probes=...)); the checks read them as (r, g, b) in expressions.
"""
import os
import subprocess
import sys
import time
import zlib
import struct

import frame_record
from game_window import shown_window


class Player:
    def __init__(self, program, folder, shots, probes, arguments=(), data=None):
        """Starts the game with its record and output in `folder`, its save folder under `data`
        (XDG_DATA_HOME; `folder`/data unless given: runs one after the other that share a save
        folder each have a folder of their own), and screenshots kept into `shots`; `probes` maps
        names to game points (x, y)."""
        self.folder, self.shots = folder, shots
        os.makedirs(shots, exist_ok=True)
        self.record = os.path.join(folder, 'out.txt.frames')
        self.output = os.path.join(folder, 'out.txt')
        points = ' '.join(f'{name}={x},{y}' for name, (x, y) in probes.items())
        os.environ['VORLENT_FRAME_PROBES'] = points  # frame_record reads the points from here
        environment = dict(os.environ, VORLENT_FRAME_RECORD=self.record, SDL_AUDIODRIVER='dummy',
                           XDG_DATA_HOME=data or os.path.join(folder, 'data'))
        self.game = subprocess.Popen([program, *arguments], env=environment, stdout=open(self.output, 'w'),
                                     stderr=subprocess.STDOUT)
        self.window = shown_window(frame_record.limit(), self._ended)
        subprocess.run(['xdotool', 'windowfocus', '--sync', self.window], check=False)
        geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', self.window], capture_output=True,
                                  text=True, check=True).stdout
        height = int(dict(line.split('=') for line in geometry.split())['HEIGHT'])
        self.band = height - 720
        self.since = 0
        self.seen = frame_record.wait_frame(self.record, 0, lambda frame: True, 'the first frame').index
        self.failures = []

    def _ended(self):
        if self.game.poll() is not None:
            return f'the game ended at its start: {open(self.output).read()}'
        return None

    # --- Input ------------------------------------------------------------------------------------

    def click(self, x, y, button=1):
        subprocess.run(['xdotool', 'mousemove', '--window', self.window, str(x), str(self.band + y), 'click',
                        str(button)], check=True)

    def hover(self, x, y):
        subprocess.run(['xdotool', 'mousemove', '--window', self.window, str(x), str(self.band + y)], check=True)

    def key(self, name):
        subprocess.run(['xdotool', 'key', '--window', self.window, name], check=True)

    # --- Waits ------------------------------------------------------------------------------------

    def mark(self):
        """From the picture shown now on: the waits look for what the next action brings."""
        newest = frame_record.record(self.record).newest_frame()
        self.since = self.seen = newest.index if newest else 0

    def frame(self, expression, what):
        """A frame from the last one found on for which the expression holds (the probes' colours,
        near(colour, expected[, tolerance])), or the function of the frame; the run ends, saying
        what did not come, at the limit."""
        test = expression if callable(expression) else frame_record.expression_test(expression)
        found = frame_record.wait_frame(self.record, self.since, test, what)
        self.since = self.seen = found.index
        return found

    def state(self, name, detail=None):
        """The state reported, and a frame shown after it."""
        found = frame_record.wait_state(self.record, self.since, name, detail)
        self.since = self.seen = found.index
        return found

    def noted(self, name, detail=None):
        """The state reported, when nothing new need be shown with it."""
        found = frame_record.wait_noted(self.record, self.since, name, detail)
        self.since = found.index + 1
        return found

    def page(self):
        """The next wait for the player: a page of the message window revealed whole (its
        read-already id), or a script's own wait for a click (None)."""
        def find(entries):
            return next((e for e in entries if isinstance(e, frame_record.State) and e.index >= self.since
                         and e.name in ('message-whole', 'input-wait')), None)
        found = frame_record.wait_for(self.record, find, 'a page waiting for the player', since=self.since)
        self.since = found.index + 1
        # The page is on the screen already: the newest frame before the report shows it.
        shown = [f.index for f in frame_record.frames(self.record) if f.index < found.index]
        self.seen = shown[-1] if shown else 0
        return int(found.detail) if found.name == 'message-whole' else None

    def point_at(self, x, y, what, lit):
        """The pointer on an item until it lights under it (a screen reads the pointer once its
        fade has ended)."""
        self.hover(x, y)
        self.frame(lit, f'{what} lit under the pointer')

    def point_and_click(self, x, y, what, lit):
        """The pointer on an item until it lights, then a click on it; the waits after look for
        what the click brings."""
        self.point_at(x, y, what, lit)
        self.mark()
        self.click(x, y)

    # --- Pictures ---------------------------------------------------------------------------------

    def shot(self, name):
        """The window's picture of the frame last found (or a later one) into NAME.png."""
        dump = os.path.join(self.folder, f'{name}.xwd')
        frame_record.shot(self.record, self.seen, self.window, dump)
        write_png(dump, os.path.join(self.shots, f'{name}.png'), self.band)
        return dump

    def until_menu(self, menu, action=None):
        """Looks at the window until the title's items (menu 'title') or its extras items
        ('extras') all show their captions, doing `action` before each look; then marks the
        record there."""
        from game_window import read_xwd, title_extras_without_caption, title_items_without_caption
        test = title_items_without_caption if menu == 'title' else title_extras_without_caption
        dump = os.path.join(self.folder, 'menu.xwd')
        deadline = time.monotonic() + frame_record.limit()
        while True:
            if action:
                action()
            with open(dump, 'wb') as out:
                subprocess.run(['xwd', '-silent', '-id', self.window], stdout=out, check=True)
            if not test(read_xwd(dump)):
                break
            if time.monotonic() > deadline:
                sys.exit(f'the title did not show its {menu} items')
            time.sleep(0.2)
        self.mark()

    def check(self, what, expression):
        """Whether the frame last found passes the expression; a failure is kept for the end."""
        frame = [f for f in frame_record.frames(self.record, self.seen) if f.index == self.seen]
        ok = bool(frame) and frame_record.expression_test(expression)(frame[0])
        print(f'{what}: {"yes" if ok else "NO"} ({frame[0].line() if frame else "no frame"})')
        if not ok:
            self.failures.append(what)

    def judge(self, what, ok, seen):
        """A check of something other than a frame's probes (a page id, two shots compared, a
        file), kept with the failures for the end; `seen` says what was found."""
        print(f'{what}: {"yes" if ok else "NO"} ({seen})')
        if not ok:
            self.failures.append(what)

    def end(self):
        """Stops the game; exits with the failed checks and any script error the game reported."""
        if self.game.poll() is None:
            self.game.terminate()
            self.game.wait(timeout=30)
        output = open(self.output).read()
        if '.mes(' in output:
            self.failures.append('script errors were reported:\n' + output)
        if self.failures:
            sys.exit('failed: ' + '; '.join(self.failures))


def write_png(xwd, png, band):
    """The game's picture of a window dump (under the menu band) as a PNG file."""
    data = open(xwd, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32 or byte_order != 0:
        sys.exit(f'{xwd}: not a 32-bit little-endian dump')
    start = header_size + 12 * ncolors
    rows = bytearray()
    for y in range(band, height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
        rgb = bytearray(3 * width)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows += b'\0' + rgb

    def chunk(kind, payload):
        return struct.pack('>I', len(payload)) + kind + payload + struct.pack('>I', zlib.crc32(kind + payload))
    header = struct.pack('>IIBBBBB', width, height - band, 8, 2, 0, 0, 0)
    with open(png, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(rows), 6)) +
                  chunk(b'IEND', b''))


def changed_share(one, other, box):
    """The share of the box's pixels (every other one each way) that differ between two window
    dumps: the same picture gives 0, another page's text some hundredths."""
    from game_window import read_xwd
    a, b = read_xwd(one), read_xwd(other)
    left, top, right, bottom = box
    count = total = 0
    for y in range(top, bottom, 2):
        for x in range(left, right, 2):
            total += 1
            if max(abs(u - v) for u, v in zip(a(x, y), b(x, y))) > 24:
                count += 1
    return count / total
