"""As a player would: the sample game's expression sequence scene read to its second page, the
backlog opened from the bar's LOG button and the voiced first page resumed through the game's own
box. The scene is entered a second time: it comes back to its first page and turns the room to dusk
again, with no box of the game's between the jump and the page (the scene's layers are made once a
run). Read back from the game's record and its output.

    sequence_backlog.py PROGRAM
"""
import sys

import frame_record
from game_driver import fail, run_test

# Game points the game reports in each frame it shows: the lower pane of the window's sky (above the
# message window), strokes of the backlog's two pages, and one of the resume box's question.
PROBES = {'sky': (800, 360), 'upper': (180, 296), 'lower': (211, 478), 'question': (560, 246)}
DUSK = 'sky[0] > 200 and sky[2] < 150'


def play(run):
    game = run.start(sys.argv[1], '--scene', 'sequence_scene.mes:sequence_scene', probes=PROBES)
    game.state('message-whole', '300')   # the voiced line, revealed
    game.mark()
    game.click(700, 300)
    game.state('message-whole', '301')   # the moon's page
    game.mark()
    game.click(901, 700)                 # LOG
    game.screen('min(upper) > 230 and min(lower) > 230', 'the backlog, its two pages white')
    game.shot('backlog')
    game.mark()
    game.click(1044, 332)                # resume the voiced line
    game.screen('min(question) > 230', 'the resume box')
    game.mark()
    game.click(540, 320)                 # yes
    jumped = game.since
    # What comes first after the jump: the voiced line again, or a box the game put up on the way (a
    # box waits for the player: the line would not come while it is open).
    first = game.first_state((('dialog-shown', None), ('message-whole', '300')), 'the voiced line again or a box')
    if (first.name, first.detail) != ('message-whole', '300'):
        game.stop()
        fail(f'after the jump back into the scene the game showed a box before the line: {first.name} {first.detail}'
             f'\n{open(game.output).read()}')
    # The scene's sequence runs again over the rebuilt screen, from the jump on (the room may turn to
    # dusk while the line still reveals).
    dusk = frame_record.expression_test(DUSK)
    found = frame_record.wait_frame(game.record, jumped, dusk, 'the dusk again', fatal=False)
    game.judge('the scene entered again turned the room to dusk', dusk(found),
               f'the sky after the jump: {found.colours["sky"]}')
    game.end()
    print('the sequence scene, entered again from the backlog, showed its line and its dusk with no box')


run_test(play)
