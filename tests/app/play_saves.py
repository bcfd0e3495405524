"""Saving and loading in the sample game's play-through, as a player uses them along the story.

- In the message scene, the passage that skips itself ends at the page that remembers (its second
  line is there only because the skipped passage set a flag). There the bar's save button opens the
  save screen; the third card is chosen and a note typed into its box, in ASCII and in Japanese;
  yes saves, and the card shows the page's picture as its thumbnail and the note. Back on the page
  (the return tab), the bar's load button, dim while nothing was saved, can be used. The bar's
  quick save then saves the same page, and the quick load, dim until then, can be used too.
- On the traveller's page after the key wait, the bar's quick load brings the page that remembers
  back.
- At the end of the expression sequence scene, the bar's load button opens the load screen: the
  third card shows the saved page's picture and note. Loaded, confirmed in the game's own box, it
  brings back the message scene at the page that remembers, with the flag the save holds.
- In the choice scene, on the last page, the load screen's page of auto saves shows the auto save
  the third menu made as it opened (its picture shows the menu); loaded, the story is back on the
  third choice's page, before its menu, where the second answer is taken this time.

Each hook is called with the page (its read-already id) whole and waiting for the click. A load
takes the story back over pages already read: they are revealed again as at first and wait for the click in the same way (a load switches read skip off, and the play-through
never turns it on), so the loop reads them on as before.
"""

import bind_keys
import frame_record
from game_window import read_xwd
from game_driver import changed_share, fail

# Game points whose colours each frame carries (merged into the play-through's PROBES).
PROBES = {
    # The message window's bar: a plain stretch of the save, load, quick save and quick load
    # buttons (lit blue under the pointer), and a stroke of the load's and the quick load's
    # captions (light while the button can be used, dim while not).
    'saves_bar_save': (596, 688), 'saves_bar_load': (644, 688),
    'saves_bar_quick_save': (692, 688), 'saves_bar_quick_load': (740, 688),
    'saves_load_caption': (660, 700), 'saves_quick_load_caption': (744, 704),
    # The page that remembers: a stroke of its second line; a stroke of the name line, where the
    # traveller's page names him; a stroke of the key wait line's last character. The sky's
    # corner and the sun on the hill.
    'saves_line': (579, 621), 'saves_name': (286, 541), 'saves_bell': (787, 355),
    'saves_sky': (100, 100), 'saves_sun': (1020, 340),
    # The save and load screens: the first card's empty picture (its colour once the screen has
    # faded in), the save and load tabs (gold on their own screen), the third card's plain stretch
    # (lit under the pointer), the sky's corner and the sun in its thumbnail, and the return tab.
    'saves_first_card': (120, 212), 'saves_save_tab': (230, 690), 'saves_load_tab': (290, 690),
    'saves_card': (250, 300), 'saves_thumb_sky': (41, 303), 'saves_thumb_sun': (179, 339),
    'saves_return': (1080, 690),
    # The note box's field at its right end, and the game's boxes: their frame beside the
    # question, and the yes button's plate in the note box and in the load question.
    'saves_field': (700, 328), 'saves_box': (378, 315), 'saves_note_yes': (505, 385),
    'saves_box_yes': (505, 305),
    # The load screen's tab of the auto saves' page, the first card's plate (lit under the
    # pointer) and, in its thumbnail, the left part of the menu's first plate.
    'saves_auto_tab': (1160, 630), 'saves_first_plate': (250, 170), 'saves_thumb_menu': (80, 181),
    # The third menu's first two plates, left of their texts.
    'saves_first_answer': (330, 160), 'saves_second_answer': (330, 250),
}

# The bar's buttons, the third card, the boxes' yes buttons, the return tab, the auto saves' tab.
SAVE_BUTTON = (613, 700)
LOAD_BUTTON = (661, 700)
QUICK_SAVE_BUTTON = (709, 700)
QUICK_LOAD_BUTTON = (757, 700)
THIRD_CARD = (300, 340)
FIRST_CARD = (300, 210)
NOTE_YES = (540, 400)
BOX_YES = (540, 320)
RETURN_TAB = (1092, 698)
AUTO_TAB = (1173, 643)
SECOND_ANSWER = (640, 243)
# Where a page is clicked on to go on (as the play-through clicks); the message window's text.
PAGE = (640, 300)
WINDOW_TEXT = (270, 530, 1120, 645)

# The pages: the page that remembers; the third choice's.
REMEMBERED_PAGE = 107
THIRD_CHOICE_PAGE = 202


def _bar_lit(probe):
    """A button of the bar lit under the pointer: the buttons let the picture behind show through,
    and lit they are blue above it, whatever the scene."""
    return f'{probe}[2] > 105 and {probe}[2] > {probe}[0] + 20'


# What the screens show. The bar's buttons lit; the load's and the quick load's captions light
# (usable) or dim.
BAR_SAVE_LIT = _bar_lit('saves_bar_save')
BAR_LOAD_LIT = _bar_lit('saves_bar_load')
BAR_QUICK_SAVE_LIT = _bar_lit('saves_bar_quick_save')
BAR_QUICK_LOAD_LIT = _bar_lit('saves_bar_quick_load')
LOAD_USABLE = 'min(saves_load_caption) > 200'
LOAD_UNUSABLE = 'max(saves_load_caption) < 160'
QUICK_LOAD_USABLE = 'min(saves_quick_load_caption) > 200'
QUICK_LOAD_UNUSABLE = 'max(saves_quick_load_caption) < 160'
# The page that remembers (its second line, no name) and the traveller's page (his name, one line);
# the key wait's line revealed to its end. The name stands on the window's upper edge, over the
# scene: without it the grass shows there, far from the name's white.
REMEMBERED = 'min(saves_line) > 200 and max(saves_name) < 160'
TRAVELLER = 'min(saves_name) > 200 and max(saves_line) < 100'
BELL_LINE_WHOLE = 'min(saves_bell) > 200'
# The screens faded in: the first card empty, the screen's own tab gold.
TAB_GOLD = '(217, 181, 108)'
EMPTY_CARD = '(31, 34, 42)'
SAVE_SCREEN = f'near(saves_first_card, {EMPTY_CARD}, 3) and near(saves_save_tab, {TAB_GOLD}, 6)'
LOAD_SCREEN = f'near(saves_load_tab, {TAB_GOLD}, 6)'
# A card lit under the pointer, on both screens.
CARD_LIT = '(53, 76, 125)'
THIRD_CARD_LIT = f'near(saves_card, {CARD_LIT}, 6)'
# The note box with its field; the game's question box; each shown whole (the screens flash
# white and fade as they open). Their yes buttons and the return tab lit under the pointer.
BOX_FRAME = 'near(saves_box, (30, 42, 72), 1)'
NOTE_BOX = f'near(saves_field, (42, 14, 20), 1) and {BOX_FRAME}'
QUESTION_BOX = f'{BOX_FRAME} and near(saves_box_yes, (71, 89, 143), 1)'
BUTTON_LIT = '(114, 136, 194)'
NOTE_YES_LIT = f'near(saves_note_yes, {BUTTON_LIT}, 6)'
BOX_YES_LIT = f'near(saves_box_yes, {BUTTON_LIT}, 6)'
RETURN_LIT = 'near(saves_return, (92, 123, 189), 6)'
# The auto saves: their tab lit under the pointer; the newest's card lit; a plate of the menu in
# its picture, darker than the sky there (the first card of the player's own saves is empty). The
# third menu settled (its plates dark blue over the picture) and its second answer lit.
AUTO_TAB_LIT = 'near(saves_auto_tab, (88, 100, 153), 8)'
FIRST_CARD_LIT = f'near(saves_first_plate, {CARD_LIT}, 6)'
MENU_IN_THUMBNAIL = 'near(saves_thumb_menu, (28, 37, 65), 8)'
THIRD_MENU = 'saves_first_answer[0] < 0x24 and saves_second_answer[0] < 0x24'
SECOND_ANSWER_LIT = 'near(saves_second_answer, (47, 72, 127), 8)'

# The note: ASCII, then Japanese, typed a character at a time as a player types it (no input
# method runs; the characters no key types get keys of their own first).
NOTE = 'Hill 港の見える丘'
# The note as the card writes it: orange strokes on the black plate of the third card.
NOTE_PLATE = (306, 340, 550, 400)

# The colours of the saved page as it was shown, for the load screen's thumbnail and the loaded
# page to be compared with.
_kept = {}


def thumbnail_of(colours):
    """The third card's thumbnail showing the page whose colours (sky and sun) are given."""
    return (f"near(saves_thumb_sky, {colours['saves_sky']}, 8) and "
            f"near(saves_thumb_sun, {colours['saves_sun']}, 12)")


def note_pixels(dump):
    """The pixels of the note's orange strokes on the third card's plate, in a window dump."""
    pixel = read_xwd(dump)
    left, top, right, bottom = NOTE_PLATE
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if pixel(x, y)[0] > 200 and 80 < pixel(x, y)[1] < 200 and pixel(x, y)[2] < 120)


def type_note(p, text):
    """The note typed a character at a time, each waited for in the box's field (the game reports
    the text its field holds); the frame after the last one shows the note whole."""
    bind_keys.main(text)
    for count in range(1, len(text) + 1):
        p.type(text[count - 1])
        if count < len(text):
            p.noted('note-text', text[:count])
    p.state('note-text', text)


def page_still_waiting(p, report):
    """Ends the run when the page reported at line `report` has been left: a click meant for an
    earlier page went on from it (the pointer lit on the bar shows that the game has read every
    click before)."""
    left = [e for e in frame_record.read(p.record, report) if isinstance(e, frame_record.State)
            and e.name == 'message-left']
    if left:
        fail(f'the page reported at line {report} was left (line {left[0].index}) before the player '
             'used the bar on it: a click meant for an earlier page went on from it')


def read_on_to_the_key_wait(p):
    """A click on the page that remembers: the key wait's line is revealed to its end, and waits
    for the click the loop gives it."""
    p.mark()
    p.click(*PAGE)
    p.frame(BELL_LINE_WHOLE, "the key wait's line revealed whole")
    p.shot('key_wait')


def save_with_a_note(p, page):
    """Called at the first page of the passage that skips itself (105). The player does not click:
    the passage goes on by itself to the page that remembers (107), which waits with its second
    line there; the bar's load button is dim (nothing saved). The bar's save button opens the save
    screen; the third card opens its note box, where the note is typed; yes saves it, and the card
    shows the page's picture and the note. The return tab gives the page back, the bar's load
    usable now. The bar's quick save: the quick load, dim until then, is usable. A click on the
    page reveals the key wait's line (the key wait reports nothing: its line is looked for).
    Returns with the key wait waiting for the loop's click, which brings the traveller's page
    (108); the loop finds no 106 or 107 in between."""
    report = p.noted('message-whole', str(REMEMBERED_PAGE)).index
    shown = p.frame(REMEMBERED, 'the page that remembers, with its second line')
    _kept['page'] = shown.colours
    p.check("the bar's load dim before anything is saved", LOAD_UNUSABLE)
    p.check("the bar's quick load dim before the quick save", QUICK_LOAD_UNUSABLE)
    p.point_at(*SAVE_BUTTON, "the bar's save button", BAR_SAVE_LIT)
    page_still_waiting(p, report)
    p.mark()
    p.click(*SAVE_BUTTON)
    p.frame(SAVE_SCREEN, 'the save screen')
    p.point_and_click(*THIRD_CARD, 'the third card', THIRD_CARD_LIT)
    p.frame(NOTE_BOX, "the third card's note box, its field open")
    type_note(p, NOTE)
    p.shot('save_screen_note_typed')
    p.point_and_click(*NOTE_YES, "the note box's yes", NOTE_YES_LIT)
    p.frame(f'{SAVE_SCREEN} and not ({NOTE_BOX}) and {thumbnail_of(shown.colours)}',
            "the third card with the page's picture")
    saved = p.shot('save_screen_saved')
    strokes = note_pixels(saved)
    p.judge('the third card shows its note', strokes > 150, f'{strokes} pixels of orange strokes')
    p.point_and_click(*RETURN_TAB, 'the return tab', RETURN_LIT)
    p.frame(f'{REMEMBERED} and {LOAD_USABLE}', "the page that remembers again, the bar's load usable")
    p.point_and_click(*QUICK_SAVE_BUTTON, "the bar's quick save", BAR_QUICK_SAVE_LIT)
    p.frame(QUICK_LOAD_USABLE, "the bar's quick load usable: the quick save made")
    p.shot('quick_save_made')
    read_on_to_the_key_wait(p)


def quick_load(p, page):
    """Called at the traveller's page after the key wait (108). The bar's quick load brings back
    the page that remembers (107), as it was quick-saved. A click on it reveals the key wait's line.
    Returns with the key wait waiting for the loop's click, which brings the traveller's page (108)
    again."""
    p.check("the traveller's page, his name over one line", TRAVELLER)
    p.point_and_click(*QUICK_LOAD_BUTTON, "the bar's quick load", BAR_QUICK_LOAD_LIT)
    p.state('message-whole', str(REMEMBERED_PAGE))
    p.check('the quick load brings back the page that remembers', REMEMBERED)
    p.shot('quick_loaded')
    read_on_to_the_key_wait(p)


def load_the_saved_card(p, page):
    """Called at the last page of the expression sequence scene (302). The bar's load button opens
    the load screen; the third card shows the saved page's picture and the note. The card, then yes
    in the game's box: the message scene again, at the page that remembers (107), its second line
    there from the flag the save holds. A click on it reveals the key wait's line. Returns with the
    key wait waiting for the loop's click; the loop then reads on again over pages already read
    (108, 300-302) to where it was."""
    saved_page = _kept['page']
    p.point_and_click(*LOAD_BUTTON, "the bar's load button", BAR_LOAD_LIT)
    p.frame(f'{LOAD_SCREEN} and {thumbnail_of(saved_page)}',
            "the load screen, the third card with the saved page's picture")
    shown = p.shot('load_screen_saved_card')
    strokes = note_pixels(shown)
    p.judge('the third card shows its note on the load screen', strokes > 150,
            f'{strokes} pixels of orange strokes')
    p.point_and_click(*THIRD_CARD, 'the third card', THIRD_CARD_LIT)
    p.frame(QUESTION_BOX, "the game's box asking whether to load")
    p.shot('load_question')
    p.point_and_click(*BOX_YES, "the box's yes", BOX_YES_LIT)
    p.state('message-whole', str(REMEMBERED_PAGE))
    p.check("the loaded game at the page that remembers, on the hill",
            f"{REMEMBERED} and near(saves_sky, {saved_page['saves_sky']}, 6) and "
            f"near(saves_sun, {saved_page['saves_sun']}, 6)")
    p.shot('loaded_page_that_remembers')
    read_on_to_the_key_wait(p)


def take_the_third_choice_back(p, page):
    """Called at the last page of the choice scene (203), before the play-through answers its menu.
    The page, with the answers chosen, is kept. The bar's load button opens the load screen; its
    tab of auto saves shows the newest first, made as the third menu opened (its picture shows the
    menu). That card, then yes in the game's box: the story is back on the third choice's page
    (202), before its menu. This time the menu's second answer is taken: the last page comes again
    with that answer in place of the first. Returns with the last page (203) waiting, for its menu
    to be answered (play_through.answer_choices)."""
    first_answers = p.shot('choice_203_first_answers')
    p.point_and_click(*LOAD_BUTTON, "the bar's load button", BAR_LOAD_LIT)
    p.frame(LOAD_SCREEN, 'the load screen')
    p.point_and_click(*AUTO_TAB, "the auto saves' tab", AUTO_TAB_LIT)
    p.frame(f'{LOAD_SCREEN} and {MENU_IN_THUMBNAIL}', "the auto saves, the newest showing the third menu")
    p.shot('load_screen_auto_saves')
    p.point_and_click(*FIRST_CARD, 'the newest auto save', FIRST_CARD_LIT)
    p.frame(QUESTION_BOX, "the game's box asking whether to load")
    p.point_and_click(*BOX_YES, "the box's yes", BOX_YES_LIT)
    loaded = p.page()
    p.shot('auto_save_loaded')
    if loaded != THIRD_CHOICE_PAGE:
        fail(f"the auto save made as the third menu opened brought back page {loaded}, not the third "
             f"choice's page ({THIRD_CHOICE_PAGE})")
    p.mark()
    p.click(*PAGE)
    p.frame(THIRD_MENU, 'the third menu settled')
    p.point_and_click(*SECOND_ANSWER, "the third menu's second answer", SECOND_ANSWER_LIT)
    again = p.page()
    p.judge('the last page again after the third menu', again == page, f'page {again}')
    second_answer = p.shot('choice_203_second_answer')
    changed = changed_share(second_answer, first_answers, WINDOW_TEXT)
    p.judge('the last page tells the second answer in place of the first', changed > 0.005,
            f'{changed:.3f} of the text changed')
