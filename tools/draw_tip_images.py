#!/usr/bin/env python3
"""Draws the pictures of the tip balloon (PNG) in resources/bitmaps, 32 x 32
on the transparent key colour RGB(255, 0, 0), which the balloon leaves out:

5410: a command's tip, a pencil drawing a line;
135: the object tip, a box with its corner handles;
111: the plain tip, a light bulb.
Run this again after changing a drawing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import Canvas  # noqa: E402

KEY = (255, 0, 0, 255)
INK = (0, 0, 0, 255)
BLUE = (0, 0, 160, 255)
WOOD = (230, 180, 80, 255)
GLASS = (255, 255, 200, 255)
GREY = (128, 128, 128, 255)


def pencil():
    img = Canvas(32, 32, KEY)
    img.line(2, 29, 20, 29, BLUE)
    img.line(2, 28, 20, 28, BLUE)
    # The pencil, leaning from its tip at the line's end.
    img.poly([(20, 28), (23, 21), (27, 25)], WOOD)
    img.triangle((20, 28), (23, 21), (27, 25), WOOD)
    img.line(23, 21, 30, 14, INK)
    img.line(27, 25, 31, 21, INK)
    img.line(30, 14, 31, 21, INK)
    img.line(20, 28, 23, 21, INK)
    img.line(20, 28, 27, 25, INK)
    return img


def handles():
    img = Canvas(32, 32, KEY)
    img.frame(6, 6, 25, 25, INK)
    for x, y in ((4, 4), (23, 4), (4, 23), (23, 23)):
        img.fill(x, y, x + 4, y + 4, BLUE)
    return img


def bulb():
    img = Canvas(32, 32, KEY)
    img.disc(16, 12, 9, GLASS)
    img.ring(16, 12, 9, INK)
    img.fill(12, 21, 20, 27, GREY)
    img.line(12, 24, 20, 24, INK)
    return img


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")
    pencil().png(os.path.join(out, "5410.png"))
    handles().png(os.path.join(out, "135.png"))
    bulb().png(os.path.join(out, "111.png"))
