#!/usr/bin/env python3
"""Writes the tick drawn inside a checked check box: white on the accent-coloured box, one file per look
like the arrows (the looks may come to differ).

Run from this folder after changing the shape; the PNG files are kept in the repository. Standard library
only: the tick is a thick polyline, supersampled for smooth edges.
"""
import math

from make_arrows import png

SIZE = 12  # logical size; the @2x file doubles it
SAMPLES = 8
THICKNESS = 0.16  # of the size
POINTS = [(0.16, 0.52), (0.41, 0.76), (0.86, 0.26)]


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    d = min(distance_to_segment(x, y, POINTS[i], POINTS[i + 1]) for i in range(len(POINTS) - 1))
                    if d <= THICKNESS / 2:
                        hits += 1
            row += bytes((255, 255, 255)) + bytes([round(255 * hits / (SAMPLES * SAMPLES))])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


if __name__ == "__main__":
    for look in ("dark", "light"):
        with open(f"check_{look}.png", "wb") as f:
            f.write(render(SIZE))
        with open(f"check_{look}@2x.png", "wb") as f:
            f.write(render(SIZE * 2))
