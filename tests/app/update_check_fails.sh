#!/usr/bin/env bash
# Under a real X server: the sample game whose game-file information names a download service
# that cannot be asked: a closed port on 127.0.0.1, then a local HTTPS service whose certificate
# no trusted authority signed (the program must refuse it and send it nothing). Each time the
# player is told in one line, in the engine's own box, that the update could not be checked and
# why; after Enter the game starts to its title. Read back from the windows' pixels and from the
# service's record of requests.
#
#   update_check_fails.sh PROGRAM
set -euo pipefail
program="$1"
source "$(dirname "$0")/game_driver.sh"
prepare_run
command -v openssl > /dev/null || { echo "openssl is needed"; exit 1; }

# The game in a folder of its own: the program itself (it finds its data beside its real path),
# the sample's data linked, and its own game-file information.
game="$work/game"
mkdir -p "$game"
demo="$(dirname "$program")"
for file in "$demo"/*; do
  [ "$(basename "$file")" = FileInfo.xml ] || ln -s "$file" "$game/"
done
rm "$game/vorlent"
cp "$program" "$game/vorlent"
with_service() {
  sed "s|<Url></Url>|<Url>$1</Url>|" "$demo/FileInfo.xml" > "$game/FileInfo.xml"
  grep -q "<Url>$1</Url>" "$game/FileInfo.xml" || { echo "the service address was not set"; exit 1; }
}

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
set -eu
# $1 program, $2 folder of this run's shots and output.
record="$2/out.txt.frames"
VORLENT_FRAME_RECORD="$record" SDL_AUDIODRIVER=dummy "$1" > "$2/out.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
# The box comes before the game's window: the first window shown. It is shot until its sentence
# is drawn (within 90 s, a limit: a loaded machine draws it late).
box=$(shown_window)
PYTHONPATH="$(dirname "$GAME_DRIVER")" python3 - "$box" "$2/box.xwd" "${FRAME_WAIT_LIMIT:-90}" <<'POLL'
import subprocess, sys, time
from game_window import read_window
box, out, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
deadline = time.monotonic() + limit
while True:
    with open(out, 'wb') as dump:
        subprocess.run(['xwd', '-silent', '-id', box], stdout=dump, check=True)
    width, height, pixel = read_window(out)
    if sum(1 for y in range(12, 40) for x in range(60, width - 10) if max(pixel(x, y)) < 90) >= 300:
        break
    if time.monotonic() > deadline:
        sys.exit(f'waited {limit:.0f} s for the sentence in the box')
    time.sleep(0.1)
POLL
xdotool search --onlyvisible --name '^Vorlent$' > "$2/windows_with_box.txt"
xdotool windowfocus --sync "$box" 2>/dev/null || true
# Typed as the keyboard would (the focus has it): a key sent to the box itself fails when the
# box closes on the key's press, before its release is sent.
xdotool key Return
# Then the game's window: its first frame in the record, and its title.
frame_record next "$record" -1 > /dev/null
window=""
for shown in $(xdotool search --onlyvisible --name '^Vorlent$'); do
  [ "$shown" != "$box" ] && window=$shown
done
[ -n "$window" ] || { echo "no game window after the box"; cat "$2/out.txt"; exit 1; }
wait_for_title "$2"
xwd -silent -id "$window" > "$2/title.xwd"
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
DRIVE

# run NAME: the game started with the game-file information as it is now; shots in $work/NAME.
run() {
  mkdir -p "$work/$1"
  XDG_DATA_HOME="$work/$1/data" XDG_RUNTIME_DIR="$work" timeout 300 \
    bash "$(dirname "$0")/with_xvfb.sh" bash "$work/drive.sh" "$game/vorlent" "$work/$1"
  no_script_errors "$work/$1/out.txt" "$1"
}

# A port nobody listens on: taken from the system, then let go.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
with_service "https://127.0.0.1:$closed_port/cgi-bin/storehouse/downloadcontents.cgi"
run closed

# A certificate for 127.0.0.1 from an authority of the test's own, which the program does not know.
(
  cd "$work"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout stranger.key -out stranger.pem \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 2 2> /dev/null
)
echo '[]' > "$work/answers.json"
: > "$work/requests.log"
coproc service { exec python3 "$here/../support/https_service.py" "$work/stranger.pem" "$work/stranger.key" \
                   "$work/answers.json" "$work/requests.log"; }
read -r service_port service_pid <&"${service[0]}"
trap 'kill "$service_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
with_service "https://127.0.0.1:$service_port/cgi-bin/storehouse/downloadcontents.cgi"
run refused
if [ -s "$work/requests.log" ]; then echo "a request reached the service whose certificate was refused:"; cat "$work/requests.log"; exit 1; fi

PYTHONPATH="$here" python3 - "$work" <<'CHECK'
import os, sys
from game_window import read_window, read_xwd, title_items_without_caption

work = sys.argv[1]
failed = []
for run in ('closed', 'refused'):
    # The box: alone on the screen (the game's window comes after it), small, its dark text on the
    # light face beside the icon: the sentence, and the reason after it, which runs on below.
    shown = open(os.path.join(work, run, 'windows_with_box.txt')).read().split()
    if len(shown) != 1:
        failed.append(f'{run}: {len(shown)} windows shown with the box')
    width, height, box = read_window(os.path.join(work, run, 'box.xwd'))
    dark = lambda top, bottom: sum(1 for y in range(top, bottom) for x in range(60, width - 10)
                                   if max(box(x, y)) < 90)
    first, rest = dark(12, 40), dark(40, height - 60)
    print(f'{run}: a box of {width} x {height}, {first} dark pixels on its first line, {rest} below')
    if width >= 1280 or height >= 720 or first < 300 or rest < 100:
        failed.append(f'{run}: no box with the sentence and its reason')
    # The title: the captions of its six main items stand light on their plates along the bottom.
    title = read_xwd(os.path.join(work, run, 'title.xwd'))
    dark = title_items_without_caption(title)
    if dark:
        failed.append(f'{run}: no title (no caption on the items at x {dark})')
if failed:
    sys.exit('; '.join(failed))
CHECK
echo "a closed port and a refused certificate: the player was told in the game's own box, and the game started to its title"
