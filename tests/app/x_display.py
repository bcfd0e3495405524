"""An X server of the test's own: Xvfb on a display number it picks itself.

    x_display.py [--screen WIDTHxHEIGHTxDEPTH] COMMAND [ARGUMENT...]

runs COMMAND with DISPLAY naming a new server and ends the server after; the command's exit status
is the script's. The end-to-end runs take the server in-process (game_driver.run_test).

Xvfb picks a free display number itself and tells it through a pipe (-displayfd), so tests started
together never reach for the same number, as xvfb-run -a does when several start at once. It keeps
its state while no client is connected (-noreset): by default the server resets when its last
client goes, and refuses the connections made meanwhile, so a game started while a drive's xdotool
was letting go would find no display (one start in twenty on a busy core).
"""
import contextlib
import os
import select
import shutil
import subprocess
import sys
import tempfile

DEFAULT_SCREEN = '1600x1000x24'
# Only a limit for a server that hangs before listening: the read ends as soon as the server has
# written its number, or at once when it ended without one.
START_LIMIT_SECONDS = 120


@contextlib.contextmanager
def x_server(screen=DEFAULT_SCREEN):
    """A running Xvfb for the block; yields its display name (":N")."""
    if not shutil.which('Xvfb'):
        sys.exit('Xvfb is needed')
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as log:
        server = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', screen, '-nolisten', 'tcp',
                                   '-noreset'], pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT)
        os.close(write_end)
        try:
            number = b''
            while not number.endswith(b'\n'):
                ready, _, _ = select.select([read_end], [], [], START_LIMIT_SECONDS)
                chunk = os.read(read_end, 16) if ready else b''
                if not chunk:
                    break
                number += chunk
            os.close(read_end)
            if not number.strip():
                log.seek(0)
                sys.exit('the X server did not start:\n' + log.read().decode(errors='replace'))
            yield ':' + number.decode().strip()
        finally:
            server.terminate()
            try:
                server.wait(timeout=30)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


def main(arguments):
    screen = DEFAULT_SCREEN
    if arguments[:1] == ['--screen']:
        screen, arguments = arguments[1], arguments[2:]
    if not arguments:
        sys.exit('usage: x_display.py [--screen WIDTHxHEIGHTxDEPTH] COMMAND [ARGUMENT...]')
    with x_server(screen) as display:
        return subprocess.run(arguments, env=dict(os.environ, DISPLAY=display)).returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
