"""The sample game's investigation chapter as the runs that play it see it: the game points whose
colours each frame carries (PROBES, under these names, which the conditions use), where the player
clicks, the colours each screen shows once it has faded in whole, and the frame conditions made of
them: the screens at rest and their items lit under the pointer. solve_the_case plays the chapter
through them."""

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

# Where the player clicks besides the probes: the message window (to turn a page), the key in the
# study, the question about the key on the questions' second page, the bedroom's card on the floor
# plan, and the pocket watch's and the key's evidence slots.
MESSAGE_WINDOW = (640, 620)
KEY_IN_THE_STUDY = (157, 563)
KEY_QUESTION = (640, 270)
BEDROOM_CARD = (772, 420)
WATCH_EVIDENCE, KEY_EVIDENCE = (910, 268), (370, 268)

# The pictures once each screen has faded in whole: a card's colour, the study's where a slot is
# empty, a bar's.
CARDS = {SLOT0: (38, 52, 89), SLOT1: (36, 47, 77), SLOT2: (36, 46, 76)}
STUDY_IN_FOURTH, EVIDENCE_IN_FOURTH = (64, 45, 34), (35, 46, 76)
NEXT_BAR, PREVIOUS_BAR = (23, 29, 52), (24, 31, 54)
ROOM_AT_REST, ROOM_LIT, VISITED_MARK = (40, 56, 94), (104, 136, 205), (222, 184, 103)
LETTER = {PAPER_TOP: (250, 244, 231), PAPER_MIDDLE: (244, 237, 220), PAPER_BOTTOM: (240, 231, 210)}
KEY_SLOT_COLOUR, LETTER_SLOT_COLOUR, KEY_LARGE_COLOUR = (41, 59, 96), (42, 58, 98), (46, 59, 95)
BOOKSHELF = (94, 59, 35)
# The letter's evidence slot and the bedroom's visited mark are told with this tolerance; every other
# colour with near's own (6).
WIDER = 8

# The screens at rest.
ACTIONS = (f'near(slot0, {CARDS[SLOT0]}) and near(slot1, {CARDS[SLOT1]}) and '
           f'near(slot2, {CARDS[SLOT2]})')
EMPTY_FOURTH = f'near(slot3, {STUDY_IN_FOURTH})'
PRESENT_OFFERED = f'near(slot3, {EVIDENCE_IN_FOURTH})'
WINDOW_PLAIN = 'window[0] < 70'
NEXT_SHOWN = f'near(next, {NEXT_BAR})'
PREVIOUS_SHOWN = f'near(previous, {PREVIOUS_BAR})'
FLOOR_PLAN = f'near(study, {ROOM_AT_REST}) and near(bedroom, {ROOM_AT_REST})'
# The bedroom's picture where the study has its bookshelf and its window: the bedroom's bare wall.
BEDROOM_PICTURE = 'near(shelf, (54, 61, 85)) and near(window, (57, 64, 89))'
LETTER_WHOLE = (f'near(paper_top, {LETTER[PAPER_TOP]}) and near(paper_middle, {LETTER[PAPER_MIDDLE]}) and '
                f'near(paper_bottom, {LETTER[PAPER_BOTTOM]})')
EVIDENCE = f'near(key_slot, {KEY_SLOT_COLOUR}) and near(letter_slot, {LETTER_SLOT_COLOUR}, {WIDER})'
KEY_SHOWN_LARGE = f'near(key_large, {KEY_LARGE_COLOUR})'

# The items lit under the pointer.
FIRST_ACTION_LIT = 'slot0[2] > 170'
WINDOW_LIT = 'window[0] > 90'
BACK_LIT = 'back[2] > 120'
TALK_LIT = 'talk[2] > 150'
NEXT_LIT = 'next[2] > 90'
QUESTION_LIT = 'question[2] > 110'
MOVE_LIT = 'slot2[2] > 150'
BEDROOM_LIT = f'near(bedroom, {ROOM_LIT})'
BEDROOM_MARKED = f'{BEDROOM_LIT} and near(mark, {VISITED_MARK}, {WIDER})'
PRESENT_LIT = 'present[2] > 150'
WATCH_LIT = 'talk[2] > 90'
KEY_LIT = 'key_slot[2] > 150'


def turn(player, page):
    """The chapter's page whose read-already id is PAGE revealed whole and waiting, then clicked on
    in the message window."""
    player.state('message-whole', str(page))
    player.mark()
    player.click(*MESSAGE_WINDOW)


def lit_then_click(p, seen, point, what, lit, name, click_at=None):
    """The item at POINT lit under the pointer (seen as NAME), then a click at CLICK_AT (POINT
    unless given)."""
    p.mark()
    p.point_at(*point, what, lit)
    seen(name)
    p.mark()
    p.click(*(click_at or point))


def solve_the_case(p, seen, in_the_study=None):
    """The chapter from the click on its first page to the click on the page after the key shown
    large (730): the action choice, the study explored and the key found, the questions on two
    pages and one asked, the floor plan and the letter in the bedroom, the bedroom again (visited,
    with its mark), a wrong piece of evidence and then the key. What each screen gave the script is
    waited for in the game's record (screen-result COMMAND RESULT).

    A screen reads the pointer only once its fade has ended, and a click that comes while it fades
    is not taken as a choice: its picture at rest is already there in the last steps of the fade,
    while the lit item shows that the screen now reads what the player does (point_and_click).

    seen(name) is called as each of these is found, the frame showing it the last found: the action
    choice ('actions'), its first action lit ('action_lit'), the study's window lit ('window_lit'),
    the action choice with the evidence offered ('actions_four'), the questions' two pages
    ('questions', 'questions_two'), the floor plan ('plan'), the bedroom ('bedroom'), the letter
    ('letter'), the visited bedroom lit with its mark ('bedroom_marked'), the evidence held
    ('evidence') and the key shown large ('key_large'). in_the_study(p) is what the player does
    besides, in the study once the key is found."""
    p.frame(f'{ACTIONS} and {EMPTY_FOURTH}', 'the action choice')
    seen('actions')
    lit_then_click(p, seen, SLOT0, 'the first action', FIRST_ACTION_LIT, 'action_lit')
    p.screen_result(42, 1)
    p.frame(WINDOW_PLAIN, 'the study explored')
    lit_then_click(p, seen, WINDOW, 'the window', WINDOW_LIT, 'window_lit', click_at=KEY_IN_THE_STUDY)
    p.screen_result(41, 9)
    turn(p, 719)
    p.frame(WINDOW_PLAIN, 'the study explored again')
    if in_the_study:
        in_the_study(p)
    p.point_and_click(*BACK, 'the return button', BACK_LIT)
    p.screen_result(41, 100)
    p.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice with the evidence offered')
    seen('actions_four')
    p.point_and_click(*TALK, 'the talking action', TALK_LIT)
    p.screen_result(42, 2)
    p.frame(NEXT_SHOWN, "the questions' first page")
    seen('questions')
    p.point_and_click(*NEXT, 'the next-page bar', NEXT_LIT)
    p.frame(f'{PREVIOUS_SHOWN} and not ({NEXT_SHOWN})', "the questions' second page")
    seen('questions_two')
    p.mark()
    p.click(*KEY_QUESTION)
    p.screen_result(45, 6)
    turn(p, 725)
    p.frame(NEXT_SHOWN, 'the questions again')
    p.point_at(*QUESTION, 'a question', QUESTION_LIT)
    p.click(*QUESTION, button=3)
    p.screen_result(45, 100)
    p.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice again')
    p.point_and_click(*SLOT2, 'the moving action', MOVE_LIT)
    p.screen_result(42, 3)
    p.frame(FLOOR_PLAN, 'the floor plan')
    seen('plan')
    p.point_and_click(*BEDROOM_CARD, 'the bedroom', BEDROOM_LIT)
    p.screen_result(43, 4)
    p.frame(BEDROOM_PICTURE, "the bedroom's own picture, not the study's")
    seen('bedroom')
    turn(p, 750)
    # The letter, built piece by piece, stays whole while its last page waits.
    p.state('message-whole', '751')
    p.frame(LETTER_WHOLE, 'the letter read')
    seen('letter')
    p.mark()
    p.click(*MESSAGE_WINDOW)
    p.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice after the letter')
    p.point_and_click(*SLOT2, 'the moving action', MOVE_LIT)
    p.screen_result(42, 3)
    lit_then_click(p, seen, BEDROOM_CARD, 'the visited bedroom, with its mark,', BEDROOM_MARKED, 'bedroom_marked')
    p.screen_result(43, 4)
    turn(p, 752)
    p.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice before presenting')
    p.point_and_click(*PRESENT, 'the presenting action', PRESENT_LIT)
    p.screen_result(42, 4)
    p.frame(EVIDENCE, 'the evidence held')
    seen('evidence')
    p.point_and_click(*WATCH_EVIDENCE, 'the pocket watch', WATCH_LIT)
    p.screen_result(46, 3)
    turn(p, 760)
    p.frame(f'{ACTIONS} and {PRESENT_OFFERED}', 'the action choice after the wrong piece')
    p.point_and_click(*PRESENT, 'the presenting action', PRESENT_LIT)
    p.screen_result(42, 4)
    p.frame(EVIDENCE, 'the evidence again')
    p.point_and_click(*KEY_EVIDENCE, 'the key', KEY_LIT)
    p.screen_result(46, 1)
    p.frame(KEY_SHOWN_LARGE, 'the key shown large')
    seen('key_large')
    turn(p, 730)
