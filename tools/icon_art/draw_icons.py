#!/usr/bin/python3
"""Draws Orbelwick's icon art: a deep-blue rounded square carrying a white attendance tick.

Every size is rendered from the same vector shapes (no scaling of a bitmap): each pixel's
coverage comes from the signed distance to the shape's edge, measured in pixels, so the
edges are antialiased the same way at 16 and at 256 pixels. The output is plain RGBA PNG
(colour type 6, non-interlaced, only IHDR/IDAT/IEND) plus an .ico and an .icns that hold
the same PNG images. Run again to reproduce the committed files in icons/:

    /usr/bin/python3 tools/icon_art/draw_icons.py icons
"""

import math
import struct
import sys
import zlib
from pathlib import Path

# Colours: sRGB, top and bottom of the square's gentle vertical gradient, and the tick.
BLUE_TOP = (0x25, 0x5C, 0xC4)
BLUE_BOTTOM = (0x12, 0x36, 0x8A)
TICK = (0xFF, 0xFF, 0xFF)

# Geometry in a unit square (0..1, y downwards).
SQUARE_MARGIN = 0.0625  # transparent border around the square
SQUARE_RADIUS = 0.20  # corner radius
TICK_POINTS = ((0.27, 0.53), (0.43, 0.69), (0.74, 0.35))
TICK_HALF_WIDTH = 0.068

# Sizes of the PNG files in icons/ (name -> pixels).
PNG_FILES = {
    "16x16.png": 16,
    "24x24.png": 24,
    "32x32.png": 32,
    "48x48.png": 48,
    "64x64.png": 64,
    "128x128.png": 128,
    "128x128@2x.png": 256,
    "256x256.png": 256,
}
ICO_SIZES = (16, 24, 32, 48, 64, 256)
# ICNS element types holding PNG data, with their pixel sizes.
ICNS_ELEMENTS = (("icp4", 16), ("icp5", 32), ("icp6", 64), ("ic07", 128), ("ic08", 256), ("ic13", 256))


def rounded_square_distance(x, y):
    """Signed distance (unit square coordinates) to the rounded square's edge; negative inside."""
    half = 0.5 - SQUARE_MARGIN
    qx = abs(x - 0.5) - (half - SQUARE_RADIUS)
    qy = abs(y - 0.5) - (half - SQUARE_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - SQUARE_RADIUS


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def tick_distance(x, y):
    """Signed distance to the tick: a two-segment stroke with round caps and join."""
    d = min(segment_distance(x, y, TICK_POINTS[i], TICK_POINTS[i + 1]) for i in range(len(TICK_POINTS) - 1))
    return d - TICK_HALF_WIDTH


def coverage(distance_in_pixels):
    return min(max(0.5 - distance_in_pixels, 0.0), 1.0)


def render(size):
    """Returns size*size RGBA pixels (bytes), rows top first, alpha not premultiplied."""
    out = bytearray()
    for row in range(size):
        y = (row + 0.5) / size
        shade = y
        base = tuple(BLUE_TOP[i] + (BLUE_BOTTOM[i] - BLUE_TOP[i]) * shade for i in range(3))
        for col in range(size):
            x = (col + 0.5) / size
            a_square = coverage(rounded_square_distance(x, y) * size)
            a_tick = coverage(tick_distance(x, y) * size) * a_square
            # The tick painted over the square ("over" compositing, straight alpha).
            alpha = a_tick + a_square * (1.0 - a_tick)
            if alpha <= 0.0:
                out += b"\0\0\0\0"
                continue
            rgb = [(TICK[i] * a_tick + base[i] * a_square * (1.0 - a_tick)) / alpha for i in range(3)]
            out += bytes(int(round(min(max(c, 0.0), 255.0))) for c in rgb)
            out.append(int(round(alpha * 255.0)))
    return bytes(out)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(size, rgba):
    """A PNG file (ISO/IEC 15948): 8-bit RGBA, no interlace, filter type 0 on every row."""
    stride = size * 4
    raw = b"".join(b"\0" + rgba[r * stride:(r + 1) * stride] for r in range(size))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def encode_ico(images):
    """An .ico file whose entries hold PNG images (Windows Vista and later read these)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, png in images:
        byte = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", byte, byte, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    return header + entries + b"".join(png for _, png in images)


def encode_icns(elements):
    """An Apple icon image file: "icns", total length, then (type, length, PNG data) elements."""
    body = b"".join(kind.encode("ascii") + struct.pack(">I", 8 + len(png)) + png for kind, png in elements)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main(argv):
    if len(argv) != 2:
        print("usage: draw_icons.py <icons folder>", file=sys.stderr)
        return 2
    folder = Path(argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    pngs = {}
    for size in sorted(set(PNG_FILES.values()) | set(ICO_SIZES) | {s for _, s in ICNS_ELEMENTS}):
        pngs[size] = encode_png(size, render(size))
    for name, size in PNG_FILES.items():
        (folder / name).write_bytes(pngs[size])
    (folder / "icon.ico").write_bytes(encode_ico([(s, pngs[s]) for s in ICO_SIZES]))
    (folder / "icon.icns").write_bytes(encode_icns([(k, pngs[s]) for k, s in ICNS_ELEMENTS]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
