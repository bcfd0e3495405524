"""The sample game's animated-character scene, started at its label. Character A stands at the
middle of the stage (her pixels at her place: coat and name tag); her mouth opens and shuts while
the voice of her first line plays; a click changes her face (the tag's colour), another makes her
angry with a drop of sweat, then in tears (a face of her second file); she waves and, once the wave
has run, stands again; B takes her place through a white-out; A's face beside the message window's
text changes too. All are read back from the frames the game reports it showed.

No whole-frame check here (the other scene runs have it): drawing every frame twice thins out the
frames over which the mouth is sampled, and on a loaded machine too few are left.

    emote_scene.py PROGRAM
"""
import sys

import frame_record
from game_driver import near, run_test

# Game points of the middle character (her anchor at (640, 760)): the left end of her sash, her
# mouth (a little above the closed mouth's line: only the open mouth draws there), the coat between
# her collar and her sash, the drop of sweat beside her head, and where her right arm is only while
# she waves; the left end of the sash of A's face beside the message window's text (a third of her
# size, her anchor at (98, 760)).
TAG, MOUTH, COAT, SWEAT, RAISED_ARM = (566, 480), (640, 318), (640, 452), (738, 241), (759, 260)
WINDOW_TAG = (72, 662)
PROBES = {'tag': TAG, 'mouth': MOUTH, 'coat': COAT, 'sweat': SWEAT, 'arm': RAISED_ARM, 'window_tag': WINDOW_TAG}
# The tag's colour with each face: 0 normal, 1 smiling, 2 angry, 9 in tears (the second file).
NORMAL, SMILING, ANGRY, TEARS = (0x3A, 0x5C, 0xC8), (0x2E, 0x9E, 0x4E), (0xD0, 0x28, 0x28), (0x2A, 0x8C, 0xE0)
TAG_TOLERANCE = 12
# The mouth's probe over the first line's voice (ms of the game's time).
VOICE_MS = 3000


def blue(c):
    return c[2] > c[0] + 60 and c[2] > c[1] + 40


def green(c):
    return c[1] > c[0] + 60 and c[1] > c[2] + 20


def sweat(c):
    return c[2] > 200 and c[0] < 200


def tag(colour):
    return lambda c: near(c, colour, TAG_TOLERANCE)


def blue_at(probe):
    return f'{probe}[2] > {probe}[0] + 60 and {probe}[2] > {probe}[1] + 40'


SWEAT_SHOWN = 'sweat[2] > 200 and sweat[0] < 200'


def play(run):
    game = run.start(sys.argv[1], '--scene', 'emote_scene.mes:emote_scene', probes=PROBES)

    def turn():
        """Each page is left to reveal its whole text; a click then turns it."""
        game.state('message-whole')
        game.mark()
        game.click(700, 300)

    # A on stage, faded in, with her first face (the blue tag); the voice of the line plays with it:
    # the mouth in every frame shown over the next three seconds.
    game.frame(f'near(tag, {NORMAL}, {TAG_TOLERANCE})', 'A standing with her normal face')
    game.keep('standing')
    mouth = frame_record.colours_over(game.record, game.seen, 'mouth', VOICE_MS)
    turn()
    game.frame(f'near(tag, {SMILING}, {TAG_TOLERANCE})', 'her smiling face')
    game.keep('smile')
    turn()
    game.frame(f'near(tag, {ANGRY}, {TAG_TOLERANCE}) and {SWEAT_SHOWN}', 'her angry face with a drop of sweat')
    game.keep('angry')
    turn()
    game.frame(f'near(tag, {TEARS}, {TAG_TOLERANCE}) and not ({SWEAT_SHOWN})', 'her face in tears, the sweat gone')
    game.keep('tears')
    turn()
    game.frame(blue_at('arm'), 'her arm raised in the wave')
    game.keep('waving')
    game.frame(f'not ({blue_at("arm")})', 'her arm down once the wave has run')
    game.keep('waved')
    turn()
    game.frame('min(coat) > 230', 'the white-out')
    game.keep('whitening')
    game.frame('coat[1] > coat[0] + 60 and coat[1] > coat[2] + 20', "B's green coat")
    game.keep('replaced')
    turn()
    game.frame(blue_at('window_tag'), "the window face's normal tag")
    game.keep('window_face')
    turn()
    game.frame('window_tag[1] > window_tag[0] + 60 and window_tag[1] > window_tag[2] + 40',
               "the window face's smiling tag")
    game.keep('window_smile')
    game.stop()

    game.check_kept('standing', COAT, blue, "A's blue coat")
    game.check_kept('standing', TAG, tag(NORMAL), 'the tag of face 0, normal')
    game.check_kept('standing', RAISED_ARM, lambda c: not blue(c), 'no raised arm')
    # The voice's syllables open the mouth wide and shut it again, more than once.
    states = ''.join('o' if c[0] < 140 else 's' if c[0] > 200 else '' for c in mouth)
    runs = ''.join(k for i, k in enumerate(states) if i == 0 or states[i - 1] != k)
    game.judge('the mouth opened, shut and opened again while the voice played',
               runs.count('o') >= 2 and 's' in runs.strip('s'),
               f'over {len(mouth)} frames, wide open (o) and shut (s) in turn: {runs}')
    game.check_kept('smile', TAG, tag(SMILING), 'the tag of face 1, smiling')
    game.check_kept('angry', TAG, tag(ANGRY), 'the tag of face 2, angry')
    game.check_kept('angry', SWEAT, sweat, 'a drop of sweat')
    game.check_kept('tears', TAG, tag(TEARS), 'the tag of face 9, in tears (the second file)')
    game.check_kept('tears', SWEAT, lambda c: not sweat(c), 'no more sweat')
    game.check_kept('waving', RAISED_ARM, blue, 'the raised arm of the wave')
    game.check_kept('waved', RAISED_ARM, lambda c: not blue(c), 'standing again once the wave has run')
    game.check_kept('whitening', COAT, lambda c: min(c) > 230, 'whitened')
    game.check_kept('replaced', COAT, green, "B's green coat")
    # A's face beside the message window's text: the left end of her sash, blue with the normal
    # face, then green with the smiling one.
    game.check_kept('window_face', WINDOW_TAG, blue, "the window face's normal tag")
    game.check_kept('window_smile', WINDOW_TAG, lambda c: c[1] > c[0] + 60 and c[1] > c[2] + 40,
                    "the window face's smiling tag")
    game.end()
    print('A stood at her place, talked with her mouth following the voice, changed face and pose, B replaced her '
          'through a white-out, and her face beside the window changed')


run_test(play)
