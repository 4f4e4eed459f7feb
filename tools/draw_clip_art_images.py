#!/usr/bin/env python3
"""Draws the picture of the Clip Art Organizer's web gallery button (PNG) in
resources/bitmaps:

4286: a globe of meridians and parallels before a picture frame, 48 x 48 on
the button face grey, which the button stretches over its face.
Run this again after changing the drawing.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import Canvas  # noqa: E402

FACE = (192, 192, 192, 255)
INK = (0, 0, 0, 255)
SEA = (40, 110, 210, 255)
LAND = (60, 160, 70, 255)
FRAME = (240, 240, 240, 255)


def gallery():
    img = Canvas(48, 48, FACE)
    # A picture frame behind the globe, to the upper right.
    img.fill(22, 4, 44, 26, FRAME)
    img.frame(22, 4, 44, 26, INK)
    img.triangle((25, 23), (32, 12), (39, 23), LAND)
    # The globe.
    cx, cy, r = 20, 28, 16
    img.disc(cx, cy, r, SEA)
    img.disc(cx - 5, cy - 4, 5, LAND)
    img.disc(cx + 6, cy + 6, 4, LAND)
    img.ring(cx, cy, r, INK)
    img.line(cx, cy - r, cx, cy + r, INK)
    img.line(cx - r, cy, cx + r, cy, INK)
    for dy in (-9, 9):
        half = int((r * r - dy * dy) ** 0.5)
        img.line(cx - half, cy + dy, cx + half, cy + dy, INK)
    # Two meridians, as ellipses squeezed sideways.
    for k in (0.5,):
        pts = []
        for i in range(33):
            a = math.pi * 2 * i / 32
            pts.append((round(cx + k * r * math.sin(a)), round(cy - r * math.cos(a))))
        img.poly(pts, INK)
    return img


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "resources", "bitmaps")
    gallery().png(os.path.join(out, "4286.png"))


if __name__ == "__main__":
    main()
