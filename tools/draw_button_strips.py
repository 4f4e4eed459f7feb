#!/usr/bin/env python3
"""Draws the button strips of the bars and of the command picture tables
(resources/bitmaps/<id>.png): one cell a command, left to right, 24 x 23
(large buttons) or 16 x 15 (small), in colour or in black and grey
(monochrome). Every cell is drawn here from one small pictogram a command,
so the pictures are the program's own. The light grey (192, 192, 192) is the
button face: the program puts the user's button colour in its place.

Run tools/draw_toolbar_images.py (which runs this too) after a change.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "bitmaps")

FACE = (192, 192, 192)
INK = (0, 0, 0)
SHADOW = (128, 128, 128)
WHITE = (255, 255, 255)
BLUE = (0, 0, 160)
RED = (176, 0, 0)
GREEN = (0, 128, 0)
GOLD = (200, 150, 0)

# Digits 3 x 5 for the commands without a shape of their own.
DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
}


class Cell:
    """A cell drawn on a 16 x 15 design grid, scaled to the cell's size."""

    def __init__(self, w, h, mono):
        self.w, self.h, self.mono = w, h, mono
        self.k = w / 16.0
        self.px = [[FACE] * w for _ in range(h)]

    def colour(self, c):
        if not self.mono or c in (FACE, WHITE):
            return c
        return INK if sum(c) < 300 else SHADOW

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = self.colour(c)

    def pt(self, x, y):
        return int(round(x * self.k)), int(round(y * self.k))

    def line(self, x0, y0, x1, y1, c):
        (x0, y0), (x1, y1) = self.pt(x0, y0), self.pt(x1, y1)
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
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
        if fill:
            (a, b), (e, f) = self.pt(x0, y0), self.pt(x1, y1)
            for y in range(b, f + 1):
                for x in range(a, e + 1):
                    self.dot(x, y, fill)
        for a, b, e, f in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)):
            self.line(a, b, e, f, c)

    def arc(self, cx, cy, r, a0, a1, c, fill=None):
        if fill:
            R = r * self.k
            for y in range(self.h):
                for x in range(self.w):
                    if (x - cx * self.k) ** 2 + (y - cy * self.k) ** 2 <= (R - 0.5) ** 2:
                        self.dot(x, y, fill)
        steps = max(8, int(abs(a1 - a0) / 6))
        prev = None
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            p = (cx + r * math.cos(a), cy - r * math.sin(a))
            if prev:
                self.line(prev[0], prev[1], p[0], p[1], c)
            prev = p

    def poly(self, pts, c, closed=True):
        ring = pts + ([pts[0]] if closed else [])
        for (a, b), (e, f) in zip(ring, ring[1:]):
            self.line(a, b, e, f, c)

    def number(self, n):
        text = str(n)[-2:]
        s = max(1, int(self.k))
        x0 = (self.w - (len(text) * 4 - 1) * s) // 2
        y0 = (self.h - 5 * s) // 2
        for i, ch in enumerate(text):
            for r, row in enumerate(DIGITS[ch]):
                for q, bit in enumerate(row):
                    if bit == "1":
                        for a in range(s):
                            for b in range(s):
                                self.dot(x0 + (i * 4 + q) * s + a, y0 + r * s + b, BLUE)
        self.rect(1, 1, 14, 13, SHADOW)


def star(c, cx, cy, r, points, colour):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * 0.45
        a = math.radians(90 + i * 180 / points)
        pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
    c.poly(pts, colour)


# One pictogram a command (16 x 15 design grid). Commands not named here
# show their number's last two digits in a frame.
PICTOGRAMS = {
    10000: lambda c: c.poly([(4, 2), (4, 12), (7, 9), (10, 13), (11, 12), (8, 8), (12, 8)], INK),
    10041: lambda c: (c.line(8, 1, 8, 13, INK), c.line(2, 7, 14, 7, INK),
                      c.poly([(6, 3), (8, 1), (10, 3)], INK, False),
                      c.poly([(6, 11), (8, 13), (10, 11)], INK, False)),
    10063: lambda c: (c.rect(1, 1, 14, 13, SHADOW), c.arc(7, 6, 4, 0, 360, INK),
                      c.line(10, 9, 14, 13, INK)),
    10025: lambda c: c.line(2, 12, 13, 2, INK),
    10211: lambda c: (c.line(2, 12, 13, 2, INK), c.line(2, 7, 13, 7, BLUE)),
    10018: lambda c: c.poly([(2, 12), (6, 3), (10, 11), (14, 2)], INK, False),
    10026: lambda c: c.arc(8, 12, 6, 10, 170, INK),
    10029: lambda c: c.rect(2, 3, 13, 11, INK),
    10077: lambda c: c.rect(2, 3, 13, 11, INK, fill=BLUE),
    10673: lambda c: (c.rect(2, 5, 10, 13, INK), c.poly([(2, 5), (6, 1), (14, 1), (10, 5)], INK),
                      c.line(14, 1, 14, 9, INK), c.line(14, 9, 10, 13, INK)),
    10068: lambda c: c.arc(8, 10, 6, 0, 180, INK),
    10030: lambda c: c.arc(8, 7, 6, 0, 360, INK),
    10074: lambda c: c.arc(8, 7, 6, 0, 360, INK, fill=RED),
    10155: lambda c: (c.line(2, 12, 13, 2, INK), c.line(8, 1, 8, 13, RED)),
    10134: lambda c: [c.arc(8 + 5 * math.cos(a), 7 - 5 * math.sin(a), 1.5, 0, 360, INK)
                      for a in (0, 1.57, 3.14, 4.71)],
    10110: lambda c: (c.line(3, 12, 8, 2, INK), c.line(8, 2, 13, 12, INK), c.line(5, 8, 11, 8, INK)),
    10092: lambda c: (c.line(2, 4, 14, 4, INK), c.line(2, 8, 5, 8, INK), c.line(8, 8, 11, 8, INK),
                      c.line(2, 12, 14, 12, SHADOW)),
    10523: lambda c: c.rect(2, 2, 13, 12, INK, fill=GREEN),
    10522: lambda c: (c.rect(2, 2, 13, 12, INK), c.line(2, 12, 13, 2, RED)),
    10729: lambda c: star(c, 8, 7, 6, 5, INK),
    10091: lambda c: c.rect(2, 2, 13, 12, INK, fill=GOLD),
    # Gradient Fill: bands from dark to light; the Custom Color... buttons:
    # four swatches (fill) or a pen over two swatches (line).
    10524: lambda c: (c.rect(2, 2, 5, 12, BLUE, fill=BLUE), c.rect(6, 2, 9, 12, SHADOW, fill=SHADOW),
                      c.rect(10, 2, 13, 12, WHITE, fill=WHITE), c.rect(2, 2, 13, 12, INK)),
    10539: lambda c: (c.rect(2, 2, 7, 6, INK, fill=RED), c.rect(8, 2, 13, 6, INK, fill=GREEN),
                      c.rect(2, 7, 7, 12, INK, fill=BLUE), c.rect(8, 7, 13, 12, INK, fill=GOLD)),
    10540: lambda c: (c.rect(2, 9, 7, 13, INK, fill=RED), c.rect(8, 9, 13, 13, INK, fill=BLUE),
                      c.line(4, 7, 11, 1, INK), c.line(5, 8, 12, 2, INK), c.line(3, 8, 4, 7, INK)),
    10111: lambda c: (c.line(3, 3, 12, 11, RED), c.line(12, 3, 3, 11, RED)),
    10045: lambda c: (c.rect(2, 2, 13, 12, INK), c.line(2, 8, 8, 2, INK), c.line(5, 12, 13, 4, INK)),
    10132: lambda c: (c.rect(3, 1, 12, 13, INK, fill=WHITE), c.line(5, 7, 10, 7, GREEN),
                      c.line(8, 4, 8, 10, GREEN)),
}


def draw(command, w, h, mono):
    c = Cell(w, h, mono)
    if command in PICTOGRAMS:
        PICTOGRAMS[command](c)
    else:
        c.number(command)
    return c


def png(path, cells, w, h):
    width = w * max(1, len(cells))
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for cell in cells or [Cell(w, h, False)]:
            for x in range(w):
                row += bytes(cell.px[y][x])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, h, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The rows of related commands, by row (the string table holds them too).
ROWS = {
    1: [10041, 10063, 10384, 10080, 10229, 10038, 10039, 10081, 10346],
    2: [10025, 10211, 10018, 10026, 10028, 10328, 10323, 10203, 10204],
    3: [10029, 10077, 10078, 10393, 10021, 10295, 10297, 10296, 10298],
    4: [10673, 10676, 10677, 10675, 10674, 10678, 10679],
    5: [10068, 10219, 10076, 10220, 10221, 10311, 10303, 10304, 10305],
    6: [10030, 10074, 10075, 10306, 10201, 10202, 10200],
    7: [10155, 10156, 10424, 10016, 10324, 10325, 10428, 10052],
    8: [10134, 10392, 10194, 15435],
    9: [10110, 10113, 10114, 10014, 10015, 10086, 10426, 10216],
    11: [10523, 10524, 10525, 10522],
    12: [10729, 10752, 10732, 10731],
}
COMMAND_BAR = [10000, 10041, 10025, 10029, 10673, 10068, 10030, 10155, 10134, 10110, 10092,
               10523, 10729, 10091]
IMAGE_LIST = [
    10132, 10209, 10855, 10208, 10335, 10336, 10332, 10359, 10340, 10066, 10354, 10331, 10355,
    10126, 10083, 10905, 10320, 10422, 10111, 10371, 10131, 10413, 10133, 10082, 10167, 10169,
    10079, 10302, 10064, 10065, 10437, 10438, 10067, 10050, 10171, 10192, 10299, 10166, 10196,
    10313, 10312, 10337, 10350, 10300, 10210, 10212, 10333, 10334, 10137, 10045, 10046, 10047,
    10314, 10127, 10128, 10129, 10130, 10429, 10425, 10427, 10439, 10123, 10125, 10124, 10125,
    10362, 10363, 10368, 10190, 10188, 10600, 10446, 10452, 10448, 10447, 10449, 10450, 10353,
    10482]
STANDARD = [57600, 57601, 10019, 57635, 57634, 57637, 57643, 57644]
# The property bar while nothing is selected, and the Smartmouse bar's snap modes.
GENERAL_PROPERTY = [57637, 10133, 10000]
# The colour palettes' own buttons under their grid (3-D Object Color has none).
FILL_COLOUR = [10522, 10523, 10524, 10539]
OBJECT_COLOUR = []
LINE_COLOUR = [10540]
SMARTMOUSE = [15426, 15427, 15438, 15425, 15429, 15433, 15431, 15432, 15428, 15439, 15440, 15441,
              15442, 15443, 15444, 15445, 10071, 10315, 10212, 15437]

LARGE, SMALL = (24, 23), (16, 15)

# Strip id: (commands, size, monochrome).
def strips():
    out = {}
    # Row strips in four variants: large colour, small colour, large and
    # small monochrome; the first id of each variant is its default.
    large_colour = {0: 4520, 1: 4521, 2: 4522, 3: 4523, 4: 4524, 5: 4525, 6: 4526, 7: 4527,
                    8: 4528, 9: 4529, 11: 4530, 12: 5326}
    small_colour = {0: 4500, 1: 4501, 2: 4502, 3: 4503, 4: 4510, 5: 4504, 6: 4505, 7: 4506,
                    8: 4507, 9: 4508, 11: 4531, 12: 5325}
    large_mono = {0: 4540, 1: 4541, 2: 4542, 3: 4543, 4: 4544, 5: 4545, 6: 4546, 7: 4547,
                  8: 4549}
    small_mono = {0: 4560, 1: 4561, 2: 4562, 3: 4563, 4: 4564, 5: 4565, 6: 4566, 7: 4567,
                  8: 4569}
    for table, size, mono in ((large_colour, LARGE, False), (small_colour, SMALL, False),
                              (large_mono, LARGE, True), (small_mono, SMALL, True)):
        for row, sid in table.items():
            out[sid] = (ROWS.get(row, []), size, mono)
    first, second = IMAGE_LIST[:57], IMAGE_LIST[57:]
    for a, b, size, mono in ((5304, 5314, LARGE, False), (5312, 5316, LARGE, True),
                             (5055, 5313, SMALL, False), (5308, 5315, SMALL, True)):
        out[a] = (first, size, mono)
        out[b] = (second, size, mono)
    # The frame's bars, large id and small id.
    for large, small, commands in ((4266, 5404, STANDARD), (4250, 5402, COMMAND_BAR),
                                   (4260, 5406, ROWS[1]), (4262, 5401, ROWS[2]),
                                   (4264, 5403, ROWS[3]), (4252, 5399, ROWS[4]),
                                   (11002, 11006, GENERAL_PROPERTY), (10955, 10978, SMARTMOUSE),
                                   (4268, 4269, FILL_COLOUR), (4270, 4271, OBJECT_COLOUR),
                                   (4272, 4273, LINE_COLOUR)):
        out[large] = (commands, LARGE, False)
        out[small] = (commands, SMALL, False)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for sid, (commands, (w, h), mono) in sorted(strips().items()):
        png(os.path.join(OUT, "%d.png" % sid), [draw(c, w, h, mono) for c in commands], w, h)


if __name__ == "__main__":
    main()
