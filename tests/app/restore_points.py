"""Saves that come back where they were made, in a new run of the program, and a new game that
starts its story afresh.

    restore_points.py PROGRAM SHOTS_FOLDER

For each scene of the sample game in turn: the game is started straight at the scene (the preview
start), read on to one of its pages (past what changes the screen on the way: pictures put on it
by the screen commands and by an expression sequence, standing and animated characters with their
faces, the message window's face, a twist of the screen, the choices and the investigation's
screens), and quick-saved there from the message window's bar; the program ends. A new run starts
at another scene, whose first page is quick-loaded away: the saved page comes back (its
read-already id, as the game reports it) and shows what it showed when it was saved. In the choice
scene the loaded game then goes back one choice from the page's menu, and comes to the choice
before, not to the same one again. The new game's hill, a page without the message window, is
saved through the settings of the window's menu and loaded through the load screen.

Then the investigation chapter, started straight, sets its story's flags and is quick-saved; its
notebook's title tab leads to the title, whose new game goes on to the first scene. The flag file
the new game saves there holds none of the chapter's story flags, and keeps what every game
shares: the flags from 1000 up, the save directory and the values that tell which saves exist. Its
save data holds none of the chapter's records.

Each run of the program has a folder of its own for its record and output, in the test's work
folder; all share one new save folder there. It waits only for what the game reports (and, for a
save to land, for its files). The screenshots of the saved and loaded pages (PNG) are kept in
SHOTS_FOLDER.
"""
import os
import sys
import time

import frame_record
import play_saves
import save_files
from game_driver import STORY_CLOCK_RATE, changed_share, fail, run_test, until

PROBES = {
    # The bar's quick save and quick load buttons (lit blue under the pointer).
    'quick_save': (692, 688), 'quick_load': (740, 688),
    # The choice menus' plates, left of their texts: the first menu's first and second answers,
    # the second menu's first, and its plate that asks where to; the menu that asks where to
    # takes the first menu's place, its last plate lower.
    'first_answer': (330, 160), 'second_answer': (330, 250), 'second_first': (330, 100),
    'second_where': (330, 380), 'where_last': (330, 330),
    # The investigation: the action choice's first card, the study's window (lit under the
    # pointer while the study is explored).
    'card': (500, 250), 'study_window': (200, 180),
    # The notebook's title tab, and the frame of the game's own boxes.
    'title_tab': (1130, 690), 'box': (650, 320),
    # The settings page's switch of character-wise display (gold once the page has faded in); the
    # hill's sky, the figure's coat in the middle and the window of text right of its text.
    'charwise': (522, 160), 'hill_sky': (100, 100), 'hill_middle': (640, 360), 'hill_window': (1000, 690),
    # The bar's load button, the save and load screens, their cards and the game's boxes.
    **play_saves.PROBES,
}
QUICK_SAVE = (709, 700)
QUICK_LOAD = (757, 700)
# Over the story's picture, where nothing lights or tells its name.
OVER_THE_PICTURE = (640, 100)
# How long a loaded page is looked at for the saved page's picture: characters on it sway and blink,
# and a busy machine's picture may come at another moment of that than the saved one did.
LIKE_THE_SAVED_SECONDS = 30
PAGE = (640, 300)


def lit(probe):
    """A button of the bar lit under the pointer: blue over whatever the scene shows behind it."""
    return f'{probe}[2] > 105 and {probe}[2] > {probe}[0] + 20'


def plates(*probes):
    """A menu settled: its plates dark blue where the picture behind them is lighter."""
    return ' and '.join(f'{probe}[0] < 0x24' for probe in probes)


def plate_lit(probe):
    """A menu's plate lit under the pointer: the menu reads its input (once its auto save is made)."""
    return f'near({probe}, (47, 72, 127), 8)'


# --- Reaching a page -----------------------------------------------------------------------------

def read_on(p, page, target):
    """Clicks on each page until page `target` waits whole."""
    while page != target:
        p.mark()
        p.click(*PAGE)
        page = p.page()
    return page


def second_answer_of_the_first_choice(p, page, target):
    """The first menu, opened from its page, and its second answer: the voiced page after it."""
    p.mark()
    p.click(*PAGE)
    p.frame(plates('first_answer'), 'the first menu settled')
    p.point_and_click(640, 247, "the first menu's second answer", plate_lit('second_answer'))
    return p.page()


def key_found(p, page, target):
    """From the chapter's first page: the action choice, the study explored, the key on its floor."""
    p.mark()
    p.click(640, 620)
    p.frame('near(card, (38, 52, 89), 6)', 'the action choice')
    p.point_and_click(*PROBES['card'], 'the action choice taking clicks, its first card', 'card[2] > 170')
    # The exploration takes clicks once it lights what the pointer is over.
    p.point_at(200, 180, "the study's window", 'study_window[0] > 90')
    p.mark()
    p.click(157, 563)
    return p.page()


def back_one_choice(p):
    """On the second choice's page: its menu's plate that asks where to, then back one choice.
    Returns the page that comes."""
    p.mark()
    p.click(*PAGE)
    p.frame(plates('second_first', 'second_where'), 'the second menu settled')
    p.point_and_click(640, 375, "the second menu's plate that asks where to", plate_lit('second_where'))
    p.frame(plates('first_answer', 'where_last'), 'the menu that asks where to settled')
    p.point_and_click(640, 155, 'back one choice', plate_lit('first_answer'))
    return p.page()


# The new game's hill waits for the player without the message window: no bar. The window's menu
# opens the settings (offered once the title has been shown), whose save tab opens the save screen.
SETTINGS_ITEM = (294, -11)  # 環境設定 on the window's menu, above the game's picture
SAVE_TAB = (245, 698)
HILL_TEXT_SHOWN = ('near(hill_sky, (66, 64, 97), 8) and near(hill_middle, (80, 100, 155), 8) and '
                   'near(hill_window, (35, 44, 50), 8)')


def hill_waits(p):
    """The hill's wait for the player, and its picture with its window of text: drawn before the
    wait begins or just after it. The waits after look on from that picture."""
    start = p.since
    if p.page() is not None:
        fail('the hill is a page of the message window')
    shown = frame_record.wait_frame(p.record, start, frame_record.expression_test(HILL_TEXT_SHOWN),
                                    "the hill's window of text")
    p.seen = shown.index
    p.since = max(p.since, shown.index)


# Each scene: its preview start, the page saved at, and how the page is reached from the scene's
# first page.
SCENES = [
    ('message', 'message_scene.mes:message_scene', 102, read_on),
    ('sequence', 'sequence_scene.mes:sequence_scene', 301, read_on),
    ('emote', 'emote_scene.mes:emote_scene', 407, read_on),
    ('stage', 'stage_scene.mes:stage_scene', 502, read_on),
    ('effects', 'effects_scene.mes:effects_scene', 612, read_on),
    ('choice', 'choice_scene.mes:choice_scene', 201, second_answer_of_the_first_choice),
    ('investigation', 'investigation_scene.mes:investigation_scene', 719, key_found),
]
# The picture compared between the saved page and the loaded one: the screen and the window's
# text, above the click prompt and the bar (the pointer rests there, on a lit button).
COMPARED = (0, 0, 1280, 620)


class SaveRuns:
    """The runs of the program that share the test's save folder."""

    def __init__(self, run, program, shots):
        self.run, self.program, self.shots = run, program, shots
        self.data = run.folder('data')
        self.save = os.path.join(self.data, save_files.SAVE_FOLDER)
        self.failures = []

    def start(self, name, scene):
        """The program started at the scene (its preview start), or from its start when None."""
        arguments = ['--scene', scene] if scene else []
        return self.run.start(self.program, *arguments, probes=PROBES, folder=self.run.folder(name), data=self.data,
                              shots=self.shots)

    def judge(self, what, ok, seen):
        print(f'{what}: {"yes" if ok else "NO"} ({seen})')
        if not ok:
            self.failures.append(what)

    def end(self, p):
        try:
            p.end()
        except SystemExit as failed:
            self.failures.append(str(failed))

    def quick_save(self, p):
        """The bar's quick save, once it lights under the pointer; returns once slot 100's flag file
        is the new one (the save has landed: a later start completes what it left)."""
        flags = os.path.join(self.save, 'FLAG101')
        before = open(flags, 'rb').read() if os.path.exists(flags) else None
        p.point_and_click(*QUICK_SAVE, "the bar's quick save", lit('quick_save'))
        self.wait_for_new_file('FLAG101', before)

    def save_and_load(self, index):
        name, scene, target, reach = SCENES[index]
        p = self.start(f'{name}_save', scene)
        page = reach(p, p.page(), target)
        if page != target:
            fail(f'the {name} scene came to page {page}, not {target}')
        saved = p.shot(f'{name}_saved_{page}')
        self.quick_save(p)
        self.end(p)

        # A new run, at the scene before (the last scene before the first), loads it.
        other_name, other_scene, _, _ = SCENES[index - 1]
        p = self.start(f'{name}_load', other_scene)
        first = p.page()
        print(f'the {other_name} scene started at page {first}')
        p.point_and_click(*QUICK_LOAD, "the bar's quick load", lit('quick_load'))
        loaded = p.page()
        self.judge(f'the {name} scene loaded at the page it was saved at ({target})', loaded == target,
                   f'page {loaded}')
        # The pointer leaves the bar once the load is done: left on the button, it brings the
        # button's help line over the page. (Moved before the click is read, it would take the
        # click with it: a press is placed where the pointer is when it is read.)
        p.hover(*OVER_THE_PICTURE)
        self.judge_like_saved(f'the loaded {name} page', p, f'{name}_loaded_{loaded}', saved)
        if name == 'choice':
            back = back_one_choice(p)
            self.judge('back one choice from the loaded choice: the first choice\'s page (200)', back == 200,
                       f'page {back}')
        self.end(p)

    def judge_like_saved(self, what, p, name, saved):
        """Whether the loaded page shows what the saved one showed (less than a hundredth of the
        picture differs): pictures of it are taken until one does, for a while."""
        deadline = time.monotonic() + LIKE_THE_SAVED_SECONDS
        while True:
            changed = changed_share(saved, p.shot(name), COMPARED)
            if changed < 0.01 or time.monotonic() > deadline:
                break
        self.judge(f'{what} shows what the saved one showed', changed < 0.01,
                   f'{changed:.4f} of the picture differs')

    def wait_for_new_file(self, name, before):
        """Until the save folder's file `name` is there and not `before` (a save has landed)."""
        path = os.path.join(self.save, name)
        until(lambda: os.path.exists(path) and open(path, 'rb').read() != before, f'the save to land ({name})')

    def hill(self):
        """The title's new game: the hill, saved through the settings' save tab into the first card
        with an empty note. A new run at a scene loads the card through the bar's load button."""
        p = self.start('hill_save', None)
        p.until_menu('title', lambda: p.key('Escape'))
        p.mark()
        p.click(245, 704)  # new game
        hill_waits(p)
        saved = p.shot('hill_saved')
        card_flags = os.path.join(self.save, 'FLAG001')
        before = open(card_flags, 'rb').read() if os.path.exists(card_flags) else None
        p.mark()
        p.click(*SETTINGS_ITEM)
        p.frame('near(charwise, (0xCB, 0xA2, 0x57), 2)', 'the settings')
        p.noted('screen-ready')
        p.mark()
        p.click(*SAVE_TAB)
        p.frame(play_saves.SAVE_SCREEN, 'the save screen')
        p.noted('screen-ready')
        p.point_and_click(*play_saves.FIRST_CARD, 'the first card', play_saves.FIRST_CARD_LIT)
        p.frame(play_saves.NOTE_BOX, "the card's note box")
        p.point_and_click(*play_saves.NOTE_YES, "the note box's yes", play_saves.NOTE_YES_LIT)
        self.wait_for_new_file('FLAG001', before)
        self.end(p)

        p = self.start('hill_load', SCENES[3][1])
        p.page()
        p.point_and_click(*play_saves.LOAD_BUTTON, "the bar's load button", play_saves.BAR_LOAD_LIT)
        p.frame(play_saves.LOAD_SCREEN, 'the load screen')
        p.noted('screen-ready')
        p.point_and_click(*play_saves.FIRST_CARD, 'the first card', play_saves.FIRST_CARD_LIT)
        p.frame(play_saves.QUESTION_BOX, "the game's box asking whether to load")
        p.point_and_click(*play_saves.BOX_YES, "the box's yes", play_saves.BOX_YES_LIT)
        hill_waits(p)
        self.judge_like_saved('the loaded hill', p, 'hill_loaded', saved)
        self.end(p)

    def new_game(self):
        """The chapter's story flags set, the notebook's title tab to the title, a new game: the
        flag file it saves on the way (DEMO_SLOT, 130) holds none of them."""
        p = self.start('new_game', 'investigation_scene.mes:investigation_scene')
        if p.page() != 700:
            fail("the investigation chapter did not start at its first page")
        # A save made in this game: its store holds the save directory as flag file 0 does.
        self.quick_save(p)
        p.mark()
        p.click(1141, 700)  # the bar's notebook button
        p.point_at(1153, 698, "the notebook's title tab", 'title_tab[2] > 150')
        p.mark()
        p.click(1153, 698)
        p.frame('near(box, (0x1E, 0x2A, 0x48))', 'the box asking to return to the title')
        p.noted('screen-ready')
        p.click(541, 320)
        p.until_menu('title', lambda: p.key('Escape'))
        p.click(245, 704)  # new game: the hill, waiting for the player
        if p.page() is not None:
            fail('the new game did not begin on the hill')
        p.mark()
        p.click(*PAGE)  # saved to slot 130 and loaded straight back, then waiting again
        if p.page() is not None:
            fail('the new game did not go on after its save')
        self.end(p)
        story = save_files.flag_file(os.path.join(self.save, 'FLAG130'))
        system = save_files.flag_file(os.path.join(self.save, 'FLAG000'))
        chapter = {'the study entry (900)': 900, 'the actions offered (10)': 10, 'the rooms open (14)': 14,
                   'the study visited (810)': 810, 'the notebook held (231)': 231,
                   'the notebook opened (899)': 899}
        for what, flag in chapter.items():
            self.judge(f'the new game holds none of the chapter\'s {what}', story['bytes'][flag] == 0,
                       f'byte flag {flag} is {story["bytes"][flag]}')
        values = [v[1] for v in story['values']]
        self.judge('the new game keeps the shared flags (the study entry, 1900)', story['bytes'][1900] == 3,
                   f'byte flag 1900 is {story["bytes"][1900]}')
        self.judge('the new game keeps the save directory', story['raw'][:5693] == system['raw'][:5693] and
                   any(story['raw'][:5693]), 'raw bytes 0-5692 against flag file 0')
        self.judge('the new game keeps the values that tell which saves exist',
                   values[53] == values[56] == values[57] == 1,
                   f'values 53, 56, 57: {values[53]}, {values[56]}, {values[57]}')
        records = save_files.save_data_records(os.path.join(self.save, 'SaveData130.dat'))
        groups = {group for group, _, _ in records}
        self.judge("the new game's save data holds none of the chapter's (its screen, group 3)", 3 not in groups,
                   f'groups {sorted(groups)}')


def play(run):
    runs = SaveRuns(run, sys.argv[1], sys.argv[2])
    for index in range(len(SCENES)):
        runs.save_and_load(index)
    runs.hill()
    runs.new_game()
    if runs.failures:
        fail('failed: ' + '; '.join(runs.failures))
    print('every scene came back at its saved page with its picture; the choice went back one; '
          'the new game began afresh')


# A limit short of the test's own time-out, so that a run that hangs still ends its games and says so.
run_test(play, limit=1100, clock_rate=STORY_CLOCK_RATE)
