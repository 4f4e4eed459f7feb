#!/usr/bin/env python3
"""Draws the two picture-button images of the 3-D solid ribbons (24 x 20 PNG)
in resources/bitmaps: TXSHADE (a cube, half shaded: wire frame or shading)
and TXDIRECTION (an eye looking along an arrow: the viewing direction).

The images are drawn here pixel by pixel, so that they are the program's own;
run this again after changing a drawing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import Canvas  # noqa: E402

WIDTH, HEIGHT = 24, 20
OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "bitmaps")

# The button face shows through the background colour: the ribbon fills the
# button with the face colour and copies the picture over it.
FACE = (192, 192, 192, 255)
INK = (0, 0, 0, 255)
LIGHT = (255, 255, 255, 255)
SHADE = (0, 0, 160, 255)
SIDE = (80, 80, 200, 255)
ARROW = (160, 0, 0, 255)


class Image(Canvas):
    """A button picture on the face colour."""

    def __init__(self, width=WIDTH, height=HEIGHT):
        super().__init__(width, height, FACE)


def shade():
    """A cube seen from above right: the right half solid, the left half wire."""
    im = Image()
    # Front face 4..15 x 6..17, top face skewed up by 4, side face to the right.
    front = (4, 6, 15, 17)
    # Solid: the side and the top's right half filled.
    for y in range(2, 6):
        x0 = 4 + (6 - y)
        im.line(max(x0, 10), y, 15 + (6 - y), y, LIGHT)
    for x in range(16, 20):
        top = 6 - (x - 15)
        im.line(x, top, x, 17 - (x - 15), SIDE)
    im.fill(10, 7, 14, 16, SHADE)
    # The edges, drawn over the fills.
    im.line(front[0], front[1], front[2], front[1], INK)
    im.line(front[0], front[3], front[2], front[3], INK)
    im.line(front[0], front[1], front[0], front[3], INK)
    im.line(front[2], front[1], front[2], front[3], INK)
    im.line(4, 6, 8, 2, INK)
    im.line(15, 6, 19, 2, INK)
    im.line(15, 17, 19, 13, INK)
    im.line(8, 2, 19, 2, INK)
    im.line(19, 2, 19, 13, INK)
    # The hidden edges of the wire half, dotted.
    im.set(8, 13, INK)
    for y in range(3, 14, 2):
        im.set(8, y, INK)
    im.line(4, 17, 8, 13, INK)
    return im


def direction():
    """An eye at the left looking along an arrow to the right."""
    im = Image()
    # The eye: an almond of two arcs and the pupil.
    for x in range(2, 12):
        t = abs(x - 6.5) / 5.0
        dy = int(round(4 * (1 - t * t)))
        im.set(x, 10 - dy, INK)
        im.set(x, 10 + dy, INK)
    im.fill(5, 8, 8, 12, INK)
    im.fill(6, 9, 6, 9, LIGHT)
    # The arrow.
    im.line(13, 10, 21, 10, ARROW)
    im.line(13, 11, 21, 11, ARROW)
    im.line(18, 7, 21, 10, ARROW)
    im.line(18, 14, 21, 11, ARROW)
    im.line(17, 7, 20, 10, ARROW)
    im.line(17, 14, 20, 11, ARROW)
    return im


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in (("TXSHADE", shade), ("TXDIRECTION", direction)):
        draw().png(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
