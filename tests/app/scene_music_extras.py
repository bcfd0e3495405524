"""On a new save folder: the sample game's last scene ends (which marks it seen) after playing the
last track (which marks it heard); the staff roll, cut short, leads to the title, whose extras menu
now offers the scene replay. There the last scene's cell shows its still and the other cells are
locked; pointed at, it shows its preview; chosen, the scene is played again (its picture and its
message, as in the story) and at its end the scene replay comes back. Its music button leads to
the music room, whose list, scrolled to its end, shows the last track heard and the others locked;
the track is played (its row lit) and stopped again, the volume knob dragged to its right end is
stored in the user configuration, and the room's return shows the title's extras menu again, from
which the game is quit. Each screen is read from the frames the game reports it showed, and no
script error is raised on the way.

    scene_music_extras.py PROGRAM [FOLDER]

FOLDER, when given, keeps the screenshots of the way (PNG) for a person to look at.
"""
import glob
import os
import re
import sys

from game_driver import near, run_test, white_pixels
from save_files import USER_CONFIGURATION

# Game points. The story: the event picture's hill and its evening sky above the town, the message
# window right of its text. The scene replay: its own section panel (lit there, a dark button in
# the music room), its music button (the music room's lit panel there), the last scene's still
# where its preview's first picture has a light, and the other seven cells. The music room: the
# list's last row and its first, the scroll thumb's grip at the head and at the foot of its groove,
# the volume's track where the knob stands at its right end. The quit box's frame.
BAND, MARGIN, WINDOW = (495, 330), (100, 100), (1000, 690)
STILL = (661, 507)
LOCKS = [(324 + 290 * (cell % 3) + 20, 160 + 157 * (cell // 3) + 20) for cell in range(7)]
LAST_ROW, FIRST_ROW = (301, 594), (301, 146)
KNOB_END = (1000, 657)
PROBES = dict({'band': BAND, 'margin': MARGIN, 'window': WINDOW, 'side': (30, 330), 'music': (60, 509),
               'still': STILL},
              **{f'lock{cell}': point for cell, point in enumerate(LOCKS)},
              last_row=LAST_ROW, first_row=FIRST_ROW, thumb_top=(1087, 151), thumb_foot=(1087, 597),
              knob_end=KNOB_END, box=(650, 320))

CG0, SKY = (133, 102, 107), (70, 67, 103)
LOCKED = (26, 37, 64)
# A list row's left end: pointed at (blue), pressed or playing (gold).
POINTED = 'last_row[2] > last_row[0] + 60'
GOLDEN = 'last_row[0] > last_row[2] + 60'
ALL_LOCKED = ' and '.join(f'near(lock{cell}, {LOCKED}, 10)' for cell in range(len(LOCKS)))
SCENE_REPLAY = 'side[0] > side[2] + 60 and music[2] > music[0] + 30'
MESSAGE = 'near(window, (44, 33, 42), 6)'
LAST_SCENE = f'near(band, {CG0}) and near(margin, {SKY}) and {MESSAGE}'
MUSIC_ROOM = 'music[0] > music[2] + 60 and side[2] > side[0] + 30'
# The last scene's cell in the scene replay; the music room's last row, and a place away from the
# list; the volume knob (at 65 of 100 in a new game) on its track.
LAST_CELL = (745, 560)
LAST_TRACK = (700, 594)
AWAY = (1150, 400)
KNOB_Y = 657


def play(run):
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    if shots:
        # The shots of this run alone, kept as they come (also when the run fails on the way).
        for old in glob.glob(os.path.join(shots, '*.png')):
            os.remove(old)
    game = run.start(sys.argv[1], '--scene', 'second.mes:second', probes=PROBES, shots=shots)
    frame = {}

    def keep_shot(name):
        """The frame found kept (for the checks) and the window's picture of it."""
        frame[name] = game.keep(name)
        game.shot(name)

    def last_scene(name, what):
        """The last scene's picture with its message, kept as NAME, and the scene's wait for the
        player: the picture is drawn before the wait begins or just after it."""
        start = game.since
        game.frame(LAST_SCENE, what)
        keep_shot(name)
        game.since = start
        game.noted('input-wait')

    def press_last_track(track, left_as, kept, kept_pointed=None):
        """The last track's row pointed at until it lights (a locked one does not react), pressed:
        its pressed look, then the pointed one as the list is drawn again; once the pointer has
        gone, the row as LEFT_AS has it, kept as KEPT (and the row pointed at as KEPT_POINTED).
        TRACK names the track in what the waits tell."""
        game.mark()
        game.hover(*LAST_TRACK)
        game.frame(f'{MUSIC_ROOM} and {POINTED}', f'{track} pointed at')
        if kept_pointed:
            keep_shot(kept_pointed)
        game.mark()
        game.click(*LAST_TRACK)
        game.frame(f'{MUSIC_ROOM} and {GOLDEN}', f'{track} pressed')
        game.mark()
        game.frame(f'{MUSIC_ROOM} and {POINTED}', f'{track} pointed at again')
        game.mark()
        game.hover(*AWAY)
        game.frame(f'{MUSIC_ROOM} and {left_as}', f'the last track {kept}')
        keep_shot(kept)

    last_scene('story', 'the last scene')
    game.mark()
    game.click(640, 600)
    # The staff roll, cut short as soon as it runs.
    game.until_menu('title', lambda: game.key('Escape'))
    game.click(834, 683)
    game.until_menu('extras')
    game.click(411, 683)
    game.frame(f'{SCENE_REPLAY} and {ALL_LOCKED}', 'the scene replay with the last scene seen')
    keep_shot('scene_replay')
    # Pointed at, the cell plays its preview: its first picture's light where the still has none.
    game.mark()
    game.hover(*LAST_CELL)
    game.frame(f'{SCENE_REPLAY} and still[0] > still[2] + 15', "the last scene's preview")
    keep_shot('preview')
    game.mark()
    game.click(*LAST_CELL)
    game.screen_result(31, 7)
    last_scene('replayed', 'the last scene replayed')
    game.mark()
    game.click(1000, 100)
    game.frame(f'{SCENE_REPLAY} and {ALL_LOCKED}', 'the scene replay after the replayed scene')
    keep_shot('scene_replay_again')
    game.mark()
    game.click(143, 561)
    game.frame(MUSIC_ROOM, 'the music room')
    keep_shot('music_room')
    # The list scrolled to its end by the wheel: the thumb stands at the foot of its groove.
    game.mark()
    game.wheel(*AWAY, 20, 40)
    game.frame(f'{MUSIC_ROOM} and min(thumb_foot) > 100 and max(thumb_top) < 90', 'the list at its end')
    keep_shot('list_end')
    # Chosen, the heard track plays: the look of the track playing; chosen again, it stops.
    press_last_track('the last track', GOLDEN, 'playing', kept_pointed='pointed')
    press_last_track('the playing track', f'last_row[2] > last_row[0] and not {POINTED}', 'stopped')
    # The volume knob dragged beyond the right end of its track.
    game.mark()
    game.hover(936, KNOB_Y)
    game.mouse_down()
    game.hover(980, KNOB_Y)
    game.hover(1100, KNOB_Y)
    game.frame(f'{MUSIC_ROOM} and min(knob_end) > 150', 'the volume knob at its right end')
    game.mouse_up()
    keep_shot('volume')
    game.mark()
    game.click(1230, 680)
    game.screen_result(31, -1)
    game.until_menu('extras')
    game.shot('title_extras')
    # Back to the main menu, and quit: the game writes the user configuration as it ends.
    game.quit_from_extras()

    def check(name, point, expected, what, tolerance=8):
        seen = frame[name](*point)
        game.judge(f'{name} {point}: {what}', near(seen, expected, tolerance), seen)

    # The scene replay: only the last scene's cell shows a still; pointed at, its preview's light.
    for name in ('scene_replay', 'scene_replay_again'):
        for cell, point in enumerate(LOCKS):
            check(name, point, LOCKED, f'cell {cell} locked', 10)
    check('scene_replay_again', STILL, frame['scene_replay'](*STILL), "the last scene's still", 4)
    still, light = frame['scene_replay'](*STILL), frame['preview'](*STILL)
    game.judge("the preview's light over the still", still[2] > still[0] and light[0] > light[2] + 15,
               f'the still {still}, the preview\'s light {light}')
    # The replayed scene shows the story's picture and message window as the story did.
    for point, what in ((BAND, "the event picture's band"), (MARGIN, 'the black around it'),
                        (WINDOW, 'the message window')):
        check('replayed', point, frame['story'](*point), what, 4)
    # The music room: the last track heard (its row lit while it plays), the first row of the
    # scrolled list locked, the knob at the right end of the volume's track.
    heard, locked = frame['list_end'](*LAST_ROW), frame['list_end'](*FIRST_ROW)
    game.judge('the heard row brighter than a locked one', sum(heard) >= sum(locked) + 30,
               f'the heard row {heard}, a locked row {locked}')
    pointed, playing = frame['pointed'](*LAST_ROW), frame['playing'](*LAST_ROW)
    game.judge('the heard row lit when pointed at', pointed[2] > pointed[0] + 60, f'the row pointed at {pointed}')
    game.judge('the playing row lit', playing[0] > playing[2] + 60, f'the row playing {playing}')
    check('stopped', LAST_ROW, heard, 'the row at rest again', 4)
    check('volume', KNOB_END, (230, 235, 247), 'the knob at the right end', 40)

    # What a player reads: the replayed scene's message and the list's last row (its title, not the
    # question marks of a locked track) stand in light text.
    message = white_pixels(game.picture('replayed'), 64, 520, 700, 600)
    game.judge('message text in the replayed scene', message >= 300, f'{message} light pixels')
    list_end = game.picture('list_end')
    title_24 = white_pixels(list_end, 361, 562, 700, 626, 180)
    title_17 = white_pixels(list_end, 361, 114, 700, 178, 180)
    game.judge('the last row reads as a heard track among locked ones',
               title_24 >= 100 and title_17 <= title_24 // 4,
               f'{title_24} light pixels in the last row, {title_17} in the first')

    # The volume in the user configuration the game wrote as it ended (Shift-JIS, read by element
    # names).
    text = open(os.path.join(game.data, USER_CONFIGURATION), 'rb').read().decode('cp932')
    for name in ('Config', 'Music', 'Volume'):
        found = re.search(f'<{name}>(.*?)</{name}>', text, re.S)
        text = found.group(1) if found else ''
    game.judge('the volume stored', text.strip() == '100', f'/Config/Music/Volume: {text.strip()!r}')
    game.end()
    print('the last scene, seen in the story, was replayed from the scene replay and came back to it; the music '
          'room played and stopped the last track, heard in the story, stored the volume, and returned to the title')


run_test(play, limit=600)
