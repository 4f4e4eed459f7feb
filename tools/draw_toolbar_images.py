#!/usr/bin/env python3
"""Draws the tool-bar button images (16 x 16 PNG) in resources/toolbars/images.

The images are simple pictograms drawn here pixel by pixel, so that they are
the program's own; run this again after changing a drawing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import Canvas  # noqa: E402

SIZE = 16
OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "toolbars", "images")

INK = (40, 40, 40, 255)
PAPER = (255, 255, 255, 255)
FOLDER = (230, 190, 60, 255)
DISK = (60, 100, 180, 255)
BOARD = (160, 110, 60, 255)
ARROW = (30, 120, 60, 255)
STEEL = (120, 120, 130, 255)
CLEAR = (0, 0, 0, 0)


class Image(Canvas):
    """A transparent button picture."""

    def __init__(self):
        super().__init__(SIZE, SIZE, CLEAR)


def page(img, x0, y0, x1, y1):
    img.fill(x0, y0, x1, y1, PAPER)
    img.frame(x0, y0, x1, y1, INK)
    for y in range(y0 + 3, y1 - 1, 2):
        img.line(x0 + 2, y, x1 - 2, y, STEEL)


def new():
    img = Image()
    img.fill(3, 1, 12, 14, PAPER)
    img.frame(3, 1, 12, 14, INK)
    img.line(9, 1, 12, 4, INK)
    img.line(9, 1, 9, 4, INK)
    img.line(9, 4, 12, 4, INK)
    return img


def open_():
    img = Image()
    img.fill(1, 4, 14, 13, FOLDER)
    img.frame(1, 4, 14, 13, INK)
    img.fill(1, 2, 6, 4, FOLDER)
    img.frame(1, 2, 6, 4, INK)
    img.line(3, 7, 14, 7, INK)
    return img


def save():
    img = Image()
    img.fill(1, 1, 14, 14, DISK)
    img.frame(1, 1, 14, 14, INK)
    img.fill(4, 2, 11, 6, PAPER)
    img.fill(5, 10, 10, 14, STEEL)
    return img


def cut():
    img = Image()
    img.line(4, 1, 10, 10, INK)
    img.line(11, 1, 5, 10, INK)
    img.ring(4, 12, 2.5, INK)
    img.ring(11, 12, 2.5, INK)
    return img


def copy():
    img = Image()
    page(img, 1, 1, 9, 11)
    page(img, 6, 4, 14, 14)
    return img


def paste():
    img = Image()
    img.fill(2, 2, 12, 14, BOARD)
    img.frame(2, 2, 12, 14, INK)
    img.fill(5, 1, 9, 3, STEEL)
    page(img, 6, 6, 14, 15)
    return img


def undo(mirror=False):
    img = Image()
    pts = [(4, 6), (5, 5), (6, 4), (8, 4), (10, 4), (12, 6), (13, 8), (12, 11), (10, 12)]
    for (a, b), (c, d) in zip(pts, pts[1:]):
        img.line(a, b, c, d, ARROW)
        img.line(a, b + 1, c, d + 1, ARROW)
    img.line(2, 6, 6, 2, ARROW)
    img.line(2, 6, 6, 10, ARROW)
    if mirror:
        img.px = [list(reversed(row)) for row in img.px]
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, img in [("new", new()), ("open", open_()), ("save", save()), ("cut", cut()),
                      ("copy", copy()), ("paste", paste()), ("undo", undo()),
                      ("redo", undo(mirror=True))]:
        img.png(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
    import draw_button_strips
    draw_button_strips.main()
