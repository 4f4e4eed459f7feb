#!/usr/bin/env python3
"""Draws the pictures of the drawing command ribbons (PNG) in resources/bitmaps.

5002: the radius pick button of the circle radius ribbon (24 x 22);
5384, 5385: the two-point and three-point rectangle buttons (40 x 20);
5014-5017, 5074-5081: the twelve arrow heads of the arrow ribbon (60 x 17).
The dimension ribbons and style pages: 5058-5067 the style page buttons (24 x
22, the second of a pair grey; 5062, the letter T, is the text ribbons' own,
drawn by draw_small_ribbon_images.py), 5082/5083 the dimension line positions,
5090-5098 the text locations of linear dimensions and 5111-5113 those of
pullouts (60 x 15), 5084-5089 the extension line pictures, 5107-5110 the
tolerance kinds, 5114/5115 and 5221-5232 the four diameter and radius
layouts (40 x 20).
The pictures are simple drawings made here pixel by pixel, so that they are
the program's own; run this again after changing a drawing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "bitmaps")

INK = (0, 0, 0, 255)
PAPER = (255, 255, 255, 255)
FACE = (192, 192, 192, 255)
MARK = (200, 30, 30, 255)
BLUE = (30, 60, 170, 255)


def radius_pick():
    """A circle with its radius drawn from the centre, and a pick arrow."""
    img = Canvas(24, 22, FACE)
    img.ring(10, 11, 8, INK)
    img.disc(10, 11, 1, INK)
    img.line(10, 11, 17, 7, BLUE)
    img.triangle((16, 13), (23, 20), (18, 21), MARK)
    return img


def rectangle(points):
    """A rectangle with its two corners, or a side and the height, marked."""
    img = Canvas(40, 20, FACE)
    img.frame(6, 4, 33, 15, INK)
    for x, y in points:
        img.fill(x - 1, y - 1, x + 1, y + 1, MARK)
    return img


def arrow(kind):
    """A shaft from the left with head `kind` (1-12) on the right."""
    img = Canvas(60, 17, PAPER)
    tip, mid = 54, 8
    img.line(5, mid, tip, mid, INK)
    back = tip - 10
    if kind == 1:  # open head
        img.line(back, mid - 4, tip, mid, INK)
        img.line(back, mid + 4, tip, mid, INK)
    elif kind == 2:  # closed outline
        img.line(back, mid - 4, tip, mid, INK)
        img.line(back, mid + 4, tip, mid, INK)
        img.line(back, mid - 4, back, mid + 4, INK)
    elif kind == 3:  # filled
        img.triangle((back, mid - 4), (back, mid + 4), (tip, mid), INK)
    elif kind == 4:  # filled, slender
        img.triangle((back - 4, mid - 3), (back - 4, mid + 3), (tip, mid), INK)
    elif kind == 5:  # filled with a notch
        img.triangle((back, mid - 5), (back + 4, mid), (tip, mid), INK)
        img.triangle((back, mid + 5), (back + 4, mid), (tip, mid), INK)
    elif kind == 6:  # dot
        img.disc(tip - 3, mid, 3, INK)
    elif kind == 7:  # open circle
        img.ring(tip - 4, mid, 4, INK)
    elif kind == 8:  # oblique tick
        img.line(tip - 5, mid + 5, tip + 1, mid - 5, INK)
    elif kind == 9:  # heads at both ends
        img.triangle((back, mid - 4), (back, mid + 4), (tip, mid), INK)
        img.triangle((15, mid - 4), (15, mid + 4), (5, mid), INK)
    elif kind == 10:  # open heads at both ends
        img.line(back, mid - 4, tip, mid, INK)
        img.line(back, mid + 4, tip, mid, INK)
        img.line(15, mid - 4, 5, mid, INK)
        img.line(15, mid + 4, 5, mid, INK)
    elif kind == 11:  # square
        img.fill(tip - 6, mid - 3, tip, mid + 3, INK)
    elif kind == 12:  # half head
        img.triangle((back, mid - 5), (back, mid), (tip, mid), INK)
    return img


GREY = (128, 128, 128, 255)


def page_button(kind, ink):
    """A style page button: arrow, extension lines, T, PS or plus-minus."""
    img = Canvas(24, 22, FACE)
    if kind == "arrow":
        img.line(3, 11, 20, 11, ink)
        img.triangle((20, 11), (14, 8), (14, 14), ink)
        img.triangle((3, 11), (9, 8), (9, 14), ink)
    elif kind == "ext":
        img.line(5, 3, 5, 19, ink)
        img.line(18, 3, 18, 19, ink)
        img.line(5, 7, 18, 7, ink)
    elif kind == "ps":
        img.fill(3, 4, 4, 17, ink)
        img.frame(3, 4, 9, 10, ink)
        img.line(19, 4, 13, 4, ink)
        img.line(13, 4, 13, 10, ink)
        img.line(13, 10, 19, 10, ink)
        img.line(19, 10, 19, 17, ink)
        img.line(19, 17, 13, 17, ink)
    elif kind == "tol":
        img.fill(7, 8, 16, 9, ink)
        img.fill(11, 4, 12, 13, ink)
        img.fill(7, 16, 16, 17, ink)
    return img


def dimension_line(position):
    """Extension lines with arrowheads inside (0) or outside pointing in (1)."""
    img = Canvas(60, 15, PAPER)
    img.line(20, 1, 20, 13, INK)
    img.line(40, 1, 40, 13, INK)
    if position == 0:
        img.line(20, 9, 40, 9, INK)
        img.triangle((20, 9), (25, 7), (25, 11), INK)
        img.triangle((40, 9), (35, 7), (35, 11), INK)
        img.fill(27, 3, 33, 5, BLUE)
    else:
        img.line(6, 9, 54, 9, INK)
        img.triangle((20, 9), (15, 7), (15, 11), INK)
        img.triangle((40, 9), (45, 7), (45, 11), INK)
        img.fill(27, 3, 33, 5, BLUE)
    return img


def text_location(where):
    """A dimension line with a placeholder text: (side, level), side is
    middle, right or left, level in line, above or below."""
    side, level = where
    img = Canvas(60, 15, PAPER)
    tx = {"middle": 24, "right": 47, "left": 2}[side]
    ty = {"in": 6, "above": 2, "below": 10}[level]
    x0, x1 = (14, 46) if side == "middle" else ((14, 44) if side == "right" else (16, 46))
    if side == "middle" and level == "in":
        img.line(x0, 7, 22, 7, INK)
        img.line(34, 7, x1, 7, INK)
    else:
        img.line(x0, 7, x1, 7, INK)
    img.triangle((x0, 7), (x0 + 4, 5), (x0 + 4, 9), INK)
    img.triangle((x1, 7), (x1 - 4, 5), (x1 - 4, 9), INK)
    img.fill(tx, ty, tx + 10, ty + 2, BLUE)
    return img


def pullout_location(level):
    """A leader with its text box in line (0), above (1) or below (2)."""
    img = Canvas(60, 15, PAPER)
    img.line(4, 13, 20, 7, INK)
    img.line(20, 7, 54, 7, INK)
    img.triangle((4, 13), (9, 9), (10, 12), INK)
    ty = (5, 1, 10)[level]
    img.frame(30, ty, 50, ty + 4, BLUE)
    return img


def extension_picture(kind, ink):
    """A small dimension; the marked distance is the overshoot, the fixed
    length or the gap."""
    img = Canvas(40, 20, FACE)
    top = 5
    img.line(8, top - 2 if kind != "length" else top, 8, 13, ink)
    img.line(32, top - 2 if kind != "length" else top, 32, 13, ink)
    img.line(8, top, 32, top, ink)
    img.fill(4, 17, 36, 18, ink)  # the measured object
    mark = MARK if ink == INK else GREY
    if kind == "overshoot":
        img.line(35, top - 2, 35, top, mark)
    elif kind == "length":
        img.line(35, top, 35, 13, mark)
        img.set(34, top + 1, mark)
        img.set(36, top + 1, mark)
        img.set(34, 12, mark)
        img.set(36, 12, mark)
    else:
        img.line(28, 17, 32, 14, mark)
    return img


def tolerance_picture(kind, ink):
    """A value with a plus-minus tolerance (1) or stacked deviations (2)."""
    img = Canvas(40, 20, FACE)
    img.fill(3, 8, 14, 11, ink)
    if kind == 1:
        img.fill(17, 8, 21, 8, ink)
        img.fill(19, 6, 19, 10, ink)
        img.fill(17, 12, 21, 12, ink)
        img.fill(24, 8, 35, 11, ink)
    else:
        img.fill(18, 4, 20, 4, ink)
        img.fill(19, 3, 19, 5, ink)
        img.fill(23, 3, 34, 5, ink)
        img.fill(18, 14, 20, 14, ink)
        img.fill(23, 13, 34, 15, ink)
    return img


def layout_picture(kind, radius, ink):
    """A circle with its diameter or radius dimension inside, outside, as a
    leader, or as a leader with a line."""
    img = Canvas(40, 20, FACE)
    img.ring(12, 10, 8, ink)
    text = BLUE if ink == INK else GREY
    start = 12 if radius else 4
    if kind == "inside":
        img.line(start, 10, 20, 10, ink)
        img.triangle((20, 10), (16, 8), (16, 12), ink)
        img.fill(9, 4, 15, 5, text)
    elif kind == "outside":
        img.line(start, 10, 38, 10, ink)
        img.triangle((20, 10), (25, 8), (25, 12), ink)
        img.fill(28, 6, 36, 7, text)
    elif kind == "leader":
        img.line(18, 5, 28, 2, ink)
        img.triangle((18, 5), (22, 2), (22, 6), ink)
        img.fill(29, 1, 37, 3, text)
    else:
        img.line(18, 5, 28, 2, ink)
        img.line(28, 2, 38, 2, ink)
        img.triangle((18, 5), (22, 2), (22, 6), ink)
        img.fill(29, 4, 37, 6, text)
    return img


LOCATIONS = [("middle", "in"), ("middle", "above"), ("middle", "below"),
             ("right", "in"), ("right", "above"), ("right", "below"),
             ("left", "in"), ("left", "above"), ("left", "below")]


def dimension_pictures():
    """Every picture of the dimension ribbons and style pages, by id."""
    out = {}
    for kind, number, grey in (("arrow", 5058, 5059), ("ext", 5060, 5061),
                               ("ps", 5064, None),
                               ("tol", 5066, 5067)):
        out[number] = page_button(kind, INK)
        if grey:
            out[grey] = page_button(kind, GREY)
    out[5082] = dimension_line(0)
    out[5083] = dimension_line(1)
    for kind, number, grey in (("length", 5085, 5084), ("gap", 5087, 5086),
                               ("overshoot", 5089, 5088)):
        out[number] = extension_picture(kind, INK)
        out[grey] = extension_picture(kind, GREY)
    for i, where in enumerate(LOCATIONS):
        out[5090 + i] = text_location(where)
    out[5107] = tolerance_picture(1, INK)
    out[5108] = tolerance_picture(1, GREY)
    out[5109] = tolerance_picture(2, INK)
    out[5110] = tolerance_picture(2, GREY)
    for level in range(3):
        out[5111 + level] = pullout_location(level)
    out[5114] = layout_picture("inside", False, INK)
    out[5115] = layout_picture("inside", True, INK)
    for first, radius in ((5221, False), (5227, True)):
        for i, kind in enumerate(("outside", "leader", "line")):
            out[first + 2 * i] = layout_picture(kind, radius, INK)
            out[first + 2 * i + 1] = layout_picture(kind, radius, GREY)
    return out


ARROW_BITMAPS = [5015, 5016, 5074, 5075, 5076, 5014, 5017, 5077, 5078, 5079, 5080, 5081]


def main():
    os.makedirs(OUT, exist_ok=True)
    radius_pick().png(os.path.join(OUT, "5002.png"))
    rectangle([(6, 15), (33, 4)]).png(os.path.join(OUT, "5384.png"))
    rectangle([(6, 15), (33, 15), (33, 4)]).png(os.path.join(OUT, "5385.png"))
    for kind, number in enumerate(ARROW_BITMAPS, start=1):
        arrow(kind).png(os.path.join(OUT, "%d.png" % number))
    for number, img in dimension_pictures().items():
        img.png(os.path.join(OUT, "%d.png" % number))


if __name__ == "__main__":
    main()
