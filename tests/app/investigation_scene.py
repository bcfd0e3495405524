"""The sample game's investigation chapter, started at its label. The action choice offers three
actions and lights the one under the pointer; investigating explores the study, whose window lights
under the pointer, and a click on the key ends the exploration with its area (9), which the script
answers with the key's page and the evidence offered from then on; back in the action choice the
fourth action is there. Talking lists the questions on two pages: the next bar turns the page, and
the question about the key, now selectable, gives its value + 1 (6) and its page. A right click goes
back to the action choice. Moving shows the floor plan; the bedroom (room 3, result 4), in its own
picture, holds the letter, built on the screen piece by piece; moving again, the bedroom, now
visited, lights with its mark and is entered again. Presenting shows the evidence held, the letter
among it: the pocket watch (kind 2, result 3) is brushed aside, and the key (result 1) is shown
large and ends the case and the chapter. What each screen gave the script is read from the game's
record (screen-result COMMAND RESULT), the pictures from the frames it reports it showed, and no
script error is raised on the way; each frame drawn in part is checked against the same frame drawn
whole.

    investigation_scene.py PROGRAM
"""
import sys

from game_driver import STORY_CLOCK_RATE, run_test, whole_frames_match
from investigation_screens import (BEDROOM, BOOKSHELF, CARDS, EVIDENCE_IN_FOURTH, KEY_LARGE, KEY_LARGE_COLOUR,
    KEY_SLOT, KEY_SLOT_COLOUR, LETTER, LETTER_SLOT, LETTER_SLOT_COLOUR, MARK, NEXT, NEXT_BAR, PAPER_BOTTOM,
    PAPER_MIDDLE, PAPER_TOP, PREVIOUS, PREVIOUS_BAR, PROBES, ROOM_AT_REST, ROOM_LIT, SHELF, SLOT0, SLOT1, SLOT3,
    STUDY, STUDY_IN_FOURTH, VISITED_MARK, WIDER, WINDOW, solve_the_case, turn)

# The kept frames' checks' tolerance, as the waits' near has it.
TOLERANCE = 6


def close_to(expected, tolerance=TOLERANCE):
    return lambda c: all(abs(x - y) <= tolerance for x, y in zip(c, expected))


def play(run):
    game = run.start(sys.argv[1], '--scene', 'investigation_scene.mes:investigation_scene', probes=PROBES,
                     env={'VORLENT_CHECK_PARTIAL_FRAMES': '1'})

    turn(game, 700)
    solve_the_case(game, game.keep)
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
    check('bedroom_marked', MARK, close_to(VISITED_MARK, WIDER), "the bedroom's visited mark")
    check('bedroom_marked', STUDY, close_to(ROOM_AT_REST), 'the study not lit')
    check('evidence', KEY_SLOT, close_to(KEY_SLOT_COLOUR), "the key's slot")
    check('evidence', LETTER_SLOT, close_to(LETTER_SLOT_COLOUR, WIDER), "the letter's slot")
    check('key_large', KEY_LARGE, close_to(KEY_LARGE_COLOUR), "the key's large picture")
    game.end()
    print('The action choice, the study explored, the key found, the two pages of questions, the rooms, the letter '
          'and the evidence each gave the script what it asked, and the chapter ended without a script error')


# A limit under the test's own (900 s): with every frame drawn twice, the chapter has taken close to
# ten minutes on a loaded machine.
run_test(play, limit=840, clock_rate=STORY_CLOCK_RATE)
