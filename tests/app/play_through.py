"""The sample game played through as a player plays it, with input events only: the opening movie
cut short, the title's new game, every page of the story clicked on, the choices answered, the
investigation chapter solved, the last scene, and the staff roll cut short back to the title;
on the way, what a player does besides reading on (the backlog, save and load, the settings,
the notebook, going back and forward between the choices), and after the roll each screen of the
title's extras. Each screen is told by the frames the game reports it showed; a screenshot of
each is kept.

    play_through.py PROGRAM SHOTS_FOLDER [--story]

--story reads the story only, every page clicked on as soon as it waits, with none of the side
trips and no extras: the time it prints from the title to the staff roll is the story's own.

On a new save folder. It waits only for what the game reports. The screenshots (PNG) are kept in
SHOTS_FOLDER, named after what they show; a run that fails keeps the window as it was then in
failure.png.
"""
import subprocess
import sys

import frame_record
import investigation_screens
import play_backlog_settings
import play_extras
import play_saves
from game_window import MOVIE_BARS, movie_bar_points, movie_code_of
from game_driver import STORY_CLOCK_RATE, run_test, write_png

# Game points whose colours each frame carries: the investigation chapter's, as its own run names
# them, and these.
PROBES = {
    **investigation_screens.PROBES,
    # The choice menus' plates, left of their texts: the first answer of the first and third menus,
    # of the second, and of the last page's.
    'c_first': (330, 160), 'c_second_first': (330, 100), 'c_last_first': (330, 200),
    # The sky's corner, the middle of the screen, the ground's place (where the message window
    # lies) and the message window right of its text.
    'sky': (100, 100), 'middle': (640, 360), 'ground': (200, 650), 'message': (1000, 690),
    # The bars of the code the sample's movie shows along its bottom: its frame's number.
    **{f'bar{bar}': point for bar, point in enumerate(movie_bar_points())},
    **play_backlog_settings.PROBES,
    **play_extras.PROBES,
    **play_saves.PROBES,
}


def movie_frame(frame):
    """Whether the frame shows a frame of the sample's movie past its first: its bars' greys tell
    a number (all black, frame 0, cannot be told from a black screen)."""
    greens = [frame.colours.get(f'bar{bar}') for bar in range(MOVIE_BARS)]
    return None not in greens and (movie_code_of([green[1] for green in greens]) or 0) > 0

# The pages that open each part of the story (their read-already ids): what the part's first
# page shows (the sky's corner, the middle, the message window's panel at the ground's place),
# checked and kept as a screenshot.
HILL_SKY = 'near(sky, (66, 64, 97), 8)'
WINDOW_PANEL = 'near(ground, (30, 41, 30), 8)'
SCENE_FIRST_PAGES = {
    100: ('message_scene', f'{HILL_SKY} and {WINDOW_PANEL}'),
    300: ('sequence_scene', 'near(sky, (135, 106, 94), 8)'),
    400: ('emote_scene', f'{HILL_SKY} and {WINDOW_PANEL} and near(middle, (239, 203, 170), 12)'),
    500: ('stage_scene', 'near(sky, (228, 215, 190), 8)'),
    600: ('effects_scene', f'{HILL_SKY} and {WINDOW_PANEL} and near(middle, (140, 107, 106), 12)'),
}
# The hill with the figure, its text in a window of its own; the last scene's event picture, the
# town seen from the hill at dusk: its sky high up and the bell in its tower, where a test card
# once wrote its file name in white.
HILL = f'{HILL_SKY} and near(middle, (80, 100, 155), 8) and near(message, (35, 44, 50), 8)'
LAST_SCENE = 'near(sky, (70, 67, 103), 4) and near(middle, (200, 160, 80), 8)'

# Where the page is clicked on to go on: above the message window, clear of its bar.
PAGE = (640, 300)
# The message scene's pages that go on by themselves: two read out in auto mode, two passed by the
# skip latch. A click there would come after the page had gone, into the skip, and stop it.
GOING_ON_BY_THEMSELVES = {103, 104, 105, 106}
# The page auto mode reads out without a voice of its own, after a voiced one: it stays at least
# its auto time, 500 ms and 125 ms for each two of its bytes after the first (24 characters) at a
# new game's auto speed, from when the voiced page left.
VOICELESS_AUTO_PAGE = 104
VOICELESS_AUTO_MS = 500 + (2 * 24 - 1) // 2 * 125
# The page after which the message scene's key wait reveals its line on the hill, the message
# window closed (the hill's ground shows where it stood), the line revealed to its last character:
# a click there ends the wait.
BEFORE_THE_KEY_WAIT = 107
KEY_WAIT = f'near(ground, (70, 96, 70), 6) and {play_saves.BELL_LINE_WHOLE}'


def opening_and_title(p):
    """The opening movie, cut short with Escape, then the title with its items in place, and its
    first item."""
    p.frame(movie_frame, 'a frame of the opening movie')
    p.shot('01_opening_movie')
    p.until_menu('title', lambda: p.key('Escape'))
    p.shot('02_title')
    p.click(245, 704)
    return newest_time(p)


def voiceless_auto_page_held(p):
    """For the voiceless page in auto mode, found whole: waits until it leaves, and judges the
    game's time from the last frame before the voiced page before it left to the first frame after
    this one left."""
    whole = p.since - 1
    entries = frame_record.read(p.record)
    left_before = max(e.index for e in entries if isinstance(e, frame_record.State) and e.index < whole
                      and e.name == 'message-left')
    start = max(e.time for e in entries if isinstance(e, frame_record.Frame) and e.index < left_before)
    left = p.noted('message-left')
    end = frame_record.wait_frame(p.record, left.index, lambda frame: True, 'a frame after the page left').time
    p.judge(f'page {VOICELESS_AUTO_PAGE} read out for at least {VOICELESS_AUTO_MS} ms',
            end - start >= VOICELESS_AUTO_MS, f'{end - start} ms')


def newest_time(p):
    """The game's time (ms) of the newest frame it has shown."""
    return frame_record.record(p.record).newest_frame().time


# The choice scene's menus (by the page that opens each): the probe on the left part of the first
# answer's plate, clear of its text, and where the answer is clicked.
FIRST_ANSWERS = {200: ('c_first', 159), 201: ('c_second_first', 110), 202: ('c_first', 155),
                 203: ('c_last_first', 199)}


def answer_choices(p, page):
    """A choice scene's menu, opened by a click on its page: its first answer, once the menu has
    settled and lights the answer under the pointer (a click while it fades in is not taken)."""
    probe, y = FIRST_ANSWERS[page]
    p.mark()
    p.click(*PAGE)
    p.frame(f'{probe}[0] < 0x24', f'the menu of page {page} settled')
    p.shot(f'choice_{page}')
    p.point_at(640, y, f'the first answer of page {page}', f'{probe}[2] > 110')
    p.mark()
    p.click(640, y)


# The investigation chapter's screens kept as screenshots, under these names.
INVESTIGATION_SHOTS = {'actions': 'investigation_action_choice', 'window_lit': 'investigation_exploration',
                       'questions': 'investigation_questions', 'plan': 'investigation_floor_plan',
                       'bedroom': 'investigation_bedroom', 'letter': 'investigation_letter',
                       'evidence': 'investigation_evidence', 'key_large': 'investigation_key_large'}


def investigate(p, in_the_study=None):
    """The investigation chapter from its first page (whole and waiting) to the case closed
    (solve_the_case), its screens kept as screenshots. `in_the_study(p)` is what the player does
    besides, in the study once the key is found."""
    def seen(name):
        if name in INVESTIGATION_SHOTS:
            p.shot(INVESTIGATION_SHOTS[name])

    p.mark()
    p.click(*investigation_screens.MESSAGE_WINDOW)
    investigation_screens.solve_the_case(p, seen, in_the_study)


def staff_roll(p):
    """The last scene's click: the ending covers the screen in black and brings the roll's
    backdrop, and the roll, cut short with Escape, leads to the title."""
    p.mark()
    p.click(*PAGE)
    p.frame('near(middle, (0, 0, 0), 4)', 'the screen covered in black')
    roll = p.frame('not near(middle, (0, 0, 0), 8)', "the staff roll's backdrop")
    p.shot('staff_roll')
    p.until_menu('title', lambda: p.key('Escape'))
    p.shot('title_after_the_roll')
    return roll.time


# What the player does besides reading on, at the page where a player would (its read-already
# id), with the page whole and waiting; each returns with a page waiting for the loop's click.
# Each is done once: a jump or a load brings pages back, which are then read on.
SIDE_TRIPS = {
    101: play_backlog_settings.backlog_replay_and_jump,
    105: play_saves.save_with_a_note,
    108: play_saves.quick_load,
    201: play_backlog_settings.choices_back_and_forward,
    203: play_saves.take_the_third_choice_back,
    302: play_saves.load_the_saved_card,
    401: play_backlog_settings.settings_and_sound_settings,
    700: play_extras.notebook_in_the_chapter,
}


def keep_failure(p):
    """The window as it was when the run failed, as failure.png among the screenshots."""
    dump = f'{p.folder}/failure.xwd'
    with open(dump, 'wb') as out:
        # The game may have ended already (a check that failed at its end): no window, no picture.
        shown = subprocess.run(['xwd', '-silent', '-id', p.window], stdout=out,
                               stderr=subprocess.DEVNULL).returncode == 0
    if shown:
        write_png(dump, f'{p.shots}/failure.png', p.band)


def play_the_game(p, story_only):
    title_time = opening_and_title(p)
    p.page()
    p.check('the hill with the figure', HILL)
    p.shot('hill')
    p.click(*PAGE)
    pages = 1
    case_closed = False
    side_trips = {} if story_only else dict(SIDE_TRIPS)
    while True:
        page = p.page()
        pages += 1
        side_trip = side_trips.pop(page, None)
        if side_trip:
            side_trip(p, page)
        if page in FIRST_ANSWERS:
            answer_choices(p, page)
        elif page == 700:
            investigate(p, None if story_only else play_extras.notebook_in_the_investigation)
        elif page is None and case_closed:
            p.check('the last scene', LAST_SCENE)
            p.shot('last_scene')
            break
        else:
            if page == VOICELESS_AUTO_PAGE:
                voiceless_auto_page_held(p)
            if page in SCENE_FIRST_PAGES:
                name, shows = SCENE_FIRST_PAGES[page]
                # A scene may still fade in while its first page waits (on a busy machine the page
                # can be whole before the fade's last frame): the check waits for the picture.
                shown = frame_record.wait_frame(p.record, p.seen, frame_record.expression_test(shows),
                                                f'the first page of the {name}', fatal=False)
                p.seen = shown.index
                p.check(f'the first page of the {name}', shows)
                p.shot(name)
            if page == 740:
                p.shot('investigation_closed')
                case_closed = True
            # A side trip leaves a page (or the key wait) waiting for the click, wherever it began.
            if side_trip or page not in GOING_ON_BY_THEMSELVES:
                p.click(*PAGE)
            if page == BEFORE_THE_KEY_WAIT:
                p.frame(KEY_WAIT, "the key wait's whole line on the hill, the message window closed")
                p.shot('key_wait')
                p.click(*PAGE)
    print(f'{pages} pages to the last scene')
    roll_time = staff_roll(p)
    print(f'from the title to the staff roll: {(roll_time - title_time) / 1000:.1f} s of the game\'s time'
          f'{", the story only" if story_only else ", with the side trips"}')
    if not story_only:
        play_extras.extras(p)
        play_backlog_settings.settings_kept_at_the_end(p)
    p.end()


def play(run):
    program, shots = sys.argv[1:3]
    p = run.start(program, probes=PROBES, shots=shots)
    try:
        play_the_game(p, sys.argv[3:] == ['--story'])
    except BaseException:  # a failed check, a wait that gave up or the hang limit
        keep_failure(p)
        raise


# A limit short of the test's own time-out, so that a run that hangs still ends its game and says so.
run_test(play, limit=1700, clock_rate=STORY_CLOCK_RATE)
