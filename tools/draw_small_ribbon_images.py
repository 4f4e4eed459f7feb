#!/usr/bin/env python3
"""Draws the pictures of the point-mark and rotate ribbons (PNG) in
resources/bitmaps, with the drawing helpers of draw_ribbon_images.py.

5200-5203: the four point-mark styles as the selected button shows them
(a cross; in a square; in a circle; in a square and a circle), marked in red;
5204-5207: the same in ink, as the other buttons show them (24 x 22);
LEFTROT, RIGHTROT: a quarter-turn arrow to the left and to the right;
NOROT: a square with the turn crossed out (24 x 22);
5062: the text option button of the text block ribbons, a letter T (24 x 22);
5319-5324: the Text Art ribbon's toggles B, I, U, L, C, R (bold, italic and
underlined letters, three alignments of lines); 5004: its spell check, the
letters ABC over a tick (24 x 22).
Run this again after changing a drawing.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_ribbon_images import BLUE, FACE, INK, MARK, OUT  # noqa: E402
from pictograms import Canvas  # noqa: E402


def point_mark(style, colour):
    img = Canvas(24, 22, FACE)
    cx, cy = 11, 10
    img.line(cx - 5, cy, cx + 5, cy, colour)
    img.line(cx, cy - 5, cx, cy + 5, colour)
    if style in (2, 4):
        img.frame(cx - 7, cy - 7, cx + 7, cy + 7, colour)
    if style in (3, 4):
        img.ring(cx, cy, 6 if style == 4 else 7, colour)
    return img


def quarter_turn(left):
    """An arc of a quarter turn with its head, turning left or right."""
    img = Canvas(24, 22, FACE)
    cx, cy, r = 12, 12, 7
    for step in range(0, 91):
        a = math.radians(step)
        x = cx + r * math.cos(a) * (-1 if left else 1)
        y = cy - r * math.sin(a)
        img.set(round(x), round(y), BLUE)
    # The head at the arc's end, where it points down the turn.
    if left:
        img.triangle((cx - r - 4, cy - 1), (cx - r + 4, cy - 1), (cx - r, cy + 4), BLUE)
    else:
        img.triangle((cx + r - 4, cy - 1), (cx + r + 4, cy - 1), (cx + r, cy + 4), BLUE)
    img.frame(cx - 2, cy - 2, cx + 2, cy + 2, INK)
    return img


def no_turn():
    img = Canvas(24, 22, FACE)
    img.frame(7, 6, 16, 15, INK)
    img.line(4, 18, 19, 3, MARK)
    img.line(5, 18, 20, 3, MARK)
    return img


def letter_t():
    img = Canvas(24, 22, FACE)
    img.fill(5, 3, 18, 5, INK)
    img.fill(10, 3, 13, 18, INK)
    img.fill(8, 17, 15, 18, INK)
    return img


# Letters of 5 x 7 cells, drawn 2 x 2 (rows top down, bit 4 the left cell).
GLYPHS = {
    "A": (0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    "B": (0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E),
    "C": (0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E),
    "I": (0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E),
    "U": (0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E),
}


def letter(img, ch, x0, y0, colour, slant=False, scale=2):
    rows = GLYPHS[ch]
    for row, bits in enumerate(rows):
        shift = (6 - row) // 2 if slant else 0
        for col in range(5):
            if bits & (0x10 >> col):
                x = x0 + col * scale + shift
                y = y0 + row * scale
                img.fill(x, y, x + scale - 1, y + scale - 1, colour)


def style_letter(ch):
    img = Canvas(24, 22, FACE)
    if ch == "B":
        letter(img, "B", 6, 4, INK)
        letter(img, "B", 7, 4, INK)
    elif ch == "I":
        letter(img, "I", 5, 4, INK, slant=True)
    else:
        letter(img, "U", 7, 3, INK)
        img.fill(5, 18, 18, 18, INK)
    return img


def alignment(kind):
    """Four lines of text set left, centred or right."""
    img = Canvas(24, 22, FACE)
    for row, width in enumerate((14, 10, 14, 8)):
        y = 5 + row * 4
        if kind == "L":
            x0 = 5
        elif kind == "C":
            x0 = 12 - width // 2
        else:
            x0 = 19 - width
        img.fill(x0, y, x0 + width - 1, y + 1, INK)
    return img


def spell_check():
    img = Canvas(24, 22, FACE)
    for i, ch in enumerate("ABC"):
        letter(img, ch, 3 + i * 6, 2, INK, scale=1)
    img.line(6, 14, 10, 18, BLUE)
    img.line(10, 18, 19, 10, BLUE)
    img.line(6, 15, 10, 19, BLUE)
    img.line(10, 19, 19, 11, BLUE)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for style in range(1, 5):
        point_mark(style, MARK).png(os.path.join(OUT, "%d.png" % (5199 + style)))
        point_mark(style, INK).png(os.path.join(OUT, "%d.png" % (5203 + style)))
    quarter_turn(True).png(os.path.join(OUT, "LEFTROT.png"))
    quarter_turn(False).png(os.path.join(OUT, "RIGHTROT.png"))
    no_turn().png(os.path.join(OUT, "NOROT.png"))
    letter_t().png(os.path.join(OUT, "5062.png"))
    for number, ch in ((5319, "B"), (5320, "I"), (5321, "U")):
        style_letter(ch).png(os.path.join(OUT, "%d.png" % number))
    for number, kind in ((5322, "L"), (5323, "C"), (5324, "R")):
        alignment(kind).png(os.path.join(OUT, "%d.png" % number))
    spell_check().png(os.path.join(OUT, "5004.png"))


if __name__ == "__main__":
    main()
