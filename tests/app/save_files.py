"""Reading the game's flag files ("FLAGnnn" in the save folder) back in the end-to-end tests.

Flag file 0 ends with the save directory: 120 entries of 47 bytes (u8 used, u16 year, month, day,
hour, minute, second, a 34-byte Shift-JIS note ended by a NUL), then 6 bytes more; 5693 in all.

A flag file: the script name (260 bytes), the system values (u32 count, each u32 type, u32
integer, u32 length and the text), then the byte flags (u32 count and the bytes); little-endian.

The user configuration ("vorlent.xml", Shift-JIS) is read back by its path of element names.
"""
import os
import re
import struct

# The save folder and the user configuration within the game's data folder (XDG_DATA_HOME).
SAVE_FOLDER = os.path.join('Quillory', 'vorlent', 'Save')
USER_CONFIGURATION = os.path.join(SAVE_FOLDER, 'vorlent.xml')


def configuration_value(data_folder, path):
    """The value at a path of element names ("Config/Music/Volume") in the user configuration
    kept in the data folder, or None when the file or an element is not there."""
    file = os.path.join(data_folder, USER_CONFIGURATION)
    if not os.path.exists(file):
        return None
    text = open(file, 'rb').read().decode('cp932')
    for name in path.split('/'):
        found = re.search(f'<{name}>(.*?)</{name}>', text, re.S)
        if not found:
            return None
        text = found.group(1)
    return text.strip()


def byte_flags(path, start, count):
    data = open(path, 'rb').read()
    pos = 260
    (values,) = struct.unpack_from('<I', data, pos)
    pos += 4
    for _ in range(values):
        _, _, length = struct.unpack_from('<III', data, pos)
        pos += 12 + length
    (flags,) = struct.unpack_from('<I', data, pos)
    if start + count > flags:
        raise ValueError(f'{path} holds {flags} byte flags')
    return list(data[pos + 4 + start:pos + 4 + start + count])


DIRECTORY_SIZE = 5693
ENTRY_SIZE = 47


def directory_entry(path, slot):
    """(used, (year, month, day, hour, minute, second), note bytes up to its NUL) of a slot."""
    data = open(path, 'rb').read()
    if len(data) < DIRECTORY_SIZE:
        raise ValueError(f'{path} holds no save directory')
    entry = data[len(data) - DIRECTORY_SIZE + slot * ENTRY_SIZE:][:ENTRY_SIZE]
    used, *date = struct.unpack_from('<B6H', entry)
    note = entry[13:]
    return used, tuple(date), note[:note.index(0)] if 0 in note else note


def _values(data, pos):
    """A count of script values from pos: the list of (type, integer, text bytes) and the end."""
    (count,) = struct.unpack_from('<I', data, pos)
    pos += 4
    values = []
    for _ in range(count):
        kind, integer, length = struct.unpack_from('<IiI', data, pos)
        values.append((kind, integer, data[pos + 12:pos + 12 + length]))
        pos += 12 + length
    return values, pos


def flag_file(path):
    """A whole flag file: a dict of its script name, system values, byte flags, word flags, values
    (each value (type, integer, text bytes)) and raw bytes."""
    data = open(path, 'rb').read()
    name = data[:260].split(b'\0', 1)[0]
    system, pos = _values(data, 260)
    (count,) = struct.unpack_from('<I', data, pos)
    byte_flags = data[pos + 4:pos + 4 + count]
    pos += 4 + count
    (count,) = struct.unpack_from('<I', data, pos)
    words = list(struct.unpack_from(f'<{count}H', data, pos + 4))
    pos += 4 + 2 * count
    values, pos = _values(data, pos)
    (count,) = struct.unpack_from('<I', data, pos)
    raw = data[pos + 4:pos + 4 + count]
    return {'name': name, 'system': system, 'bytes': byte_flags, 'words': words, 'values': values, 'raw': raw}


def save_data_records(path):
    """The records of a save data file ("SaveDatannn.dat"): (group, index, values) each."""
    data = open(path, 'rb').read()
    (count,) = struct.unpack_from('<I', data, 0)
    pos = 4
    records = []
    for _ in range(count):
        index, group = struct.unpack_from('<HH', data, pos)
        values, pos = _values(data, pos + 4)
        records.append((group, index, values))
    return records
