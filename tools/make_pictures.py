#!/usr/bin/env python3
"""Makes the profile pictures of the classic menu (avatars, country flags, company logos) as small
PNG files under assets/ui/profile/. Shapes only, drawn here, so they ship with the game freely.
Run it again after changing a picture; the files are committed."""
import math
import os
import struct
import zlib

SIZE = 96
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "ui", "profile")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def canvas(color=(0, 0, 0, 0)):
    return [[color for _ in range(SIZE)] for _ in range(SIZE)]


def disc(px, cx, cy, r, color):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = color


def rect(px, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(SIZE, y1)):
        for x in range(max(0, x0), min(SIZE, x1)):
            px[y][x] = color


def avatar(skin, hair, shirt):
    px = canvas()
    disc(px, 48, 48, 47, (70, 90, 130, 255))
    rect(px, 18, 70, 78, 96, shirt)
    disc(px, 48, 78, 26, shirt)
    disc(px, 48, 42, 20, skin)
    rect(px, 28, 20, 68, 32, hair)
    disc(px, 40, 42, 3, (30, 30, 40, 255))
    disc(px, 56, 42, 3, (30, 30, 40, 255))
    rect(px, 42, 52, 54, 55, (150, 60, 60, 255))
    # keep the round frame
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - 48) ** 2 + (y - 48) ** 2 > 47 * 47:
                px[y][x] = (0, 0, 0, 0)
    return px


def flag(colors, vertical=True):
    px = canvas()
    n = len(colors)
    for i, c in enumerate(colors):
        if vertical:
            rect(px, i * SIZE // n, 16, (i + 1) * SIZE // n, 80, c)
        else:
            rect(px, 0, 16 + i * 64 // n, SIZE, 16 + (i + 1) * 64 // n, c)
    return px


def logo(kind, color):
    px = canvas()
    rect(px, 4, 4, 92, 92, (240, 240, 235, 255))
    if kind == "ring":
        disc(px, 48, 48, 34, color)
        disc(px, 48, 48, 20, (240, 240, 235, 255))
    elif kind == "diamond":
        for y in range(SIZE):
            for x in range(SIZE):
                if abs(x - 48) + abs(y - 48) <= 34:
                    px[y][x] = color
    elif kind == "bars":
        for i in range(4):
            rect(px, 16 + i * 17, 70 - i * 14, 28 + i * 17, 78, color)
    elif kind == "wheel":
        disc(px, 48, 48, 34, color)
        disc(px, 48, 48, 26, (240, 240, 235, 255))
        for a in range(0, 360, 60):
            for t in range(26):
                x = int(48 + t * math.cos(math.radians(a)))
                y = int(48 + t * math.sin(math.radians(a)))
                rect(px, x - 2, y - 2, x + 2, y + 2, color)
    return px


def main():
    os.makedirs(OUT, exist_ok=True)
    avatars = [((240, 200, 170, 255), (60, 40, 30, 255), (200, 60, 50, 255)),
               ((200, 150, 110, 255), (20, 20, 20, 255), (50, 120, 200, 255)),
               ((150, 100, 70, 255), (40, 30, 20, 255), (60, 160, 90, 255)),
               ((250, 215, 190, 255), (220, 180, 80, 255), (230, 160, 40, 255))]
    for i, a in enumerate(avatars):
        png(os.path.join(OUT, f"avatar_{i}.png"), avatar(*a))
    flags = [([(0, 85, 164, 255), (255, 255, 255, 255), (239, 65, 53, 255)], True),
             ([(0, 0, 0, 255), (221, 0, 0, 255), (255, 206, 0, 255)], False),
             ([(0, 140, 69, 255), (244, 245, 240, 255), (205, 33, 42, 255)], True),
             ([(255, 255, 255, 255), (220, 20, 60, 255)], False)]
    for i, (c, v) in enumerate(flags):
        png(os.path.join(OUT, f"flag_{i}.png"), flag(c, v))
    logos = [("ring", (40, 90, 170, 255)), ("diamond", (200, 60, 40, 255)), ("bars", (40, 140, 80, 255)),
             ("wheel", (60, 60, 70, 255))]
    for i, (k, c) in enumerate(logos):
        png(os.path.join(OUT, f"logo_{i}.png"), logo(k, c))


if __name__ == "__main__":
    main()
