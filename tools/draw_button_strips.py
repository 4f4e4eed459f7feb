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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import Canvas, write_png  # noqa: E402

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


class Cell(Canvas):
    """A cell drawn on a 16 x 15 design grid, scaled to the cell's size."""

    def __init__(self, w, h, mono):
        super().__init__(w, h, FACE)
        self.w, self.h, self.mono = w, h, mono
        self.k = w / 16.0

    def colour(self, c):
        if not self.mono or c in (FACE, WHITE):
            return c
        return INK if sum(c) < 300 else SHADOW

    def set(self, x, y, c):
        """One pixel of the cell (not scaled), grey in black and grey cells."""
        super().set(x, y, self.colour(c))

    dot = set

    def pt(self, x, y):
        return int(round(x * self.k)), int(round(y * self.k))

    def line(self, x0, y0, x1, y1, c):
        super().line(*self.pt(x0, y0), *self.pt(x1, y1), c)

    def rect(self, x0, y0, x1, y1, c, fill=None):
        if fill:
            self.fill(*self.pt(x0, y0), *self.pt(x1, y1), fill)
        for a, b, e, f in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)):
            self.line(a, b, e, f, c)

    def arc(self, cx, cy, r, a0, a1, c, fill=None):
        if fill:
            R = r * self.k
            for y in range(self.h):
                for x in range(self.w):
                    if (x - cx * self.k) ** 2 + (y - cy * self.k) ** 2 <= (R - 0.5) ** 2:
                        self.dot(x, y, fill)
        _ellipse(self, cx, cy, r, r, a0, a1, c, 6)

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
    # The Custom Color... buttons: four swatches (fill) or a pen over two
    # swatches (line).
    10539: lambda c: (c.rect(2, 2, 7, 6, INK, fill=RED), c.rect(8, 2, 13, 6, INK, fill=GREEN),
                      c.rect(2, 7, 7, 12, INK, fill=BLUE), c.rect(8, 7, 13, 12, INK, fill=GOLD)),
    10540: lambda c: (c.rect(2, 9, 7, 13, INK, fill=RED), c.rect(8, 9, 13, 13, INK, fill=BLUE),
                      c.line(4, 7, 11, 1, INK), c.line(5, 8, 12, 2, INK), c.line(3, 8, 4, 7, INK)),
    10111: lambda c: (c.line(3, 3, 12, 11, RED), c.line(12, 3, 3, 11, RED)),
    10045: lambda c: (c.rect(2, 2, 13, 12, INK), c.line(2, 8, 8, 2, INK), c.line(5, 12, 13, 4, INK)),
    10132: lambda c: (c.rect(3, 1, 12, 13, INK, fill=WHITE), c.line(5, 7, 10, 7, GREEN),
                      c.line(8, 4, 8, 10, GREEN)),
}


# --- The Standard bar, the Select All button, the snap modes and the tool
# palettes' rows (drawn with the helpers below) -------------------------------

def _ellipse(c, cx, cy, rx, ry, a0, a1, col, degrees_a_step=8):
    steps = max(8, int(abs(a1 - a0) / degrees_a_step))
    prev = None
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        p = (cx + rx * math.cos(a), cy - ry * math.sin(a))
        if prev:
            c.line(prev[0], prev[1], p[0], p[1], col)
        prev = p


def _arrow(c, x0, y0, x1, y1, col, head=2.5):
    c.line(x0, y0, x1, y1, col)
    a = math.atan2(y1 - y0, x1 - x0)
    for s in (1, -1):
        b = a + math.pi + s * 0.6
        c.line(x1, y1, x1 + head * math.cos(b), y1 + head * math.sin(b), col)


def _dashed_rect(c, x0, y0, x1, y1, col):
    (a, b), (e, f) = c.pt(x0, y0), c.pt(x1, y1)
    for x in range(a, e + 1):
        if (x - a) % 3 != 2:
            c.dot(x, b, col)
            c.dot(x, f, col)
    for y in range(b, f + 1):
        if (y - b) % 3 != 2:
            c.dot(a, y, col)
            c.dot(e, y, col)


def _marker(c, x, y, col=RED):
    (a, b) = c.pt(x, y)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            c.dot(a + dx, b + dy, col)


def _page(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, INK, fill=WHITE)
    c.poly([(x1 - 3, y0), (x1 - 3, y0 + 3), (x1, y0 + 3)], INK, False)


def _lens(c, mark=None):
    c.arc(6, 6, 4.5, 0, 360, INK, fill=WHITE)
    c.line(9, 9, 14, 14, INK)
    c.line(10, 9, 14, 13, INK)
    if mark in ("+", "-"):
        c.line(4, 6, 8, 6, BLUE)
    if mark == "+":
        c.line(6, 4, 6, 8, BLUE)


def _undo(c, mirror):
    f = (lambda x: 15 - x) if mirror else (lambda x: x)
    pts = [(12, 11), (13, 8), (12, 5), (10, 3.5), (7, 3.5), (5, 5), (4, 8)]
    for (a, b), (e, g) in zip(pts, pts[1:]):
        c.line(f(a), b, f(e), g, GREEN)
        c.line(f(a), b + 1, f(e), g + 1, GREEN)
    c.poly([(f(1), 6), (f(4), 10), (f(7), 6)], GREEN, False)


def _angle_snap(c, degrees):
    c.line(2, 12, 14, 12, SHADOW)
    a = math.radians(degrees)
    c.line(2, 12, 2 + 12 * math.cos(a), 12 - 12 * math.sin(a), INK)
    if degrees:
        c.arc(2, 12, 5, 0, degrees, RED)
    else:
        _marker(c, 14, 12)


def _open(c):
    c.rect(1, 3, 12, 12, INK, fill=GOLD)
    c.rect(1, 2, 5, 3, INK, fill=GOLD)
    c.poly([(3, 6), (15, 6), (12, 12), (1, 12)], INK)


PICTOGRAMS.update({
    # The Standard bar.
    57600: lambda c: _page(c, 3, 1, 12, 13),
    57601: _open,
    10019: lambda c: (c.rect(2, 1, 13, 13, INK, fill=BLUE), c.rect(4, 1, 11, 5, INK, fill=WHITE),
                      c.rect(5, 9, 10, 13, INK, fill=SHADOW)),
    57635: lambda c: (c.line(5, 1, 9, 9, INK), c.line(10, 1, 6, 9, INK),
                      c.arc(5, 11, 2, 0, 360, RED), c.arc(10, 11, 2, 0, 360, RED)),
    57634: lambda c: (_page(c, 1, 1, 9, 10), _page(c, 6, 4, 14, 13)),
    57637: lambda c: (c.rect(2, 2, 11, 13, INK, fill=GOLD), c.rect(5, 1, 8, 3, INK, fill=SHADOW),
                      _page(c, 7, 6, 14, 14)),
    57643: lambda c: _undo(c, False),
    57644: lambda c: _undo(c, True),
    # Select All (the property bar).
    10133: lambda c: (_dashed_rect(c, 1, 1, 14, 13, BLUE), c.arc(5, 5, 2, 0, 360, INK),
                      c.poly([(8, 11), (11, 4), (13, 11)], INK), c.rect(3, 9, 6, 11, INK)),
    # The snap modes.
    15426: lambda c: (c.poly([(3, 2), (3, 12), (14, 12)], INK, False), _marker(c, 3, 12)),
    15427: lambda c: (c.arc(8, 7, 5, 0, 360, INK), c.line(6, 7, 10, 7, RED),
                      c.line(8, 5, 8, 9, RED)),
    15438: lambda c: (c.line(2, 12, 14, 2, INK), _marker(c, 8, 7)),
    15425: lambda c: (c.line(2, 12, 14, 2, INK), _marker(c, 11, 4.5),
                      _arrow(c, 3, 2, 9, 4, BLUE, 2)),
    15429: lambda c: (c.arc(7, 9, 4, 0, 360, INK), c.line(1, 5, 15, 5, INK), _marker(c, 7, 5)),
    15433: lambda c: (c.rect(2, 2, 13, 12, SHADOW), c.line(2, 12, 13, 2, INK), _marker(c, 13, 2)),
    15431: lambda c: (_marker(c, 3, 7), _arrow(c, 5, 7, 14, 7, BLUE)),
    15432: lambda c: (_marker(c, 8, 12), _arrow(c, 8, 10, 8, 1, BLUE)),
    15428: lambda c: (c.line(2, 12, 14, 12, INK), c.line(2, 12, 11, 2, INK),
                      c.arc(2, 12, 6, 0, 48, RED)),
    15439: lambda c: _angle_snap(c, 0),
    15440: lambda c: _angle_snap(c, 15),
    15441: lambda c: _angle_snap(c, 30),
    15442: lambda c: _angle_snap(c, 45),
    15443: lambda c: _angle_snap(c, 60),
    15444: lambda c: _angle_snap(c, 75),
    15445: lambda c: _angle_snap(c, 90),
    10071: lambda c: (_marker(c, 8, 7), _arrow(c, 1, 1, 6, 5, BLUE, 2), _arrow(c, 15, 1, 10, 5, BLUE, 2),
                      _arrow(c, 1, 14, 6, 9, BLUE, 2), _arrow(c, 15, 14, 10, 9, BLUE, 2)),
    10315: lambda c: (c.poly([(2, 12), (14, 12), (8, 2)], INK), c.line(6, 9, 10, 9, RED),
                      c.line(8, 7, 8, 11, RED)),
    10212: lambda c: ([c.dot(*c.pt(x, y), SHADOW) for x in range(2, 15, 3) for y in range(1, 14, 3)],
                      _marker(c, 8, 7)),
    15437: lambda c: (c.rect(3, 2, 13, 5, INK), c.rect(5, 9, 11, 12, INK),
                      c.line(8, 0, 8, 14, RED)),
    # Viewing.
    10384: lambda c: (c.rect(1, 1, 9, 8, INK, fill=WHITE), c.rect(1, 1, 9, 2, INK, fill=BLUE),
                      c.rect(6, 6, 14, 13, INK, fill=WHITE), c.rect(6, 6, 14, 7, INK, fill=BLUE),
                      c.arc(10, 10, 2, 0, 360, RED)),
    10080: lambda c: (_dashed_rect(c, 1, 1, 10, 9, BLUE), c.arc(10, 9, 3, 0, 360, INK),
                      c.line(12, 11, 15, 14, INK)),
    10229: lambda c: _lens(c),
    10038: lambda c: _lens(c, "+"),
    10039: lambda c: _lens(c, "-"),
    10081: lambda c: (c.arc(10, 6, 4, 0, 360, INK, fill=WHITE), c.line(13, 9, 15, 12, INK),
                      _arrow(c, 7, 12, 1, 12, BLUE, 2)),
    10346: lambda c: (c.arc(6, 6, 4, 0, 360, INK, fill=WHITE), c.line(9, 9, 11, 12, INK),
                      _arrow(c, 9, 13, 15, 13, BLUE, 2)),
    # Lines.
    10028: lambda c: (c.arc(5, 8, 3.5, 0, 180, INK), c.arc(12, 8, 3.5, 180, 360, INK),
                      c.line(1, 3, 5, 3, BLUE), c.line(12, 12, 15, 12, BLUE)),
    10328: lambda c: (c.line(1, 10, 10, 1, INK), c.line(5, 14, 14, 5, INK)),
    10323: lambda c: (c.line(1, 9, 9, 1, INK), c.line(6, 14, 14, 6, INK),
                      _arrow(c, 5, 5, 9, 9, BLUE, 2), _arrow(c, 9, 9, 5, 5, BLUE, 2)),
    10203: lambda c: (c.line(1, 12, 14, 12, INK), c.line(8, 1, 8, 12, INK),
                      c.rect(8, 9, 11, 12, RED)),
    10204: lambda c: (c.line(1, 10, 14, 3, INK), c.line(4, 1, 8, 8, INK), _marker(c, 4, 1),
                      c.poly([(6, 5), (8, 4), (9, 6)], RED, False)),
    # 2-D shapes.
    10078: lambda c: c.poly([(5, 2), (11, 2), (14, 7), (11, 12), (5, 12), (2, 7)], INK),
    10393: lambda c: (c.line(1, 8, 15, 8, INK), [c.line(x, 5, x, 11, RED) for x in (3, 6, 9, 12)]),
    10021: lambda c: (c.line(5, 4, 11, 10, INK), c.line(11, 4, 5, 10, INK),
                      c.arc(8, 7, 5, 0, 360, RED)),
    10295: lambda c: (c.arc(10, 9, 4, 0, 360, INK), c.line(1, 5, 15, 5, INK), _marker(c, 1, 5, BLUE)),
    10296: lambda c: (c.arc(5, 9, 4, 0, 360, INK), _arrow(c, 5, 5, 15, 5, INK), _marker(c, 5, 5)),
    10297: lambda c: (c.arc(4, 9, 3, 0, 360, INK), c.arc(12, 7, 3, 0, 360, INK),
                      c.line(4, 6, 12, 4, RED)),
    10298: lambda c: c.poly([(1, 10), (3, 6), (5, 9), (7, 4), (9, 10), (11, 5), (13, 8), (15, 3)],
                            INK, False),
    # 3-D objects.
    10676: lambda c: (c.arc(8, 7, 6, 0, 360, INK, fill=WHITE), _ellipse(c, 8, 7, 6, 2, 180, 360, SHADOW)),
    10677: lambda c: (c.arc(8, 10, 6, 0, 180, INK), _ellipse(c, 8, 10, 6, 2, 0, 360, INK)),
    10675: lambda c: (_ellipse(c, 8, 3, 5, 2, 0, 360, INK), _ellipse(c, 8, 11, 5, 2, 180, 360, INK),
                      c.line(3, 3, 3, 11, INK), c.line(13, 3, 13, 11, INK)),
    10674: lambda c: (_ellipse(c, 8, 11, 6, 2, 180, 360, INK), _ellipse(c, 8, 11, 6, 2, 0, 180, SHADOW),
                      c.line(2, 11, 8, 1, INK), c.line(14, 11, 8, 1, INK)),
    10678: lambda c: (_ellipse(c, 8, 7, 7, 5, 0, 360, INK), _ellipse(c, 8, 7, 3, 1.5, 0, 360, INK)),
    10679: lambda c: (c.poly([(2, 12), (11, 12), (14, 9), (8, 1)], INK), c.line(8, 1, 11, 12, INK),
                      c.line(2, 12, 5, 9, SHADOW), c.line(5, 9, 14, 9, SHADOW), c.line(5, 9, 8, 1, SHADOW)),
})


# --- The rows of arcs, circles, trims, arrays, notes, fills and shapes and
# the image list --------------------------------------------------------------

# Letters 3 x 5 for the file kinds of the import and export pictures.
LETTERS = {
    "D": ["110", "101", "101", "101", "110"], "X": ["101", "101", "010", "101", "101"],
    "F": ["111", "100", "110", "100", "100"], "I": ["111", "010", "010", "010", "111"],
    "G": ["111", "100", "101", "101", "111"], "S": ["111", "100", "111", "001", "111"],
    "H": ["101", "101", "111", "101", "101"], "P": ["111", "101", "111", "100", "100"],
    "M": ["101", "111", "111", "101", "101"], "W": ["101", "101", "111", "111", "101"],
    "J": ["001", "001", "001", "101", "111"], "Y": ["101", "101", "010", "010", "010"],
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["111", "100", "100", "100", "111"],
}


def _label(c, text, x, y, col):
    """Letters from design point (x, y), one pixel a dot."""
    x0, y0 = c.pt(x, y)
    for i, ch in enumerate(text):
        for r, row in enumerate(LETTERS[ch]):
            for q, bit in enumerate(row):
                if bit == "1":
                    c.dot(x0 + i * 4 + q, y0 + r, col)


def _picture(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, INK, fill=WHITE)
    c.poly([(x0 + 1, y1 - 1), (x0 + 3, y1 - 4), (x0 + 5, y1 - 2), (x0 + 7, y1 - 5),
            (x1 - 1, y1 - 1)], GREEN, False)
    _marker(c, x1 - 2, y0 + 2, GOLD)


def _disk(c, x0, y0, s):
    c.rect(x0, y0, x0 + s, y0 + s, INK, fill=BLUE)
    c.rect(x0 + 2, y0, x0 + s - 2, y0 + s / 2 - 1, INK, fill=WHITE)


def _folder(c, x0, y0, x1, y1):
    c.rect(x0, y0 + 1, x1, y1, INK, fill=GOLD)
    c.rect(x0, y0, x0 + 3, y0 + 1, INK, fill=GOLD)


def _eye(c, cx, cy):
    _ellipse(c, cx, cy, 4, 2.5, 0, 360, INK)
    _marker(c, cx, cy, BLUE)


def _import(c, kind):
    c.rect(6, 1, 14, 13, INK, fill=WHITE)
    _label(c, kind, 7, 3, BLUE)
    _arrow(c, 0, 11, 7, 11, GREEN, 2)


def _export(c, kind):
    c.rect(1, 1, 9, 13, INK, fill=WHITE)
    _label(c, kind, 2, 3, BLUE)
    _arrow(c, 8, 11, 15, 11, RED, 2)


def _arc_points(c, points):
    c.arc(8, 11, 6, 0, 180, INK)
    for a in points:
        _marker(c, 8 + 6 * math.cos(math.radians(a)), 11 - 6 * math.sin(math.radians(a)))


def _tablet(c, extra):
    c.rect(1, 4, 14, 13, INK, fill=WHITE)
    for x in (4, 7, 10):
        c.line(x, 4, x, 13, SHADOW)
    c.line(1, 8, 14, 8, SHADOW)
    extra(c)


def _handles(c):
    c.rect(3, 3, 12, 11, INK)
    for x in (3, 7.5, 12):
        for y in (3, 7, 11):
            if (x, y) != (7.5, 7):
                c.rect(x - 1, y - 1, x + 1, y + 1, INK, fill=BLUE)


def _gear(c):
    for i in range(8):
        a = math.radians(i * 45)
        c.line(8 + 4 * math.cos(a), 7 - 4 * math.sin(a), 8 + 6.5 * math.cos(a), 7 - 6.5 * math.sin(a),
               INK)
    c.arc(8, 7, 4.5, 0, 360, INK, fill=SHADOW)
    c.arc(8, 7, 1.5, 0, 360, INK, fill=WHITE)


def _calculator(c):
    c.rect(3, 1, 12, 14, INK, fill=SHADOW)
    c.rect(4, 2, 11, 4, INK, fill=WHITE)
    for x in (5, 8, 11):
        for y in (7, 9.5, 12):
            c.dot(*c.pt(x - 0.5, y), WHITE)


PICTOGRAMS.update({
    # Arcs.
    10219: lambda c: _arc_points(c, (0, 180)),
    10076: lambda c: _arc_points(c, (0, 90, 180)),
    10220: lambda c: (_arc_points(c, (0, 180)), _marker(c, 8, 11, BLUE)),
    10221: lambda c: (_arc_points(c, (180,)), c.line(8, 11, 14, 11, BLUE), _marker(c, 8, 11, BLUE)),
    10311: lambda c: (c.line(0, 11, 4, 11, BLUE), c.arc(8, 11, 4, 0, 180, INK), _marker(c, 12, 11)),
    10303: lambda c: (c.arc(3, 12, 10, 0, 90, INK), c.line(3, 12, 13, 12, SHADOW),
                      c.line(3, 12, 3, 2, SHADOW)),
    10304: lambda c: (c.arc(8, 11, 6, 0, 180, INK), c.line(2, 11, 14, 11, SHADOW)),
    10305: lambda c: _ellipse(c, 8, 11, 7, 8, 0, 180, INK),
    # Circles.
    10075: lambda c: (c.arc(8, 7, 6, 0, 360, INK), _marker(c, 2, 7), _marker(c, 8, 1), _marker(c, 14, 7)),
    10306: lambda c: (c.arc(8, 7, 6, 0, 360, INK), c.line(2, 7, 14, 7, BLUE), _marker(c, 2, 7),
                      _marker(c, 14, 7)),
    10201: lambda c: (c.line(1, 1, 8, 14, INK), c.line(15, 1, 8, 14, INK), c.arc(8, 6, 3, 0, 360, RED)),
    10202: lambda c: (c.poly([(1, 13), (15, 13), (8, 1)], INK), c.arc(8, 9, 3.5, 0, 360, RED)),
    10200: lambda c: _ellipse(c, 8, 7, 7, 4, 0, 360, INK),
    # Trims and corners.
    10156: lambda c: (c.line(1, 12, 9, 4, INK), c.line(9, 4, 13, 0, SHADOW), c.line(1, 2, 14, 12, INK)),
    10424: lambda c: (c.line(3, 1, 3, 14, INK), c.line(12, 1, 12, 14, INK), c.line(0, 7, 3, 7, INK),
                      c.line(4, 7, 11, 7, SHADOW), c.line(12, 7, 15, 7, INK)),
    10016: lambda c: (c.line(1, 4, 15, 4, INK), c.line(1, 8, 6, 8, INK), c.line(10, 8, 15, 8, INK),
                      c.line(6, 8, 6, 14, INK), c.line(10, 8, 10, 14, INK)),
    10324: lambda c: (c.line(2, 13, 2, 7, INK), c.line(2, 7, 8, 1, RED), c.line(8, 1, 14, 1, INK)),
    10325: lambda c: (c.line(2, 13, 2, 7, INK), c.arc(8, 7, 6, 90, 180, RED), c.line(8, 1, 14, 1, INK)),
    10428: lambda c: (c.line(13, 1, 13, 14, INK), c.line(1, 7, 6, 7, INK), _arrow(c, 6, 7, 12, 7, RED)),
    10052: lambda c: (c.line(1, 12, 14, 2, INK), _marker(c, 1, 12), _marker(c, 5.3, 8.7),
                      _marker(c, 9.7, 5.3), _marker(c, 14, 2)),
    # Arrays and mirrors.
    10392: lambda c: [c.rect(x, y, x + 3, y + 3, INK, fill=BLUE) for x in (1, 6, 11) for y in (2, 9)],
    10194: lambda c: (c.poly([(1, 12), (6, 12), (6, 3)], INK), c.poly([(14, 12), (9, 12), (9, 3)], BLUE),
                      c.line(7.5, 0, 7.5, 14, RED)),
    15435: lambda c: [c.arc(2 + i * 3.5, 11 - i * 2.5, 1.5 + 0.3 * i, 0, 360, INK) for i in range(4)],
    # Text and notes.
    10113: lambda c: (_ellipse(c, 8, 13, 7, 10, 20, 160, SHADOW), _label(c, "ABC", 2.5, 4, INK)),
    10114: lambda c: (c.poly([(2, 7), (6, 2), (14, 2), (14, 12), (6, 12)], INK),
                      c.arc(6, 7, 1, 0, 360, INK), _label(c, "A", 9, 5, BLUE)),
    10014: lambda c: (c.arc(10, 5, 4.5, 0, 360, INK), c.line(7, 8, 1, 14, INK), _label(c, "A", 8.5, 3, BLUE)),
    10015: lambda c: (c.arc(4, 10, 2.5, 0, 360, INK), c.arc(10, 5, 4.5, 0, 360, INK),
                      c.line(6, 8, 7, 8, SHADOW), _marker(c, 4, 10, BLUE), _marker(c, 10, 5, BLUE)),
    10086: lambda c: (_arrow(c, 4, 13, 4, 1, INK, 2), c.line(4, 13, 13, 5, BLUE), c.arc(4, 13, 5, 40, 90, RED)),
    10426: lambda c: (_marker(c, 2, 12), c.line(2, 12, 14, 4, INK), c.arc(2, 12, 6, 0, 34, RED),
                      c.line(2, 12, 14, 12, SHADOW)),
    10216: lambda c: (c.line(1, 13, 14, 2, INK), c.arc(1, 13, 8, 0, 90, BLUE),
                      c.line(1, 13, 15, 13, SHADOW)),
    # Fills.
    10524: lambda c: (c.rect(2, 2, 13, 12, INK),
                      [c.line(x, 3, x, 11, (255 - 18 * (x - 3), 255 - 18 * (x - 3), 255)) for x in range(3, 13)]),
    10525: lambda c: (c.rect(2, 2, 13, 12, INK),
                      [c.dot(*c.pt(x, y), BLUE) for x in range(3, 13) for y in range(3, 12) if (x + y) % 3 == 0]),
    # Shapes.
    10752: lambda c: (c.arc(5, 8, 3, 60, 270, INK), c.arc(9, 5, 3.5, 0, 170, INK),
                      c.arc(12, 9, 3, -90, 80, INK), c.line(5, 11, 12, 12, INK)),
    10732: lambda c: (c.arc(8, 7, 3.5, 0, 360, INK, fill=GOLD),
                      [c.line(8 + 5 * math.cos(a), 7 - 5 * math.sin(a), 8 + 7 * math.cos(a),
                              7 - 7 * math.sin(a), GOLD) for a in [i * math.pi / 4 for i in range(8)]]),
    10731: lambda c: (c.arc(8, 7, 6, 90, 270, INK), _ellipse(c, 8, 7, 3, 6, 90, 270, INK)),
    # Pictures, views and the file kinds.
    10209: lambda c: (_folder(c, 1, 6, 9, 13), _picture(c, 6, 1, 14, 8)),
    10855: lambda c: (_picture(c, 1, 2, 12, 12), c.line(12, 10, 12, 14, RED), c.line(10, 12, 14, 12, RED)),
    10208: lambda c: (_disk(c, 1, 5, 8), _picture(c, 6, 1, 14, 8)),
    10335: lambda c: (_folder(c, 1, 6, 12, 13), _eye(c, 10, 4)),
    10336: lambda c: (_disk(c, 1, 5, 8), _eye(c, 10, 4)),
    10332: lambda c: _import(c, "DX"),
    10359: lambda c: _import(c, "IG"),
    10340: lambda c: _import(c, "WM"),
    10066: lambda c: _import(c, "HP"),
    10354: lambda c: _import(c, "XY"),
    10331: lambda c: _export(c, "DX"),
    10355: lambda c: _export(c, "IG"),
    10126: lambda c: _export(c, "WM"),
    10083: lambda c: _export(c, "WP"),
    10905: lambda c: _export(c, "JP"),
    10320: lambda c: [(c.rect(2, y, 3, y + 1, INK, fill=BLUE), c.line(5, y, 13, y, INK)) for y in (2, 6, 10)],
    10422: lambda c: (c.rect(1, 3, 14, 12, INK, fill=WHITE), c.poly([(1, 3), (7.5, 8), (14, 3)], INK, False)),
    10371: lambda c: (c.poly([(1, 12), (5, 4), (9, 10)], INK, False), c.line(9, 10, 14, 2, SHADOW),
                      c.line(10, 3, 14, 8, RED), c.line(14, 3, 10, 8, RED)),
    10131: lambda c: (_picture(c, 1, 1, 9, 8), _page(c, 7, 6, 14, 14)),
    10413: lambda c: (c.arc(4, 4, 2.5, 0, 360, BLUE), c.arc(11, 4, 2.5, 0, 360, BLUE), c.rect(2, 9, 6, 13, INK),
                      c.poly([(9, 8), (9, 14), (11, 12), (13, 14)], INK)),
    10082: lambda c: (_dashed_rect(c, 5, 1, 14, 9, BLUE), c.arc(9.5, 5, 2, 0, 360, INK),
                      _arrow(c, 7, 12, 1, 12, RED, 2)),
    10167: lambda c: (c.rect(1, 1, 9, 8, INK, fill=WHITE), c.rect(6, 6, 14, 13, INK, fill=BLUE)),
    10169: lambda c: (c.rect(1, 1, 7, 6, SHADOW), c.rect(8, 8, 14, 13, INK, fill=BLUE), _arrow(c, 5, 4, 10, 9, RED, 2)),
    10079: lambda c: (c.poly([(1, 7), (3, 3), (5, 9), (7, 4), (9, 9)], SHADOW, False),
                      c.arc(12, 9, 3, 0, 180, INK), c.line(9, 9, 9, 9, INK)),
    10302: lambda c: (c.line(1, 12, 7, 5, INK), c.line(7, 5, 14, 9, INK), _marker(c, 7, 5)),
    10064: lambda c: (c.arc(4, 8, 3, 0, 180, SHADOW), _arrow(c, 7, 8, 9, 8, RED, 1.5),
                      c.poly([(10, 8), (12, 4), (14, 8)], INK, False)),
    10065: lambda c: (c.poly([(1, 8), (3, 4), (5, 8)], SHADOW, False), _arrow(c, 6, 8, 8, 8, RED, 1.5),
                      c.arc(12, 8, 3, 0, 180, INK)),
    10437: lambda c: (c.line(2, 2, 6, 2, INK), c.line(9, 2, 13, 2, INK), c.line(1, 5, 1, 10, INK),
                      c.line(14, 5, 14, 10, INK), c.line(2, 13, 6, 13, INK), c.line(9, 13, 13, 13, INK),
                      _marker(c, 7.5, 7.5)),
    10438: lambda c: (c.poly([(1, 13), (1, 11), (3, 11), (3, 9), (5, 9), (5, 7), (7, 7)], SHADOW, False),
                      c.line(8, 13, 14, 2, INK)),
    10067: lambda c: (c.line(1, 12, 6, 8, INK), c.line(9, 6, 14, 2, INK), _marker(c, 7.5, 7)),
    10050: lambda c: (c.rect(2, 2, 8, 8, INK, fill=BLUE), c.line(2, 12, 14, 12, SHADOW), c.line(12, 1, 12, 12, SHADOW),
                      c.rect(10, 10, 12, 12, RED)),
    10171: lambda c: (c.poly([(5, 3), (12, 6), (9, 12), (2, 9)], INK), c.arc(8, 7, 6.5, 20, 120, RED)),
    10192: lambda c: (c.rect(1, 8, 6, 13, INK, fill=BLUE), _dashed_rect(c, 1, 1, 14, 13, SHADOW),
                      _arrow(c, 6, 8, 12, 3, RED, 2)),
    10299: lambda c: c.poly([(1, 12), (10, 12), (14, 2), (5, 2)], INK),
    10166: _handles,
    10196: lambda c: (c.rect(1, 4, 8, 10, INK, fill=BLUE), _arrow(c, 8, 7, 14, 7, RED, 2), _dashed_rect(c, 8, 4, 14, 10, SHADOW)),
    10313: lambda c: (c.rect(1, 3, 14, 12, INK), _dashed_rect(c, 4, 1, 11, 14, BLUE), c.line(5, 5, 10, 10, RED),
                      c.line(10, 5, 5, 10, RED)),
    10312: lambda c: (c.arc(7, 7, 5.5, 0, 360, INK), c.line(10, 0, 10, 14, RED)),
    10337: lambda c: (c.poly([(1, 12), (6, 4), (11, 12)], SHADOW, False), c.poly([(1, 12), (9, 2), (11, 12)], INK, False),
                      _marker(c, 9, 2)),
    10350: lambda c: (c.arc(8, 7, 5, 30, 180, BLUE), c.arc(8, 7, 5, 210, 360, BLUE),
                      c.poly([(1, 5), (3, 8), (5, 5)], BLUE, False), c.poly([(11, 9), (13, 6), (15, 9)], BLUE, False)),
    10300: _gear,
    10210: lambda c: (c.line(8, 0, 8, 14, INK), c.line(0, 7, 15, 7, INK), c.arc(8, 7, 3, 0, 360, RED)),
    10333: lambda c: ([c.line(x, 1, x, 13, SHADOW) for x in (1, 5, 9, 13)],
                      [c.line(1, y, 13, y, SHADOW) for y in (1, 5, 9, 13)]),
    10334: lambda c: ([c.dot(*c.pt(x, y), SHADOW) for x in range(1, 15, 3) for y in range(1, 14, 3)],
                      c.line(5, 7, 11, 7, RED), c.line(8, 4, 8, 10, RED)),
    10137: lambda c: (c.rect(1, 5, 14, 10, INK, fill=GOLD), [c.line(x, 5, x, 7 if x % 2 else 8, INK) for x in range(2, 14)]),
    10046: lambda c: (c.rect(1, 2, 14, 12, INK), [c.dot(x, y, INK) for x in range(*c.pt(1, 2)[:1], c.pt(14, 2)[0])
                                                   for y in range(c.pt(1, 2)[1], c.pt(1, 12)[1]) if (x + y) % 4 == 0]),
    10047: lambda c: (c.rect(1, 2, 14, 12, INK, fill=WHITE), [c.line(x, 2, x, 12, BLUE) for x in (4, 7, 10, 13)],
                      [c.line(1, y, 14, y, BLUE) for y in (5, 8, 11)]),
    10314: lambda c: (c.rect(1, 1, 14, 13, SHADOW), _label(c, "ABC", 2.5, 2.5, INK),
                      c.line(3, 9, 12, 9, INK), c.line(3, 11, 10, 11, INK)),
    10127: lambda c: (_arrow(c, 3, 12, 3, 1, INK, 2), _arrow(c, 3, 12, 14, 12, INK, 2), _marker(c, 3, 12)),
    10128: lambda c: (_label(c, "XY", 1, 1, BLUE), _marker(c, 11, 10)),
    10129: lambda c: (_marker(c, 2, 12, BLUE), _arrow(c, 2, 12, 12, 12, INK, 2), _arrow(c, 12, 12, 12, 3, INK, 2)),
    10130: lambda c: (_marker(c, 2, 12, BLUE), _arrow(c, 2, 12, 12, 3, INK, 2), c.arc(2, 12, 5, 0, 42, RED)),
    10429: lambda c: (_marker(c, 8, 7), _arrow(c, 8, 5, 8, 0, INK, 2), _arrow(c, 8, 9, 8, 14, INK, 2),
                      _arrow(c, 6, 7, 1, 7, INK, 2), _arrow(c, 10, 7, 15, 7, INK, 2)),
    10425: lambda c: (c.poly([(1, 12), (4, 2), (13, 4), (14, 12)], INK),
                      [c.line(x, 5, x, 11, GREEN) for x in range(4, 13, 2)]),
    10427: _calculator,
    10439: lambda c: (c.rect(1, 1, 14, 13, INK, fill=WHITE), c.rect(1, 1, 14, 3, INK, fill=BLUE),
                      c.poly([(6, 5), (6, 11), (11, 8)], GREEN)),
    10123: lambda c: (_page(c, 2, 1, 11, 13), c.line(4, 4, 8, 4, SHADOW), c.poly([(9, 7), (9, 14), (14, 10.5)], GREEN)),
    10125: lambda c: c.poly([(5, 1), (10, 1), (14, 5), (14, 9), (10, 13), (5, 13), (1, 9), (1, 5)], INK) or
                      c.rect(5, 5, 10, 9, RED, fill=RED),
    10124: lambda c: (_label(c, "M", 1, 2, BLUE), c.poly([(7, 4), (7, 12), (13, 8)], GREEN)),
    10362: lambda c: c.arc(8, 7, 5, 0, 360, INK, fill=RED),
    10363: lambda c: (c.rect(3, 2, 12, 11, INK, fill=INK), _marker(c, 13, 12)),
    10368: lambda c: (c.rect(1, 3, 14, 12, INK, fill=WHITE), c.arc(5, 7, 2, 0, 360, INK), c.arc(10, 7, 2, 0, 360, INK),
                      c.line(5, 10, 10, 10, SHADOW)),
    10190: lambda c: (c.rect(1, 1, 14, 13, BLUE), c.arc(5, 5, 2.5, 0, 360, INK), c.rect(8, 7, 12, 11, INK)),
    10188: lambda c: (c.arc(4, 4, 2.5, 0, 360, INK), c.rect(10, 9, 14, 13, INK), _arrow(c, 7, 7, 9, 9, RED, 1.5),
                      _arrow(c, 7, 7, 5, 5, RED, 1.5)),
    10600: lambda c: _tablet(c, lambda c: (c.line(8, 10, 13, 1, INK), _marker(c, 8, 10, RED))),
    10446: lambda c: _tablet(c, lambda c: (c.line(11, 0, 11, 4, RED), c.line(9, 2, 13, 2, RED))),
    10452: lambda c: _tablet(c, lambda c: _folder(c, 8, 0, 14, 4)),
    10448: lambda c: _tablet(c, lambda c: _disk(c, 9, 0, 4)),
    10447: lambda c: _tablet(c, lambda c: (c.line(9, 0, 13, 4, RED), c.line(13, 0, 9, 4, RED))),
    10449: lambda c: _tablet(c, lambda c: c.rect(4, 8, 7, 13, INK, fill=GREEN)),
    10450: lambda c: _tablet(c, lambda c: c.rect(4, 8, 7, 13, INK, fill=RED)),
    10353: lambda c: [c.rect(x, y, x + 6, y + 5, INK, fill=WHITE) for x in (1, 8) for y in (1, 8)],
    10482: lambda c: (_dashed_rect(c, 1, 5, 9, 13, INK), c.poly([(1, 5), (5, 1), (13, 1), (9, 5)], INK),
                      c.line(13, 1, 13, 9, INK), c.line(13, 9, 9, 13, INK)),
})
# The property bar's commands (the items of the view's context menu 4368);
# those of the Standard bar and Select All keep theirs.
PROPERTY_PICTOGRAMS = {
    10342: lambda c: (c.line(8, 1, 8, 13, INK), c.line(2, 7, 14, 7, INK),
                      c.poly([(6, 3), (8, 1), (10, 3)], INK, False),
                      c.poly([(4, 5), (2, 7), (4, 9)], INK, False),
                      c.poly([(12, 5), (14, 7), (12, 9)], INK, False),
                      c.poly([(6, 11), (8, 13), (10, 11)], INK, False)),
    10388: lambda c: (c.poly([(2, 12), (8, 3), (14, 12)], INK, False), c.rect(7, 2, 9, 4, RED)),
    10171: lambda c: (c.arc(8, 7, 5, 30, 330, INK), c.poly([(11, 1), (13, 4), (10, 5)], INK)),
    10167: lambda c: (c.rect(1, 1, 8, 8, INK, fill=WHITE), c.rect(6, 5, 13, 12, INK, fill=WHITE),
                      c.line(9, 8, 11, 8, GREEN), c.line(10, 7, 10, 9, GREEN)),
    10617: lambda c: (c.rect(1, 1, 9, 8, SHADOW), c.rect(5, 5, 14, 13, INK, fill=BLUE)),
    10618: lambda c: (c.rect(5, 5, 14, 13, SHADOW), c.rect(1, 1, 9, 8, INK, fill=BLUE)),
    10702: lambda c: (c.rect(1, 1, 14, 13, INK), c.arc(5, 5, 2, 0, 360, BLUE),
                      c.rect(8, 7, 12, 11, BLUE)),
    10703: lambda c: (c.rect(1, 1, 6, 6, SHADOW), c.rect(9, 7, 14, 13, SHADOW),
                      c.arc(4, 4, 1.5, 0, 360, BLUE), c.rect(10, 8, 13, 12, BLUE)),
    10407: lambda c: c.rect(2, 2, 13, 12, INK, fill=RED),
    10410: lambda c: (c.rect(2, 2, 13, 12, RED), c.rect(3, 3, 12, 11, RED)),
    10406: lambda c: (c.line(1, 3, 14, 3, INK), c.line(1, 7, 3, 7, INK), c.line(6, 7, 9, 7, INK),
                      c.line(12, 7, 14, 7, INK), c.line(1, 11, 2, 11, INK),
                      c.line(5, 11, 6, 11, INK), c.line(9, 11, 10, 11, INK),
                      c.line(13, 11, 14, 11, INK)),
    10189: lambda c: (c.line(1, 2, 14, 2, INK), c.rect(1, 5, 14, 6, INK, fill=INK),
                      c.rect(1, 9, 14, 12, INK, fill=INK)),
    10532: lambda c: (c.line(1, 7, 13, 7, INK), c.poly([(9, 3), (14, 7), (9, 11)], INK)),
    10839: lambda c: (c.line(3, 2, 12, 2, INK), c.line(8, 2, 8, 13, INK),
                      c.line(6, 13, 10, 13, INK)),
    10967: lambda c: (c.rect(1, 1, 14, 13, INK), c.line(4, 4, 11, 4, BLUE),
                      c.line(4, 7, 11, 7, BLUE), c.line(4, 10, 9, 10, BLUE)),
    10543: lambda c: (c.line(2, 1, 2, 13, INK), c.rect(3, 3, 12, 5, BLUE), c.rect(3, 9, 8, 11, BLUE)),
    10544: lambda c: (c.line(8, 1, 8, 13, INK), c.rect(3, 3, 13, 5, BLUE), c.rect(5, 9, 11, 11, BLUE)),
    10545: lambda c: (c.line(13, 1, 13, 13, INK), c.rect(3, 3, 12, 5, BLUE),
                      c.rect(7, 9, 12, 11, BLUE)),
    10988: lambda c: [c.line(2, y, 13, y, (0, 0, 64 + 12 * y)) for y in range(2, 13)],
    11150: lambda c: (c.line(4, 1, 4, 11, INK), c.line(4, 11, 14, 11, INK),
                      c.line(1, 4, 11, 4, INK), c.line(11, 4, 11, 14, INK)),
    10904: lambda c: (c.rect(2, 2, 13, 12, INK, fill=WHITE), c.arc(8, 7, 3, 30, 330, GREEN)),
    10882: lambda c: (c.rect(2, 2, 13, 12, SHADOW), c.rect(5, 5, 10, 9, WHITE)),
    10897: lambda c: [c.rect(2 + 3 * i, 2, 4 + 3 * i, 12, (48 * i, 48 * i, 48 * i), 
                             fill=(48 * i, 48 * i, 48 * i)) for i in range(4)],
    10761: lambda c: (c.rect(1, 2, 4, 12, BLUE), c.rect(6, 4, 9, 10, BLUE),
                      c.rect(11, 2, 14, 12, BLUE)),
    # The selection's colour buttons: the stripe under each picture shows the
    # selection's colour (the bar paints it).
    11067: lambda c: (c.line(2, 9, 13, 1, INK), c.line(3, 9, 14, 1, INK)),
    10914: lambda c: (c.poly([(3, 5), (8, 1), (13, 5), (8, 9)], INK), c.line(13, 5, 13, 9, INK)),
    # The text box's fill colour: the fill bucket too.
    7017: lambda c: (c.poly([(3, 5), (8, 1), (13, 5), (8, 9)], INK), c.line(13, 5, 13, 9, INK)),
    10918: lambda c: (c.rect(2, 4, 9, 10, INK), c.poly([(2, 4), (5, 1), (12, 1), (9, 4)], INK),
                      c.line(12, 1, 12, 7, INK), c.line(12, 7, 9, 10, INK)),
    11215: lambda c: (c.rect(1, 1, 14, 13, SHADOW), c.rect(4, 4, 11, 10, INK, fill=GOLD)),
}
PICTOGRAMS.update({k: v for k, v in PROPERTY_PICTOGRAMS.items() if k not in PICTOGRAMS})


def draw(command, w, h, mono):
    c = Cell(w, h, mono)
    if command in PICTOGRAMS:
        PICTOGRAMS[command](c)
    else:
        c.number(command)
    return c


def png(path, cells, w, h):
    """The cells side by side, left to right, in one RGB picture."""
    cells = cells or [Cell(w, h, False)]
    rows = [b"".join(row) for row in zip(*(cell.rows() for cell in cells))]
    write_png(path, w * len(cells), h, rows, alpha=False)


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
# The colour palettes' own buttons under their grid (3-D Object Color has none).
FILL_COLOUR = [10522, 10523, 10524, 10539]
OBJECT_COLOUR = []
LINE_COLOUR = [10540]
# The Smartmouse bar's snap modes.
SMARTMOUSE = [15426, 15427, 15438, 15425, 15429, 15433, 15431, 15432, 15428, 15439, 15440, 15441,
              15442, 15443, 15444, 15445, 10071, 10315, 10212, 15437]

TOOLBOX_CELLS = list(range(1, 17))

LARGE, SMALL = (24, 23), (16, 15)

# The property bar's kinds: large strip, small strip and the pop-up of the
# view's context menu 4368 whose items (after its title) are the buttons.
PROPERTY_KINDS = [(11002, 11006, "NoSelect"), (10946, 10971, "Line"), (10947, 10975, "Shape"),
                  (10948, 10972, "3D"), (10949, 10974, "Picture"), (10950, 10976, "Text Art"),
                  (4363, 10977, "Text Box"), (11003, 11005, "Group"), (10951, 10973, "Multiple"),
                  (11010, 11011, "WMF")]
MENU_4368 = os.path.join(os.path.dirname(__file__), "..", "resources", "menus", "4368.menu")


def popup_commands():
    """The commands of each pop-up of menu 4368, its title and separators left out."""
    popups, current = {}, None
    with open(MENU_4368, encoding="utf-8") as f:
        for line in f:
            words = line.strip()
            if words.startswith("POPUP "):
                current = popups.setdefault(words.split('"')[1], [])
                current.append(None)  # the title item
            elif words.startswith("MENUITEM ") and current is not None and '"' in words:
                current.append(int(words.rsplit('"', 1)[1].split()[0]))
            elif words == "END":
                current = None
    return {title: ids[2:] for title, ids in popups.items()}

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
                                   (10955, 10978, SMARTMOUSE),
                                   (4268, 4269, FILL_COLOUR), (4270, 4271, OBJECT_COLOUR),
                                   (4272, 4273, LINE_COLOUR)):
        out[large] = (commands, LARGE, False)
        out[small] = (commands, SMALL, False)
    # The user's toolboxes: cells their buttons pick by number, in the four
    # button kinds.
    for sid, size, mono in ((5303, LARGE, False), (5311, LARGE, True), (5054, SMALL, False),
                            (5307, SMALL, True)):
        out[sid] = (TOOLBOX_CELLS, size, mono)
    popups = popup_commands()
    for large, small, title in PROPERTY_KINDS:
        out[large] = (popups[title], LARGE, False)
        out[small] = (popups[title], SMALL, False)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for sid, (commands, (w, h), mono) in sorted(strips().items()):
        png(os.path.join(OUT, "%d.png" % sid), [draw(c, w, h, mono) for c in commands], w, h)


if __name__ == "__main__":
    main()
