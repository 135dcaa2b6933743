#!/usr/bin/env python3
"""Draws the program's three 32 x 32, 16-colour icons and writes them as PNG files.

Run from this folder: python3 make_icons.py. Only the standard library is needed.
"""
import math
import struct
import zlib

SIZE = 32
# The sixteen colours of the classic icon palette; index 16 is the transparent background.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = 16


class Canvas:
    def __init__(self):
        self.px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def set(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill is not None:
                    self.set(x, y, fill)

    def disc(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c, start_deg=0, end_deg=360, width=1.0):
        # Every pixel whose centre lies within `width` of the circle, between the two angles
        # (degrees counter-clockwise from the right, y pointing down on screen).
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) > width / 2:
                    continue
                a = math.degrees(math.atan2(cy - y, x - cx)) % 360
                if start_deg <= end_deg:
                    inside = start_deg <= a <= end_deg
                else:
                    inside = a >= start_deg or a <= end_deg
                if inside:
                    self.set(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.px)
        plte = b"".join(bytes(c) for c in PALETTE) + bytes((0, 0, 0))
        trns = bytes([255] * 16 + [0])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte)
                + chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def face(smiling):
    c = Canvas()
    c.disc(15.5, 15.5, 14.6, BLACK)
    c.disc(15.5, 15.5, 13.4, YELLOW)
    for ex in (10, 11, 20, 21):
        for ey in (9, 10, 11, 12):
            c.set(ex, ey, BLACK)
    if smiling:
        c.ring(15.5, 14.5, 8.5, BLACK, 200, 340, width=1.6)
    else:
        c.line(9, 22, 22, 22, BLACK)
        c.line(9, 23, 22, 23, BLACK)
    return c


def radio_mast():
    c = Canvas()
    # Waves radiating from the top of the mast.
    for r, colour in ((4, RED), (7, RED), (10, MAROON)):
        c.ring(9, 5, r, colour, 110, 250, width=1.2)
        c.ring(9, 5, r, colour, 290, 70, width=1.2)
    # A lattice mast standing on the ground line.
    c.line(9, 4, 5, 27, NAVY)
    c.line(9, 4, 13, 27, NAVY)
    for y, half in ((10, 1), (16, 2), (22, 3)):
        c.line(9 - half, y, 9 + half, y, NAVY)
    c.line(8, 10, 11, 16, NAVY)
    c.line(10, 10, 7, 16, NAVY)
    c.line(7, 16, 12, 22, NAVY)
    c.line(11, 16, 6, 22, NAVY)
    c.line(6, 22, 13, 27, NAVY)
    c.line(12, 22, 5, 27, NAVY)
    c.set(9, 3, RED)
    c.set(9, 4, RED)
    c.line(2, 28, 29, 28, OLIVE)
    # The feed line from the mast to the radio.
    c.line(12, 24, 18, 24, BLACK)
    c.line(12, 25, 18, 25, BLACK)
    # The radio set: a cabinet with a tuning dial, a meter and two knobs.
    c.rect(18, 15, 31, 27, BLACK, fill=SILVER)
    c.line(19, 16, 30, 16, WHITE)
    c.rect(20, 18, 25, 21, BLACK, fill=AQUA)
    c.line(22, 19, 23, 20, RED)
    c.disc(28, 19.5, 1.6, BLACK)
    c.disc(21.5, 24.5, 1.4, GREY)
    c.disc(27.5, 24.5, 1.4, GREY)
    return c


if __name__ == "__main__":
    for name, canvas in (("smile.png", face(True)), ("straight.png", face(False)),
                         ("dittley.png", radio_mast())):
        with open(name, "wb") as f:
            f.write(canvas.png())
