#!/usr/bin/env python3
"""Time from a click's release to the last frame of the sample game's first scene change.

A development tool for looking at one response by hand; the measured benchmarks are in bench/.

Run under an X server, as the player sees it:

    xvfb-run -a -s "-screen 0 1600x1000x24" python3 scripts/click_to_frame.py build/demo/vorlent

Each run starts the program in a fresh data folder with SDL's opengl renderer (LP_NUM_THREADS=0
keeps Mesa's software renderer on one thread, so the figures are stable), waits until the title has
been shown and nothing more is presented, then presses and releases the left button over the window
through the XTEST extension. The program's presents are timed by a preloaded wrapper of
SDL_RenderPresent (present_log.c, compiled on the fly). Reported per run: the presents after the
release and the time from the release to the last of them; then the median.
"""
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SETTLE_S = 1.0  # no present for this long: the picture is complete
RESPONSE_S = 1.5  # presents this long after the release belong to the response
START_TIMEOUT_S = 30.0


def build_wrapper(work):
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "present_log.c")
    library = os.path.join(work, "present_log.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"], check=True)
    return library


def read_log(path):
    try:
        with open(path) as log:
            return [int(line) / 1e9 for line in log if line.strip()]
    except FileNotFoundError:
        return []


def wait_until_settled(path, process):
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("the program ended before the title was shown")
        presents = read_log(path)
        if presents and time.monotonic() - presents[-1] >= SETTLE_S:
            return len(presents)
        time.sleep(0.05)
    raise RuntimeError("the title was never shown")


class Pointer:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)
        return time.monotonic()


def one_run(program, wrapper, pointer, work):
    data = tempfile.mkdtemp(dir=work)
    log = os.path.join(data, "presents.txt")
    environment = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_RENDER_DRIVER="opengl", LP_NUM_THREADS="0",
                       XDG_DATA_HOME=os.path.join(data, "share"), XDG_RUNTIME_DIR=data, PRESENT_LOG=log,
                       LD_PRELOAD=wrapper)
    process = subprocess.Popen([program], cwd=os.path.dirname(program), env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until_settled(log, process)
        pointer.move(800, 500)  # the middle of the screen lies inside the centred window
        time.sleep(0.1)
        pointer.button(True)
        time.sleep(0.05)
        released = pointer.button(False)
        time.sleep(RESPONSE_S)
        after = [t for t in read_log(log) if t > released]
        return len(after), (after[-1] - released) * 1000 if after else None
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(data, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: click_to_frame.py PROGRAM [RUNS]")
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    work = tempfile.mkdtemp()
    try:
        wrapper = build_wrapper(work)
        pointer = Pointer()
        times = []
        for run in range(runs):
            presents, milliseconds = one_run(program, wrapper, pointer, work)
            shown = "no present" if milliseconds is None else f"{milliseconds:.1f} ms"
            print(f"run {run + 1}: {presents} presents, release to last frame {shown}", flush=True)
            if milliseconds is not None:
                times.append(milliseconds)
        if times:
            print(f"median {statistics.median(times):.1f} ms (min {min(times):.1f}, max {max(times):.1f})")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
