#!/usr/bin/env python3
"""Draws the pictures of the card Page Setup dialog (PNG) in resources/bitmaps:

4474: a sheet lying in landscape, 44 x 32, with lines of writing;
4475: the same sheet standing in portrait, 32 x 44.
Run this again after changing a drawing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pictograms import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(HERE), "resources", "bitmaps")
FACE = (212, 208, 200)
INK = (0, 0, 0)
PAPER = (255, 255, 255)
WRITING = (0, 0, 160)
SHADE = (128, 128, 128)


def sheet(width, height):
    img = Canvas(width, height, FACE)
    # The sheet with a turned-down corner and its shadow.
    img.fill(3, 3, width - 2, height - 2, SHADE)
    img.fill(1, 1, width - 4, height - 4, PAPER)
    img.frame(1, 1, width - 4, height - 4, INK)
    fold = 7
    img.fill(width - 4 - fold, 1, width - 4, 1 + fold, FACE)
    img.line(width - 4 - fold, 1, width - 4, 1 + fold, INK)
    img.line(width - 4 - fold, 1, width - 4 - fold, 1 + fold, INK)
    img.line(width - 4 - fold, 1 + fold, width - 4, 1 + fold, INK)
    img.line(width - 4 - fold, 1, width - 4, 1, FACE)
    img.set(width - 4 - fold, 1, INK)
    for y in range(12, height - 6, 5):
        img.line(5, y, width - 8, y, WRITING)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    sheet(44, 32).png(os.path.join(OUT, "4474.png"))
    sheet(32, 44).png(os.path.join(OUT, "4475.png"))


if __name__ == "__main__":
    main()
