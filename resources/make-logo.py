#!/usr/bin/env python3
"""Draws the Norwel logo of the info dialog and writes it as logo.bmp.

The picture is a Windows bitmap of 335 x 194 pixels, 8 bits per pixel with a
256-entry palette, uncompressed, 3780 pixels per metre. The dialog draws the
watching eyes over the strip 136..225 across and 0..49 down, so that strip
stays plain white: the eyes' white picture then blends into the logo.

With --icon it draws the program's icon instead: the logo's face with its
eyes, on a transparent square, as an RGBA PNG of SIZE x SIZE pixels for the
desktop menu.

Usage: resources/make-logo.py [output path]   (default: logo.bmp next to it)
       resources/make-logo.py --icon SIZE output.png
Needs nothing beyond the Python standard library.
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 335, 194
PIXELS_PER_METRE = 3780
EYE_STRIP = (136, 0, 225, 49)  # left, top, right, bottom, inclusive

# Palette indices; the remaining entries of the 256 stay black.
WHITE, BLACK, NAVY, ORANGE, SKY = range(5)
PALETTE = {
    WHITE: (255, 255, 255),
    BLACK: (0, 0, 0),
    NAVY: (20, 45, 110),
    ORANGE: (240, 130, 20),
    SKY: (150, 195, 235),
}

# Block letters on a 5 x 7 grid, "#" is a filled cell.
GLYPHS = {
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
}


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[WHITE] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill_rect(self, left, top, width, height, colour):
        for y in range(top, top + height):
            for x in range(left, left + width):
                self.set(x, y, colour)

    def ring(self, cx, cy, rx, ry, thickness, colour, keep=lambda x, y: True):
        """An elliptic ring; keep(x, y) selects the part that is drawn."""
        for y in range(cy - ry - thickness, cy + ry + thickness + 1):
            for x in range(cx - rx - thickness, cx + rx + thickness + 1):
                outer = ((x - cx) / (rx + thickness / 2)) ** 2 + ((y - cy) / (ry + thickness / 2)) ** 2
                inner = ((x - cx) / (rx - thickness / 2)) ** 2 + ((y - cy) / (ry - thickness / 2)) ** 2
                if outer <= 1.0 <= inner and keep(x, y):
                    self.set(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, colour)

    def text(self, left, top, word, cell, gap, colour):
        for index, letter in enumerate(word):
            x0 = left + index * (5 * cell + gap)
            for row, cells in enumerate(GLYPHS[letter]):
                for column, mark in enumerate(cells):
                    if mark == "#":
                        self.fill_rect(x0 + column * cell, top + row * cell, cell, cell, colour)



def draw_logo():
    canvas = Canvas(WIDTH, HEIGHT)
    centre_x = (EYE_STRIP[0] + EYE_STRIP[2] + 1) // 2  # 181, under the eyes

    # A round face around the eyes; the part above the strip's bottom is left
    # out, so nothing of it reaches into the strip.
    canvas.ring(centre_x, 40, 64, 56, 4, NAVY, keep=lambda x, y: y > 49 or x < 130 or x > 231)
    # Its smile, below the eyes.
    canvas.ring(centre_x, 58, 30, 18, 4, ORANGE, keep=lambda x, y: y > 64)
    # Two cheeks.
    canvas.disc(centre_x - 44, 70, 6, SKY)
    canvas.disc(centre_x + 44, 70, 6, SKY)

    # The name in block letters, and the line under it.
    cell, gap = 6, 8
    word = "NORWEL"
    width = len(word) * 5 * cell + (len(word) - 1) * gap
    left = (WIDTH - width) // 2
    canvas.text(left, 112, word, cell, gap, NAVY)
    canvas.fill_rect(left, 160, width, 3, ORANGE)
    small_word = "SOFTWARE"
    small_width = len(small_word) * 5 * 2 + (len(small_word) - 1) * 4
    canvas.text((WIDTH - small_width) // 2, 170, small_word, 2, 4, NAVY)

    # A few squares in the upper corners, away from the strip.
    for index, colour in enumerate((SKY, ORANGE, NAVY)):
        canvas.fill_rect(12 + index * 16, 12, 10, 10, colour)
        canvas.fill_rect(WIDTH - 22 - index * 16, 12, 10, 10, colour)

    left, top, right, bottom = EYE_STRIP
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            assert canvas.pixels[y][x] == WHITE, (x, y)
    return canvas


def bmp_bytes(canvas):
    stride = (canvas.width + 3) // 4 * 4
    image_size = stride * canvas.height
    palette = b"".join(
        struct.pack("<BBBB", *reversed(PALETTE.get(i, (0, 0, 0))), 0) for i in range(256)
    )
    offset = 14 + 40 + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0, offset)
    info_header = struct.pack(
        "<IiiHHIIiiII",
        40,  # header size
        canvas.width,
        canvas.height,  # positive: rows stored bottom-up
        1,  # planes
        8,  # bits per pixel
        0,  # BI_RGB, uncompressed
        image_size,
        PIXELS_PER_METRE,
        PIXELS_PER_METRE,
        256,  # colours used
        0,  # all colours important
    )
    rows = []
    for y in reversed(range(canvas.height)):
        row = bytes(canvas.pixels[y])
        rows.append(row + b"\0" * (stride - len(row)))
    return file_header + info_header + palette + b"".join(rows)


# The icon: shapes in unit coordinates (0..1 across and down), painted in
# order, each (test, colour); a point takes the colour of the last shape
# that holds it, transparent where none does.
def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, rx, ry, thickness, keep=lambda x, y: True):
    outer = ellipse(cx, cy, rx + thickness / 2, ry + thickness / 2)
    inner = ellipse(cx, cy, rx - thickness / 2, ry - thickness / 2)
    return lambda x, y: outer(x, y) and not inner(x, y) and keep(x, y)


ICON_SHAPES = [
    (ellipse(0.5, 0.5, 0.46, 0.46), PALETTE[WHITE]),  # the face
    (ring(0.5, 0.5, 0.435, 0.435, 0.05), PALETTE[NAVY]),
    (ellipse(0.36, 0.39, 0.105, 0.135), PALETTE[NAVY]),  # the eyes, outlined
    (ellipse(0.64, 0.39, 0.105, 0.135), PALETTE[NAVY]),
    (ellipse(0.36, 0.39, 0.08, 0.11), PALETTE[WHITE]),
    (ellipse(0.64, 0.39, 0.08, 0.11), PALETTE[WHITE]),
    (ellipse(0.385, 0.42, 0.042, 0.042), PALETTE[BLACK]),  # looking at the pointer
    (ellipse(0.665, 0.42, 0.042, 0.042), PALETTE[BLACK]),
    (ring(0.5, 0.58, 0.2, 0.13, 0.05, keep=lambda x, y: y > 0.6), PALETTE[ORANGE]),  # the smile
    (ellipse(0.25, 0.64, 0.045, 0.045), PALETTE[SKY]),  # the cheeks
    (ellipse(0.75, 0.64, 0.045, 0.045), PALETTE[SKY]),
]
ICON_SAMPLES = 4  # per pixel and direction, for smooth edges


def shape_at(x, y):
    """Index of the topmost shape that holds the point, -1 for none."""
    for index in range(len(ICON_SHAPES) - 1, -1, -1):
        if ICON_SHAPES[index][0](x, y):
            return index
    return -1


def draw_icon(size):
    """Rows of RGBA bytes. A pixel on an edge (its neighbours show other
    shapes) averages ICON_SAMPLES² points; the others take their centre's."""
    centres = [[shape_at((px + 0.5) / size, (py + 0.5) / size) for px in range(size)] for py in range(size)]
    offsets = [(i + 0.5) / ICON_SAMPLES for i in range(ICON_SAMPLES)]

    def on_edge(px, py):
        here = centres[py][px]
        return any(centres[y][x] != here
                   for y in range(max(py - 1, 0), min(py + 2, size))
                   for x in range(max(px - 1, 0), min(px + 2, size)))

    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            if on_edge(px, py):
                hits = [shape_at((px + ox) / size, (py + oy) / size) for oy in offsets for ox in offsets]
            else:
                hits = [centres[py][px]]
            covered = [ICON_SHAPES[index][1] for index in hits if index >= 0]
            if covered:
                # Colours are averaged over the covered points only, so
                # edges fade out instead of darkening.
                row += bytes(sum(colour[channel] for colour in covered) // len(covered) for channel in range(3))
                row.append(255 * len(covered) // len(hits))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png_bytes(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8 bits, RGBA, no interlace
    scanlines = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(scanlines, 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--icon":
        if len(sys.argv) != 4 or not sys.argv[2].isdigit() or int(sys.argv[2]) < 16:
            sys.exit("usage: make-logo.py --icon SIZE output.png   (SIZE at least 16)")
        size = int(sys.argv[2])
        with open(sys.argv[3], "wb") as file:
            file.write(png_bytes(draw_icon(size), size))
        return
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "logo.bmp")
    with open(output, "wb") as file:
        file.write(bmp_bytes(draw_logo()))


if __name__ == "__main__":
    main()
