"""The sample game whose game-file information names a download service that cannot be asked: a
closed port on 127.0.0.1, then a local HTTPS service whose certificate no trusted authority signed
(the program must refuse it and send it nothing). Each time the player is told in one line, in the
engine's own box, that the update could not be checked and why; after Enter the game starts to
its title. Read back from the windows' pixels and from the service's record of requests.

    update_check_fails.py PROGRAM
"""
import os
import shutil
import socket
import subprocess
import sys

from game_driver import fail, no_script_errors, run_test, shown_windows, until
from game_window import read_window, title_items_without_caption

PROGRAM = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE_PATH = '/cgi-bin/storehouse/downloadcontents.cgi'
# The box's sentence: its first line of dark text on the light face, right of the icon.
SENTENCE_ROWS = (12, 40)
SENTENCE_LEFT = 60
SENTENCE_PIXELS = 300
# The light face around the text: most of the sentence's rows.
FACE_SHARE = 0.5


def dark_pixels(box, width, top, bottom):
    """The dark (text) pixels of the box's rows top..bottom, right of its icon."""
    return sum(1 for y in range(top, bottom) for x in range(SENTENCE_LEFT, width - 10) if max(box(x, y)) < 90)


def light_share(box, width, top, bottom):
    """The share of light (face) pixels in the box's rows top..bottom, right of its icon: a box
    not drawn yet is black, and its every pixel would pass for text."""
    area = [box(x, y) for y in range(top, bottom) for x in range(SENTENCE_LEFT, width - 10)]
    return sum(1 for colour in area if min(colour) > 200) / len(area)


def make_game(run):
    """The game in a folder of its own: the program itself (it finds its data beside its real
    path) and the sample's data linked; its game-file information is written for each run."""
    game = run.folder('game')
    demo = os.path.dirname(PROGRAM)
    for name in os.listdir(demo):
        if name not in ('FileInfo.xml', 'vorlent'):
            os.symlink(os.path.join(demo, name), os.path.join(game, name))
    shutil.copy(PROGRAM, os.path.join(game, 'vorlent'))
    return game


def with_service(game, address):
    """The sample's game-file information naming the service at `address`."""
    text = open(os.path.join(os.path.dirname(PROGRAM), 'FileInfo.xml'), 'rb').read()
    written = text.replace(b'<Url></Url>', f'<Url>{address}</Url>'.encode())
    if f'<Url>{address}</Url>'.encode() not in written:
        fail('the service address was not set')
    with open(os.path.join(game, 'FileInfo.xml'), 'wb') as info:
        info.write(written)


def start_to_title(run, game, name):
    """The game started: its box (the first window shown, shot until its sentence is drawn)
    answered with Enter, then its window and the title. Judges the box and the title."""
    seen = {}

    def answer(box):
        dump = os.path.join(run.work, f'{name}-box.xwd')

        def sentence_drawn():
            with open(dump, 'wb') as out:
                subprocess.run(['xwd', '-silent', '-id', box], stdout=out, check=True)
            width, height, pixel = read_window(dump)
            return dark_pixels(pixel, width, *SENTENCE_ROWS) >= SENTENCE_PIXELS and \
                light_share(pixel, width, *SENTENCE_ROWS) >= FACE_SHARE
        # A loaded machine draws the sentence late.
        until(sentence_drawn, f'the sentence in the box ({name})')
        seen['windows'] = shown_windows()
        seen['box'] = read_window(dump)
        subprocess.run(['xdotool', 'windowfocus', '--sync', box], capture_output=True)
        # Typed as the keyboard would (the focus has it): a key sent to the box itself fails when
        # the box closes on the key's press, before its release is sent.
        subprocess.run(['xdotool', 'key', 'Return'], check=True)

    game = run.start(os.path.join(game, 'vorlent'), folder=run.folder(name), notice=answer)
    game.until_menu('title')
    game.shot('title')
    game.stop()
    no_script_errors(game.output, name)
    # The box: alone on the screen (the game's window comes after it), small, its dark text on the
    # light face beside the icon: the sentence, and the reason after it, which runs on below.
    game.judge(f'{name}: the box alone on the screen', len(seen['windows']) == 1,
               f'{len(seen["windows"])} windows shown with the box')
    width, height, box = seen['box']
    first, rest = dark_pixels(box, width, *SENTENCE_ROWS), dark_pixels(box, width, SENTENCE_ROWS[1], height - 60)
    face = light_share(box, width, *SENTENCE_ROWS)
    game.judge(f'{name}: a box with the sentence and its reason',
               width < 1280 and height < 720 and first >= SENTENCE_PIXELS and rest >= 100 and face >= FACE_SHARE,
               f'a box of {width} x {height}, {first} dark pixels on its first line ({face:.0%} light), {rest} below')
    # The title: the captions of its six main items stand light on their plates along the bottom.
    dark = title_items_without_caption(game.picture('title'))
    game.judge(f'{name}: the title', not dark, f'no caption on the items at x {dark}' if dark else 'its items')
    game.end()


def play(run):
    game = make_game(run)
    # A port nobody listens on: taken from the system, then let go.
    with socket.socket() as taken:
        taken.bind(('127.0.0.1', 0))
        closed_port = taken.getsockname()[1]
    with_service(game, f'https://127.0.0.1:{closed_port}{SERVICE_PATH}')
    start_to_title(run, game, 'closed')

    # A certificate for 127.0.0.1 from an authority of the test's own, which the program does not
    # know.
    key, certificate = (os.path.join(run.work, name) for name in ('stranger.key', 'stranger.pem'))
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
                    '-keyout', key, '-out', certificate, '-subj', '/CN=127.0.0.1', '-addext',
                    'subjectAltName=IP:127.0.0.1', '-days', '2'], check=True, stderr=subprocess.DEVNULL)
    answers, requests = (os.path.join(run.work, name) for name in ('answers.json', 'requests.log'))
    with open(answers, 'w') as out:
        out.write('[]')
    open(requests, 'w').close()
    service = subprocess.Popen([sys.executable, os.path.join(HERE, '..', 'support', 'https_service.py'),
                                certificate, key, answers, requests], stdout=subprocess.PIPE, text=True)
    try:
        started = service.stdout.readline().split()   # its port and process id
        if not started:
            fail('the HTTPS service did not start')
        port = started[0]
        with_service(game, f'https://127.0.0.1:{port}{SERVICE_PATH}')
        start_to_title(run, game, 'refused')
    finally:
        service.terminate()
        service.wait()
    sent = open(requests).read()
    if sent:
        fail(f'a request reached the service whose certificate was refused:\n{sent}')
    print('a closed port and a refused certificate: the player was told in the game\'s own box, and the game '
          'started to its title')


if not shutil.which('openssl'):
    sys.exit('openssl is needed')
run_test(play, limit=600)
