"""The sample game's investigation chapter, started at its label. The action choice offers three
actions and lights the one under the pointer; investigating explores the study, whose window lights
under the pointer, and a click on the key ends the exploration with its area (9), which the script
answers with the key's page and the evidence offered from then on; back in the action choice the
fourth action is there. Talking lists the questions on two pages: the next bar turns the page, and
the question about the key, now selectable, gives its value + 1 (6) and its page. A right click
goes back to the action choice. Moving shows the floor plan; the bedroom (room 3, result 4) holds
the letter, built on the screen piece by piece; moving again, the bedroom, now visited, lights with
its mark and is entered again. Presenting shows the evidence held, the letter among it: the pocket
watch (kind 2, result 3) is brushed aside, and the key (result 1) is shown large and ends the case
and the chapter. What each screen gave the script is read from the game's record (screen-result
COMMAND RESULT), the pictures from the frames it reports it showed, and no script error is raised on
the way; each frame drawn in part is checked against the same frame drawn whole.

    investigation_scene.py PROGRAM
"""
import sys

from game_driver import STORY_CLOCK_RATE, run_test, whole_frames_match

# Game points: a plain stretch of each action's card, slots 0 to 3; the window's middle bar and
# the bookshelf beside it in the study; the paged actions' previous-page bar (page 2) and
# next-page bar (page 1); the top edge of the study's and the bedroom's cards on the floor plan, and
# the bedroom's visited mark; the letter's paper in each of its three pieces; the tops of the key's
# and the letter's evidence slots, and of the key's large picture; the return button, the talking
# and presenting actions' cards (the pocket watch's evidence slot where talk's card was) and a
# question's bar, where the drive points before it clicks.
SLOT0, SLOT1, SLOT2, SLOT3 = (500, 250), (998, 278), (500, 458), (998, 458)
WINDOW, SHELF = (200, 180), (460, 300)
PREVIOUS, NEXT = (640, 93), (640, 533)
STUDY, BEDROOM, MARK = (215, 348), (760, 348), (821, 364)
PAPER_TOP, PAPER_MIDDLE, PAPER_BOTTOM = (880, 100), (880, 300), (880, 480)
KEY_SLOT, LETTER_SLOT, KEY_LARGE = (370, 150), (507, 390), (640, 90)
BACK, TALK, PRESENT, QUESTION = (1211, 688), (889, 278), (889, 458), (640, 400)
PROBES = {'back': BACK, 'talk': TALK, 'present': PRESENT, 'question': QUESTION, 'slot0': SLOT0, 'slot1': SLOT1,
          'slot2': SLOT2, 'slot3': SLOT3, 'window': WINDOW, 'shelf': SHELF, 'previous': PREVIOUS, 'next': NEXT,
          'study': STUDY, 'bedroom': BEDROOM, 'mark': MARK, 'paper_top': PAPER_TOP, 'paper_middle': PAPER_MIDDLE,
          'paper_bottom': PAPER_BOTTOM, 'key_slot': KEY_SLOT, 'letter_slot': LETTER_SLOT, 'key_large': KEY_LARGE}
# The pictures once each screen has faded in whole: a card's colour, the study's where a slot is
# empty, a bar's.
CARDS = {SLOT0: (38, 52, 89), SLOT1: (36, 47, 77), SLOT2: (36, 46, 76)}
STUDY_IN_FOURTH, EVIDENCE_IN_FOURTH = (64, 45, 34), (35, 46, 76)
NEXT_BAR, PREVIOUS_BAR = (23, 29, 52), (24, 31, 54)
ROOM_AT_REST, ROOM_LIT, VISITED_MARK = (40, 56, 94), (104, 136, 205), (222, 184, 103)
LETTER = {PAPER_TOP: (250, 244, 231), PAPER_MIDDLE: (244, 237, 220), PAPER_BOTTOM: (240, 231, 210)}
KEY_SLOT_COLOUR, LETTER_SLOT_COLOUR, KEY_LARGE_COLOUR = (41, 59, 96), (42, 58, 98), (46, 59, 95)
BOOKSHELF = (94, 59, 35)
# The checks' tolerance, as the waits' near has it.
TOLERANCE = 6

ACTIONS = (f'near(slot0, {CARDS[SLOT0]}) and near(slot1, {CARDS[SLOT1]}) and '
           f'near(slot2, {CARDS[SLOT2]})')
EMPTY_FOURTH = f'near(slot3, {STUDY_IN_FOURTH})'
PRESENT_OFFERED = f'near(slot3, {EVIDENCE_IN_FOURTH})'
WINDOW_PLAIN = 'window[0] < 70'
NEXT_SHOWN = f'near(next, {NEXT_BAR})'
PREVIOUS_SHOWN = f'near(previous, {PREVIOUS_BAR})'
BEDROOM_LIT = f'near(bedroom, {ROOM_LIT})'
EVIDENCE = f'near(key_slot, {KEY_SLOT_COLOUR}) and near(letter_slot, {LETTER_SLOT_COLOUR}, 8)'
MOVE_LIT = 'slot2[2] > 150'
PRESENT_LIT = 'present[2] > 150'


def close_to(expected, tolerance=TOLERANCE):
    return lambda c: all(abs(x - y) <= tolerance for x, y in zip(c, expected))


def play(run):
    game = run.start(sys.argv[1], '--scene', 'investigation_scene.mes:investigation_scene', probes=PROBES,
                     env={'VORLENT_CHECK_PARTIAL_FRAMES': '1'})

    def turn(page):
        """The page whose read-already id is PAGE revealed whole and waiting, then clicked on."""
        game.state('message-whole', str(page))
        game.mark()
        game.click(640, 620)

    def result(command, value):
        """The screen of the command ended, giving the script VALUE."""
        game.noted('screen-result', f'{command} {value}')

    # A screen reads the pointer only once its fade has ended, and a click that comes while it fades
    # is not taken as a choice: its picture at rest is already there in the last steps of the fade,
    # while the lit item shows that the screen now reads what the player does (point_and_click).
    turn(700)
    game.frame(f'{ACTIONS} and {EMPTY_FOURTH}', 'the action choice')
    game.keep('actions')
    game.mark()
    game.point_at(*SLOT0, 'the first action', 'slot0[2] > 170')
    game.keep('action_lit')
    game.mark()
    game.click(*SLOT0)
    result(42, 1)
    game.frame(WINDOW_PLAIN, 'the study explored')
    game.mark()
    game.point_at(*WINDOW, 'the window', 'window[0] > 90')
    game.keep('window_lit')
    game.mark()
    game.click(157, 563)   # the key
    result(41, 9)
    turn(719)
    game.frame(WINDOW_PLAIN, 'the study explored again')
    game.point_and_click(*BACK, 'the return button', 'back[2] > 120')
    result(41, 100)
    game.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice with the evidence offered')
    game.keep('actions_four')
    game.point_and_click(*TALK, 'the talking action', 'talk[2] > 150')
    result(42, 2)
    game.frame(NEXT_SHOWN, "the questions' first page")
    game.keep('questions')
    game.point_and_click(*NEXT, 'the next-page bar', 'next[2] > 90')
    game.frame(f'{PREVIOUS_SHOWN} and not ({NEXT_SHOWN})', "the questions' second page")
    game.keep('questions_two')
    game.mark()
    game.click(640, 270)   # the question about the key
    result(45, 6)
    turn(725)
    game.frame(NEXT_SHOWN, 'the questions again')
    game.point_at(*QUESTION, 'a question', 'question[2] > 110')
    game.click(*QUESTION, 3)
    result(45, 100)
    game.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice again')
    game.point_and_click(*SLOT2, 'the moving action', MOVE_LIT)
    result(42, 3)
    game.frame(f'near(study, {ROOM_AT_REST}) and near(bedroom, {ROOM_AT_REST})', 'the floor plan')
    game.keep('plan')
    game.point_and_click(772, 420, 'the bedroom', BEDROOM_LIT)
    result(43, 4)
    turn(750)
    # The letter, built piece by piece, stays whole while its last page waits.
    game.state('message-whole', '751')
    game.frame(f'near(paper_top, {LETTER[PAPER_TOP]}) and near(paper_middle, {LETTER[PAPER_MIDDLE]}) and '
               f'near(paper_bottom, {LETTER[PAPER_BOTTOM]})', 'the letter read')
    game.keep('letter')
    game.mark()
    game.click(640, 620)
    game.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice after the letter')
    game.point_and_click(*SLOT2, 'the moving action', MOVE_LIT)
    result(42, 3)
    game.mark()
    game.point_at(772, 420, 'the visited bedroom, with its mark,', f'{BEDROOM_LIT} and near(mark, {VISITED_MARK}, 8)')
    game.keep('bedroom_marked')
    game.mark()
    game.click(772, 420)
    result(43, 4)
    turn(752)
    game.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice before presenting')
    game.point_and_click(*PRESENT, 'the presenting action', PRESENT_LIT)
    result(42, 4)
    game.frame(EVIDENCE, 'the evidence held')
    game.keep('evidence')
    game.point_and_click(910, 268, 'the pocket watch', 'talk[2] > 90')
    result(46, 3)
    turn(760)
    game.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice after the wrong piece')
    game.point_and_click(*PRESENT, 'the presenting action', PRESENT_LIT)
    result(42, 4)
    game.frame(EVIDENCE, 'the evidence again')
    game.point_and_click(370, 268, 'the key', 'key_slot[2] > 150')
    result(46, 1)
    game.frame(f'near(key_large, {KEY_LARGE_COLOUR})', 'the key shown large')
    game.keep('key_large')
    turn(730)
    game.state('message-whole', '740')
    game.stop()

    whole_frames_match(game.record, 'the investigation chapter')
    check = game.check_kept
    # Each action's card in its slot, the empty fourth slot showing the study.
    for name in ('actions', 'actions_four'):
        for point, card in CARDS.items():
            check(name, point, close_to(card), 'an action card')
    check('actions', SLOT3, close_to(STUDY_IN_FOURTH), 'the study where the fourth slot is empty')
    check('actions_four', SLOT3, close_to(EVIDENCE_IN_FOURTH), 'the evidence in the fourth slot')
    check('action_lit', SLOT0, lambda c: c[2] > 170, 'the first action lit')
    check('action_lit', SLOT1, close_to(CARDS[SLOT1]), 'the second action not lit')
    check('window_lit', WINDOW, lambda c: c[0] > 90, "the study's window lit")
    check('window_lit', SHELF, close_to(BOOKSHELF), 'the bookshelf beside it not lit')
    check('questions', NEXT, close_to(NEXT_BAR), "the first page's next bar")
    check('questions', PREVIOUS, close_to((103, 83, 65)), 'the study where the first page has no previous bar')
    check('questions_two', PREVIOUS, close_to(PREVIOUS_BAR), "the second page's previous bar")
    check('questions_two', NEXT, close_to((93, 60, 37)), 'the study where the last page has no next bar')
    check('plan', STUDY, close_to(ROOM_AT_REST), "the study's card at rest")
    check('plan', BEDROOM, close_to(ROOM_AT_REST), "the bedroom's card at rest")
    check('plan', MARK, lambda c: not close_to(VISITED_MARK, 40)(c), 'no mark on a room at rest')
    check('letter', PAPER_TOP, close_to(LETTER[PAPER_TOP]), "the letter's heading piece")
    check('letter', PAPER_MIDDLE, close_to(LETTER[PAPER_MIDDLE]), "the letter's body piece")
    check('letter', PAPER_BOTTOM, close_to(LETTER[PAPER_BOTTOM]), "the letter's signature piece")
    check('bedroom_marked', BEDROOM, close_to(ROOM_LIT), 'the bedroom lit')
    check('bedroom_marked', MARK, close_to(VISITED_MARK, 8), "the bedroom's visited mark")
    check('bedroom_marked', STUDY, close_to(ROOM_AT_REST), 'the study not lit')
    check('evidence', KEY_SLOT, close_to(KEY_SLOT_COLOUR), "the key's slot")
    check('evidence', LETTER_SLOT, close_to(LETTER_SLOT_COLOUR, 8), "the letter's slot")
    check('key_large', KEY_LARGE, close_to(KEY_LARGE_COLOUR), "the key's large picture")
    game.end()
    print('The action choice, the study explored, the key found, the two pages of questions, the rooms, the letter '
          'and the evidence each gave the script what it asked, and the chapter ended without a script error')


# A limit under the test's own (900 s): with every frame drawn twice, the chapter has taken close to
# ten minutes on a loaded machine.
run_test(play, limit=840, clock_rate=STORY_CLOCK_RATE)
