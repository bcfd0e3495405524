"""On a new save folder: a first run reads the sample game's stage scene (started at its label) page
by page to its end and is quit. A second run starts the scene again, and the bar's skip button (jump
to unread text) on its first page skips it whole: its standing characters, shake, overlay, floating
spark (whose index the script stores), its own save and load and its zoom flash pass without a
script error, and the skip ends at the next scene's first page, which is unread, and which shows no
standing character: the two the skipped scene hid at its end are gone, as they are when the scene is
read to its end.

    stage_scene_skip.py PROGRAM
"""
import sys

from frame_record import Checks, State, near, read
from game_driver import QUIT_BOX_FRAME, STORY_CLOCK_RATE, fail, no_script_errors, run_test

# The quit box's frame; where the two characters' coats stand (A's blue at the left, B's green at
# the right).
A_COAT, B_COAT = (240, 470), (1040, 470)
PROBES = {'box': (650, 320), 'a_coat': A_COAT, 'b_coat': B_COAT}
SCENE = ('--scene', 'stage_scene.mes:stage_scene')
# The stage scene's pages (their read-already ids), and the effects scene's first, where it goes on.
STAGE_PAGES = range(500, 508)
NEXT_SCENE_PAGE = '600'
PAGE = (700, 300)
SKIP_BUTTON = (853, 700)


def blue(c):
    return c[2] > c[0] + 60 and c[2] > c[1] + 20


def green(c):
    return c[1] > c[0] + 40 and c[1] > c[2] + 10


def play(run):
    data = run.folder('data')
    kept = {}

    game = run.start(sys.argv[1], *SCENE, probes=PROBES, folder=run.folder('read'), data=data)
    for page in STAGE_PAGES:
        game.state('message-whole', str(page))
        game.mark()
        game.click(*PAGE)
    # The scene's end goes on to the effects scene; the quit keeps what was read.
    game.state('message-whole', NEXT_SCENE_PAGE)
    kept['read_landing'] = game.keep('read_landing')
    game.mark()
    game.key('alt+F4')
    game.screen(f'near(box, {QUIT_BOX_FRAME})', 'the quit box')
    game.click(541, 320)
    game.wait_for_end()
    no_script_errors(game.output, 'the stage scene read')

    game = run.start(sys.argv[1], *SCENE, probes=PROBES, folder=run.folder('skip'), data=data)
    game.state('message-whole', str(STAGE_PAGES[0]))
    # The pointer onto the bar's skip button, whose click starts the skip on the read page.
    game.mark()
    game.hover(*SKIP_BUTTON)
    game.next_frame()
    game.mark()
    game.click(*SKIP_BUTTON)
    try:
        game.state('message-whole', NEXT_SCENE_PAGE)
    except SystemExit as stopped:
        boxes = [f'{entry.name} {entry.detail}' for entry in read(game.record)
                 if isinstance(entry, State) and entry.name.startswith('dialog')]
        fail(f'{stopped}\nthe skip did not reach the effects scene; the boxes shown:\n' + '\n'.join(boxes))
    kept['skip_landing'] = game.keep('skip_landing')
    game.stop()
    no_script_errors(game.output, 'the stage scene skipped')

    # Only the effects scene's page was shown after the skip began: no page of the stage scene.
    pages = []
    for entry in read(game.record):
        if isinstance(entry, State) and entry.name == 'message-whole' and pages[-1:] != [entry.detail]:
            pages.append(entry.detail)
    if pages != [str(STAGE_PAGES[0]), NEXT_SCENE_PAGE]:
        fail(f'pages shown: {" ".join(pages)} (the skip stopped in the stage scene)')

    checks = Checks(kept.__getitem__)
    read_landing = kept['read_landing']
    checks.check('read_landing', A_COAT, lambda c: not blue(c), "no A at the left of the read scene's next page")
    checks.check('read_landing', B_COAT, lambda c: not green(c), "no B at the right of the read scene's next page")
    for name, point in (('A', A_COAT), ('B', B_COAT)):
        checks.check('skip_landing', point, lambda c, point=point: near(c, read_landing(*point)),
                     f"the read scene's next page where {name} stood (no character after the skip)")
    checks.end()
    print('the read stage scene was skipped whole from its first page to the effects scene, without a script '
          'error, and its characters were gone')


run_test(play, clock_rate=STORY_CLOCK_RATE)
