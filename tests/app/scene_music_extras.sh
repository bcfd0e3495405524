#!/usr/bin/env bash
# Under a real X server, on a new save folder: the sample game's last scene ends (which marks it
# seen) after playing the last track (which marks it heard); the staff roll, cut short, leads to
# the title, whose extras menu now offers the scene replay. There the last scene's cell shows its
# still and the other cells are locked; pointed at, it shows its preview; chosen, the scene is
# played again (its picture and its message, as in the story) and at its end the scene replay comes
# back. Its music button leads to the music room, whose list, scrolled to its end, shows the last
# track heard and the others locked; the track is played (its row lit) and stopped again, the
# volume knob dragged to its right end is stored in the user configuration, and the room's return
# shows the title's extras menu again, from which the game is quit. Each screen is read from the
# frames the game reports it showed, and no script error is raised on the way.
#
#   scene_music_extras.sh PROGRAM [FOLDER]
#
# FOLDER, when given, keeps the screenshots of the way (PNG) for a person to look at.
set -euo pipefail
program="$1"
shots="${2:-}"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points. The story: the event picture's hill and its evening sky above the town, the
# message window right of its text. The scene replay: its own section panel (lit there, a dark
# button in the music room), its music button (the music room's lit panel there), the last scene's
# still where its preview's first picture has a light, and the other seven cells. The music room:
# the list's last row and its first, the scroll thumb's grip at the head and at the foot of its
# groove, the volume's track where the knob stands at its right end. The quit box's frame.
cells=""
for cell in 0 1 2 3 4 5 6; do
  cells+=" lock$cell=$((324 + 290 * (cell % 3) + 20)),$((160 + 157 * (cell / 3) + 20))"
done
export VORLENT_FRAME_PROBES="band=495,330 margin=100,100 window=1000,690 \
side=30,330 music=60,509 still=661,507$cells \
last_row=301,594 first_row=301,146 thumb_top=1087,151 thumb_foot=1087,597 knob_end=1000,657 box=650,320"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene second.mes:second
result() { wait_noted screen-result "$1 $2"; }
# Polls the window until game_window.py CHECK holds, doing ACTION before each look (a limit of
# 90 s, not a time it is expected to take).
# keep_shot NAME FOLDER: the frame seen kept (for the checks) and the window's picture of it.
keep_shot() { keep "$1" "$2"; shot "$1" "$2"; }
cg0='(133, 102, 107)'
sky='(70, 67, 103)'
# A list row's left end: pointed at (blue), pressed or playing (gold).
pointed='last_row[2] > last_row[0] + 60'
golden='last_row[0] > last_row[2] + 60'
all_locked=$(printf ' and near(lock%d, (26, 37, 64), 10)' 0 1 2 3 4 5 6)
all_locked=${all_locked# and }
scene_replay="side[0] > side[2] + 60 and music[2] > music[0] + 30"
message='near(window, (44, 33, 42), 6)'
music_room="music[0] > music[2] + 60 and side[2] > side[0] + 30"

# The scene's wait for the player, and its picture with the message: drawn before the wait begins
# or just after it.
from=$since
expect_frame "the last scene" "near(band, $cg0) and near(margin, $sky) and $message"; keep_shot story "$2"
since=$from; wait_noted input-wait
mark; click 640 600
# The staff roll, cut short as soon as it runs.
until_menu title "$2" 'xdotool key --window "$window" Escape'
click 834 683
until_menu extras "$2"
mark; click 411 683
expect_frame "the scene replay with the last scene seen" "$scene_replay and $all_locked"
keep_shot scene_replay "$2"
# Pointed at, the cell plays its preview: its first picture's light where the still has none.
mark; xdotool mousemove --window "$window" 745 $((band + 560))
expect_frame "the last scene's preview" "$scene_replay and still[0] > still[2] + 15"
keep_shot preview "$2"
mark; click 745 560
result 31 7
from=$since
expect_frame "the last scene replayed" "near(band, $cg0) and near(margin, $sky) and $message"
keep_shot replayed "$2"
since=$from; wait_noted input-wait
mark; click 1000 100
expect_frame "the scene replay after the replayed scene" "$scene_replay and $all_locked"
keep_shot scene_replay_again "$2"
mark; click 143 561
expect_frame "the music room" "$music_room"
keep_shot music_room "$2"
# The list scrolled to its end by the wheel: the thumb stands at the foot of its groove.
away() { xdotool mousemove --window "$window" 1150 $((band + 400)); }
mark; away
xdotool click --repeat 20 --delay 40 5
expect_frame "the list at its end" "$music_room and min(thumb_foot) > 100 and max(thumb_top) < 90"
keep_shot list_end "$2"
# Pointed at, the heard track's row lights (a locked one does not react); chosen, it plays: the
# row shows its pressed look, the pointed one as the list is drawn again, and once the pointer
# has gone the look of the track playing.
mark; xdotool mousemove --window "$window" 700 $((band + 594))
expect_frame "the last track pointed at" "$music_room and $pointed"
keep_shot pointed "$2"
mark; click 700 594
expect_frame "the last track pressed" "$music_room and $golden"
mark; expect_frame "the last track pointed at again" "$music_room and $pointed"
mark; away
expect_frame "the last track playing" "$music_room and $golden"
keep_shot playing "$2"
mark; xdotool mousemove --window "$window" 700 $((band + 594))
expect_frame "the playing track pointed at" "$music_room and $pointed"
mark; click 700 594
expect_frame "the playing track pressed" "$music_room and $golden"
mark; expect_frame "the stopped track pointed at" "$music_room and $pointed"
mark; away
expect_frame "the last track stopped" "$music_room and last_row[2] > last_row[0] and not $pointed"
keep_shot stopped "$2"
# The volume knob (at 65 of 100 in a new game) dragged beyond the right end of its track.
mark
xdotool mousemove --window "$window" 936 $((band + 657)) mousedown 1
xdotool mousemove --window "$window" 980 $((band + 657))
xdotool mousemove --window "$window" 1100 $((band + 657))
expect_frame "the volume knob at its right end" "$music_room and min(knob_end) > 150"
xdotool mouseup 1
keep_shot volume "$2"
mark; click 1230 680
result 31 -1
until_menu extras "$2"
shot title_extras "$2"
# Back to the main menu, and quit: the game writes the user configuration as it ends.
quit_from_extras "$2"
DRIVE
drive=0
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work" || drive=$?
# The shots of the way, kept also (as far as they came) when the drive failed.
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  rm -f "$shots"/*.png
  PYTHONPATH="$here" python3 - "$work" "$shots" <<'KEEP'
import os, struct, sys, zlib
from game_window import read_window

work, shots = sys.argv[1], sys.argv[2]


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


for name in sorted(os.listdir(work)):
    if not name.endswith('.xwd') or name.startswith('.'):
        continue
    width, height, pixel = read_window(os.path.join(work, name))
    rows = b''.join(b'\0' + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))
    with open(os.path.join(shots, name[:-4] + '.png'), 'wb') as written:
        written.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                      + chunk(b'IDAT', zlib.compress(rows, 6)) + chunk(b'IEND', b''))
KEEP
fi
[ "$drive" -eq 0 ] || exit "$drive"
no_script_errors "$work/output.txt" "the scene replay and the music room"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import re, sys
from frame_record import Checks, kept_picture, near
from game_window import read_xwd, white_pixels

work = sys.argv[1]
frame = {name: kept_picture(f'{work}/{name}.frame') for name in
         ('story', 'scene_replay', 'preview', 'replayed', 'scene_replay_again', 'music_room', 'list_end',
          'pointed', 'playing', 'stopped', 'volume')}
checks = Checks(lambda name: frame[name])
failures = checks.failures


def check(name, point, expected, what, tolerance=8):
    checks.check(name, point, lambda seen: near(seen, expected, tolerance), what)


# The scene replay: only the last scene's cell shows a still; pointed at, its preview's light.
locks = [(324 + 290 * (cell % 3) + 20, 160 + 157 * (cell // 3) + 20) for cell in range(7)]
for name in ('scene_replay', 'scene_replay_again'):
    for cell, point in enumerate(locks):
        check(name, point, (26, 37, 64), f'cell {cell} locked', 10)
check('scene_replay_again', (661, 507), frame['scene_replay'](661, 507), "the last scene's still", 4)
still = frame['scene_replay'](661, 507)
light = frame['preview'](661, 507)
print(f"the still {still}, the preview's light {light}")
if not (still[2] > still[0] and light[0] > light[2] + 15):
    failures.append(f"the preview's light {light} over the still {still}")
# The replayed scene shows the story's picture and message window as the story did.
for point, what in (((495, 330), "the event picture's band"), ((100, 100), 'the black around it'),
                    ((1000, 690), 'the message window')):
    check('replayed', point, frame['story'](*point), what, 4)
# The music room: the last track heard (its row lit while it plays), the first row of the
# scrolled list locked, the knob at the right end of the volume's track.
heard, locked = frame['list_end'](301, 594), frame['list_end'](301, 146)
print(f'the heard row {heard}, a locked row {locked}')
if sum(heard) < sum(locked) + 30:
    failures.append(f'the heard row {heard} looks no brighter than a locked one {locked}')
pointed, playing = frame['pointed'](301, 594), frame['playing'](301, 594)
print(f'the row pointed at {pointed}, playing {playing}')
if not pointed[2] > pointed[0] + 60:
    failures.append(f'the heard row {pointed} does not light when pointed at')
if not playing[0] > playing[2] + 60:
    failures.append(f'the playing row {playing} is not lit')
check('stopped', (301, 594), heard, 'the row at rest again', 4)
check('volume', (1000, 657), (230, 235, 247), 'the knob at the right end', 40)

# What a player reads: the replayed scene's message and the list's last row (its title, not the
# question marks of a locked track) stand in light text.
pictures = {name: read_xwd(f'{work}/{name}.xwd') for name in ('replayed', 'list_end', 'title_extras')}
message = white_pixels(pictures['replayed'], 64, 520, 700, 600)
print(f'{message} light pixels in the replayed message')
if message < 300:
    failures.append('no message text in the replayed scene')
title_24 = white_pixels(pictures['list_end'], 361, 562, 700, 626, 180)
title_17 = white_pixels(pictures['list_end'], 361, 114, 700, 178, 180)
print(f'{title_24} light pixels in the last row, {title_17} in the first')
if title_24 < 100 or title_17 > title_24 // 4:
    failures.append('the last row does not read as a heard track among locked ones')

# The volume in the user configuration the game wrote as it ended (Shift-JIS, read by element
# names).
text = open(f'{work}/data/Quillory/vorlent/Save/vorlent.xml', 'rb').read().decode('cp932')
for name in ('Config', 'Music', 'Volume'):
    found = re.search(f'<{name}>(.*?)</{name}>', text, re.S)
    text = found.group(1) if found else ''
print(f'/Config/Music/Volume: {text.strip()!r}')
if text.strip() != '100':
    failures.append(f'/Config/Music/Volume is {text.strip()!r}')

checks.end()
CHECK
echo "the last scene, seen in the story, was replayed from the scene replay and came back to it; the music room played and stopped the last track, heard in the story, stored the volume, and returned to the title"
