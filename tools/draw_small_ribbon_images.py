#!/usr/bin/env python3
"""Draws the pictures of the point-mark and rotate ribbons (PNG) in
resources/bitmaps, with the drawing helpers of draw_ribbon_images.py.

5200-5203: the four point-mark styles as the selected button shows them
(a cross; in a square; in a circle; in a square and a circle), marked in red;
5204-5207: the same in ink, as the other buttons show them (24 x 22);
LEFTROT, RIGHTROT: a quarter-turn arrow to the left and to the right;
NOROT: a square with the turn crossed out (24 x 22);
5062: the text option button of the text block ribbons, a letter T (24 x 22).
Run this again after changing a drawing.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw_ribbon_images import BLUE, FACE, INK, MARK, OUT, Image  # noqa: E402


def point_mark(style, colour):
    img = Image(24, 22, FACE)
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
    img = Image(24, 22, FACE)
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
    img = Image(24, 22, FACE)
    img.frame(7, 6, 16, 15, INK)
    img.line(4, 18, 19, 3, MARK)
    img.line(5, 18, 20, 3, MARK)
    return img


def letter_t():
    img = Image(24, 22, FACE)
    img.fill(5, 3, 18, 5, INK)
    img.fill(10, 3, 13, 18, INK)
    img.fill(8, 17, 15, 18, INK)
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


if __name__ == "__main__":
    main()
