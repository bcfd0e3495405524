"""The real program under SDL's dummy video driver: it starts, keeps a second copy out, and on the
desktop's request to end (SIGTERM) shuts down in order, writing the player's configuration. A
preview start that names a script the game does not have ends the start with a message and a
failure status; an incomplete option is refused before anything starts.

    start_stop.py PROGRAM
"""
import os
import subprocess
import sys

import frame_record
from game_driver import fail, run_test
from save_files import USER_CONFIGURATION

# Limits for a program that hangs, not the times these take: a second copy ends at once, a preview
# that cannot start ends at its start, and the shutdown asked for runs in order.
SECOND_COPY_LIMIT = 10
PREVIEW_LIMIT = 20
SHUTDOWN_LIMIT = 60


def output_of(path):
    return open(path, encoding='utf-8', errors='replace').read()


def run_alone(program, arguments, environment, output, limit):
    """The program run to its end with its output in `output`; its exit status (None when it did
    not end within the limit)."""
    try:
        return subprocess.run([program, *arguments], env=environment, stdout=open(output, 'w'),
                              stderr=subprocess.STDOUT, timeout=limit).returncode
    except subprocess.TimeoutExpired:
        return None


def play(run):
    program = sys.argv[1]
    environment = dict(os.environ, SDL_VIDEODRIVER='dummy', XDG_DATA_HOME=run.folder('data'),
                       XDG_RUNTIME_DIR=run.work)
    record, output = os.path.join(run.work, 'frames'), os.path.join(run.work, 'out.txt')
    game = subprocess.Popen([program], env=dict(environment, VORLENT_FRAME_RECORD=record), stdout=open(output, 'w'),
                            stderr=subprocess.STDOUT)
    try:
        # Running once its first picture is shown (its handlers are in place by then); the wait
        # ends early when the program does.
        def first_picture(entries):
            ended = game.poll() is not None
            return ended or next((e for e in entries if isinstance(e, frame_record.Frame)), None)
        try:
            frame_record.wait_for(record, first_picture, 'the first picture')
        except SystemExit as reason:
            fail(f'no picture was shown ({reason}):\n{output_of(output)}')
        if game.poll() is not None:
            fail(f'the program ended by itself:\n{output_of(output)}')

        # A second copy on the same save folder ends at once, silently, also when it was started
        # with a runtime folder of its own.
        second = os.path.join(run.work, 'second.txt')
        for runtime in (run.work, run.folder('other-runtime')):
            status = run_alone(program, (), dict(environment, XDG_RUNTIME_DIR=runtime), second, SECOND_COPY_LIMIT)
            if status != 0:
                fail(f'second copy failed: {"it did not end" if status is None else f"exit status {status}"} '
                     f'(runtime folder {runtime})')
            if output_of(second):
                fail(f'second copy printed:\n{output_of(second)}')

        game.terminate()
        try:
            status = game.wait(timeout=SHUTDOWN_LIMIT)
        except subprocess.TimeoutExpired:
            fail('the program did not end')
        if status != 0:
            fail(f'exit code {status}:\n{output_of(output)}')
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    if not os.path.isfile(os.path.join(run.work, 'data', USER_CONFIGURATION)):
        fail('no configuration written')

    preview = os.path.join(run.work, 'preview.txt')
    status = run_alone(program, ('--scene', 'missing.mes:somewhere'), environment, preview, PREVIEW_LIMIT)
    if status != 1:
        fail(f'preview of a missing script: exit status {status}\n{output_of(preview)}')
    if 'no script missing.mes' not in output_of(preview):
        fail(f'preview message:\n{output_of(preview)}')
    status = run_alone(program, ('--scene',), environment, preview, PREVIEW_LIMIT)
    if status != 2:
        fail(f'incomplete preview option: exit status {status}\n{output_of(preview)}')
    print('started, kept a second copy out, shut down cleanly, and refused a preview it could not start')


run_test(play, x=False)
