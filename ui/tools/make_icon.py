#!/usr/bin/env python3
"""Writes ui/Pagewisp.ico: the program icon, one 32 x 32 image in the standard 16 colours.

The picture: three upright blocks (blue, yellow, magenta) of different heights standing in a
grey tray, a cyan arrow pointing right across them, on a transparent background.
Run it from anywhere; it writes beside the resource script. Python standard library only.
"""
import pathlib
import struct
import sys

SIZE = 32

# The standard 16-colour palette, in index order, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, TEAL, SILVER, GREY, YELLOW, BLUE, MAGENTA, CYAN, WHITE = 0, 6, 7, 8, 11, 12, 13, 14, 15
CLEAR = None  # transparent


def draw():
    """Returns rows top to bottom, each a list of palette indices or CLEAR."""
    px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour, outline=BLACK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                px[y][x] = outline if (edge and outline is not None) else colour

    # Three blocks of different heights, standing on the tray's floor (row 26).
    rect(4, 6, 10, 26, BLUE)
    rect(12, 11, 18, 26, YELLOW)
    rect(20, 16, 26, 26, MAGENTA)
    # The tray: a floor and two low walls, grey with a dark outline.
    rect(1, 25, 30, 29, SILVER)
    for x in range(2, 30):
        px[27][x] = GREY
    for y in range(21, 25):
        px[y][1], px[y][2] = BLACK, SILVER
        px[y][30], px[y][29] = BLACK, SILVER
    px[20][1], px[20][2], px[20][29], px[20][30] = BLACK, BLACK, BLACK, BLACK
    # Redraw the blocks' lower edges over the tray's inner rim so they stand in it.
    rect(4, 6, 10, 26, BLUE)
    rect(12, 11, 18, 26, YELLOW)
    rect(20, 16, 26, 26, MAGENTA)
    # The cyan arrow across all three, pointing right: a shaft and a head.
    for y in range(13, 17):
        for x in range(1, 24):
            px[y][x] = CYAN
    for x in range(1, 24):
        px[12][x] = BLACK
        px[17][x] = BLACK
    px[13][0] = px[14][0] = px[15][0] = px[16][0] = BLACK
    for i in range(8):
        for y in range(7 + i, 23 - i):
            x = 23 + i
            px[y][x] = BLACK if y in (7 + i, 22 - i) or i == 7 else CYAN
    return px


def dib(px):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 640, 0, 0, 0, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    colour = bytearray()
    mask = bytearray()
    for row in reversed(px):  # bottom-up
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            colour.append((hi << 4) | lo)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += bits.to_bytes(4, "big")
    data = header + palette + bytes(colour) + bytes(mask)
    assert len(data) == 744, len(data)
    return data


def main():
    image = dib(draw())
    icon = struct.pack("<HHH", 0, 1, 1)
    icon += struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    icon += image
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "Pagewisp.ico"
    out.write_bytes(icon)


if __name__ == "__main__":
    main()
