#!/usr/bin/env bash
# Under a real X server: the sample game's effects scene, started at its label and clicked through
# page by page to the choice scene. The thick soot's haze brightens the hill and is gone once the
# effect ends; the twirl turns the hill's sky into grass and its warm slope into the deep blue of
# the top of the sky, and the twirled screen stays while the next page waits; the three pieces of
# the window float at rest in their glass colours in front of the garden's arch; the golden
# picture flash whitens the middle of the hill; the cross-fade reveal ends on the night room; the
# star burst darkens the room and leaves the screen black before the night room fades in again; the choice scene's
# first page comes, and no script error is raised on the way. All are read back from the frames
# the game reports it showed.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: two points of the hill's grass, above the message window, that the haze covers; the
# sky at the top left and the warm slope under the sun at the right (the twirl carries the grass
# to the one and the top of the sky to the other); the middle of the screen, where the golden
# flash has its heart; each floating piece's glass where it rests (moon blue at x 512, amber at
# 640, green at 768, each 120 wide from y 366) and the arch's left pillar beside them; the night
# room's window sky and wall.
export VORLENT_FRAME_PROBES="haze_near=448,440 haze_far=200,470 twirl_sky=160,100 twirl_sun=1150,300 \
flash=640,360 piece_blue=560,460 piece_amber=660,460 piece_green=790,440 arch=444,450 \
night_sky=850,200 night_wall=640,200"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene effects_scene.mes:effects_scene
# turn ID: the page whose read-already id is ID revealed whole and waiting, then clicked on; a
# click while an effect still blocks could be taken as its skip. The waits after it look from
# the click on.
turn() {
  wait_state message-whole "$1"
  mark
  click 700 300
}
hazy='haze_near[1] > 135 and haze_far[1] > 140'
twirled='twirl_sky[1] > twirl_sky[2] + 15 and twirl_sun[0] < 80 and twirl_sun[2] > twirl_sun[0] + 30'
pieces='piece_blue[2] > 180 and piece_amber[0] > 150 and piece_amber[0] > piece_amber[2] + 20 and piece_green[1] > 120 and piece_green[1] > piece_green[0] + 30'
night='near(night_sky, (0x12, 0x19, 0x3e), 10) and near(night_wall, (0x26, 0x28, 0x41), 10)'
black='max(night_sky + night_wall + flash + twirl_sky + arch) < 12'
turn 600; turn 601; turn 602; turn 603
expect_frame "the thick soot's haze" "$hazy"; keep haze "$2"
turn 604
wait_state message-whole 605; keep haze_gone "$2"
turn 605; turn 606; turn 607; turn 608; turn 609
wait_state message-whole 610; keep untwirled "$2"
turn 610
expect_frame "the twirled hill" "$twirled"
wait_state message-whole 611; keep twirled "$2"
for page in $(seq 611 618); do turn "$page"; done
turn 619
expect_frame "the three pieces at rest" "$pieces"; keep pieces "$2"
turn 620; turn 621; turn 622; turn 623; turn 624
expect_frame "the golden flash" "min(flash) > 230"; keep flash "$2"
for page in $(seq 625 631); do turn "$page"; done
wait_state message-whole 632; keep night "$2"
turn 632
# The stars come out while the cover darkens the room: a frame of the room half dark.
expect_frame "the room darkening under the star burst" "night_wall[2] < 0x35 and night_wall[2] > 12"
expect_frame "the black the star burst ends in" "$black"; keep black "$2"
since=$seen; expect_frame "the night room faded in again" "$night"
turn 633
wait_state message-whole 200   # the choice scene's first page
kill -TERM "$pid"
wait "$pid" || true
DRIVE
# Each frame drawn in part is checked against the same frame drawn whole.
export VORLENT_CHECK_PARTIAL_FRAMES=1
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
whole_frames_match "$work/output.txt.frames" "the effects scene"
no_script_errors "$work/output.txt" "the effects scene"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks, kept_picture

work = sys.argv[1]
checks = kept_checks(work)
check = checks.check
HAZE_NEAR, HAZE_FAR = (448, 440), (200, 470)
TWIRL_SKY, TWIRL_SUN = (160, 100), (1150, 300)
FLASH, ARCH = (640, 360), (444, 450)
PIECE_BLUE, PIECE_AMBER, PIECE_GREEN = (560, 460), (660, 460), (790, 440)
NIGHT_SKY, NIGHT_WALL = (850, 200), (640, 200)


def colour(name, point):
    return kept_picture(f'{work}/{name}.frame')(*point)


def near(expected, tolerance=10):
    return lambda c: all(abs(a - b) <= tolerance for a, b in zip(c, expected))


def apart(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


grass = lambda c: c[1] > c[0] + 20 and c[1] > c[2] + 20
check('haze', HAZE_NEAR, lambda c: c[1] > 135, "the haze over the hill's grass")
check('haze', HAZE_FAR, lambda c: c[1] > 140, 'the haze further down the slope')
check('haze_gone', HAZE_NEAR, lambda c: grass(c) and c[1] < 128, 'the plain grass once the soot ends')
check('haze_gone', HAZE_FAR, lambda c: grass(c) and c[1] < 130, 'the plain grass further down')
check('untwirled', TWIRL_SKY, lambda c: c[2] > c[1] + 25, "the hill's evening sky")
check('untwirled', TWIRL_SUN, lambda c: c[0] > 120, 'the warm slope under the sun')
check('twirled', TWIRL_SKY, lambda c: c[1] > c[2] + 15, 'the grass twirled into the sky, still while the page waits')
check('twirled', TWIRL_SUN, lambda c: c[0] < 80 and c[2] > c[0] + 30, 'the top of the sky twirled onto the slope')
for point in (TWIRL_SKY, TWIRL_SUN):
    check('twirled', point, lambda c, p=point: apart(c, colour("untwirled", p)) > 50,
          f'far from the untwirled {colour("untwirled", point)}')
check('pieces', ARCH, near((0x8a, 0x84, 0xa0)), "the garden arch's pillar beside the pieces")
check('pieces', PIECE_BLUE, lambda c: c[2] > 180, 'the blue piece at rest')
check('pieces', PIECE_AMBER, lambda c: c[0] > 150 and c[0] > c[2] + 20, 'the amber piece at rest')
check('pieces', PIECE_GREEN, lambda c: c[1] > 120 and c[1] > c[0] + 30, 'the green piece at rest')
check('flash', FLASH, lambda c: min(c) > 230, "the golden flash's white heart")
check('night', NIGHT_SKY, near((0x12, 0x19, 0x3e)), "the night room's window after the cross-fade")
check('night', NIGHT_WALL, near((0x26, 0x28, 0x41)), "the night room's wall after the cross-fade")
for point in (NIGHT_SKY, NIGHT_WALL, FLASH, ARCH):
    check('black', point, lambda c: max(c) < 12, 'the black the star burst ends in')
checks.end()
CHECK
echo "The soot's haze came and went, the twirl stayed on the hill while the page waited, the pieces floated in the glass garden, the golden flash shone, the cross-fade ended on the night room, the star burst ended in black and the choice scene followed, without a script error"
