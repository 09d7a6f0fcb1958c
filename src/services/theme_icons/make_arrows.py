#!/usr/bin/env python3
"""Writes the arrow images the style sheets use for drop-downs and spin boxes, one set per look.

Run from this folder after changing a colour or a shape; the PNG files are kept in the repository so
the build needs nothing but Qt. Standard library only: triangles are supersampled for smooth edges.
"""
import struct
import zlib

# Body text and disabled input text of each look.
LOOKS = {
    "dark": {"normal": (0xE5, 0xE7, 0xEB), "disabled": (0x5B, 0x65, 0x77)},
    "light": {"normal": (0x1F, 0x29, 0x37), "disabled": (0x97, 0xA0, 0xAC)},
}
WIDTH, HEIGHT = 10, 6  # logical size; @2x files double it for high-density screens
SAMPLES = 8


def inside_down(x, y):
    # Triangle with its base along the top edge and its point at the bottom centre.
    half = (1.0 - y) / 2.0
    return 0.0 <= y <= 1.0 and abs(x - 0.5) <= half


def render(width, height, colour, up):
    rows = []
    for py in range(height):
        row = bytearray([0])  # filter type: none
        for px in range(width):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / width
                    y = (py + (sy + 0.5) / SAMPLES) / height
                    if inside_down(x, 1.0 - y if up else y):
                        hits += 1
            alpha = round(255 * hits / (SAMPLES * SAMPLES))
            row += bytes(colour) + bytes([alpha])
        rows.append(bytes(row))
    return png(width, height, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    for look, colours in LOOKS.items():
        for direction in ("up", "down"):
            for state, colour in colours.items():
                stem = f"arrow_{direction}" + ("_disabled" if state == "disabled" else "") + f"_{look}"
                for scale, suffix in ((1, ""), (2, "@2x")):
                    with open(f"{stem}{suffix}.png", "wb") as f:
                        f.write(render(WIDTH * scale, HEIGHT * scale, colour, direction == "up"))


if __name__ == "__main__":
    main()
