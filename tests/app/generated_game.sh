#!/usr/bin/env bash
# A small game made from nothing by the data tools and played by the real program without a
# window: its start script sizes the flag stores, sets flags and values, writes flag file 0,
# records save data and writes save file 1, shows a picture and ends, which ends the program.
# The files it wrote are then checked byte by byte. When Xvfb and xdotool are at hand, the
# same game with a start script that waits instead of ending is shown in a real window and the
# picture is read back from the X server.
#
#   generated_game.sh PROGRAM TOOLS_DIR
set -euo pipefail
program="$1"
tools="$2"
work=$(mktemp -d)
export GAME_DRIVER="$(cd "$(dirname "$0")" && pwd)/game_driver.sh"
trap '[ -z "${pid:-}" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# --- The game ----------------------------------------------------------------------------------
game="$work/game"
mkdir -p "$game" "$work/scripts" "$work/layers" "$work/data"
cp "$program" "$game/vorlent"
cat > "$game/FileInfo.xml" <<'XML'
<?xml version="1.0" encoding="Shift_JIS" ?>
<GameFile>
	<XmlVersion>1</XmlVersion>
	<UpdateVersion>1</UpdateVersion>
	<Update>
		<Url></Url>
	</Update>
	<ScriptArchive>
		<File>script.arc</File>
		<Encode>1</Encode>
	</ScriptArchive>
	<LayerArchive>
		<File>layer.arc</File>
	</LayerArchive>
	<DataArchive>
		<File>data.arc</File>
		<Encode>1</Encode>
	</DataArchive>
</GameFile>
XML

# A 1280 x 720 picture in four opaque quarters: red, green, blue, yellow.
python3 - "$work/quarters.png" <<'PY'
import struct, sys, zlib
width, height = 1280, 720
colours = [(0xC0, 0x20, 0x20), (0x20, 0xC0, 0x20), (0x20, 0x20, 0xC0), (0xE0, 0xE0, 0x40)]
rows = []
for y in range(height):
    left = colours[0 if y < height // 2 else 2]
    right = colours[1 if y < height // 2 else 3]
    rows.append(b"\0" + (bytes(left + (255,)) * (width // 2)) + (bytes(right + (255,)) * (width // 2)))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
"$tools/akbtool" encode "$work/quarters.png" "$work/layers/quarters.akb"

# The start script; its last line is given by the caller (end, or a wait for the player).
write_start_script() {
  cat > "$work/start.txt" <<'MES'
line 1
call 14 0 8 16 4 32           ; values 8, raw bytes 16, word flags 4, byte flags 32
stb 7 3                       ; byte flag 3 := 7
stb 200 31
stw 0x1234 2                  ; word flag 2 := 0x1234
stval 42 0                    ; value 0 := 42
stval -5 1
stval "abc" 2
strb 9 15                     ; raw byte 15 := 9
call 14 2 0                   ; flag file 0
call 27 4 5 3 3 0             ; record (group 3, index 5) := values 0..2
call 27 4 9 1 1 1             ; record (group 1, index 9) := value 1
call 27 11                    ; the save-point table takes the current records
call 27 0 1                   ; save file 1
call 19 0 1 10 720 1280 1     ; layer 1: a texture sprite of 1280 x 720 at priority 10
call 19 1 1 "quarters.akb"
call 19 10 1
MES
  echo "$1" >> "$work/start.txt"
  "$tools/mesasm" "$work/start.txt" "$work/scripts/start.mes"
  rm -f "$game/script.arc"
  "$tools/arcpack" pack --lzss "$game/script.arc" "$work/scripts" > /dev/null
}
write_start_script end
"$tools/arcpack" pack "$game/layer.arc" "$work/layers" > /dev/null
"$tools/arcpack" pack --lzss "$game/data.arc" "$work/data" > /dev/null

# --- Played without a window, to its end -------------------------------------------------------
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg" XDG_RUNTIME_DIR="$work"
status=0
timeout 60 "$game/vorlent" > "$work/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with $status (124: it did not end by itself):"; cat "$work/out.txt"; exit 1
fi

save="$work/xdg/Quillory/vorlent/Save"
python3 - "$save/FLAG000" "$save/SaveData001.dat" <<'PY'
import struct, sys
failures = []
def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, expected {want!r}")

flags = open(sys.argv[1], "rb").read()
at = 0
def u32():
    global at
    value, = struct.unpack_from("<I", flags, at)
    at += 4
    return value
def values():
    global at
    out = []
    for _ in range(u32()):
        kind, number, length = struct.unpack_from("<IiI", flags, at)
        at += 12
        out.append((kind, number, flags[at:at + length]))
        at += length
    return out
# The running script's name, in a field of 260 bytes, then the system values (not checked: they
# hold the engine's own state), then the script's stores.
expect("script name", flags[:260].rstrip(b"\0").lower(), b"start.mes")
at = 260
values()
count = u32()
byte_flags = flags[at:at + count]; at += count
expect("byte flags", byte_flags, bytes(3) + b"\x07" + bytes(27) + b"\xc8")
count = u32()
word_flags = list(struct.unpack_from(f"<{count}H", flags, at)); at += 2 * count
expect("word flags", word_flags, [0, 0, 0x1234, 0])
expect("values", values(), [(0, 42, b""), (0, -5, b""), (1, 0, b"abc")] + [(0, 0, b"")] * 5)
count = u32()
raw = flags[at:at + count]; at += count
expect("raw bytes", raw, bytes(15) + b"\x09")
expect("flag file length", len(flags), at)

# The save-data table: sorted by group, then index; each value as type, integer, text length, text.
want = struct.pack("<I", 2)
want += struct.pack("<HHI", 9, 1, 1) + struct.pack("<IiI", 0, -5, 0)
want += struct.pack("<HHI", 5, 3, 3) + struct.pack("<IiI", 0, 42, 0) + struct.pack("<IiI", 0, -5, 0)
want += struct.pack("<IiI", 1, 0, 3) + b"abc"
expect("save data", open(sys.argv[2], "rb").read(), want)

if failures:
    print("\n".join(failures))
    sys.exit(1)
PY
echo "the game wrote its flag file and its save data as its script asked"

# --- Shown in a real window --------------------------------------------------------------------
if ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null || ! command -v xwd > /dev/null; then
  echo "Xvfb, xdotool and xwd are needed to read the picture back"; exit 1
fi
write_start_script "$(printf 'wait:\ncall 26 0 0\njmp wait')"
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
source "$GAME_DRIVER"
# Reads the window back until the picture is there (or gives up after 90 s: a limit), then ends
# the game.
set -eu
"$1/vorlent" > "$2/shown.txt" 2>&1 &
pid=$!
window=$(shown_window)
result=1
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ]; do
  xwd -silent -id "$window" > "$2/window.xwd" || break
  if python3 "$2/quarters.py" "$2/window.xwd" > "$2/pixels.txt"; then result=0; break; fi
  sleep 0.2
done
kill -TERM "$pid"
wait "$pid" || true
exit $result
DRIVE
# The window's picture: each quarter's middle shows that quarter's colour.
cat > "$work/quarters.py" <<'CHECK'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from(">25I", data, 0)
size, width, height, order, bits, line, colours = header[0], header[4], header[5], header[7], header[11], header[12], header[19]
if bits != 32:
    sys.exit(f"{bits} bits a pixel")
pixels = size + colours * 12
def at(x, y):
    value, = struct.unpack_from("<I" if order == 0 else ">I", data, pixels + y * line + x * 4)
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)
want = {(1, 1): (0xC0, 0x20, 0x20), (3, 1): (0x20, 0xC0, 0x20), (1, 3): (0x20, 0x20, 0xC0), (3, 3): (0xE0, 0xE0, 0x40)}
wrong = []
for (qx, qy), colour in want.items():
    got = at(width * qx // 4, height * qy // 4)
    if any(abs(g - w) > 2 for g, w in zip(got, colour)):
        wrong.append(f"at ({width * qx // 4}, {height * qy // 4}) of {width} x {height}: {got}, expected {colour}")
print("\n".join(wrong))
sys.exit(1 if wrong else 0)
CHECK
unset SDL_VIDEODRIVER
if ! timeout 300 bash "$(dirname "$0")/with_xvfb.sh" --screen 1600x900x24 bash "$work/drive.sh" "$game" "$work"; then
  echo "the picture did not appear in the window:"; cat "$work/pixels.txt" "$work/shown.txt" 2>/dev/null; exit 1
fi
echo "the picture appeared in the window"
