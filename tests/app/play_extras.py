"""The extras and the investigation notebook in the sample game's play-through, as a player uses
them. After the staff roll the title's extras menu opens every screen it offers, each left by its
own return: the CG gallery with the CG the last scene showed, its viewer's grid and the CG full
screen (left by the right button); the scene replay, where the last scene is chosen, played again
(its picture and its message, as in the story) and gives the scene replay back; the music room,
where the last track is played (its row lit) and stopped; the heroine viewer; and the notebook, as
the title offers it, with the entry the story grew. In the investigation chapter the notebook is
opened as a player opens it: from the message window on the chapter's first page, and from the
investigation screen while the study is explored, its page grown by a stage and scrolled both
ways; each time leaving gives the chapter back as it was.

Every click on a screen that has just opened first points at the item and waits for the frame in
which it lights: a screen reads the pointer only once its opening is over, and a click that comes
before is lost.
"""
import frame_record
from frame_record import expression_test
from game_window import read_xwd, white_pixels

# Game points whose colours each frame carries (merged into the play-through's PROBES).
PROBES = {
    # The title's extras item, and in its extras menu each item's plate, left of its caption.
    'ex_title_extras_item': (805, 670), 'ex_cg_item': (198, 670), 'ex_scene_item': (345, 670),
    'ex_heroine_item': (730, 670), 'ex_notebook_item': (925, 670),
    # The CG gallery: its first two cells; the viewer's two variants (a grid of two, centred); the
    # CG's sky low over the roofs and high up, full screen; the return button, which
    # the scene replay and the music room have at the same place.
    'ex_cell0': (300, 190), 'ex_cell1': (535, 184), 'ex_variant0': (430, 316), 'ex_variant1': (669, 316),
    'ex_band': (495, 330), 'ex_margin': (100, 100), 'ex_return': (1230, 680),
    # The row where a test card wrote a picture's file name (the last scene's old CG 0 said
    # "hg010000_00.akb" across it): in the event picture it is one stretch of evening sky.
    **{f'ex_name_row{k}': (x, 348) for k, x in enumerate((520, 580, 700, 760))},
    # The scene replay's own section panel (a dark button in the music room) and its music button
    # (the music room's lit panel there); the eight scenes' cells, where a locked one shows its
    # lock's ground; the last scene's cell's edge; the message window's panel below its text.
    'ex_side': (30, 330), 'ex_music': (60, 509),
    **{f'ex_scene{cell}': (344 + 290 * (cell % 3), 180 + 157 * (cell // 3)) for cell in range(8)},
    'ex_last_cell_edge': (616, 550), 'ex_panel': (100, 650),
    # The music room: the list's last row, the scroll thumb's grip at the head and at the foot of
    # its groove, the scroll-down button's plate.
    'ex_last_row': (301, 594), 'ex_thumb_head': (1087, 151), 'ex_thumb_foot': (1087, 597),
    'ex_scroll_down': (1070, 640),
    # The heroine viewer: her coat below her collar, the first costume button, the return button.
    'ex_coat': (640, 470), 'ex_costume0': (20, 40), 'ex_heroine_return': (1180, 670),
    # The notebook: the first two list rows (their right ends, away from the titles) and the first
    # row's unread dot; the title's left end; the page view high, in the middle and low (the first
    # entry's first stage down to row 276, its second from there); the new stage's mark at the
    # page's left edge; the scroll bar's track near its top and its bottom; the unlock-all button;
    # the leave button's plate and the scroll-up button's. The first entry's page once the case is
    # closed has a third stage from row 638, and at its end the view shows the new stage's mark
    # lower.
    'ex_nb_row0': (300, 152), 'ex_nb_dot0': (35, 152), 'ex_nb_row1': (300, 184), 'ex_nb_title': (493, 73),
    'ex_nb_high': (1085, 200), 'ex_nb_middle': (1085, 380), 'ex_nb_low': (1085, 560), 'ex_nb_mark': (392, 445),
    'ex_nb_mark_at_end': (392, 371),
    'ex_nb_thumb_top': (1235, 145), 'ex_nb_thumb_bottom': (1235, 600), 'ex_nb_unlock': (1205, 36),
    'ex_nb_leave': (250, 640), 'ex_nb_scroll_up': (1222, 80),
    # The notebook's bare background where the settings screen writes its title and the load
    # screen shows its newest card: nothing of the screen before may stand there.
    'ex_nb_bare_left': (41, 50), 'ex_nb_bare_right': (800, 60),
    # The chapter: the message window's bar right of its text, the notebook buttons of the bar
    # and of the investigation screen's, a bookshelf of the study and the study's window.
    'ex_window_bar': (1000, 690), 'ex_window_notebook': (1126, 690), 'ex_study_notebook': (470, 690),
    'ex_shelf': (460, 300), 'ex_study_window': (200, 180),
}

# --- The extras ---------------------------------------------------------------------------------

EXTRAS_ITEMS = {'gallery': (244, 683, 'ex_cg_item'), 'scene replay': (411, 683, 'ex_scene_item'),
                'heroine viewer': (801, 683, 'ex_heroine_item'), 'notebook': (967, 683, 'ex_notebook_item')}
ITEM_LIT = (91, 78, 156)
ITEM_PLAIN = (40, 44, 96)
# The command numbers the screens report their result under.
GALLERY_COMMAND, SCENE_REPLAY_COMMAND, HEROINE_COMMAND = 30, 31, 33
LAST_SCENE_NUMBER = 7

# The gallery: the CG the last scene showed (the town seen from the hill at dusk: its thumbnail's
# sky) in the first cell, the second locked; pointed at, a cell lights. The viewer's grid holds the
# seen variant and a locked one.
CG_SEEN_CELL = (78, 71, 104)
CG_SEEN_VARIANT = (76, 70, 104)
LOCKED = (26, 37, 64)
GALLERY = f'near(ex_cell0, {CG_SEEN_CELL}, 8) and near(ex_cell1, {LOCKED}, 8)'
# The pointed cell's pale blue veil raises the sky's blue from 104 to about 137.
FIRST_CELL_LIT = 'ex_cell0[2] > 125'
# Whole, not on its way back from the CG full screen (which fades out over it).
VIEWER = f'near(ex_variant0, {CG_SEEN_VARIANT}, 4) and near(ex_variant1, {LOCKED}, 4)'
VARIANT_LIT = 'ex_variant0[2] > 125'
# The CG itself: its evening sky low over the roofs and high up, the whole screen drawn; where a
# card wrote its file name, sky alone.
CG_LOW_SKY = (133, 102, 107)
CG_HIGH_SKY = (70, 67, 103)
NO_NAME = ' and '.join(f'near(ex_name_row{k}, (138, 104, 107), 4)' for k in range(4))
CG_FULL_SCREEN = (f'near(ex_band, {CG_LOW_SKY}, 8) and near(ex_margin, {CG_HIGH_SKY}, 4) '
                  f'and near(ex_variant1, (129, 99, 106), 4) and {NO_NAME}')
# The return button of the gallery, of the viewer's grid, of the scene replay and of the music room,
# lit under the pointer.
RETURN_LIT = 'ex_return[2] > 110'

# The scene replay, its panel lit beside the music button, and the other way round in the music
# room, each faded in whole. Every scene of the story played through counts as seen: no cell shows
# its lock.
PANEL_BUTTON = (39, 53, 90)
SCENE_REPLAY = f'near(ex_side, (222, 187, 117), 6) and near(ex_music, {PANEL_BUTTON}, 6)'
MUSIC_ROOM = f'near(ex_music, (209, 176, 113), 6) and near(ex_side, {PANEL_BUTTON}, 6)'
EVERY_SCENE_SEEN = ' and '.join(f'not near(ex_scene{cell}, {LOCKED}, 10)' for cell in range(8))
LAST_CELL_LIT = 'near(ex_last_cell_edge, (156, 192, 255), 8)'
MUSIC_BUTTON_LIT = 'ex_music[2] > 150'
# The last scene as the story shows it: the CG's sky with no name written across it, the message
# window's dark veil over its hill with its message in light text.
LAST_SCENE = (f'near(ex_band, {CG_LOW_SKY}, 4) and near(ex_margin, {CG_HIGH_SKY}, 4) and {NO_NAME} '
              f'and near(ex_panel, (33, 38, 46), 6)')
MESSAGE_TEXT = (64, 520, 700, 600)
# Where the replayed scene is clicked on to end it: over no cell of the scene replay that comes back.
OVER_NO_CELL = (1000, 100)

# The music room's list scrolled to its end: the last track (heard in the last scene) open, its
# row pointed at (blue), pressed or playing (gold), or at rest.
SCROLL_DOWN_LIT = 'ex_scroll_down[2] > 150'
LIST_AT_END = 'min(ex_thumb_foot) > 100 and max(ex_thumb_head) < 90'
HEARD_ROW = (28, 39, 67)
ROW_POINTED = 'ex_last_row[2] > ex_last_row[0] + 60'
ROW_GOLD = 'ex_last_row[0] > ex_last_row[2] + 60'
LAST_ROW = (700, 594)
AWAY = (1150, 400)  # beside the list, over nothing

# The heroine in her blue coat with her first costume chosen.
HEROINE = ('ex_coat[2] > ex_coat[0] + 60 and ex_coat[2] > ex_coat[1] + 40 and ex_costume0[0] > 180 and '
           'ex_costume0[1] > 130')
HEROINE_RETURN_LIT = 'ex_heroine_return[2] > 150'


def waiting_on(p, expression, what):
    """A script's own wait for a click, with the picture for which the expression holds: the wait
    is reported before or after the frame that completes the picture (the message window comes up
    about when the wait begins), so both are looked for from the same line; the waits go on after
    both."""
    start = p.since
    shown = p.frame(expression, what)
    waiting = frame_record.wait_noted(p.record, start, 'input-wait')
    p.since = max(shown.index, waiting.index + 1)


def moved_until(p, action, expression, what, most=80):
    """`action` (a turn of the wheel, a click on a scroll button) again and again, each time once
    the page has moved (a frame shows it), until the picture passes the expression: one step at a
    time, so that no turn of the wheel comes while the screen has another to take."""
    test = expression_test(expression)
    for _ in range(most):
        if test(frame_record.record(p.record).newest_frame()):
            break
        p.mark()
        moved_from = p.since
        action()
        p.frame(lambda frame: frame.index > moved_from, f'{what}: a step')
    p.frame(expression, what)


def wheel_down(p, x, y):
    """A turn of the wheel towards the player over a point."""
    return lambda: p.click(x, y, button=5)


def open_extras_item(p, name):
    """An item of the title's extras menu chosen, once it lights under the pointer."""
    x, y, probe = EXTRAS_ITEMS[name]
    p.point_and_click(x, y, f"the extras menu's {name} item", f'near({probe}, {ITEM_LIT}, 10)')


def returned(p, command):
    """A screen left by its return: it gives the script -1, and the extras menu comes back."""
    p.screen_result(command, -1)
    p.until_menu('extras')


def extras(p):
    """At the title after the staff roll (its items shown, the record marked): the extras menu and
    each of its screens, left by its own return. Ends at the extras menu, shown, the record marked.
    """
    p.point_at(834, 683, "the title's extras item", f'near(ex_title_extras_item, {ITEM_LIT}, 10)')
    p.click(834, 683)
    p.until_menu('extras')
    gallery(p)
    scene_replay_and_music_room(p)
    heroine_viewer(p)
    notebook_from_the_title(p)
    # Its items came in bouncing each time a screen gave it back; the notebook, over it, left it
    # at rest.
    p.shot('extras_menu')


def gallery(p):
    """The CG gallery with the CG seen in the last scene, its viewer's grid and the CG full screen;
    cancel (the right button) goes back from the CG to the grid, the viewer's return to the gallery
    and the gallery's to the extras menu."""
    open_extras_item(p, 'gallery')
    p.frame(GALLERY, 'the CG gallery with the CG seen')
    p.shot('cg_gallery')
    p.point_and_click(390, 230, "the seen CG's cell", FIRST_CELL_LIT)
    p.frame(VIEWER, "the viewer's grid, the seen variant and the other locked")
    p.shot('cg_viewer')
    p.point_and_click(520, 360, 'the seen variant', VARIANT_LIT)
    p.frame(CG_FULL_SCREEN, 'the CG full screen')
    p.shot('cg_full_screen')
    p.mark()
    p.click(640, 360, button=3)
    p.frame(VIEWER, "the viewer's grid again")
    p.point_and_click(1230, 690, "the viewer's return", RETURN_LIT)
    p.frame(GALLERY, 'the gallery again')
    # The pointer stays on the gallery's return, which stands where the viewer's did.
    p.point_and_click(1230, 680, "the gallery's return", RETURN_LIT)
    returned(p, GALLERY_COMMAND)


def scene_replay_and_music_room(p):
    """The scene replay with every scene seen: the last scene chosen is played again, its picture
    and its message as the story showed them, and at its end the scene replay comes back. Its music
    button leads to the music room, whose list scrolled to its end shows the last track heard:
    played, its row lit, and stopped. The room's return leads to the extras menu."""
    open_extras_item(p, 'scene replay')
    p.frame(SCENE_REPLAY, 'the scene replay')
    p.check('every scene of the story seen in the scene replay', EVERY_SCENE_SEEN)
    p.shot('scene_replay')
    p.point_and_click(745, 560, "the last scene's cell", LAST_CELL_LIT)
    p.screen_result(SCENE_REPLAY_COMMAND, LAST_SCENE_NUMBER)
    waiting_on(p, LAST_SCENE, 'the last scene replayed, waiting for a click')
    text = white_pixels(read_xwd(p.shot('scene_replayed')), *MESSAGE_TEXT)
    p.judge('the replayed message in light text', text >= 300, f'{text} light pixels')
    p.mark()
    p.click(*OVER_NO_CELL)
    p.frame(f'{SCENE_REPLAY} and not near(ex_scene{LAST_SCENE_NUMBER}, {LOCKED}, 10)',
            'the scene replay after the replayed scene')
    p.shot('scene_replay_after_the_scene')

    p.point_and_click(143, 561, "the scene replay's music button", MUSIC_BUTTON_LIT)
    p.frame(MUSIC_ROOM, 'the music room')
    p.shot('music_room')
    # The wheel, once the room lights its scroll-down button under the pointer.
    p.point_at(1087, 651, "the list's scroll-down button", SCROLL_DOWN_LIT)
    moved_until(p, wheel_down(p, 1087, 651), LIST_AT_END, 'the list scrolled to its end by the wheel')
    p.check('the last track heard', f'{MUSIC_ROOM} and near(ex_last_row, {HEARD_ROW}, 6)')
    # Chosen, the track plays: its row shows its pressed look, the pointed one as the list is drawn
    # again, and once the pointer has gone the look of the track playing; chosen again, it stops.
    for look, shot in (('playing', 'music_room_playing'), ('stopped', 'music_room_stopped')):
        p.point_and_click(*LAST_ROW, 'the last track', ROW_POINTED)
        p.frame(ROW_GOLD, 'the last track pressed')
        p.frame(ROW_POINTED, 'the last track pointed at again')
        p.mark()
        p.hover(*AWAY)
        p.frame(ROW_GOLD if look == 'playing' else f'near(ex_last_row, {HEARD_ROW}, 6)', f'the last track {look}')
        p.shot(shot)
    p.point_and_click(1230, 680, "the music room's return", RETURN_LIT)
    returned(p, SCENE_REPLAY_COMMAND)


def heroine_viewer(p):
    """The heroine viewer, the heroine met in the story standing in her first costume; its return
    leads to the extras menu."""
    open_extras_item(p, 'heroine viewer')
    p.frame(HEROINE, 'the heroine viewer with the heroine in her first costume')
    p.shot('heroine_viewer')
    p.point_and_click(1210, 688, "the heroine viewer's return", HEROINE_RETURN_LIT)
    returned(p, HEROINE_COMMAND)


# --- The notebook -------------------------------------------------------------------------------

# Its pieces, as its sheets draw them over its background.
UNREAD_ROW = 'near(ex_nb_row0, (42, 52, 82), 10) and ex_nb_dot0[0] > 200 and ex_nb_dot0[2] < 170'
SHOWN_ROW = 'near(ex_nb_row0, (190, 147, 67), 8)'
LOCKED_ROW = 'near(ex_nb_row1, (28, 31, 44), 10)'
FIRST_STAGE = (233, 223, 196)
SECOND_STAGE = (216, 228, 208)
FIRST_STAGE_HIGH = f'near(ex_nb_high, {FIRST_STAGE}, 6)'
SECOND_STAGE_LOW = f'near(ex_nb_low, {SECOND_STAGE}, 6)'
NOTHING_LOW = f'not near(ex_nb_low, {FIRST_STAGE}, 30) and not near(ex_nb_low, {SECOND_STAGE}, 30)'
TITLED = 'ex_nb_title[2] > 120'
NEW_STAGE_MARKED = 'near(ex_nb_mark, (208, 64, 48), 16)'
THUMB_AT_TOP = 'ex_nb_thumb_top[2] > 150 and ex_nb_thumb_bottom[2] < 90'
THUMB_AT_BOTTOM = 'ex_nb_thumb_bottom[2] > 150 and ex_nb_thumb_top[2] < 90'
UNLOCK_OFFERED = 'ex_nb_unlock[2] > 120'
LEAVE_LIT = 'ex_nb_leave[2] > 150'
SCROLL_UP_LIT = 'ex_nb_scroll_up[2] > 150'
ALONE = 'near(ex_nb_bare_left, (31, 42, 68), 8) and near(ex_nb_bare_right, (31, 41, 68), 8)'
THIRD_STAGE = (214, 221, 235)
LEAVE = (250, 640)
FIRST_ROW = (160, 152)
SCROLL_UP = (1235, 92)
# The chapter: the study behind the page, the message window with its bar; the investigation
# screen's bar; their notebook buttons lit under the pointer; the study's window lit.
CHAPTER = 'near(ex_shelf, (94, 59, 35), 6)'
PAGE_SHOWN = f'{CHAPTER} and near(ex_window_bar, (23, 22, 30), 6)'
WINDOW_NOTEBOOK_LIT = 'ex_window_notebook[2] > 90'
STUDY_BAR = 'near(ex_study_notebook, (37, 50, 84), 8)'
STUDY_NOTEBOOK_LIT = 'ex_study_notebook[2] > 150'
STUDY_WINDOW_LIT = 'ex_study_window[0] > 90'
# The message window where the page's text stands, clear of the help box its bar shows.
PAGE_TEXT = (40, 560, 1030, 680)


def open_first_entry(p):
    """The list's first entry opened, once the notebook has opened and lights its leave button
    under the pointer (the list's rows do not light)."""
    p.point_at(*LEAVE, "the notebook's leave button", LEAVE_LIT)
    p.mark()
    p.click(*FIRST_ROW)


def leave_notebook(p):
    """The notebook left by its leave button, once it lights under the pointer."""
    p.point_and_click(*LEAVE, "the notebook's leave button", LEAVE_LIT)


def notebook_in_the_chapter(p, page):
    """On the investigation chapter's first page (whole and waiting): the message window's notebook
    button opens the notebook, its first entry unlocked and unread, the second locked; opened, its
    page shows its first stage only. Leaving gives the chapter back on the same page, its text as
    before, waiting for a click as it was."""
    p.point_at(1141, 700, "the message window's notebook button", WINDOW_NOTEBOOK_LIT)
    before = p.shot(f'chapter_page_{page}')
    p.mark()
    p.click(1141, 700)
    p.frame(f'{UNREAD_ROW} and {LOCKED_ROW} and not ({TITLED}) and not ({UNLOCK_OFFERED}) and {ALONE}',
            "the notebook's list alone on its background, the first entry unread, no unlock-all inside a game")
    p.shot('notebook_in_the_chapter')
    open_first_entry(p)
    p.frame(f'{SHOWN_ROW} and {TITLED} and {FIRST_STAGE_HIGH} and {NOTHING_LOW}', "the first entry's first stage")
    p.shot('notebook_in_the_chapter_entry')
    leave_notebook(p)
    p.frame(PAGE_SHOWN, 'the chapter and its message window again')
    # The page takes clicks again once its window lights its buttons under the pointer.
    p.point_at(1141, 700, "the message window's notebook button again", WINDOW_NOTEBOOK_LIT)
    after = p.shot(f'chapter_page_{page}_after_the_notebook')
    text_before, text_after = (white_pixels(read_xwd(dump), *PAGE_TEXT) for dump in (before, after))
    same = text_before > 300 and abs(text_before - text_after) <= text_before // 50
    p.judge(f'the page {page} as it was', same, f'{text_before} light pixels of text before, {text_after} after')


def notebook_in_the_investigation(p):
    """In the study being explored, after the key was found: the investigation screen's notebook
    button opens the notebook, the first entry unread again; its page has grown by a stage, marked
    as new and taller than the view: the wheel scrolls it to its end and the scroll-up button back
    to its top. Leaving gives the study back, still being explored and taking clicks (its window
    lit under the pointer)."""
    p.point_and_click(486, 698, "the investigation screen's notebook button", STUDY_NOTEBOOK_LIT)
    p.frame(f'{UNREAD_ROW} and {LOCKED_ROW} and not ({TITLED}) and {ALONE}',
            "the notebook's list alone on its background, the entry unread again")
    p.shot('notebook_in_the_study')
    open_first_entry(p)
    p.frame(f'{SHOWN_ROW} and {TITLED} and {FIRST_STAGE_HIGH} and {SECOND_STAGE_LOW} and {NEW_STAGE_MARKED} and '
            f'{THUMB_AT_TOP}', "the entry's page grown by a stage")
    p.shot('notebook_in_the_study_entry')
    moved_until(p, wheel_down(p, 800, 400), THUMB_AT_BOTTOM, 'the page scrolled to its end by the wheel')
    p.check("the second stage at the page's end", f'near(ex_nb_middle, {SECOND_STAGE}, 6)')
    p.shot('notebook_in_the_study_scrolled')
    p.point_at(*SCROLL_UP, 'the scroll-up button', SCROLL_UP_LIT)
    moved_until(p, lambda: p.click(*SCROLL_UP), THUMB_AT_TOP, 'the page scrolled back to its top')
    p.check('the first stage and the mark again', f'near(ex_nb_middle, {FIRST_STAGE}, 6) and {NEW_STAGE_MARKED}')
    p.shot('notebook_in_the_study_scrolled_back')
    leave_notebook(p)
    p.frame(f'{CHAPTER} and {STUDY_BAR}', 'the study again')
    p.shot('study_after_the_notebook')
    p.point_at(200, 180, "the study's window", STUDY_WINDOW_LIT)


def notebook_from_the_title(p):
    """The extras menu's notebook: outside a game it reads the flags every save shares, so the
    first entry, grown again when the case was closed, stands unread in its list, and unlock-all is
    offered. Its page shows the stage the story reached: scrolled to its end by the wheel, the third
    stage with the new stage's mark. Leaving gives the extras menu back."""
    open_extras_item(p, 'notebook')
    p.frame(f'{UNREAD_ROW} and not ({TITLED}) and {UNLOCK_OFFERED} and {ALONE}', 'the notebook from the title')
    p.shot('notebook_from_the_title')
    open_first_entry(p)
    p.frame(f'{SHOWN_ROW} and {TITLED} and {FIRST_STAGE_HIGH} and {SECOND_STAGE_LOW} and {THUMB_AT_TOP}',
            "the entry's page from the title")
    p.shot('notebook_from_the_title_entry')
    moved_until(p, wheel_down(p, 800, 400), THUMB_AT_BOTTOM, 'the page scrolled to its end by the wheel')
    p.check("the third stage at the page's end, marked as new",
            f'near(ex_nb_middle, {THIRD_STAGE}, 6) and near(ex_nb_low, {THIRD_STAGE}, 6) and '
            'near(ex_nb_mark_at_end, (208, 64, 48), 16)')
    p.shot('notebook_from_the_title_end')
    leave_notebook(p)
    p.frame(' and '.join(f'near({probe}, {ITEM_PLAIN}, 8)' for _, _, probe in EXTRAS_ITEMS.values()),
            "the extras menu's items again")
    p.until_menu('extras')
