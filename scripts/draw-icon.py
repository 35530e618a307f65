#!/usr/bin/env python3
"""Draws the program's icon: a white open book and a gold star on a maroon rounded square, drawn on a 256-pixel
grid. Writes the window icon at the sizes window managers show (host/icon/zorvi_school_app_N.png) and, for the
Windows resource, the 256-pixel picture as a PNG inside an .ico."""
import struct
import zlib
from pathlib import Path

SIZE = 256  # the grid the shapes are drawn on
WINDOW_SIZES = (16, 32, 48, 64, 128)
SAMPLES = 4  # per axis, for smooth edges
MAROON = (122, 16, 72)
WHITE = (255, 255, 255)
GOLD = (246, 190, 40)


def in_rounded_square(x, y):
    margin, radius = 8, 48
    lo, hi = margin + radius, SIZE - margin - radius
    cx = min(max(x, lo), hi)
    cy = min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_book(x, y):
    # Two pages meeting at the spine, their top edges rising outward.
    if not 56 <= x <= 200:
        return False
    lift = abs(x - 128) * 0.18
    return 120 - lift <= y <= 204 - lift * 0.4 and abs(x - 128) >= 3


def in_star(x, y):
    import math
    cx, cy, outer, inner = 128, 76, 40, 16
    angle = math.atan2(y - cy, x - cx) + math.pi / 2
    distance = math.hypot(x - cx, y - cy)
    sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)
    t = abs(sector - 0.5) * 2  # 1 at a point, 0 between two points
    edge = inner + (outer - inner) * t ** 1.6
    return distance <= edge


def pixel(px, py, size):
    scale = SIZE / size
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) * scale
            y = (py + (sy + 0.5) / SAMPLES) * scale
            if not in_rounded_square(x, y):
                continue
            colour = GOLD if in_star(x, y) else WHITE if in_book(x, y) else MAROON
            for i in range(3):
                total[i] += colour[i]
            total[3] += 255
    n = SAMPLES * SAMPLES
    alpha = total[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    covered = total[3] / 255
    return tuple(round(total[i] / covered) for i in range(3)) + (round(alpha),)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(png_bytes):
    # One 256 x 256 image of 32 bits per pixel, stored as PNG (a width and height of 0 mean 256).
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png_bytes), 6 + 16)
    return directory + entry + png_bytes


def drawn(size):
    return png([[pixel(x, y, size) for x in range(size)] for y in range(size)])


def main():
    out = Path(__file__).resolve().parent.parent / "host" / "icon"
    out.mkdir(parents=True, exist_ok=True)
    for size in WINDOW_SIZES:
        (out / f"zorvi_school_app_{size}.png").write_bytes(drawn(size))
    (out / "zorvi_school_app.ico").write_bytes(ico(drawn(SIZE)))


if __name__ == "__main__":
    main()
