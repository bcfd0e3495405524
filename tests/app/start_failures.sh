#!/usr/bin/env bash
# The real program where it cannot start: without a display, and in a folder without the game's
# data. Each run ends at once with exit status 1 and says in plain words what is wrong; where the
# engine has its own message (the game information that did not load, an archive not found) the
# player reads it too, with the host's path separators.
#
#   start_failures.sh PROGRAM
set -uo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy
failures=0

# run NAME FOLDER [VARIABLE=VALUE...]: starts FOLDER/vorlent with the environment changed (a bare
# NAME unsets it) and keeps what it wrote in $work/NAME.txt; fails unless the exit status is 1.
run() {
  local name=$1 folder=$2
  shift 2
  local unset=() set=()
  for variable in "$@"; do
    if [[ "$variable" == *=* ]]; then set+=("$variable"); else unset+=(-u "$variable"); fi
  done
  local status=0
  env "${unset[@]}" "${set[@]}" timeout 30 "$folder/vorlent" > "$work/$name.txt" 2>&1 || status=$?
  if [ "$status" -ne 1 ]; then
    echo "--- $name: exit status $status, expected 1 (124: it did not end):"; cat "$work/$name.txt"
    failures=$((failures + 1))
    return 1
  fi
}

# says NAME TEXT: what NAME wrote holds TEXT (a fixed string, which may span lines).
says() {
  if ! python3 -c 'import sys; sys.exit(0 if sys.argv[2] in open(sys.argv[1], encoding="utf-8").read() else 1)' \
      "$work/$1.txt" "$2"; then
    echo "--- $1: expected the text \"$2\" in:"; cat "$work/$1.txt"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/empty" "$work/no-archives"
cp "$program" "$work/empty/vorlent"
cp "$program" "$work/no-archives/vorlent"
printf '<?xml version="1.0" encoding="Shift_JIS" ?>\n<GameFile>\n\t<XmlVersion>1</XmlVersion>\n\t<Update><Url></Url></Update>\n</GameFile>\n' \
  > "$work/no-archives/FileInfo.xml"
unused_display=":$((4000 + RANDOM % 1000))"
while [ -e "/tmp/.X11-unix/X${unused_display#:}" ]; do unused_display=":$((4000 + RANDOM % 1000))"; done

# --- No display --------------------------------------------------------------------------------
run no-display "$work/empty" DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER &&
  says no-display "vorlent: cannot open the game's window: no display was found"
run display-not-there "$work/empty" DISPLAY="$unused_display" WAYLAND_DISPLAY SDL_VIDEODRIVER &&
  says display-not-there "vorlent: cannot open the game's window: the display DISPLAY=$unused_display could not be opened"
run driver-not-there "$work/empty" SDL_VIDEODRIVER=no-such-driver &&
  says driver-not-there "vorlent: cannot open the game's window: the video driver \"no-such-driver\""

# --- No game data ------------------------------------------------------------------------------
# SDL's dummy driver has no message boxes: the engine's messages go to standard error.
if run no-game-data "$work/empty" SDL_VIDEODRIVER=dummy; then
  says no-game-data "Load Error:
$work/empty/FileInfo.xml"
  says no-game-data "vorlent: the game's data was not found: FileInfo.xml and the archives it names must lie in the program's folder, $work/empty."
fi
if run no-archives "$work/no-archives" SDL_VIDEODRIVER=dummy; then
  says no-archives "ファイルが見つかりません
layer.arc"
fi
for name in no-game-data no-archives; do
  if grep -q '\\' "$work/$name.txt"; then echo "--- $name: a path with backslashes:"; cat "$work/$name.txt"; failures=$((failures + 1)); fi
done

[ "$failures" -eq 0 ] || exit 1
echo "every failed start ended with exit status 1 and said why"
