"""The display going away under the running game (its X server ends): the program ends by itself
with a failure status, never hangs.

    display_lost.py PROGRAM
"""
import os
import signal
import subprocess
import sys

from game_driver import fail, run_test

# How long the program may take to notice that its display went away.
END_LIMIT_SECONDS = 60


def x_server_pid():
    """The process of the run's X server: this process's own Xvfb child, never another's."""
    servers = []
    for entry in os.listdir('/proc'):
        try:
            stat = open(f'/proc/{entry}/stat').read() if entry.isdigit() else ''
        except OSError:   # a process that ended meanwhile
            continue
        if stat:
            name, fields = stat[stat.index('(') + 1:stat.rindex(')')], stat[stat.rindex(')') + 2:].split()
            if name == 'Xvfb' and int(fields[1]) == os.getpid():
                servers.append(int(entry))
    if len(servers) != 1:
        fail(f'the run\'s X server was not found (Xvfb children: {servers})')
    return servers[0]


def play(run):
    # The program must reach the X server, not another display it could fall back on.
    for name in ('SDL_VIDEODRIVER', 'WAYLAND_DISPLAY'):
        os.environ.pop(name, None)
    game = run.start(sys.argv[1])
    server = x_server_pid()
    os.kill(server, signal.SIGTERM)
    try:
        status = game.game.wait(timeout=END_LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        fail(f'the program still runs {END_LIMIT_SECONDS} s after its display went away:\n{open(game.output).read()}')
    if status == 0:
        fail('the program ended with status 0 although its display went away')
    print(f'the program ended with status {status} when its display went away')


run_test(play, screen='1600x900x24')
