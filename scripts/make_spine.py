#!/usr/bin/env python3
"""Draws resources/pictures/spine.png: a leather book spine, shaded round, with stitching and
gold bands. Pure Python (zlib), so it needs nothing beyond the interpreter."""
import math
import struct
import sys
import zlib

W, H = 32, 400
BASE = (112, 38, 28)
GOLD = (214, 176, 82)
THREAD = (232, 214, 170)


def pixel(x, y):
    # Round shading across the spine, a faint grain along it.
    light = 0.45 + 0.55 * math.sin(math.pi * (x + 0.5) / W)
    light += 0.04 * math.sin(y * 0.9 + x * 0.3) * math.sin(y * 0.13)
    r, g, b = (min(255, int(c * light + 40 * max(0.0, light - 0.9))) for c in BASE)
    for band in (26, 32, H - 36, H - 30):
        if band <= y < band + 3:
            shade = 0.75 + 0.25 * math.sin(math.pi * (x + 0.5) / W)
            return tuple(int(c * shade) for c in GOLD)
    # Two rows of stitches near the edges, four pixels on and three off.
    if x in (4, W - 5) and 40 <= y < H - 40 and (y - 40) % 7 < 4:
        return THREAD
    # A small gold diamond in the middle of the spine.
    cx, cy = (W - 1) / 2, H / 2
    if abs(x - cx) + abs(y - cy) * 0.5 <= 5:
        return GOLD
    return (r, g, b)


def png(path):
    rows = b"".join(b"\x00" + bytes(v for x in range(W) for v in pixel(x, y)) for y in range(H))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    png(sys.argv[1] if len(sys.argv) > 1 else "resources/pictures/spine.png")
