#!/usr/bin/env bash
# Under a real X server, on a new save folder: the sample game's investigation chapter, started at
# its label, opens the notebook as a player does. On the chapter's first page the message window's
# notebook button opens it: the first entry (the scene) is in the list, unlocked and unread, the
# second locked; opened, its page shows its first stage only, too short to scroll, and the leave
# button gives the chapter back on the same page. The key found, the investigation screen's
# notebook button opens it again: the entry is unread again and its page has grown by a stage,
# marked as new, now taller than the view: the wheel scrolls it to its end and the scroll-up
# button back to its top, the page and the bar's thumb moving each time; leaving gives the study
# back, still being explored. Then the notebook's title tab, confirmed, leads to the title, whose
# extras menu offers the notebook: outside a game it reads the flags every save shares, so the
# entry is unread there too, its page at the stage the story reached, and unlock-all is offered.
# Each screen is read from the frames the game reports it showed, and no script error is raised
# on the way.
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
# Game points: a bookshelf of the study; the first two list rows (their right ends, away from the
# titles) and the first row's unread dot; the title's left end; the page view high, in the middle
# and low (the first entry's page: its first stage down to row 276, its second from there); the
# new stage's mark at the page's left edge; the scroll bar's track near its top and its bottom;
# the unlock-all button; the title tab.
export VORLENT_FRAME_PROBES="shelf=460,300 window=200,180 row0=300,152 dot0=35,152 row1=300,184 title=493,73 \
page_high=1085,200 page_middle=1085,380 page_low=1085,560 mark=392,445 thumb_top=1235,145 thumb_bottom=1235,600 \
unlock=1205,36 slot0=500,250 box=650,320 title_tab=1130,690"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -eu
# $1 program, $2 work folder.
source "$GAME_DRIVER"
start_game "$1" "$2/output.txt" --scene investigation_scene.mes:investigation_scene
# result COMMAND VALUE: the screen of the command ended, giving the script VALUE.
result() { wait_noted screen-result "$1 $2"; }
# seen NAME: the frame seen kept, and the window's picture with it.
seen() { keep "$1" "$2"; shot "$1" "$2"; }
# until_notebook_item FOLDER: the extras menu's notebook item shown with its caption.
until_notebook_item() {
  local deadline=$((SECONDS + 90))
  until xwd -silent -id "$window" > "$1/.probe.xwd" && PYTHONPATH="$(dirname "$GAME_DRIVER")" python3 -c '
import sys
from game_window import read_xwd, white_pixels
sys.exit(0 if white_pixels(read_xwd(sys.argv[1]), 916, 660, 1019, 706, 150) >= 20 else 1)' "$1/.probe.xwd"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the extras menu did not offer the notebook"; exit 1; }
    sleep 0.2
  done
}
chapter='near(shelf, (94, 59, 35), 6)'
window_plain='window[0] < 70'
# The notebook's pieces, as its sheets draw them over its background.
unread_row='near(row0, (42, 52, 82), 10) and dot0[0] > 200 and dot0[2] < 170'
shown_row='near(row0, (190, 147, 67), 8)'
locked_row='near(row1, (28, 31, 44), 10)'
first_stage='near(page_high, (233, 223, 196), 6)'
second_stage_low='near(page_low, (216, 228, 208), 6)'
no_page_low='not near(page_low, (233, 223, 196), 30) and not near(page_low, (216, 228, 208), 30)'
titled='title[2] > 120'
marked='near(mark, (208, 64, 48), 16)'
thumb_at_top='thumb_top[2] > 150 and thumb_bottom[2] < 90'
thumb_at_bottom='thumb_bottom[2] > 150 and thumb_top[2] < 90'
unlock_offered='unlock[2] > 120'

wait_state message-whole 700
expect_frame "the chapter's first page" "$chapter"; seen chapter "$2"
# The message window's notebook button.
mark; click 1141 700
expect_frame "the notebook's list" "$unread_row and $locked_row and not ($titled) and not ($unlock_offered)"; seen list "$2"
mark; click 160 152
expect_frame "the first entry's page" "$shown_row and $titled and $first_stage and $no_page_low"; seen entry "$2"
mark; click 304 653
expect_frame "the chapter again" "$chapter"; seen back "$2"
# On to the study, where the key is found.
mark; click 640 620
expect_frame "the action choice" "near(slot0, (38, 52, 89), 6)"
mark; click 500 250
result 42 1
# The exploration takes clicks once it lights what the pointer is over; a click before that is lost.
mark; xdotool mousemove --window "$window" 200 $((band + 180))
expect_frame "the study explored, its window lit under the pointer" 'window[0] > 90'
mark; click 157 563
result 41 9
wait_state message-whole 719
mark; click 640 620
expect_frame "the study explored again" "$window_plain and $chapter"
mark; xdotool mousemove --window "$window" 200 $((band + 180))
expect_frame "the study taking clicks, its window lit under the pointer" 'window[0] > 90'
# The investigation screen's notebook button.
mark; click 486 698
expect_frame "the notebook's list with the entry unread again" "$unread_row and $locked_row and not ($titled)"; seen list_again "$2"
mark; click 160 152
expect_frame "the entry's page grown by a stage" "$shown_row and $titled and $first_stage and $second_stage_low and $marked and $thumb_at_top"; seen grown "$2"
# The wheel, over the page, down to the page's end.
mark; xdotool mousemove --window "$window" 800 $((band + 400)) click --repeat 15 --delay 30 5
expect_frame "the page scrolled to its end" "near(page_middle, (216, 228, 208), 6) and $thumb_at_bottom"; seen scrolled "$2"
# The scroll-up button, back to the top: each click moves the page (a frame shown after it).
for _ in $(seq 12); do mark; click 1235 92; next_frame; done
expect_frame "the page scrolled back to its top" "near(page_middle, (233, 223, 196), 6) and $marked and $thumb_at_top"; seen scrolled_back "$2"
mark; click 304 653
expect_frame "the study again" "$window_plain and $chapter"; seen study "$2"
mark; click 1211 688
result 41 100
expect_frame "the action choice again" "near(slot0, (38, 52, 89), 6)"
mark; xdotool mousemove --window "$window" 500 $((band + 250))
expect_frame "the action choice taking clicks, its first card lit under the pointer" 'slot0[2] > 170'
# The notebook once more, and its title tab, confirmed.
mark; click 486 698
expect_frame "the notebook once more" "$locked_row and not ($titled)"
# The notebook takes clicks once its opening is over, when it lights the tab under the pointer.
mark; xdotool mousemove --window "$window" 1153 $((band + 698))
expect_frame "the title tab lit under the pointer" 'title_tab[2] > 150'
mark; click 1153 698
expect_screen "the box asking to return to the title" "near(box, (0x1E, 0x2A, 0x48))"; seen title_box "$2"
click 541 320
until_menu title "$2" 'xdotool key --window "$window" Escape'
click 834 683
until_notebook_item "$2"
mark; click 967 683
expect_frame "the notebook from the title" "$unread_row and $locked_row and not ($titled) and $unlock_offered"; seen title_list "$2"
mark; click 160 152
expect_frame "the entry's page from the title" "$shown_row and $titled and $first_stage and $second_stage_low and $marked"; seen title_entry "$2"
kill -TERM "$pid"
wait "$pid" || true
DRIVE
XDG_DATA_HOME="$work/data" timeout 600 bash "$here/with_xvfb.sh" bash "$work/drive.sh" "$program" "$work"
no_script_errors "$work/output.txt" "the notebook in the chapter"
PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import sys
from frame_record import kept_checks, near

checks = kept_checks(sys.argv[1])
check = checks.check

first, second = (233, 223, 196), (216, 228, 208)
for name in ('list', 'list_again', 'title_list'):
    check(name, (300, 152), lambda c: near(c, (42, 52, 82), 10), 'the first entry unlocked')
    check(name, (35, 152), lambda c: c[0] > 200 and c[2] < 170, "the first entry's unread dot")
    check(name, (300, 184), lambda c: near(c, (28, 31, 44), 10), 'the second entry locked')
check('list', (1205, 36), lambda c: c[2] < 120, 'no unlock-all inside a game')
check('title_list', (1205, 36), lambda c: c[2] > 120, 'unlock-all offered from the title')
check('entry', (1085, 200), lambda c: near(c, first), "the page's first stage")
check('entry', (1085, 560), lambda c: not near(c, first, 30) and not near(c, second, 30), 'nothing below it')
for name in ('grown', 'title_entry'):
    check(name, (1085, 200), lambda c: near(c, first), "the page's first stage")
    check(name, (1085, 560), lambda c: near(c, second), 'its second stage below')
    check(name, (392, 445), lambda c: near(c, (208, 64, 48), 16), "the new stage's mark")
check('scrolled', (1085, 380), lambda c: near(c, second), 'the second stage, scrolled up into view')
check('scrolled', (1235, 600), lambda c: c[2] > 150, 'the thumb at the bottom')
check('scrolled_back', (1085, 380), lambda c: near(c, first), 'the first stage again')
check('scrolled_back', (1235, 145), lambda c: c[2] > 150, 'the thumb at the top')
for name in ('chapter', 'back', 'study'):
    check(name, (460, 300), lambda c: near(c, (94, 59, 35)), "the study's bookshelf")
checks.end()
CHECK
echo "The notebook opened from the message window and from the study showed its first entry unread, its page growing with the story and scrolling both ways, gave the chapter back, and read the shared flags from the title, without a script error"
