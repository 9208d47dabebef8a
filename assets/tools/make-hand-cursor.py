#!/usr/bin/env python3
"""Draws the hand pointer shown over push buttons and writes it as a Windows
cursor file (beside/HAND-M.CUR).

The hand is drawn below as a 32x32 pixel grid: 'X' is the white inside of the
hand, '#' a black line drawn inside it (the creases between the folded
fingers), '.' is transparent. The black outline is not drawn by hand: every
transparent pixel that touches the inside left, right, above or below becomes
black, which keeps the outline one pixel wide and the fingertip round.

The file is written byte by byte (no imaging library needed): an icon
directory of type 2 (cursor) with one entry whose two 16-bit fields after the
colour count hold the hotspot, then a 32-bit BGRA bitmap with its 1-bit AND
mask, both stored bottom row first, as Windows expects.

Usage: make-hand-cursor.py [output path]   (default: ../beside/HAND-M.CUR)
"""

import os
import struct
import sys

HAND = """
................................
................................
..........XX....................
.........XXXX...................
.........XXXX...................
.........XXXX...................
.........XXXX...................
.........XXXX...................
.........XXXX...................
.........XXXX..XX...............
.........XXXX.XXXX..XX..........
.........XXXX.XXXX.XXXX..XX.....
.........XXXX.XXXX.XXXX.XXXX....
.........XXXX#XXXX#XXXX.XXXX....
....XX...XXXX#XXXX#XXXX#XXXX....
...XXXX..XXXXXXXXXXXXXX#XXXX....
...XXXXX.XXXXXXXXXXXXXXXXXXX....
....XXXXXXXXXXXXXXXXXXXXXXXX....
.....XXXXXXXXXXXXXXXXXXXXXXX....
......XXXXXXXXXXXXXXXXXXXXXX....
.......XXXXXXXXXXXXXXXXXXXXX....
........XXXXXXXXXXXXXXXXXXXX....
.........XXXXXXXXXXXXXXXXXX.....
..........XXXXXXXXXXXXXXXX......
...........XXXXXXXXXXXXXX.......
...........XXXXXXXXXXXXXX.......
...........XXXXXXXXXXXXXX.......
...........XXXXXXXXXXXXXX.......
................................
................................
................................
................................
"""

SIZE = 32
# The top pixel of the outline above the index finger: where the hand points.
HOTSPOT = (10, 1)

WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def draw():
    rows = [r for r in HAND.strip().splitlines()]
    if len(rows) != SIZE or any(len(r) != SIZE for r in rows):
        raise SystemExit("hand drawing must be %dx%d" % (SIZE, SIZE))
    inside = [[c in "X#" for c in r] for r in rows]
    pixels = []
    for y in range(SIZE):
        line = []
        for x in range(SIZE):
            c = rows[y][x]
            if c == "X":
                line.append(WHITE)
            elif c == "#":
                line.append(BLACK)
            else:
                touches = any(
                    0 <= x + dx < SIZE and 0 <= y + dy < SIZE and inside[y + dy][x + dx]
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                line.append(BLACK if touches else CLEAR)
        pixels.append(line)
    return pixels


def cursor_bytes(pixels, hotspot):
    hx, hy = hotspot
    if pixels[hy][hx][3] == 0:
        raise SystemExit("hotspot %r is on a transparent pixel" % (hotspot,))

    # Colour bitmap: BGRA, bottom row first.
    xor = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    # AND mask: 1 bit per pixel, 1 = transparent, rows padded to 32 bits.
    stride = ((SIZE + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits

    # BITMAPINFOHEADER: height counts the colour bitmap and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask

    directory = struct.pack("<HHH", 0, 2, 1)  # reserved, type 2 = cursor, one image
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hx, hy, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(
        os.path.join(here, "..", "beside", "HAND-M.CUR"))
    data = cursor_bytes(draw(), HOTSPOT)
    with open(out, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes, hotspot %d,%d)" % (out, len(data), HOTSPOT[0], HOTSPOT[1]))


if __name__ == "__main__":
    main()
