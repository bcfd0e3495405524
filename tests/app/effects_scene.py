"""The sample game's effects scene, started at its label and clicked through page by page to the
choice scene. The thick soot's haze brightens the hill and is gone once the effect ends; the twirl
turns the hill's sky into grass and its warm slope into the deep blue of the top of the sky, and
the twirled screen stays while the next page waits; the three pieces of the window float at rest in
their glass colours in front of the garden's arch; the golden picture flash whitens the middle of
the hill; the cross-fade reveal ends on the night room; the star burst darkens the room and leaves
the screen black before the night room fades in again; the choice scene's first page comes, and no
script error is raised on the way. All are read back from the frames the game reports it showed;
each frame drawn in part is checked against the same frame drawn whole.

    effects_scene.py PROGRAM
"""
import sys

import frame_record
from game_driver import run_test, whole_frames_match

# Game points: two points of the hill's grass, above the message window, that the haze covers; the
# sky at the top left and the warm slope under the sun at the right (the twirl carries the grass
# to the one and the top of the sky to the other); the middle of the screen, where the golden
# flash has its heart; each floating piece's glass where it rests (moon blue at x 512, amber at
# 640, green at 768, each 120 wide from y 366) and the arch's left pillar beside them; the night
# room's window sky and wall.
HAZE_NEAR, HAZE_FAR = (448, 440), (200, 470)
TWIRL_SKY, TWIRL_SUN = (160, 100), (1150, 300)
FLASH, ARCH = (640, 360), (444, 450)
PIECE_BLUE, PIECE_AMBER, PIECE_GREEN = (560, 460), (660, 460), (790, 440)
NIGHT_SKY, NIGHT_WALL = (850, 200), (640, 200)
PROBES = {'haze_near': HAZE_NEAR, 'haze_far': HAZE_FAR, 'twirl_sky': TWIRL_SKY, 'twirl_sun': TWIRL_SUN,
          'flash': FLASH, 'piece_blue': PIECE_BLUE, 'piece_amber': PIECE_AMBER, 'piece_green': PIECE_GREEN,
          'arch': ARCH, 'night_sky': NIGHT_SKY, 'night_wall': NIGHT_WALL}
# The night room's window sky and wall, and the colours the checks allow around them.
NIGHT_SKY_COLOUR, NIGHT_WALL_COLOUR = (0x12, 0x19, 0x3e), (0x26, 0x28, 0x41)
TOLERANCE = 10

HAZY = 'haze_near[1] > 135 and haze_far[1] > 140'
TWIRLED = 'twirl_sky[1] > twirl_sky[2] + 15 and twirl_sun[0] < 80 and twirl_sun[2] > twirl_sun[0] + 30'
PIECES = ('piece_blue[2] > 180 and piece_amber[0] > 150 and piece_amber[0] > piece_amber[2] + 20 and '
          'piece_green[1] > 120 and piece_green[1] > piece_green[0] + 30')
NIGHT = (f'near(night_sky, {NIGHT_SKY_COLOUR}, {TOLERANCE}) and '
         f'near(night_wall, {NIGHT_WALL_COLOUR}, {TOLERANCE})')
BLACK = 'max(night_sky + night_wall + flash + twirl_sky + arch) < 12'


def near(expected):
    return lambda c: all(abs(a - b) <= TOLERANCE for a, b in zip(c, expected))


def apart(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def grass(c):
    return c[1] > c[0] + 20 and c[1] > c[2] + 20


def play(run):
    game = run.start(sys.argv[1], '--scene', 'effects_scene.mes:effects_scene', probes=PROBES,
                     env={'VORLENT_CHECK_PARTIAL_FRAMES': '1'})

    clicked = 0

    def page(number):
        """The page whose read-already id is NUMBER revealed whole and waiting."""
        game.state('message-whole', str(number))

    def click_on():
        """The page waiting clicked on (a click while an effect still blocks could be taken as its
        skip); the waits after it look from the click on."""
        nonlocal clicked
        game.mark()
        clicked = game.since
        game.click(700, 300)

    def turn(*numbers):
        for number in numbers:
            page(number)
            click_on()

    def turn_after_effect(number):
        """As turn, for the page after an effect's frames were waited for: the page is looked for
        from the click before them, as the effect may end before the page is whole or after."""
        frame_record.wait_state(game.record, clicked, 'message-whole', str(number))
        click_on()

    turn(600, 601, 602, 603)
    game.frame(HAZY, "the thick soot's haze")
    game.keep('haze')
    turn_after_effect(604)
    page(605)
    game.keep('haze_gone')
    click_on()
    turn(606, 607, 608, 609)
    page(610)
    untwirled = game.keep('untwirled')
    click_on()
    # The twirled hill shows before its page is whole, and stays while the page waits.
    game.frame(TWIRLED, 'the twirled hill')
    page(611)
    game.keep('twirled')
    click_on()
    turn(*range(612, 620))
    game.frame(PIECES, 'the three pieces at rest')
    game.keep('pieces')
    turn_after_effect(620)
    turn(621, 622, 623, 624)
    game.frame('min(flash) > 230', 'the golden flash')
    game.keep('flash')
    turn_after_effect(625)
    turn(*range(626, 632))
    page(632)
    game.keep('night')
    click_on()
    # The stars come out while the cover darkens the room: a frame of the room half dark.
    game.frame('night_wall[2] < 0x35 and night_wall[2] > 12', 'the room darkening under the star burst')
    game.frame(BLACK, 'the black the star burst ends in')
    game.keep('black')
    game.frame(NIGHT, 'the night room faded in again')
    turn_after_effect(633)
    page(200)   # the choice scene's first page
    game.stop()

    whole_frames_match(game.record, 'the effects scene')
    check = game.check_kept
    check('haze', HAZE_NEAR, lambda c: c[1] > 135, "the haze over the hill's grass")
    check('haze', HAZE_FAR, lambda c: c[1] > 140, 'the haze further down the slope')
    check('haze_gone', HAZE_NEAR, lambda c: grass(c) and c[1] < 128, 'the plain grass once the soot ends')
    check('haze_gone', HAZE_FAR, lambda c: grass(c) and c[1] < 130, 'the plain grass further down')
    check('untwirled', TWIRL_SKY, lambda c: c[2] > c[1] + 25, "the hill's evening sky")
    check('untwirled', TWIRL_SUN, lambda c: c[0] > 120, 'the warm slope under the sun')
    check('twirled', TWIRL_SKY, lambda c: c[1] > c[2] + 15,
          'the grass twirled into the sky, still while the page waits')
    check('twirled', TWIRL_SUN, lambda c: c[0] < 80 and c[2] > c[0] + 30, 'the top of the sky twirled onto the slope')
    for point in (TWIRL_SKY, TWIRL_SUN):
        check('twirled', point, lambda c, p=point: apart(c, untwirled(*p)) > 50,
              f'far from the untwirled {untwirled(*point)}')
    check('pieces', ARCH, near((0x8a, 0x84, 0xa0)), "the garden arch's pillar beside the pieces")
    check('pieces', PIECE_BLUE, lambda c: c[2] > 180, 'the blue piece at rest')
    check('pieces', PIECE_AMBER, lambda c: c[0] > 150 and c[0] > c[2] + 20, 'the amber piece at rest')
    check('pieces', PIECE_GREEN, lambda c: c[1] > 120 and c[1] > c[0] + 30, 'the green piece at rest')
    check('flash', FLASH, lambda c: min(c) > 230, "the golden flash's white heart")
    check('night', NIGHT_SKY, near(NIGHT_SKY_COLOUR), "the night room's window after the cross-fade")
    check('night', NIGHT_WALL, near(NIGHT_WALL_COLOUR), "the night room's wall after the cross-fade")
    for point in (NIGHT_SKY, NIGHT_WALL, FLASH, ARCH):
        check('black', point, lambda c: max(c) < 12, 'the black the star burst ends in')
    game.end()
    print("The soot's haze came and went, the twirl stayed on the hill while the page waited, the pieces floated "
          'in the glass garden, the golden flash shone, the cross-fade ended on the night room, the star burst '
          'ended in black and the choice scene followed, without a script error')


run_test(play)
