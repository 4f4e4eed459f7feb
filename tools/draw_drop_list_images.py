#!/usr/bin/env python3
"""Draws the picture strips of the drop-down option lists (PNG) in
resources/bitmaps: cells of 23 x 24 pixels side by side.

4357: Mirror right, Flip right, Mirror up, Flip up (a shape and its mirror
image beside or above it; the flips without the copy left behind);
5383: the sweep shapes Pulse and Film;
4359: the nine view directions of a 3-D object, in list order (down the
columns of the three-by-three picker): a box seen from that side.
Run this again after changing a drawing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_ribbon_images import BLUE, FACE, INK, MARK, OUT  # noqa: E402
from pictograms import Canvas  # noqa: E402

CELL_W, CELL_H = 23, 24
GREY = (128, 128, 128, 255)


def strip(count):
    return Canvas(CELL_W * count, CELL_H, FACE)


def flag(img, ox, oy, mirrored_x=False, mirrored_y=False, colour=INK):
    # A small flag: a pole and a triangle, turned as asked.
    pts = [(0, 0), (6, 2), (0, 4)]
    for i in range(len(pts)):
        x, y = pts[i]
        if mirrored_x:
            x = -x
        if mirrored_y:
            y = -y
        pts[i] = (ox + x, oy + y)
    img.poly(pts, colour)
    img.line(ox, oy, ox, oy + (-8 if mirrored_y else 8), colour)


def mirror_strip():
    img = strip(4)
    # 0 Mirror right: the original stays, its copy to the right.
    x0 = 0
    flag(img, x0 + 8, 8, colour=GREY)
    img.line(x0 + 11, 3, x0 + 11, 20, MARK)
    flag(img, x0 + 14, 8, mirrored_x=True, colour=BLUE)
    # 1 Flip right: only the copy.
    x0 = CELL_W
    img.line(x0 + 11, 3, x0 + 11, 20, MARK)
    flag(img, x0 + 14, 8, mirrored_x=True, colour=BLUE)
    # 2 Mirror up: the copy above.
    x0 = 2 * CELL_W
    flag(img, x0 + 9, 14, colour=GREY)
    img.line(x0 + 3, 12, x0 + 19, 12, MARK)
    flag(img, x0 + 9, 10, mirrored_y=True, colour=BLUE)
    # 3 Flip up.
    x0 = 3 * CELL_W
    img.line(x0 + 3, 12, x0 + 19, 12, MARK)
    flag(img, x0 + 9, 10, mirrored_y=True, colour=BLUE)
    return img


def sweep_strip():
    img = strip(2)
    # Pulse: a zigzag band.
    pts = [(2, 12), (5, 5), (8, 19), (11, 5), (14, 19), (17, 5), (20, 12)]
    for a, b in zip(pts, pts[1:]):
        img.line(a[0], a[1], b[0], b[1], INK)
    # Film: a strip with its holes.
    x0 = CELL_W
    img.fill(x0 + 2, 6, x0 + 20, 17, INK)
    for x in range(x0 + 3, x0 + 20, 4):
        img.fill(x, 7, x + 1, 8, FACE)
        img.fill(x, 15, x + 1, 16, FACE)
    return img


def direction_strip():
    img = strip(9)
    for k in range(9):
        row, col = k % 3, k // 3
        x0 = k * CELL_W
        cx, cy = x0 + 11, 12
        # The front face, and the side the object is seen from.
        img.frame(cx - 5, cy - 5, cx + 4, cy + 4, INK)
        dx, dy = (col - 1) * 3, (row - 1) * 3
        if dx or dy:
            img.frame(cx - 5 + dx, cy - 5 + dy, cx + 4 + dx, cy + 4 + dy, BLUE)
            for ax, ay in ((cx - 5, cy - 5), (cx + 4, cy - 5), (cx - 5, cy + 4), (cx + 4, cy + 4)):
                img.line(ax, ay, ax + dx, ay + dy, BLUE)
    return img


def main():
    mirror_strip().png(os.path.join(OUT, "4357.png"))
    direction_strip().png(os.path.join(OUT, "4359.png"))
    sweep_strip().png(os.path.join(OUT, "5383.png"))


if __name__ == "__main__":
    main()
