#!/usr/bin/env bash
# Under a real X server: the sample game's investigation chapter, started at its label. The action
# choice offers three actions and lights the one under the pointer; investigating explores the
# study, whose window lights under the pointer, and a click on the key ends the exploration with
# its area (9), which the script answers with the key's page and the evidence offered from then
# on; back in the action choice the fourth action is there. Talking lists the questions on two
# pages: the next bar turns the page, and the question about the key, now selectable, gives its
# value + 1 (6) and its page. A right click goes back to the action choice. Moving shows the floor
# plan; the bedroom (room 3, result 4) holds the letter, built on the screen piece by piece; moving
# again, the bedroom, now visited, lights with its mark and is entered again. Presenting shows the
# evidence held, the letter among it: the pocket watch (kind 2, result 3) is brushed aside, and the
# key (result 1) is shown large and ends the case and the chapter. What each screen gave the script
# is read from the game's record (screen-result COMMAND RESULT), the pictures from the frames it
# reports it showed, and no script error is raised on the way.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: a plain stretch of each action's card, slots 0 to 3; the window's middle bar and
# the bookshelf beside it in the study; the paged actions' previous-page bar (page 2) and
# next-page bar (page 1); the top edge of the study's and the bedroom's cards on the floor plan, and
# the bedroom's visited mark; the letter's paper in each of its three pieces; the tops of the key's
# and the letter's evidence slots, and of the key's large picture; the return button, the talking
# and presenting actions' cards (the pocket watch's evidence slot where talk's card was) and a
# question's bar, where the drive points before it clicks.
export VORLENT_FRAME_PROBES="back=1211,688 talk=889,278 present=889,458 question=640,400 slot0=500,250 slot1=998,278 slot2=500,458 slot3=998,458 window=200,180 shelf=460,300 \
previous=640,93 next=640,533 study=215,348 bedroom=760,348 mark=821,364 paper_top=880,100 paper_middle=880,300 \
paper_bottom=880,480 key_slot=370,150 letter_slot=507,390 key_large=640,90"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene investigation_scene.mes:investigation_scene
hover() { xdotool mousemove --window "$window" "$1" $((band + $2)); }
right_click() { xdotool mousemove --window "$window" "$1" $((band + $2)) click 3; }
# turn ID: the page whose read-already id is ID revealed whole and waiting, then clicked on.
turn() {
  wait_state message-whole "$1"
  mark
  click 640 620
}
# result COMMAND VALUE: the screen of the command ended, giving the script VALUE.
result() { wait_noted screen-result "$1 $2"; }
# point_at X Y WHAT LIT: the pointer on an item of a screen that has faded in, until the item lights
# under it (the Python expression LIT holds). A screen reads the pointer only once its fade has
# ended, and a click that comes while it fades is not taken as a choice: its picture at rest is
# already there in the last steps of the fade, while the lit item shows that the screen now reads
# what the player does. The item lights only after the frame last waited for, and what the click
# brings only after the lit one: each wait looks on from the frame the last one found.
point_at() {
  since=$seen; hover "$1" "$2"
  expect_frame "$3 lit under the pointer" "$4"
  since=$seen
}
# The pictures once each screen has faded in whole (a card's colour, the study's where a slot is
# empty, a bar's).
actions='near(slot0, (38, 52, 89), 6) and near(slot1, (36, 47, 77), 6) and near(slot2, (36, 46, 76), 6)'
empty_fourth='near(slot3, (64, 45, 34), 6)'
present_offered='near(slot3, (35, 46, 76), 6)'
card_lit='slot0[2] > 170'
window_lit='window[0] > 90'
window_plain='window[0] < 70'
next_bar='near(next, (23, 29, 52), 6)'
previous_bar='near(previous, (24, 31, 54), 6)'
study_plain='near(study, (40, 56, 94), 6)'
bedroom_plain='near(bedroom, (40, 56, 94), 6)'
bedroom_lit='near(bedroom, (104, 136, 205), 6)'
bedroom_mark='near(mark, (222, 184, 103), 8)'
letter_whole='near(paper_top, (250, 244, 231), 6) and near(paper_middle, (244, 237, 220), 6) and near(paper_bottom, (240, 231, 210), 6)'
evidence='near(key_slot, (41, 59, 96), 6) and near(letter_slot, (42, 58, 98), 8)'
key_large='near(key_large, (46, 59, 95), 6)'
back_lit='back[2] > 120'
talk_lit='talk[2] > 150'
move_lit='slot2[2] > 150'
present_lit='present[2] > 150'
next_lit='next[2] > 90'
question_lit='question[2] > 110'
watch_lit='talk[2] > 90'
key_lit='key_slot[2] > 150'

turn 700
expect_frame "the action choice" "$actions and $empty_fourth"; keep actions "$2"
mark; hover 500 250
expect_frame "the first action lit under the pointer" "$card_lit"; keep action_lit "$2"
mark; click 500 250
result 42 1
expect_frame "the study explored" "$window_plain"
mark; hover 200 180
expect_frame "the window lit under the pointer" "$window_lit"; keep window_lit "$2"
mark; click 157 563
result 41 9
turn 719
expect_frame "the study explored again" "$window_plain"
point_at 1211 688 "the return button" "$back_lit"; click 1211 688
result 41 100
expect_frame "the action choice with the evidence offered" "$actions and $present_offered"; keep actions_four "$2"
point_at 889 278 "the talking action" "$talk_lit"; click 889 278
result 42 2
expect_frame "the questions' first page" "$next_bar"; keep questions "$2"
point_at 640 533 "the next-page bar" "$next_lit"; click 640 533
expect_frame "the questions' second page" "$previous_bar and not ($next_bar)"; keep questions_two "$2"
mark; click 640 270
result 45 6
turn 725
expect_frame "the questions again" "$next_bar"
point_at 640 400 "a question" "$question_lit"; right_click 640 400
result 45 100
expect_frame "the action choice again" "$actions and $present_offered"
point_at 500 458 "the moving action" "$move_lit"; click 500 458
result 42 3
expect_frame "the floor plan" "$study_plain and $bedroom_plain"; keep plan "$2"
point_at 772 420 "the bedroom" "$bedroom_lit"; click 772 420
result 43 4
turn 750
wait_state message-whole 751
expect_frame "the letter read" "$letter_whole"; keep letter "$2"
mark; click 640 620
expect_frame "the action choice after the letter" "$actions and $present_offered"
point_at 500 458 "the moving action" "$move_lit"; click 500 458
result 42 3
mark; hover 772 420
expect_frame "the visited bedroom lit with its mark" "$bedroom_lit and $bedroom_mark"; keep bedroom_marked "$2"
mark; click 772 420
result 43 4
turn 752
expect_frame "the action choice before presenting" "$actions and $present_offered"
point_at 889 458 "the presenting action" "$present_lit"; click 889 458
result 42 4
expect_frame "the evidence held" "$evidence"; keep evidence "$2"
point_at 910 268 "the pocket watch" "$watch_lit"; click 910 268
result 46 3
turn 760
expect_frame "the action choice after the wrong piece" "$actions and $present_offered"
point_at 889 458 "the presenting action" "$present_lit"; click 889 458
result 42 4
expect_frame "the evidence again" "$evidence"
point_at 370 268 "the key" "$key_lit"; click 370 268
result 46 1
expect_frame "the key shown large" "$key_large"; keep key_large "$2"
turn 730
wait_state message-whole 740
kill -TERM "$pid"
wait "$pid" || true
DRIVE
# Each frame drawn in part is checked against the same frame drawn whole.
export VORLENT_CHECK_PARTIAL_FRAMES=1
# A limit under the test's own (900 s): with every frame drawn twice, the chapter has taken close
# to ten minutes on a loaded machine.
XDG_DATA_HOME="$work/data" timeout 840 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
whole_frames_match "$work/output.txt.frames" "the investigation chapter"
no_script_errors "$work/output.txt" "the investigation chapter"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks

checks = kept_checks(sys.argv[1])
check = checks.check


def near(expected, tolerance=6):
    return lambda c: all(abs(x - y) <= tolerance for x, y in zip(c, expected))


# Each action's card in its slot, the empty fourth slot showing the study.
cards = {(500, 250): (38, 52, 89), (998, 278): (36, 47, 77), (500, 458): (36, 46, 76)}
for name in ('actions', 'actions_four'):
    for point, card in cards.items():
        check(name, point, near(card), 'an action card')
check('actions', (998, 458), near((64, 45, 34)), 'the study where the fourth slot is empty')
check('actions_four', (998, 458), near((35, 46, 76)), 'the evidence in the fourth slot')
check('action_lit', (500, 250), lambda c: c[2] > 170, 'the first action lit')
check('action_lit', (998, 278), near((36, 47, 77)), 'the second action not lit')
check('window_lit', (200, 180), lambda c: c[0] > 90, "the study's window lit")
check('window_lit', (460, 300), near((94, 59, 35)), 'the bookshelf beside it not lit')
check('questions', (640, 533), near((23, 29, 52)), "the first page's next bar")
check('questions', (640, 93), near((103, 83, 65)), 'the study where the first page has no previous bar')
check('questions_two', (640, 93), near((24, 31, 54)), "the second page's previous bar")
check('questions_two', (640, 533), near((93, 60, 37)), 'the study where the last page has no next bar')
check('plan', (215, 348), near((40, 56, 94)), "the study's card at rest")
check('plan', (760, 348), near((40, 56, 94)), "the bedroom's card at rest")
check('plan', (821, 364), lambda c: not near((222, 184, 103), 40)(c), 'no mark on a room at rest')
check('letter', (880, 100), near((250, 244, 231)), "the letter's heading piece")
check('letter', (880, 300), near((244, 237, 220)), "the letter's body piece")
check('letter', (880, 480), near((240, 231, 210)), "the letter's signature piece")
check('bedroom_marked', (760, 348), near((104, 136, 205)), 'the bedroom lit')
check('bedroom_marked', (821, 364), near((222, 184, 103), 8), "the bedroom's visited mark")
check('bedroom_marked', (215, 348), near((40, 56, 94)), 'the study not lit')
check('evidence', (370, 150), near((41, 59, 96)), "the key's slot")
check('evidence', (507, 390), near((42, 58, 98), 8), "the letter's slot")
check('key_large', (640, 90), near((46, 59, 95)), "the key's large picture")
checks.end()
CHECK
echo "The action choice, the study explored, the key found, the two pages of questions, the rooms, the letter and the evidence each gave the script what it asked, and the chapter ended without a script error"
