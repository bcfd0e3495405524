#!/usr/bin/env bash
# The archive rules of the sample game's build (demo/archive_rules.cmake) on a small game: a
# drawn sheet and a real .png picture, a sound recipe and real .wav and .ogg files all become
# members (the real sounds byte for byte); a deleted source's member leaves its archive when the
# game is built again; two sources of one member are refused.
#
#   archives.sh TOOLS_DIR SOURCE_DIR
set -euo pipefail
tools="$1"
source_dir="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game_source="$work/source"
mkdir -p "$game_source/sheets" "$game_source/sounds/effect" "$game_source/sounds/music"

printf 'sheet 8 6\ncell box 1 1 6 4\n  fill #336699\n' > "$game_source/sheets/drawn.sheet"
"$tools/sheetmaker" "$game_source/sheets/drawn.sheet" "$work/real.png"
cp "$work/real.png" "$game_source/sheets/photo.png"
echo "wav --seconds 0.05 --tone 440" > "$game_source/sounds/effect/beep.wav.args"
"$tools/soundmaker" wav "$game_source/sounds/effect/real.wav" --seconds 0.05 --tone 660
"$tools/soundmaker" ogg "$game_source/sounds/music/theme.ogg" --seconds 0.2 --tone 330

build() {
  cmake -S "$source_dir/tests/demo_build" -B "$work/build" -DTOOLS="$tools" -DGAME_SOURCE="$game_source" \
    -DGAME="$work/game" > "$work/configure.txt" 2>&1 || { cat "$work/configure.txt"; return 1; }
  cmake --build "$work/build" > "$work/build.txt" 2>&1 || { cat "$work/build.txt"; return 1; }
}
members() { "$tools/arcpack" list "$work/game/$1" | cut -f1 | tr '\n' ' '; }
failures=0
expect_members() {
  local got
  got=$(members "$1")
  if [ "$got" != "$2" ]; then echo "$1 holds \"$got\", expected \"$2\""; failures=$((failures + 1)); fi
}

build
expect_members layer.arc "DRAWN.AKB PHOTO.AKB "
expect_members effect.arc "BEEP.WAV REAL.WAV "
expect_members music.arc "THEME.OGG "
"$tools/arcpack" extract "$work/game/effect.arc" "$work/effect"
"$tools/arcpack" extract "$work/game/music.arc" "$work/music"
cmp "$work/effect/REAL.WAV" "$game_source/sounds/effect/real.wav" || failures=$((failures + 1))
cmp "$work/music/THEME.OGG" "$game_source/sounds/music/theme.ogg" || failures=$((failures + 1))
"$tools/arcpack" extract "$work/game/layer.arc" "$work/layer"
"$tools/akbtool" decode "$work/layer/PHOTO.AKB" "$work/photo-decoded.png" > /dev/null

# Sources deleted: their members go; the archives are packed again although no file got newer.
rm "$game_source/sheets/drawn.sheet" "$game_source/sounds/effect/beep.wav.args"
build
expect_members layer.arc "PHOTO.AKB "
expect_members effect.arc "REAL.WAV "
expect_members music.arc "THEME.OGG "

# A recipe and a real file for one member: the configuration says which.
echo "wav --seconds 0.05 --tone 440" > "$game_source/sounds/effect/real.wav.args"
if build > "$work/twice.txt" 2>&1; then
  echo "two sources of REAL.WAV were accepted"; failures=$((failures + 1))
elif ! grep -q "two sources make the member REAL.WAV" "$work/twice.txt"; then
  echo "two sources of REAL.WAV refused without saying so:"; cat "$work/twice.txt"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "the archives hold exactly their sources' members"
