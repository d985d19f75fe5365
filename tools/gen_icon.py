#!/usr/bin/env python3
"""Writes app/windows/sequora.ico: the program's icon, drawn here so that no image editor or
picture of unknown origin is needed.

A blue tile with a white sound wave whose bars stand in a strip of film: sound turned into
a timeline. Every size is drawn from the shapes (not scaled from a large picture), with
4x4 samples per pixel for smooth edges, and stored as PNG inside the .ico, which Windows
Vista and later read at every size. The build never runs this script; run it by hand and
commit its output:

    python3 tools/gen_icon.py app/windows/sequora.ico
"""

import math
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
SAMPLES = 4

TOP = (0x3A, 0x86, 0xF0)
BOTTOM = (0x1C, 0x4F, 0xB8)
WHITE = (0xFF, 0xFF, 0xFF)
# Bar heights of the wave, as fractions of the strip's inner height.
BARS = (0.35, 0.7, 1.0, 0.55, 0.85, 0.45, 0.25)


def rounded_box(x, y, left, top, right, bottom, radius):
    """True when (x, y) lies in the box with rounded corners."""
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


def colour_at(x, y):
    """Colour and coverage (0 or 1) of the unit square picture at (x, y)."""
    if not rounded_box(x, y, 0.03, 0.03, 0.97, 0.97, 0.2):
        return None
    t = (y - 0.03) / 0.94
    tile = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
    # Film edges: a white band above and below with holes of the tile's colour.
    for band_top in (0.16, 0.74):
        if band_top <= y <= band_top + 0.1 and 0.1 <= x <= 0.9:
            hole = (x - 0.1) % 0.16
            if 0.05 <= hole <= 0.11 and band_top + 0.03 <= y <= band_top + 0.07:
                return tile
            return WHITE
    # The wave between the edges.
    inner_top, inner_bottom = 0.31, 0.69
    middle = (inner_top + inner_bottom) / 2
    width = 0.8 / len(BARS)
    for i, height in enumerate(BARS):
        left = 0.1 + i * width + width * 0.18
        right = 0.1 + (i + 1) * width - width * 0.18
        half = (inner_bottom - inner_top) / 2 * height
        if rounded_box(x, y, left, middle - half, right, middle + half, (right - left) / 2):
            return WHITE
    return tile


def render(size):
    """RGBA rows of the icon at size x size pixels."""
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    y = (py * SAMPLES + sy + 0.5) * step
                    c = colour_at(x, y)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((r // a, g // a, b // a, round(255 * a / SAMPLES**2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, image in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return out + entries + data


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_icon.py OUTPUT.ico")
    images = [(size, png(size, render(size))) for size in SIZES]
    with open(sys.argv[1], "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
