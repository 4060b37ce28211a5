#!/usr/bin/env python3
"""Draws resources/pictures/spine.png: a leather book spine, shaded round, with stitching and
gold bands, and spine@2x.png, the same drawing at twice the size for dense screens, its shading,
grain and diamond drawn at the finer pixels. Pure Python (zlib), so it needs nothing beyond the
interpreter."""
import math
import os
import struct
import sys
import zlib

W, H = 32, 400
BASE = (112, 38, 28)
GOLD = (214, 176, 82)
THREAD = (232, 214, 170)


def pixel(px, py, scale):
    # (x, y): the centre of the screen pixel in pixels of the normal size, less a half, so that
    # at the normal size they are the pixel's own coordinates. (col, row): the pixel of the
    # normal size it lies in, for the parts that keep whole pixels (bands and stitches).
    x = (px + 0.5) / scale - 0.5
    y = (py + 0.5) / scale - 0.5
    col, row = px // scale, py // scale
    # Round shading across the spine, a faint grain along it.
    light = 0.45 + 0.55 * math.sin(math.pi * (x + 0.5) / W)
    light += 0.04 * math.sin(y * 0.9 + x * 0.3) * math.sin(y * 0.13)
    r, g, b = (min(255, int(c * light + 40 * max(0.0, light - 0.9))) for c in BASE)
    for band in (26, 32, H - 36, H - 30):
        if band <= row < band + 3:
            shade = 0.75 + 0.25 * math.sin(math.pi * (x + 0.5) / W)
            return tuple(int(c * shade) for c in GOLD)
    # Two rows of stitches near the edges, four pixels on and three off.
    if col in (4, W - 5) and 40 <= row < H - 40 and (row - 40) % 7 < 4:
        return THREAD
    # A small gold diamond in the middle of the spine.
    cx, cy = (W - 1) / 2, H / 2
    if abs(x - cx) + abs(y - cy) * 0.5 <= 5:
        return GOLD
    return (r, g, b)


def png(path, scale):
    w, h = W * scale, H * scale
    rows = b"".join(
        b"\x00" + bytes(v for x in range(w) for v in pixel(x, y, scale)) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/pictures"
    png(os.path.join(folder, "spine.png"), 1)
    png(os.path.join(folder, "spine@2x.png"), 2)
