"""What a player does along the sample game's story besides reading on, for the play-through
(play_through.py): the backlog, going back and forward between the choices, and the settings.

- The backlog, in the message scene: read on to the narration, the bar's LOG button shows the three
  pages read, the voiced ones with a voice button; the traveller's voice is replayed (his page in
  the replay colour while it plays, white after); the gatekeeper's resume button, confirmed in the
  game's own box, jumps back to his page, which comes back as it was first shown.
- The choices, in the choice scene: on the second choice's page, the menu's plate that asks where
  to goes back one choice to the first (its page again, its menu with the plate that asks where
  to now, back one choice grey there), then forward one to the second's page with the first answer
  kept.
- The settings, in the animated-character scene: the bar's CONFIG button opens the system page,
  where auto advance after a choice is turned off; the sound page's tab, where the music volume is
  set from 65% to 50%; the system page again, the switch still off and turned back on; the leave
  tab, back on the page. The user configuration the game writes as it ends holds the volume and
  the switch on.

Each hook is called with the page (its read-already id) whole and waiting for the click, and
returns with a page whole and waiting again, the Player's waits past its report.
"""
import os

from game_driver import changed_share
from save_files import configuration_value

# Game points whose colours each frame carries.
PROBES = {
    # The backlog: strokes across the first logged page's text (the traveller's), one of the third's
    # (the narration's), the note of each row's voice button, the first row's voice button's disc
    # and the second row's resume button; a stroke of the jump box's question and its yes button.
    # The bar's LOG and CONFIG buttons.
    'bs_log_first_a': (290, 91), 'bs_log_first_b': (515, 88), 'bs_log_first_c': (733, 100),
    'bs_log_third': (460, 501),
    'bs_log_note0': (66, 110), 'bs_log_note1': (66, 318), 'bs_log_note2': (66, 526),
    'bs_log_voice': (30, 100), 'bs_log_resume': (1060, 340),
    'bs_log_question': (560, 246), 'bs_log_yes': (500, 310),
    'bs_bar_log': (890, 690), 'bs_bar_config': (1080, 690),
    # The choice menus' plates, left of their texts, in the rows the menus put them at: the first
    # menu's second page's top plate (31-110), the second menu's first answer (71-150), the row of
    # 115-198 (the first menu's first answer, the menu that asks where to's first item), of 203-286
    # (the first menu's second page's plate that asks where to, that menu's second item), of
    # 291-370 (its third item), the second menu's plate that asks where to (335-414) and the first
    # menu's next-page plate (471-550). A stroke of the caption "back one choice".
    'bs_ch_top': (330, 70), 'bs_ch_second_first': (330, 100), 'bs_ch_upper': (330, 160),
    'bs_ch_middle': (330, 250), 'bs_ch_lower': (330, 330), 'bs_ch_where': (330, 380),
    'bs_ch_next': (330, 488), 'bs_ch_back_caption': (556, 150),
    # The settings: the system page's switches of character-wise display (on throughout) and of auto
    # advance after a choice; the tabs of the system page, the sound page and leaving; the sound
    # page's music switch, the left of its volume track, and two points of the track where the knob
    # stands at 50% and at 65%. The message window's panel.
    'bs_set_charwise': (522, 160), 'bs_set_switch': (522, 292),
    'bs_set_system_tab': (48, 690), 'bs_set_sound_tab': (108, 690), 'bs_set_leave_tab': (1075, 690),
    'bs_set_music_switch': (350, 320), 'bs_set_music_track': (100, 327),
    'bs_set_knob_half': (165, 327), 'bs_set_knob_default': (230, 327),
    'bs_set_panel': (200, 650),
}

# Where a page is clicked on to go on (as the play-through clicks), and the bar's buttons.
PAGE = (640, 300)
LOG_BUTTON = (901, 700)
CONFIG_BUTTON = (1093, 699)
BAR_LOG_LIT = 'bs_bar_log[2] > 100'
BAR_CONFIG_LIT = 'bs_bar_config[2] > 100'

# The message window's text (its name line and two lines), as the window draws it over the scene.
WINDOW_TEXT = (270, 530, 1120, 645)

# --- The backlog ----------------------------------------------------------------------------------
VOICE_BUTTON = (67, 124)
RESUME_BUTTON = (1045, 333)
BOX_YES = (540, 320)
FIRST_STROKES = ('bs_log_first_a', 'bs_log_first_b', 'bs_log_first_c')


def _all(strokes, test):
    return f'all({test} for c in ({", ".join(strokes)},))'


FIRST_WHITE = _all(FIRST_STROKES, 'min(c) > 230')
FIRST_REPLAYING = _all(FIRST_STROKES, 'c[2] > 180 and c[0] < 80 and c[1] < 80')
THIRD_WHITE = 'min(bs_log_third) > 230'
VOICE_NOTES = 'min(bs_log_note0) > 150 and min(bs_log_note1) > 150 and max(bs_log_note2) < 100'
VOICE_LIT = 'bs_log_voice[2] > 150'
RESUME_LIT = 'bs_log_resume[2] > 100'
QUESTION_SHOWN = 'min(bs_log_question) > 230'
YES_LIT = 'bs_log_yes[2] > 165'

# --- The choices ----------------------------------------------------------------------------------
# A plate settled over the picture: dark blue where the picture is lighter (its red above 0x38); no
# plate: the picture. A plate under the pointer lights.
def _plates(*probes):
    return ' and '.join(f'{probe}[0] < 0x24' for probe in probes)


def _bare(*probes):
    return ' and '.join(f'{probe}[0] > 0x30' for probe in probes)


SECOND_MENU = _plates('bs_ch_second_first', 'bs_ch_where')
WHERE_TO_MENU = f"{_plates('bs_ch_upper', 'bs_ch_lower')} and {_bare('bs_ch_top', 'bs_ch_where', 'bs_ch_next')}"
FIRST_MENU = f"{_plates('bs_ch_upper', 'bs_ch_next')} and {_bare('bs_ch_top')}"
FIRST_MENU_SECOND_PAGE = f"{_plates('bs_ch_top', 'bs_ch_upper', 'bs_ch_middle')} and {_bare('bs_ch_lower')}"
BACK_OFFERED = 'min(bs_ch_back_caption) > 200'
BACK_GREY = 'all(90 < v < 170 for v in bs_ch_back_caption)'
WHERE_TO = (640, 375)            # the second menu's plate that asks where to
FIRST_MENU_NEXT = (640, 500)     # the first menu's next-page plate
FIRST_MENU_WHERE_TO = (640, 247)  # the plate that asks where to, on the first menu's second page
BACK_ONE = (640, 155)            # the items of the menu that asks where to
FORWARD_ONE = (640, 243)

# --- The settings ---------------------------------------------------------------------------------
SWITCH = (535, 287)              # auto advance after a choice
SYSTEM_TAB = (66, 698)
SOUND_TAB = (126, 698)
LEAVE_TAB = (1093, 698)
# The music slider: the knob's centre follows the pointer, 0% at x 48 and 100% at x 308.
MUSIC_AT_HALF = (178, 327)
CURRENT_TAB = (217, 181, 108)
SYSTEM_PAGE = f'near(bs_set_charwise, (0xCB, 0xA2, 0x57), 4) and near(bs_set_system_tab, {CURRENT_TAB}, 4)'
SOUND_PAGE = f'near(bs_set_music_switch, (216, 179, 107), 6) and near(bs_set_sound_tab, {CURRENT_TAB}, 4)'
SWITCH_ON = 'bs_set_switch[0] > 150 and bs_set_switch[0] > bs_set_switch[2] + 60'
SWITCH_OFF = 'bs_set_switch[0] < 90 and bs_set_switch[2] > bs_set_switch[0]'
SWITCH_ON_LIT = 'bs_set_switch[0] > 215'
SWITCH_OFF_LIT = 'bs_set_switch[2] > 150'
SYSTEM_TAB_LIT = 'bs_set_system_tab[2] > 150'
SOUND_TAB_LIT = 'bs_set_sound_tab[2] > 150'
LEAVE_TAB_LIT = 'bs_set_leave_tab[2] > 150'
MUSIC_LIT = 'bs_set_music_track[0] > 180'
# The knob (light gold) at 65%, the default, stands over the track's point right of the middle;
# at 50% over the point left of it, the track right of it dark.
KNOB_AT_DEFAULT = 'bs_set_knob_default[0] > 200 and bs_set_knob_half[0] < 190'
KNOB_AT_HALF = 'bs_set_knob_half[0] > 200 and max(bs_set_knob_default) < 60'
WINDOW_PANEL = 'near(bs_set_panel, (30, 41, 30), 4)'
MUSIC_VOLUME = 50

def backlog_replay_and_jump(p, page):
    """Called at the gatekeeper's page (101). The page as first shown is kept; the player reads on
    to the narration (102) and opens the backlog from the bar's LOG button: the three pages read,
    the two voiced ones with a voice button. The traveller's voice is replayed: his page is drawn in
    the replay colour while it plays, the others stay white, and it is white again after. The
    gatekeeper's resume button asks in the game's own box; yes jumps back to his page, which comes
    back as it was first shown. Returns with the gatekeeper's page (101) waiting again."""
    first_shown = p.shot('message_scene_gatekeeper')
    p.mark()
    p.click(*PAGE)
    narration = p.page()
    p.judge('the narration follows the gatekeeper', narration == page + 1, f'page {narration}')
    narration_shown = p.shot('message_scene_narration')
    p.point_and_click(*LOG_BUTTON, "the bar's LOG button", BAR_LOG_LIT)
    p.frame(f'{FIRST_WHITE} and {THIRD_WHITE}', 'the backlog with the pages read')
    p.check('the voice buttons on the two voiced pages only', VOICE_NOTES)
    p.shot('backlog')
    p.point_and_click(*VOICE_BUTTON, "the traveller's voice button", VOICE_LIT)
    p.frame(f'{FIRST_REPLAYING} and {THIRD_WHITE}', "the traveller's page in the replay colour")
    p.shot('backlog_voice_replay')
    p.frame(FIRST_WHITE, "the traveller's page white again once his voice has ended")
    p.point_and_click(*RESUME_BUTTON, "the gatekeeper's resume button", RESUME_LIT)
    p.frame(QUESTION_SHOWN, "the game's box asking whether to jump back")
    p.shot('backlog_jump_question')
    p.point_and_click(*BOX_YES, "the box's yes", YES_LIT)
    back = p.page()
    p.judge("the jump brings back the gatekeeper's page", back == page, f'page {back}')
    jumped = p.shot('backlog_jumped_back')
    same, other = changed_share(jumped, first_shown, WINDOW_TEXT), changed_share(jumped, narration_shown, WINDOW_TEXT)
    p.judge("the gatekeeper's page as it was first shown, not the narration", same < 0.01 and other > 0.05,
           f'{same:.3f} of the text changed from his page, {other:.3f} from the narration')


def choices_back_and_forward(p, page):
    """Called at the second choice's page (201), before the play-through answers its menu. The
    page as first shown is kept. Its menu offers the plate that asks where to; there, back one
    choice (offered, white) brings the first choice's page (200) again. Its menu, turned to its
    second page, now offers the plate too; there, back one choice is grey (none before the first)
    and forward one brings the second choice's page again, the first answer kept: it shows as it
    was first shown. Returns with the second choice's page (201) waiting, for its menu to be
    answered (play_through.answer_choices)."""
    first_shown = p.shot('choice_201_page')
    p.mark()
    p.click(*PAGE)
    p.frame(SECOND_MENU, "the second choice's menu with the plate that asks where to")
    p.point_and_click(*WHERE_TO, 'the plate that asks where to', 'bs_ch_where[2] > 100')
    p.frame(WHERE_TO_MENU, 'the menu of back one choice, forward one and back to the answers')
    p.check('back one choice offered from the second choice', BACK_OFFERED)
    p.shot('choice_201_where_to')
    p.point_and_click(*BACK_ONE, 'back one choice', 'bs_ch_upper[2] > 100')
    earlier = p.page()
    p.judge("back one choice brings the first choice's page", earlier == page - 1, f'page {earlier}')
    earlier_shown = p.shot('choice_back_at_200')
    p.mark()
    p.click(*PAGE)
    p.frame(FIRST_MENU, "the first choice's menu")
    p.point_and_click(*FIRST_MENU_NEXT, 'the next-page plate', 'bs_ch_next[2] > 100')
    p.frame(FIRST_MENU_SECOND_PAGE, "the first menu's second page, with the plate that asks where to")
    p.shot('choice_200_menu_second_page')
    p.point_and_click(*FIRST_MENU_WHERE_TO, 'the plate that asks where to', 'bs_ch_middle[2] > 100')
    p.frame(WHERE_TO_MENU, 'the menu that asks where to, from the first choice')
    p.check('back one choice grey at the first choice', BACK_GREY)
    p.shot('choice_200_where_to')
    p.point_and_click(*FORWARD_ONE, 'forward one choice', 'bs_ch_middle[2] > 100')
    later = p.page()
    p.judge("forward one choice brings the second choice's page", later == page, f'page {later}')
    forward = p.shot('choice_forward_at_201')
    same, other = changed_share(forward, first_shown, WINDOW_TEXT), changed_share(earlier_shown, first_shown, WINDOW_TEXT)
    p.judge("the second choice's page as first shown (the first answer kept), the first's another",
           same < 0.01 and other > 0.05,
           f'{same:.3f} of the text changed after forward, {other:.3f} on the first choice\'s page')


def settings_and_sound_settings(p, page):
    """Called at a page of the animated-character scene (401). The bar's CONFIG button opens the
    settings' system page; auto advance after a choice, on, is turned off. The sound page's tab
    hands over to the sound page, the music volume at 65%; a click on its slider's middle sets it to
    50%, the knob there. The system page's tab: the switch still off there; it is turned on again,
    as the rest of the run expects. The leave tab closes the settings: the page again, the window
    taking the pointer. Returns with the same page waiting."""
    p.point_and_click(*CONFIG_BUTTON, "the bar's CONFIG button", BAR_CONFIG_LIT)
    p.frame(SYSTEM_PAGE, "the settings' system page")
    p.check('auto advance after a choice on', SWITCH_ON)
    p.shot('settings_system_page')
    p.point_and_click(*SWITCH, 'the switch of auto advance after a choice', SWITCH_ON_LIT)
    p.frame(SWITCH_OFF, 'auto advance after a choice turned off')
    p.shot('settings_switch_turned_off')
    p.point_and_click(*SOUND_TAB, 'the sound tab', SOUND_TAB_LIT)
    p.frame(SOUND_PAGE, 'the sound page')
    p.check('the music volume at 65%', KNOB_AT_DEFAULT)
    p.shot('settings_sound_page')
    p.point_and_click(*MUSIC_AT_HALF, 'the music slider', MUSIC_LIT)
    p.frame(KNOB_AT_HALF, 'the music volume set to 50%')
    p.shot('settings_music_volume_changed')
    p.point_and_click(*SYSTEM_TAB, 'the system tab', SYSTEM_TAB_LIT)
    p.frame(SYSTEM_PAGE, 'the system page again')
    p.check('auto advance after a choice still off', SWITCH_OFF)
    p.point_and_click(*SWITCH, 'the switch of auto advance after a choice', SWITCH_OFF_LIT)
    p.frame(SWITCH_ON, 'auto advance after a choice on again')
    p.point_and_click(*LEAVE_TAB, 'the leave tab', LEAVE_TAB_LIT)
    p.frame(f'{WINDOW_PANEL} and not ({SYSTEM_PAGE})', 'the page again, the settings closed')
    p.point_at(*CONFIG_BUTTON, "the bar's CONFIG button, the window taking the pointer again", BAR_CONFIG_LIT)
    p.shot('settings_left')


def settings_kept_at_the_end(p):
    """The game ended as Player.end ends it (stopped as the desktop stops it), which writes the user
    configuration: it holds the music volume the sound page set and auto advance after a choice on
    again. Call it before Player.end, which then reports the failures."""
    p.stop()
    data = os.path.join(p.folder, 'data')
    music = configuration_value(data, 'Config/Music/Volume')
    switch = configuration_value(data, 'Config/AutoContinue/Enable')
    p.judge('the user configuration keeps the music volume and auto advance after a choice on',
               music == str(MUSIC_VOLUME) and switch == '1', f'Music/Volume {music}, AutoContinue/Enable {switch}')
