#!/usr/bin/env python3
# Draws the sample game's title picture, pictures/title.png (1280 x 720): a night sky fading to
# violet, a gold rule, and the game's name in large block letters over it, with a line of small
# letters asking for Enter or a click below. Only the standard library is used.
#
#   python3 demo/make_title.py [OUTPUT]
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 1280, 720

# 5 x 7 block letters: one string per row, "#" for a filled block.
LETTERS = {
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    " ": ["....."] * 7,
}


def sky(y):
    """The background colour of row y: deep blue at the top to violet at the bottom."""
    t = y / (HEIGHT - 1)
    top, bottom = (0x0C, 0x12, 0x30), (0x3A, 0x22, 0x58)
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))


def draw_text(pixels, text, left, top, block, colour):
    for k, letter in enumerate(text):
        for row, line in enumerate(LETTERS[letter]):
            for column, cell in enumerate(line):
                if cell != "#":
                    continue
                x0 = left + (k * 6 + column) * block
                y0 = top + row * block
                for y in range(y0, y0 + block):
                    pixels[y][x0:x0 + block] = [colour] * block


def text_width(text, block):
    return (len(text) * 6 - 1) * block


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "pictures", "title.png")
    pixels = [[sky(y)] * WIDTH for y in range(HEIGHT)]
    # The gold rule under the name.
    for y in range(430, 436):
        pixels[y][240:WIDTH - 240] = [(0xE0, 0xB0, 0x40)] * (WIDTH - 480)
    name, block = "VORLENT", 16
    left = (WIDTH - text_width(name, block)) // 2
    draw_text(pixels, name, left + 6, 240 + 6, block, (0x05, 0x08, 0x18))  # the shadow
    draw_text(pixels, name, left, 240, block, (0xF4, 0xE6, 0xC0))
    hint, small = "PRESS ENTER OR CLICK", 4
    draw_text(pixels, hint, (WIDTH - text_width(hint, small)) // 2, 520, small, (0xC8, 0xC0, 0xE0))

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(output, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
