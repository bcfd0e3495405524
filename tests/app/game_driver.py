"""The one driver of the end-to-end runs: a player at the sample game's window under an X server of
the run's own.

A run is a function of a Run (run_test(body)): it starts the game (run.start, a Player), acts on it
with xdotool and waits for what the game reports in its frame record (frame_record.py), never for a
time on the clock: each wait looks on from the line the last one found, so that waits follow one
another through the record as the actions follow one another. run_test gives the run a work folder,
its X server (and a window manager when asked), a hang limit, and at the end stops every game still
running, the server and the folder, whatever happened.

The probes: the points whose colours each frame line carries (VORLENT_FRAME_PROBES) are named as the
game starts (run.start(probes=...)); the checks read them as (r, g, b) in expressions, with near,
min, max, width and height at hand.
"""
import contextlib
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import frame_record
from game_window import near, read_xwd, shown_window, title_extras_without_caption, title_items_without_caption, \
    white_pixels
from save_files import SAVE_FOLDER
from x_display import DEFAULT_SCREEN, x_server

# The quit box's frame colour, at the probe `box` (650, 320) of the runs that answer it.
QUIT_BOX_FRAME = (0x1E, 0x2A, 0x48)
# The clock rate of the runs that read a story through to what stays on the screen (run_test's
# clock_rate): the stories take a quarter of their time, and a passing moment is not what they check.
STORY_CLOCK_RATE = 4
# Seconds between two looks at the window, for the waits that read its pixels rather than the record.
SHOT_POLL_SECONDS = 0.2
# What a failed run shows of a game still running: its output's last lines, its threads' innermost
# calls.
STUCK_OUTPUT_LINES = 30
STUCK_STACK_FRAMES = 14
STUCK_RECORD_STATES = 30


class HangLimit(Exception):
    pass


def fail(message):
    """Ends the run with a message (the run's cleanup still runs)."""
    raise SystemExit(message)


class Run:
    """A run's work folder and the games it started."""

    def __init__(self, work, display, clock_rate=1):
        self.work, self.display, self.clock_rate = work, display, clock_rate
        self.players = []

    def start(self, program, *arguments, probes=None, folder=None, data=None, shots=None, env=None, notice=None):
        """The game started with its output and frame record in `folder` (the work folder unless
        given), its save folder under `data` (folder/data unless given), screenshots as PNG into
        `shots` when given, and `env` added to its environment. `notice`: for a start that shows a
        box of the engine's own before the game's window, the function that answers it, given the
        box's window."""
        player = Player(program, folder or self.work, shots, probes or {}, arguments, data,
                        dict({'VORLENT_CLOCK_RATE': str(self.clock_rate)}, **(env or {}), XDG_RUNTIME_DIR=self.work),
                        notice)
        self.players.append(player)
        return player

    def folder(self, name):
        """A new folder in the work folder."""
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def stop_all(self):
        for player in self.players:
            player.kill()

    def tell_where_the_games_are(self):
        """For a run that failed: each game still running, with the last lines of its output and,
        where gdb is at hand, each of its threads' stack, to tell a game stuck inside from one that
        waited for input that never reached it."""
        for player in self.players:
            if player.game.poll() is not None:
                continue
            lines = open(player.output, errors='replace').read().splitlines()[-STUCK_OUTPUT_LINES:]
            print(f'--- the game in {player.folder} is still running; its last output:', *lines, sep='\n',
                  file=sys.stderr)
            print(f'--- the last states in its record (line: state):', *player.last_states(STUCK_RECORD_STATES),
                  sep='\n', file=sys.stderr)
            if not shutil.which('gdb'):
                print('--- (no gdb to show its threads)', file=sys.stderr)
                continue
            stacks = subprocess.run(['gdb', '-batch', '-nx', '-p', str(player.game.pid), '-ex',
                                     f'thread apply all bt {STUCK_STACK_FRAMES}'],
                                    capture_output=True, text=True, errors='replace', timeout=120)
            print(f'--- its threads:\n{stacks.stdout}', file=sys.stderr)


def run_test(body, screen=DEFAULT_SCREEN, window_manager=False, limit=600, x=True, clock_rate=1):
    """Runs body(run) under an X server of its own (x=False: none), with openbox on it when
    window_manager; the run fails when it passes `limit` seconds (a hang limit, not an expected
    time). Exits 0 when body returns, else with its message.

    clock_rate: how many times as fast as real time the games' clock runs (VORLENT_CLOCK_RATE), for
    a run that reads a story through to what it checks: the story takes that much less time and
    draws that many fewer frames. Only for checks of what stays on the screen: a passing moment
    (a fade's middle) gets that many fewer frames to be seen in, and sound keeps real time."""
    for tool in ('Xvfb', 'xdotool', 'xwd') if x else ():
        if not shutil.which(tool):
            sys.exit(f'{tool} is needed')

    def hang(*_):
        raise HangLimit(f'the run passed its limit of {limit} s')
    signal.signal(signal.SIGALRM, hang)
    signal.signal(signal.SIGTERM, lambda *_: hang())  # ctest's own time-out: clean up as well
    signal.alarm(limit)
    work = tempfile.mkdtemp()
    try:
        with x_server(screen) if x else contextlib.nullcontext() as display:
            if display:
                os.environ['DISPLAY'] = display
            run = Run(work, display, clock_rate)
            manager = start_window_manager(work) if window_manager else None
            try:
                body(run)
            except (SystemExit, HangLimit) as failed:
                if not isinstance(failed, SystemExit) or failed.code not in (None, 0):
                    run.tell_where_the_games_are()
                raise
            finally:
                run.stop_all()
                if manager:
                    manager.terminate()
                    manager.wait()
    except HangLimit as reason:
        sys.exit(str(reason))
    finally:
        signal.alarm(0)
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0)


def start_window_manager(folder):
    """openbox on the run's display, once it has taken the screen. It takes the shortcuts a player's
    desktop keeps for itself (Alt+F4 closes the window the keyboard is in), frames and focuses the
    windows."""
    if not shutil.which('openbox'):
        fail('openbox is needed')
    log = os.path.join(folder, 'openbox.txt')
    manager = subprocess.Popen(['openbox'], stdout=open(log, 'w'), stderr=subprocess.STDOUT)
    deadline = time.monotonic() + frame_record.limit()
    while 'window id' not in subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], capture_output=True,
                                            text=True).stdout:
        if time.monotonic() > deadline or manager.poll() is not None:
            fail('openbox did not start:\n' + open(log).read())
        time.sleep(0.1)
    return manager


class Player:
    def __init__(self, program, folder, shots, probes, arguments=(), data=None, env=None, notice=None):
        """Starts the game with its record and output in `folder`, its save folder under `data`
        (XDG_DATA_HOME; `folder`/data unless given: runs one after the other that share a save
        folder each have a folder of their own), and screenshots kept into `shots`; `probes` maps
        names to game points (x, y). notice(window): answers a box shown before the game's
        window."""
        self.folder, self.shots = folder, shots
        os.makedirs(folder, exist_ok=True)
        if shots:
            os.makedirs(shots, exist_ok=True)
        self.record = os.path.join(folder, 'out.txt.frames')
        self.output = os.path.join(folder, 'out.txt')
        self.data = data or os.path.join(folder, 'data')
        # Where the game keeps its flag files and saves, within its data folder.
        self.save_folder = os.path.join(self.data, SAVE_FOLDER)
        points = ' '.join(f'{name}={x},{y}' for name, (x, y) in probes.items())
        os.environ['VORLENT_FRAME_PROBES'] = points  # frame_record reads the points from here
        # `env` may set what the run gives by default (another sound driver).
        environment = {**os.environ, 'VORLENT_FRAME_RECORD': self.record, 'SDL_AUDIODRIVER': 'dummy',
                       'XDG_DATA_HOME': self.data, **(env or {})}
        self.game = subprocess.Popen([program, *arguments], env=environment, stdout=open(self.output, 'w'),
                                     stderr=subprocess.STDOUT)
        self.window = shown_window(frame_record.limit(), self._ended)
        if notice:
            # The box is the first window named Vorlent; the game's own comes once it is answered.
            box = self.window
            notice(box)
            self.window = until(lambda: next((w for w in shown_windows() if w != box), None),
                                'the game\'s window after the box before it')
        subprocess.run(['xdotool', 'windowfocus', '--sync', self.window], check=False)
        self.geometry()
        self.since = 0
        self.states_from = 0
        self.seen = frame_record.wait_frame(self.record, 0, lambda frame: True, 'the first frame').index
        self.failures = []

    def _ended(self):
        if self.game.poll() is not None:
            return f'the game ended at its start: {open(self.output).read()}'
        return None

    def geometry(self):
        """The window's (x, y, width, height) on the screen; the band (the menu's rows above the
        game's picture) follows the height, for a picture scaled by width / 1280."""
        x, y, width, height = self._placed()
        self.band = height - 720 * width // 1280
        return x, y, width, height

    def _placed(self):
        found = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', self.window], capture_output=True,
                               text=True, check=True).stdout
        values = dict(line.split('=') for line in found.split())
        return tuple(int(values[name]) for name in ('X', 'Y', 'WIDTH', 'HEIGHT'))

    # --- Input ------------------------------------------------------------------------------------

    def _xdotool(self, *words):
        subprocess.run(['xdotool', *map(str, words)], check=True)

    def click(self, x, y, button=1):
        self._xdotool('mousemove', '--window', self.window, x, self.band + y, 'click', button)

    def hover(self, x, y):
        self._xdotool('mousemove', '--window', self.window, x, self.band + y)

    def hover_window(self, x, y):
        """The pointer at window coordinates (the menu band's rows included; outside it when
        negative)."""
        self._xdotool('mousemove', '--window', self.window, x, y)

    def desktop_key(self, *names, delay=None):
        """Keys typed as the desktop takes them (to the focused window, through the window manager's
        shortcuts: Alt+F4), `delay` ms apart when given."""
        self._xdotool('key', *(('--delay', delay) if delay is not None else ()), *names)

    def key(self, *names, delay=None):
        """Keys typed into the window, `delay` ms apart when given."""
        self._xdotool('key', '--window', self.window, *(('--delay', delay) if delay is not None else ()), *names)

    def press(self, x, y):
        """A click held until the game's script has read the button down (as the decide input,
        256), for a script that polls it between its waits (UI_BUTTON): it sees only what is held
        when it asks, and a click let go before then is lost to it. The screens take a quick click
        (a turn of their loop reads what one press or release changed): for them, click."""
        start = self._next_line()
        self._xdotool('mousemove', '--window', self.window, x, self.band + y, 'mousedown', 1)
        frame_record.wait_noted(self.record, start, 'button-down', '256')
        self._xdotool('mouseup', 1)

    def key_press(self, key, code):
        """The key held until the game's script has read it down as `code` (its scan code)."""
        start = self._next_line()
        self._xdotool('keydown', '--window', self.window, key)
        frame_record.wait_noted(self.record, start, 'button-down', str(code))
        self._xdotool('keyup', '--window', self.window, key)

    def click_window(self, x, y, button=1):
        """A click at window coordinates (the menu band's rows included)."""
        self._xdotool('mousemove', '--window', self.window, x, y, 'click', button)

    def type(self, text, delay=None):
        """Text typed into the window as keys, `delay` ms apart when given (a character no key
        types: bind_keys.py first)."""
        self._xdotool('type', '--window', self.window, *(('--delay', delay) if delay is not None else ()), text)

    def hover_screen(self, x, y):
        """The pointer at screen coordinates, as a hand holds it while the window grows or moves
        under it."""
        self._xdotool('mousemove', x, y)

    def mouse_down(self, button=1):
        """The button pressed where the pointer is, and held over the moves that follow."""
        self._xdotool('mousedown', button)

    def mouse_up(self, button=1):
        """The button held let go, where the pointer is."""
        self._xdotool('mouseup', button)

    def focus(self):
        """The keyboard back to the window (from another window, or after a window manager came).
        A window manager that has just come unmaps the window while it puts its frame around it,
        and the X server refuses the focus to a window not shown (BadMatch): asked again until the
        window takes it."""
        def taken():
            return subprocess.run(['xdotool', 'windowfocus', '--sync', self.window],
                                  stderr=subprocess.DEVNULL).returncode == 0
        until(taken, 'the keyboard on the window')

    def _next_line(self):
        record = frame_record.record(self.record)
        record.take_appended()
        return len(record.lines)

    def wheel(self, x, y, notches, delay=30):
        """The pointer at (x, y) and the wheel turned `notches` notches down (up when negative),
        `delay` ms apart."""
        self._xdotool('mousemove', '--window', self.window, x, self.band + y, 'click', '--repeat', abs(notches),
                      '--delay', delay, 5 if notches > 0 else 4)

    # --- Waits on the record ----------------------------------------------------------------------

    def last_states(self, count):
        """The last `count` states of the record, each with its line, and the newest frame's line."""
        if not os.path.exists(self.record):
            return ['(no record)']
        lines = open(self.record, errors='replace').read().splitlines()
        states = [f'{index}: {line}' for index, line in enumerate(lines) if not line.startswith('frame ')]
        frame = next((f'{index}: {line[:120]}' for index in range(len(lines) - 1, -1, -1)
                      if (line := lines[index]).startswith('frame ')), '(no frame)')
        return states[-count:] + [f'newest frame {frame}']

    def mark(self):
        """From the picture shown now on: the waits look for what the next action brings."""
        newest = frame_record.record(self.record).newest_frame()
        self.since = self.seen = newest.index if newest else 0
        # A state noted after the newest frame came before the mark all the same: a screen at rest
        # that reported itself ready draws no frame after it, and the wait for the next screen's
        # readiness would find that old report.
        self.states_from = frame_record.line_count(self.record)

    def frame(self, expression, what=None, fatal=True):
        """A frame from the last one found on for which the expression holds (the probes' colours,
        near(colour, expected[, tolerance])), or the function of the frame; the run ends, saying
        what did not come, at the limit (not fatal: the newest frame, for the checks to judge)."""
        test = expression if callable(expression) else frame_record.expression_test(expression)
        found = frame_record.wait_frame(self.record, self.since, test, what or str(expression), fatal)
        self.since = self.seen = found.index
        return found

    def next_frame(self):
        """A frame shown after the one last found."""
        found = frame_record.wait_frame(self.record, self.since + 1, lambda frame: True,
                                        f'a frame after line {self.since}')
        self.since = self.seen = found.index
        return found

    def screen(self, expression, what):
        """As frame, for a screen that has just opened; then the wait goes on until the screen's loop
        reads input (the state screen-ready). A click made while the screen still plays its opening
        is not read by it, and the frame looked for may come before the opening's end. A screen
        whose opening shows nothing reports itself ready before its first frame: the state is looked
        for from where the frame's wait began."""
        start = self._states_since()
        found = self.frame(expression, what)
        ready = frame_record.wait_noted(self.record, start, 'screen-ready')
        self.since = max(found.index, ready.index + 1)
        return found

    def _states_since(self):
        """The record's line from which a wait looks for states: none from before the last mark."""
        return max(self.since, self.states_from)

    def state(self, name, detail=None):
        """The state reported, and a frame shown after it."""
        found = frame_record.wait_state(self.record, self._states_since(), name, detail)
        self.since = self.seen = found.index
        return found

    def noted(self, name, detail=None):
        """The state reported, when nothing new need be shown with it (a wait for the player that the
        picture already showed). The waits after it look from after it."""
        found = frame_record.wait_noted(self.record, self._states_since(), name, detail)
        self.since = found.index + 1
        return found

    def screen_result(self, command, value):
        """The screen of the command ended, giving the script VALUE (as noted)."""
        return self.noted('screen-result', f'{command} {value}')

    def first_state(self, names, what):
        """The first of the states (name, detail or None) reported from the last wait on."""
        since = self._states_since()

        def find(entries):
            return next((e for e in entries if isinstance(e, frame_record.State) and e.index >= since
                         and any(e.name == n and (d is None or e.detail == d) for n, d in names)), None)
        found = frame_record.wait_for(self.record, find, what, since=since)
        self.since = found.index + 1
        return found

    def page(self):
        """The next wait for the player: a page of the message window revealed whole (its
        read-already id), or a script's own wait for a click (None)."""
        found = self.first_state((('message-whole', None), ('input-wait', None)), 'a page waiting for the player')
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

    def framed(self):
        """The window manager's frame around the window, once it has put one: its edges (left,
        right, top, bottom), as the manager tells them."""
        def extents():
            found = subprocess.run(['xprop', '-id', self.window, '_NET_FRAME_EXTENTS'], capture_output=True,
                                   text=True).stdout
            return tuple(int(v) for v in found.split('=', 1)[1].split(',')) if '=' in found else None
        return until(extents, 'the window manager\'s frame around the game\'s window')

    def window_width(self, width):
        """The window's (x, y, width, height) once the X server has it `width` wide: it takes the
        size the game asks for after the game has drawn at it."""
        def placed():
            found = self._placed()
            return found if found[2] == width else None
        return until(placed, f'the window {width} wide on the X server')

    # --- Pictures ---------------------------------------------------------------------------------

    def shot(self, name):
        """The window's picture of the frame last found (or a later one) into NAME.xwd in the folder
        (and NAME.png into the shots folder, when there is one); returns the dump's path."""
        dump = os.path.join(self.folder, f'{name}.xwd')
        frame_record.shot(self.record, self.seen, self.window, dump)
        if self.shots:
            write_png(dump, os.path.join(self.shots, f'{name}.png'), self.band)
        return dump

    def picture(self, name):
        """The game's picture of a dump the run took (read_xwd of NAME.xwd, under this band)."""
        return read_xwd(os.path.join(self.folder, f'{name}.xwd'), self.band)

    def shot_when(self, name, condition, what):
        """Dumps of the window into NAME.xwd until condition(picture) holds (picture: the game's
        pixel at game coordinates); the run ends, saying what did not come, at the limit. For what
        the record does not tell (a balloon, a box drawn by the host)."""
        dump = os.path.join(self.folder, f'{name}.xwd')
        deadline = time.monotonic() + frame_record.limit()
        while True:
            with open(dump, 'wb') as out:
                subprocess.run(['xwd', '-silent', '-id', self.window], stdout=out, check=True)
            picture = read_xwd(dump, self.band)
            if condition(picture):
                return picture
            if time.monotonic() > deadline:
                fail(f'waited {frame_record.limit():.0f} s for {what} in {dump}')
            time.sleep(SHOT_POLL_SECONDS)

    def keep(self, name):
        """The frame last found into NAME.frame (frame_record.kept_picture reads it); returns the
        function (x, y) -> (r, g, b) of its probes."""
        frame = next(f for f in frame_record.frames(self.record, self.seen) if f.index == self.seen)
        path = os.path.join(self.folder, f'{name}.frame')
        with open(path, 'w') as out:
            out.write(frame_record.record(self.record).lines[self.seen].decode('utf-8', 'replace') + '\n')
        return frame_record.frame_picture(frame, path)

    def until_menu(self, menu, action=None):
        """Looks at the window until the title's items (menu 'title') or its extras items
        ('extras') all show their captions, doing `action` before each look; then marks the
        record there."""
        test = title_items_without_caption if menu == 'title' else title_extras_without_caption
        self.shot_when('menu', lambda picture: (action() if action else None) or not test(picture),
                       f'the title\'s {menu} items')
        self.mark()

    # --- The game's end ---------------------------------------------------------------------------

    def quit_from_extras(self):
        """From the title's extras menu back to its main menu, its end item and the quit box answered
        yes, and the game's end (the run's probe `box` at (650, 320) sees the box's frame)."""
        self.click(1078, 683)
        self.until_menu('title')
        self.click(998, 683)
        self.screen(f'near(box, {QUIT_BOX_FRAME})', 'the quit box')
        self.click(541, 320)
        self.wait_for_end()

    def wait_for_end(self):
        """The game ended by itself (a quit the player confirmed), with exit status 0."""
        try:
            status = self.game.wait(timeout=frame_record.limit())
        except subprocess.TimeoutExpired:
            fail('the game did not end after the quit')
        if status != 0:
            fail(f'exit status {status}:\n{open(self.output).read()}')

    def stop(self):
        """Ends the game as the desktop ends a program (SIGTERM); returns its exit status."""
        if self.game.poll() is None:
            self.game.terminate()
        try:
            return self.game.wait(timeout=frame_record.limit())
        except subprocess.TimeoutExpired:
            fail('the game did not end when asked to')

    def kill(self):
        if self.game.poll() is None:
            self.game.kill()
            self.game.wait()

    # --- Checks -----------------------------------------------------------------------------------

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
        """Stops the game; ends the run with the failed checks and any script error the game
        reported."""
        self.stop()
        no_script_errors(self.output)
        if self.failures:
            fail('failed: ' + '; '.join(self.failures))

    def check_kept(self, name, point, test, what):
        """Whether the colour at `point` (one of the probes) of the frame kept as NAME passes test,
        which `what` names; a failure is kept for the end."""
        seen = frame_record.kept_picture(os.path.join(self.folder, f'{name}.frame'))(*point)
        self.judge(f'{name} {point}: {what}', test(seen), seen)


def no_script_errors(output, what=None):
    """Fails, showing the output, when the game reported a script error."""
    text = open(output, encoding='utf-8', errors='replace').read()
    if '.mes(' in text:
        fail(f'{what + ": " if what else ""}script errors were reported:\n{text}')


def whole_frames_match(record, what):
    """For a game started with VORLENT_CHECK_PARTIAL_FRAMES=1 (it draws each frame it draws in part
    once more whole, and notes whether the two are alike): fails when a frame drawn in part differed
    from the frame drawn whole, or when no frame was drawn in less than the whole picture."""
    states = [e for e in frame_record.read(record) if isinstance(e, frame_record.State)]
    differs = [s.detail for s in states if s.name == 'partial-frame-differs']
    if differs:
        fail(f'{what}: frames drawn where they changed differ from the frames drawn whole (first pixel, count):\n' +
             '\n'.join(differs[:5]))
    # The detail: the pixels drawn, then the whole picture's ("DRAWN of WHOLE ...").
    part = 0
    for state in states:
        fields = state.detail.split()
        if state.name == 'partial-frame-same' and len(fields) >= 3 and int(fields[0]) < int(fields[2]):
            part += 1
    if not part:
        fail(f'{what}: no frame was drawn in less than the whole picture')
    print(f'{what}: {part} frames drawn in part, each alike to the frame drawn whole')


def until(condition, what):
    """Asks condition() again until it gives something true, which it returns; the run ends,
    saying what did not come, at the limit. For what neither the record nor the game's picture
    tells: a window's state in the X server, another window's picture."""
    deadline = time.monotonic() + frame_record.limit()
    while True:
        found = condition()
        if found:
            return found
        if time.monotonic() > deadline:
            fail(f'waited {frame_record.limit():.0f} s for {what}')
        time.sleep(SHOT_POLL_SECONDS)


def shown_windows():
    """The ids of the shown windows named Vorlent (the game's, and any box of its own)."""
    return subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Vorlent$'], capture_output=True,
                          text=True).stdout.split()


def write_png(xwd, png, band):
    """The game's picture of a window dump (under the menu band) as a PNG file."""
    data = open(xwd, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32 or byte_order != 0:
        fail(f'{xwd}: not a 32-bit little-endian dump')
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
    a, b = read_xwd(one), read_xwd(other)
    left, top, right, bottom = box
    count = total = 0
    for y in range(top, bottom, 2):
        for x in range(left, right, 2):
            total += 1
            if max(abs(u - v) for u, v in zip(a(x, y), b(x, y))) > 24:
                count += 1
    return count / total


def plates(*probes):
    """A frame condition: a menu settled, its plates dark blue at the probes, where the picture
    behind them is lighter (its red above 0x38)."""
    return ' and '.join(f'{probe}[0] < 0x24' for probe in probes)


__all__ = ['Run', 'Player', 'run_test', 'fail', 'no_script_errors', 'whole_frames_match', 'write_png',
           'changed_share', 'plates', 'until', 'shown_windows', 'near', 'white_pixels', 'read_xwd', 'QUIT_BOX_FRAME', 'STORY_CLOCK_RATE']
