#!/usr/bin/env python3
"""Draws the line-style pictures (PNG, 96 x 18) in resources/bitmaps that the
More Line sheet's type lists and the line-type menus show.

5208: the solid line; 5209-5220: dash patterns 1 to 12 (the program's own
dash table, one pattern unit a pixel); 5411 Road, 5412 RailRoad, 5413 River,
5414 Star, 5415 Pulse, 5416 Film, 5417 Chain, 5418 Lightning, 5419 People.
Run this again after changing a drawing.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_ribbon_images import BLUE, FACE, INK, OUT  # noqa: E402
from pictograms import Canvas  # noqa: E402

W, H = 96, 18
MID = H // 2
GREY = (128, 128, 128, 255)
GREEN = (0, 128, 0, 255)
CYAN = (0, 255, 255, 255)
YELLOW = (255, 255, 0, 255)
WHITE = (255, 255, 255, 255)
RED = (255, 0, 0, 255)
NAVY = (130, 0, 0, 255)

DASHES = [
    (21, 12), (12, 6, 12, 6), (21, 6, 3, 6), (14, 6, 3, 6, 3, 6), (1, 12, 1, 12, 1, 12),
    (23, 6, 1, 6), (9, 6, 9, 6, 1, 6), (18, 6, 1, 6, 1, 6), (14, 6, 3, 6, 8, 6, 3, 6),
    (20, 6, 3, 3, 3, 6), (14, 4, 14, 4, 6, 4), (32, 6, 6, 6, 1, 6, 1, 6, 6, 6),
]


def dashed(pattern):
    img = Canvas(W, H, FACE)
    x, i = 4, 0
    while x < W - 4:
        length = pattern[i % len(pattern)]
        if i % 2 == 0:
            img.fill(x, MID - 1, min(x + length, W - 4) - 1, MID, INK)
        x += length
        i += 1
    return img


def band(colour, edge=INK):
    img = Canvas(W, H, FACE)
    img.fill(4, MID - 5, W - 5, MID + 5, colour)
    img.line(4, MID - 5, W - 5, MID - 5, edge)
    img.line(4, MID + 5, W - 5, MID + 5, edge)
    return img


def road():
    img = band(GREY, WHITE)
    for x in range(6, W - 6, 10):
        img.line(x, MID, x + 5, MID, YELLOW)
    return img


def railroad():
    img = Canvas(W, H, FACE)
    img.line(4, MID - 3, W - 5, MID - 3, INK)
    img.line(4, MID + 3, W - 5, MID + 3, INK)
    for x in range(6, W - 5, 6):
        img.line(x, MID - 6, x, MID + 6, INK)
    return img


def river():
    img = band(GREEN, GREEN)
    img.fill(4, MID - 2, W - 5, MID + 2, CYAN)
    return img


def film():
    img = band(NAVY, NAVY)
    for x in range(6, W - 6, 6):
        img.fill(x, MID - 4, x + 2, MID - 3, WHITE)
        img.fill(x, MID + 3, x + 2, MID + 4, WHITE)
    return img


def pulse():
    img = Canvas(W, H, FACE)
    img.fill(4, MID - 7, W - 5, MID + 7, INK)
    x, up = 4, True
    while x < W - 8:
        y = MID - 5 if up else MID + 5
        img.line(x, MID, x + 3, y, YELLOW)
        img.line(x + 3, y, x + 6, MID, YELLOW)
        x += 6
        up = not up
    return img


def star():
    img = Canvas(W, H, FACE)
    for cx in range(10, W - 6, 16):
        pts = []
        for k in range(10):
            r = 7 if k % 2 == 0 else 3
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((round(cx + r * math.cos(a)), round(MID + r * math.sin(a))))
        img.poly(pts, BLUE)
    return img


def chain():
    img = Canvas(W, H, FACE)
    for i, x in enumerate(range(6, W - 14, 10)):
        if i % 2 == 0:
            img.frame(x, MID - 3, x + 12, MID + 3, INK)
        else:
            img.line(x - 1, MID, x + 13, MID, INK)
    return img


def lightning():
    img = Canvas(W, H, FACE)
    x = 6
    while x < W - 14:
        pts = [(x, MID - 6), (x + 7, MID - 1), (x + 4, MID), (x + 12, MID + 6), (x + 5, MID + 1),
               (x + 8, MID)]
        img.poly(pts, BLUE)
        x += 16
    return img


def people():
    img = Canvas(W, H, FACE)
    for cx in range(10, W - 6, 14):
        img.ring(cx, 3, 2, INK)
        img.line(cx, 5, cx, 11, INK)
        img.line(cx - 4, 8, cx + 4, 8, INK)
        img.line(cx, 11, cx - 3, 16, INK)
        img.line(cx, 11, cx + 3, 16, INK)
    return img


def main():
    solid = Canvas(W, H, FACE)
    solid.fill(4, MID - 1, W - 5, MID, INK)
    solid.png(os.path.join(OUT, "5208.png"))
    for n, pattern in enumerate(DASHES, start=1):
        dashed(pattern).png(os.path.join(OUT, f"{5208 + n}.png"))
    smart = {5411: road, 5412: railroad, 5413: river, 5414: star, 5415: pulse, 5416: film,
             5417: chain, 5418: lightning, 5419: people}
    for number, draw in smart.items():
        draw().png(os.path.join(OUT, f"{number}.png"))


if __name__ == "__main__":
    main()
