#!/usr/bin/env python3
"""Draws the pictures of the drawing command ribbons (PNG) in resources/bitmaps.

5002: the radius pick button of the circle radius ribbon (24 x 22);
5384, 5385: the two-point and three-point rectangle buttons (40 x 20);
5014-5017, 5074-5081: the twelve arrow heads of the arrow ribbon (60 x 17).
The pictures are simple drawings made here pixel by pixel, so that they are
the program's own; run this again after changing a drawing.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "bitmaps")

INK = (0, 0, 0, 255)
PAPER = (255, 255, 255, 255)
FACE = (192, 192, 192, 255)
MARK = (200, 30, 30, 255)
BLUE = (30, 60, 170, 255)


class Image:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.px = [[background] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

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

    def ring(self, cx, cy, r, c):
        for y in range(self.height):
            for x in range(self.width):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.6:
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def triangle(self, a, b, c, colour):
        def side(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        for y in range(self.height):
            for x in range(self.width):
                p = (x + 0.5, y + 0.5)
                s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
                if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                    self.set(x, y, colour)

    def png(self, path):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def radius_pick():
    """A circle with its radius drawn from the centre, and a pick arrow."""
    img = Image(24, 22, FACE)
    img.ring(10, 11, 8, INK)
    img.disc(10, 11, 1, INK)
    img.line(10, 11, 17, 7, BLUE)
    img.triangle((16, 13), (23, 20), (18, 21), MARK)
    return img


def rectangle(points):
    """A rectangle with its two corners, or a side and the height, marked."""
    img = Image(40, 20, FACE)
    img.frame(6, 4, 33, 15, INK)
    for x, y in points:
        img.fill(x - 1, y - 1, x + 1, y + 1, MARK)
    return img


def arrow(kind):
    """A shaft from the left with head `kind` (1-12) on the right."""
    img = Image(60, 17, PAPER)
    tip, mid = 54, 8
    img.line(5, mid, tip, mid, INK)
    back = tip - 10
    if kind == 1:  # open head
        img.line(back, mid - 4, tip, mid, INK)
        img.line(back, mid + 4, tip, mid, INK)
    elif kind == 2:  # closed outline
        img.line(back, mid - 4, tip, mid, INK)
        img.line(back, mid + 4, tip, mid, INK)
        img.line(back, mid - 4, back, mid + 4, INK)
    elif kind == 3:  # filled
        img.triangle((back, mid - 4), (back, mid + 4), (tip, mid), INK)
    elif kind == 4:  # filled, slender
        img.triangle((back - 4, mid - 3), (back - 4, mid + 3), (tip, mid), INK)
    elif kind == 5:  # filled with a notch
        img.triangle((back, mid - 5), (back + 4, mid), (tip, mid), INK)
        img.triangle((back, mid + 5), (back + 4, mid), (tip, mid), INK)
    elif kind == 6:  # dot
        img.disc(tip - 3, mid, 3, INK)
    elif kind == 7:  # open circle
        img.ring(tip - 4, mid, 4, INK)
    elif kind == 8:  # oblique tick
        img.line(tip - 5, mid + 5, tip + 1, mid - 5, INK)
    elif kind == 9:  # heads at both ends
        img.triangle((back, mid - 4), (back, mid + 4), (tip, mid), INK)
        img.triangle((15, mid - 4), (15, mid + 4), (5, mid), INK)
    elif kind == 10:  # open heads at both ends
        img.line(back, mid - 4, tip, mid, INK)
        img.line(back, mid + 4, tip, mid, INK)
        img.line(15, mid - 4, 5, mid, INK)
        img.line(15, mid + 4, 5, mid, INK)
    elif kind == 11:  # square
        img.fill(tip - 6, mid - 3, tip, mid + 3, INK)
    elif kind == 12:  # half head
        img.triangle((back, mid - 5), (back, mid), (tip, mid), INK)
    return img


ARROW_BITMAPS = [5015, 5016, 5074, 5075, 5076, 5014, 5017, 5077, 5078, 5079, 5080, 5081]


def main():
    os.makedirs(OUT, exist_ok=True)
    radius_pick().png(os.path.join(OUT, "5002.png"))
    rectangle([(6, 15), (33, 4)]).png(os.path.join(OUT, "5384.png"))
    rectangle([(6, 15), (33, 15), (33, 4)]).png(os.path.join(OUT, "5385.png"))
    for kind, number in enumerate(ARROW_BITMAPS, start=1):
        arrow(kind).png(os.path.join(OUT, "%d.png" % number))


if __name__ == "__main__":
    main()
