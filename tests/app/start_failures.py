"""The real program where it cannot start: without a display, and in a folder without the game's
data. Each run ends at once with exit status 1 and says in plain words what is wrong; where the
engine has its own message (the game information that did not load, an archive not found) the
player reads it too, with the host's path separators.

    start_failures.py PROGRAM
"""
import os
import random
import shutil
import subprocess
import sys

from game_driver import fail, run_test

# A failed start ends at once: a run still going after this long did not end by itself.
END_LIMIT_SECONDS = 30
# Game information that names no archive: the program finds it, then none of the archives.
NO_ARCHIVES_INFO = ('<?xml version="1.0" encoding="Shift_JIS" ?>\n<GameFile>\n\t<XmlVersion>1</XmlVersion>\n'
                    '\t<Update><Url></Url></Update>\n</GameFile>\n')


def unused_display():
    """A display name no X server on this machine answers to."""
    while True:
        number = random.randrange(4000, 5000)
        if not os.path.exists(f'/tmp/.X11-unix/X{number}'):
            return f':{number}'


def play(run):
    failures = []
    outputs = {}

    def start(name, folder, **changes):
        """Starts FOLDER/vorlent with the environment changed (None unsets a variable); keeps what
        it wrote under NAME. False (a failure kept) unless it ended with exit status 1."""
        environment = dict(os.environ, XDG_DATA_HOME=os.path.join(run.work, 'data'), XDG_RUNTIME_DIR=run.work,
                           SDL_AUDIODRIVER='dummy')
        for variable, value in changes.items():
            if value is None:
                environment.pop(variable, None)
            else:
                environment[variable] = value
        try:
            ended = subprocess.run([os.path.join(folder, 'vorlent')], env=environment, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=END_LIMIT_SECONDS)
            status, output = ended.returncode, ended.stdout
        except subprocess.TimeoutExpired as running:
            status, output = 'none: it did not end', running.output or b''
        outputs[name] = output.decode('utf-8', 'replace')
        if status != 1:
            failures.append(f'--- {name}: exit status {status}, expected 1:\n{outputs[name]}')
            return False
        return True

    def says(name, text):
        """What NAME wrote holds TEXT (which may span lines)."""
        if text not in outputs[name]:
            failures.append(f'--- {name}: expected the text "{text}" in:\n{outputs[name]}')

    empty, no_archives = run.folder('empty'), run.folder('no-archives')
    for folder in (empty, no_archives):
        shutil.copy(sys.argv[1], os.path.join(folder, 'vorlent'))
    with open(os.path.join(no_archives, 'FileInfo.xml'), 'w') as info:
        info.write(NO_ARCHIVES_INFO)
    display = unused_display()

    # --- No display ----------------------------------------------------------------------------
    if start('no-display', empty, DISPLAY=None, WAYLAND_DISPLAY=None, SDL_VIDEODRIVER=None):
        says('no-display', "vorlent: cannot open the game's window: no display was found")
    if start('display-not-there', empty, DISPLAY=display, WAYLAND_DISPLAY=None, SDL_VIDEODRIVER=None):
        says('display-not-there',
             f"vorlent: cannot open the game's window: the display DISPLAY={display} could not be opened")
    if start('driver-not-there', empty, SDL_VIDEODRIVER='no-such-driver'):
        says('driver-not-there', 'vorlent: cannot open the game\'s window: the video driver "no-such-driver"')

    # --- No game data --------------------------------------------------------------------------
    # SDL's dummy driver has no message boxes: the engine's messages go to standard error.
    if start('no-game-data', empty, SDL_VIDEODRIVER='dummy'):
        says('no-game-data', f'Load Error:\n{empty}/FileInfo.xml')
        says('no-game-data', "vorlent: the game's data was not found: FileInfo.xml and the archives it names "
                             f"must lie in the program's folder, {empty}.")
    if start('no-archives', no_archives, SDL_VIDEODRIVER='dummy'):
        says('no-archives', 'ファイルが見つかりません\nlayer.arc')
    for name in ('no-game-data', 'no-archives'):
        if '\\' in outputs[name]:
            failures.append(f'--- {name}: a path with backslashes:\n{outputs[name]}')

    if failures:
        fail('\n'.join(failures))
    print('every failed start ended with exit status 1 and said why')


run_test(play, x=False)
