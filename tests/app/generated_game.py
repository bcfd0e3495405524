"""A small game made from nothing by the data tools and played by the real program without a
window: its start script sizes the flag stores, sets flags and values, writes flag file 0,
records save data and writes save file 1, shows a picture and ends, which ends the program. The
files it wrote are then checked byte by byte. The same game with a start script that waits
instead of ending is then shown in a real window and the picture is read back from the X server.

    generated_game.py PROGRAM TOOLS_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

from game_driver import fail, near, run_test
from save_files import SAVE_FOLDER

PROGRAM, TOOLS = sys.argv[1], sys.argv[2]
# The picture: 1280 x 720 in four opaque quarters, red, green, blue and yellow (top left, top
# right, bottom left, bottom right).
WIDTH, HEIGHT = 1280, 720
QUARTERS = {(0, 0): (0xC0, 0x20, 0x20), (1, 0): (0x20, 0xC0, 0x20), (0, 1): (0x20, 0x20, 0xC0),
            (1, 1): (0xE0, 0xE0, 0x40)}
# The played game ends by itself at once: a run still going after this long did not end.
END_LIMIT_SECONDS = 60
FILE_INFO = '''<?xml version="1.0" encoding="Shift_JIS" ?>
<GameFile>
\t<XmlVersion>1</XmlVersion>
\t<UpdateVersion>1</UpdateVersion>
\t<Update>
\t\t<Url></Url>
\t</Update>
\t<ScriptArchive>
\t\t<File>script.arc</File>
\t\t<Encode>1</Encode>
\t</ScriptArchive>
\t<LayerArchive>
\t\t<File>layer.arc</File>
\t</LayerArchive>
\t<DataArchive>
\t\t<File>data.arc</File>
\t\t<Encode>1</Encode>
\t</DataArchive>
</GameFile>
'''
# The start script; its end is given apart (the program's end, or a wait for the player).
START_SCRIPT = '''line 1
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
'''
END = 'end'
WAIT = 'wait:\ncall 26 0 0\njmp wait'


def tool(name, *arguments):
    subprocess.run([os.path.join(TOOLS, name), *arguments], check=True, stdout=subprocess.DEVNULL)


def write_quarters(path):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = []
    for y in range(HEIGHT):
        left, right = (QUARTERS[(side, y * 2 // HEIGHT)] for side in (0, 1))
        rows.append(b'\0' + bytes(left + (255,)) * (WIDTH // 2) + bytes(right + (255,)) * (WIDTH // 2))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', WIDTH, HEIGHT, 8, 6, 0, 0, 0)) +
                  chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b''))


def write_start_script(work, game, end):
    """The game's script archive with the start script ending in `end`."""
    with open(os.path.join(work, 'start.txt'), 'w') as script:
        script.write(START_SCRIPT + end + '\n')
    tool('mesasm', os.path.join(work, 'start.txt'), os.path.join(work, 'scripts', 'start.mes'))
    archive = os.path.join(game, 'script.arc')
    if os.path.exists(archive):
        os.remove(archive)
    tool('arcpack', 'pack', '--lzss', archive, os.path.join(work, 'scripts'))


def check_files(flag_file, save_file):
    """The flag file and the save data as the start script wrote them, byte by byte; fails with
    every difference."""
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append(f'{what}: {got!r}, expected {want!r}')

    flags = open(flag_file, 'rb').read()
    at = 0

    def u32():
        nonlocal at
        value, = struct.unpack_from('<I', flags, at)
        at += 4
        return value

    def values():
        nonlocal at
        out = []
        for _ in range(u32()):
            kind, number, length = struct.unpack_from('<IiI', flags, at)
            at += 12
            out.append((kind, number, flags[at:at + length]))
            at += length
        return out

    # The running script's name, in a field of 260 bytes, then the system values (not checked:
    # they hold the engine's own state), then the script's stores.
    expect('script name', flags[:260].rstrip(b'\0').lower(), b'start.mes')
    at = 260
    values()
    count = u32()
    byte_flags = flags[at:at + count]
    at += count
    expect('byte flags', byte_flags, bytes(3) + b'\x07' + bytes(27) + b'\xc8')
    count = u32()
    word_flags = list(struct.unpack_from(f'<{count}H', flags, at))
    at += 2 * count
    expect('word flags', word_flags, [0, 0, 0x1234, 0])
    expect('values', values(), [(0, 42, b''), (0, -5, b''), (1, 0, b'abc')] + [(0, 0, b'')] * 5)
    count = u32()
    raw = flags[at:at + count]
    at += count
    expect('raw bytes', raw, bytes(15) + b'\x09')
    expect('flag file length', len(flags), at)

    # The save-data table: sorted by group, then index; each value as type, integer, text length,
    # text.
    want = struct.pack('<I', 2)
    want += struct.pack('<HHI', 9, 1, 1) + struct.pack('<IiI', 0, -5, 0)
    want += struct.pack('<HHI', 5, 3, 3) + struct.pack('<IiI', 0, 42, 0) + struct.pack('<IiI', 0, -5, 0)
    want += struct.pack('<IiI', 1, 0, 3) + b'abc'
    expect('save data', open(save_file, 'rb').read(), want)
    if failures:
        fail('\n'.join(failures))


def play(run):
    # --- The game ------------------------------------------------------------------------------
    work = run.work
    game = run.folder('game')
    for folder in ('scripts', 'layers', 'data'):
        run.folder(folder)
    shutil.copy(PROGRAM, os.path.join(game, 'vorlent'))
    with open(os.path.join(game, 'FileInfo.xml'), 'w', encoding='cp932') as info:
        info.write(FILE_INFO)
    write_quarters(os.path.join(work, 'quarters.png'))
    tool('akbtool', 'encode', os.path.join(work, 'quarters.png'), os.path.join(work, 'layers', 'quarters.akb'))
    write_start_script(work, game, END)
    tool('arcpack', 'pack', os.path.join(game, 'layer.arc'), os.path.join(work, 'layers'))
    tool('arcpack', 'pack', '--lzss', os.path.join(game, 'data.arc'), os.path.join(work, 'data'))

    # --- Played without a window, to its end ---------------------------------------------------
    environment = {name: value for name, value in os.environ.items() if name != 'DISPLAY'}
    environment.update(SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy', XDG_DATA_HOME=os.path.join(work, 'xdg'),
                       XDG_RUNTIME_DIR=work)
    try:
        ended = subprocess.run([os.path.join(game, 'vorlent')], env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=END_LIMIT_SECONDS)
    except subprocess.TimeoutExpired as running:
        fail(f'the program did not end by itself:\n{(running.output or b"").decode(errors="replace")}')
    if ended.returncode != 0:
        fail(f'the program ended with {ended.returncode}:\n{ended.stdout.decode(errors="replace")}')
    save = os.path.join(work, 'xdg', SAVE_FOLDER)
    check_files(os.path.join(save, 'FLAG000'), os.path.join(save, 'SaveData001.dat'))
    print('the game wrote its flag file and its save data as its script asked')

    # --- Shown in a real window ----------------------------------------------------------------
    write_start_script(work, game, WAIT)
    shown = run.start(os.path.join(game, 'vorlent'), folder=run.folder('shown'))
    middles = {(WIDTH * (2 * qx + 1) // 4, HEIGHT * (2 * qy + 1) // 4): colour
               for (qx, qy), colour in QUARTERS.items()}
    seen = {}

    def quarters_shown(picture):
        """Each quarter's middle shows that quarter's colour; what the window shows instead is
        told as it changes, for a run that fails."""
        wrong = {point: picture(*point) for point, colour in middles.items() if not near(picture(*point), colour, 2)}
        if wrong and wrong != seen:
            print(f'not yet the picture: the window shows {wrong}, expected {middles}')
        seen.clear()
        seen.update(wrong)
        return not wrong
    shown.shot_when('window', quarters_shown, 'the picture in the window')
    shown.end()
    print('the picture appeared in the window')


run_test(play, screen='1600x900x24', limit=360)
