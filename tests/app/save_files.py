"""Reading the game's flag files ("FLAGnnn" in the save folder) back in the end-to-end tests.

A flag file: the script name (260 bytes), the system values (u32 count, each u32 type, u32
integer, u32 length and the text), then the byte flags (u32 count and the bytes); little-endian.
"""
import struct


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
