#!/usr/bin/env python3
"""Draws the Text Art dialog's pictures in resources/bitmaps:

- the button images (24 x 20): TXBOLD, TXITALIC, TXVERT, TXSTYLE, TXDEPTH,
  TXBEVEL, TXSHADOW, TXKERNING, FILLCOLOR, and the greyed TXBEVELDISABLE,
  TXSHADEDISABLE and TXDIRECTIONDISABLE shown while 3-D is off (TXSHADE and
  TXDIRECTION come from draw_solid_ribbon_images.py);
- 4358.png, the style gallery: twenty 23 x 24 cells side by side, cell n
  showing the outline of text art style n (the two guide lines of
  TextArtShape, letters standing between them; 16-19 with a depth edge);
- 5376.png to 5382.png (40 x 40), the Shadow dialog's styles 0 to 6: a
  letter and its shadow, moved, shrunk or cast as the entity's shadow
  drawing (ShadowOf) moves, shrinks or casts it.

Drawn here pixel by pixel, so that they are the program's own; run this again
after changing a drawing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_solid_ribbon_images import (  # noqa: E402
    ARROW, FACE, INK, LIGHT, OUT, SHADE, SIDE, Image, direction, shade)

GREY = (128, 128, 128, 255)
PALE = (224, 224, 224, 255)
RED = (200, 0, 0, 255)
GREEN = (0, 150, 0, 255)
YELLOW = (230, 200, 0, 255)
CELL_W, CELL_H = 23, 24


def glyph(im, rows, x0, y0, colour=INK):
    """Copies a small bitmap font letter ('#' set) at (x0, y0)."""
    for dy, row in enumerate(rows):
        for dx, ch in enumerate(row):
            if ch == "#":
                im.set(x0 + dx, y0 + dy, colour)


BIG_B = ["######  ", "##   ## ", "##   ## ", "######  ", "##   ## ", "##   ## ",
         "##   ## ", "######  "]
BIG_I = ["  ####", "   ## ", "   ## ", "  ##  ", "  ##  ", " ##   ", " ##   ", "####  "]
SMALL_A = [" ## ", "#  #", "####", "#  #", "#  #"]
SMALL_B = ["### ", "#  #", "### ", "#  #", "### "]


def bold():
    im = Image()
    glyph(im, BIG_B, 8, 6)
    return im


def italic():
    im = Image()
    glyph(im, BIG_I, 9, 6)
    return im


def vertical():
    """Two letters one above the other and a down arrow."""
    im = Image()
    glyph(im, SMALL_A, 7, 3)
    glyph(im, SMALL_B, 7, 11)
    im.line(16, 3, 16, 16, ARROW)
    im.line(14, 14, 16, 16, ARROW)
    im.line(18, 14, 16, 16, ARROW)
    return im


def style_button():
    """A little arch of letters: the gallery."""
    im = Image()
    for i, x in enumerate(range(5, 19, 4)):
        rise = (0, 3, 3, 0)[i]
        im.fill(x, 13 - rise - 5, x + 2, 13 - rise, SHADE)
    im.line(4, 16, 19, 16, INK)
    return im


def depth():
    """A letter block with its extruded side."""
    im = Image()
    for k in range(4, 0, -1):
        im.fill(6 + k, 5 - k, 14 + k, 13 - k, SIDE)
    im.fill(6, 5, 14, 13, SHADE)
    glyph(im, SMALL_A, 8, 7, LIGHT)
    im.line(6, 5, 14, 5, INK)
    im.line(6, 13, 14, 13, INK)
    im.line(6, 5, 6, 13, INK)
    im.line(14, 5, 14, 13, INK)
    im.line(14, 5, 18, 1, INK)
    im.line(14, 13, 18, 9, INK)
    im.line(18, 1, 18, 9, INK)
    return im


def bevel():
    """A face with slanted edges."""
    im = Image()
    im.fill(4, 4, 19, 15, SIDE)
    im.fill(7, 7, 16, 12, SHADE)
    for a, b in (((4, 4), (7, 7)), ((19, 4), (16, 7)), ((4, 15), (7, 12)), ((19, 15), (16, 12))):
        im.line(a[0], a[1], b[0], b[1], LIGHT)
    im.line(4, 4, 19, 4, INK)
    im.line(4, 15, 19, 15, INK)
    im.line(4, 4, 4, 15, INK)
    im.line(19, 4, 19, 15, INK)
    return im


def shadow():
    """A letter with its grey copy behind it."""
    im = Image()
    glyph(im, BIG_B, 10, 8, GREY)
    glyph(im, BIG_B, 7, 5)
    return im


SHADOW_LETTER = [" #### ", "##  ##", "##  ##", "##  ##", "######", "##  ##", "##  ##",
                 "##  ##", "##  ##"]
# Where the letter (12 x 18) stands in each style's picture, so that the
# shadow stays inside it.
SHADOW_LETTER_AT = [(14, 11), (10, 7), (22, 14), (6, 14), (16, 15), (14, 5), (14, 14)]
SHADOW_PERCENT = 25


def shadow_rects(style, x0, y0):
    """The letter's pixels as rectangles (left, top, right, bottom; right and
    bottom exclusive) and the rectangles of its shadow in `style`."""
    cells = [(x0 + 2 * dx + i, y0 + 2 * dy + j)
             for dy, row in enumerate(SHADOW_LETTER) for dx, ch in enumerate(row) if ch == "#"
             for i in (0, 1) for j in (0, 1)]
    left, top = x0, y0
    right, bottom = x0 + 2 * len(SHADOW_LETTER[0]), y0 + 2 * len(SHADOW_LETTER)
    h = bottom - top
    d = h * SHADOW_PERCENT // 100
    letter = [(x, y, x + 1, y + 1) for x, y in cells]
    shadow = []
    for x, y in cells:
        if style in (1, 4):
            step = d if style == 1 else -d
            shadow.append((x + step, y + step, x + step + 1, y + step + 1))
        elif style == 5:
            cx, cy = (left + right) // 2, (top + bottom) // 2
            l, t = round((x - cx) * 0.8), round((y - cy) * 0.8)
            r, b = round((x + 1 - cx) * 0.8), round((y + 1 - cy) * 0.8)
            shadow.append((cx + l, cy + d + t, cx + r, cy + d + b))
        elif style in (2, 3, 6):
            ox = (left + right) // 2 if style == 6 else left
            rl, rt = x - ox, y - bottom
            rb = rt + 1
            rr = rl + 1
            if style == 3:
                rl, rr = rl - rb, rr - rb
            elif style == 2:
                rl, rr = rl + rb, rr + rb
            else:
                rl, rr = rl * h // (h - rb), rr * h // (h - rb)
            sy = 0.5 if style == 6 else 0.4
            shadow.append((ox + rl, bottom + round(rt * sy), ox + rr, bottom + round(rb * sy)))
    return letter, shadow


def shadow_style(style):
    """Shadow style `style` shown on a letter."""
    im = Image(40, 40)
    letter, shadow = shadow_rects(style, *SHADOW_LETTER_AT[style])
    for l, t, r, b in shadow:
        im.fill(l, t, max(l, r - 1), max(t, b - 1), GREY)
    for l, t, r, b in letter:
        im.fill(l, t, r - 1, b - 1, SHADE)
    return im


def kerning():
    """Two letters pushed apart by a double arrow."""
    im = Image()
    glyph(im, SMALL_A, 2, 4)
    glyph(im, SMALL_B, 18, 4)
    im.line(6, 14, 17, 14, ARROW)
    im.line(6, 14, 8, 12, ARROW)
    im.line(6, 14, 8, 16, ARROW)
    im.line(17, 14, 15, 12, ARROW)
    im.line(17, 14, 15, 16, ARROW)
    return im


def fill_colour():
    """A tipped paint pot with its paint running out."""
    im = Image()
    im.line(4, 8, 10, 2, INK)
    im.line(10, 2, 16, 8, INK)
    im.line(16, 8, 10, 14, INK)
    im.line(10, 14, 4, 8, INK)
    for y in range(5, 13):
        for x in range(4, 17):
            if abs(x - 10) + abs(y - 8) < 6 and y > 7:
                im.set(x, y, SHADE)
    im.fill(17, 8, 19, 14, SHADE)
    im.fill(2, 16, 21, 18, RED)
    return im


def greyed(im):
    """The picture as a disabled button shows it: every stroke grey."""
    for row in im.px:
        for x, c in enumerate(row):
            if c != FACE:
                row[x] = GREY if sum(c[:3]) < 500 else PALE
    return im


# The two guide lines of each style in a unit frame (x 0..1, the bottom line
# at y 0, the top at H), as the Text Art layout makes them: lists of (x, y).
def guides(style):
    W, H = 1.0, 0.35
    h = max(H, 0.3 * W)

    def bent(y0, offsets):
        return [(0.0, y0)] + [(f, y0 + r) for f, r in offsets] + [(W, y0)]

    if style in (1, 2):
        k = 1 if style == 1 else -1
        arch = [(0.2, k * 0.5 * h), (0.4, k * 0.75 * h), (0.5, k * 0.8 * h),
                (0.6, k * 0.75 * h), (0.8, k * 0.5 * h)]
        return bent(0, arch), bent(H, arch)
    if style == 3:
        return [(0, 0), (W, 0)], [(0, H / 4), (W / 2, 2 * H), (W, H / 4)]
    if style == 4:
        return [(0, H - H / 4), (W / 2, -H), (W, H - H / 4)], [(0, H), (W, H)]
    if style in (5, 6):
        k = 1 if style == 5 else -1
        return (bent(0, [(0.25, -k * 0.25 * H), (0.5, -k * 0.4 * H), (0.75, -k * 0.25 * H)]),
                bent(H, [(0.25, k * 0.25 * H), (0.5, k * 0.4 * H), (0.75, k * 0.25 * H)]))
    if style == 7:
        return [(0, 0), (W, 0)], bent(H, [(0.25, -0.25 * H), (0.5, -0.5 * H), (0.75, -0.25 * H)])
    if style == 8:
        return bent(0, [(0.25, 0.25 * H), (0.5, 0.5 * H), (0.75, 0.25 * H)]), [(0, H), (W, H)]
    if style == 9:
        return (bent(0, [(0.25, -0.75 * h), (0.75, -0.75 * h)]),
                bent(H, [(0.25, 0.75 * h), (0.75, 0.75 * h)]))
    if style == 10:
        return [(0, -h), (W, 0.4 * H)], [(0, H + h), (W, H - 0.4 * H)]
    if style == 11:
        return [(0, 0.4 * H), (W, -h)], [(0, H - 0.4 * H), (W, H + h)]
    if style == 12:
        return [(0, -H), (W, H)], [(0, 0), (W, 2 * H)]
    if style == 13:
        return [(0, H), (W, -H)], [(0, 2 * H), (W, 0)]
    if style in (14, 15):
        k = 1 if style == 14 else -1
        wave = [(0.1, k * 0.2 * h), (0.25, k * 0.25 * h), (0.4, k * 0.2 * h), (0.5, 0),
                (0.6, -k * 0.2 * h), (0.75, -k * 0.25 * h), (0.9, -k * 0.2 * h)]
        return bent(0, wave), bent(H, wave)
    if style == 16:  # cylinder: both lines bow towards the viewer
        bow = [(0.25, -0.12), (0.5, -0.16), (0.75, -0.12)]
        return bent(0, bow), bent(H, bow)
    if style == 17:  # sphere
        return (bent(0, [(0.25, -0.12), (0.5, -0.16), (0.75, -0.12)]),
                bent(H, [(0.25, 0.12), (0.5, 0.16), (0.75, 0.12)]))
    if style == 18:  # folded at the quarters
        return [(0, 0.1), (0.25, 0), (0.75, 0), (W, 0.1)], [(0, H + 0.1), (0.25, H), (0.75, H), (W, H + 0.1)]
    if style == 19:  # cone: narrowing towards the top
        return (bent(0, [(0.5, -0.14)]), [(0.1, H), (0.5, H - 0.06), (0.9, H)])
    return [(0, 0), (W, 0)], [(0, H), (W, H)]


def at(points, x):
    """The height of a guide line at x (straight between its points)."""
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        if xa <= x <= xb and xb > xa:
            return ya + (yb - ya) * (x - xa) / (xb - xa)
    if x < points[0][0]:
        return None
    return None


def gallery():
    im = Image(CELL_W * 20, CELL_H)
    for style in range(20):
        bottom, top = guides(style)
        ys = [y for _, y in bottom + top]
        lo, hi = min(ys), max(ys)
        left = min(x for x, _ in bottom + top)
        right = max(x for x, _ in bottom + top)
        ox = style * CELL_W
        # Fitted into the cell with a margin of two pixels; drawing y up.
        sx = (CELL_W - 5) / (right - left)
        sy = min(sx, (CELL_H - 6) / (hi - lo))
        base = CELL_H - 3 - (CELL_H - 6 - (hi - lo) * sy) / 2

        def px(x):
            return ox + 2 + int(round((x - left) * sx))

        def py(y):
            return int(round(base - (y - lo) * sy))

        depth_edge = style >= 16
        for i in range(CELL_W - 5 + 1):
            x = left + i / sx
            # Five letters with a pixel of space between them.
            if i % 4 == 3:
                continue
            b, t = at(bottom, x), at(top, x)
            if b is None or t is None:
                continue
            y0, y1 = sorted((py(b), py(t)))
            for y in range(y0, y1 + 1):
                if depth_edge:
                    im.set(px(x) + 1, y + 1, SIDE)
                im.set(px(x), y, SHADE)
        # The guides over the letters.
        for line in (bottom, top):
            im.poly([(px(x), py(y)) for x, y in line], INK, closed=False)
    return im


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "TXBOLD": bold, "TXITALIC": italic, "TXVERT": vertical, "TXSTYLE": style_button,
        "TXDEPTH": depth, "TXBEVEL": bevel, "TXSHADOW": shadow, "TXKERNING": kerning,
        "FILLCOLOR": fill_colour,
        "TXBEVELDISABLE": lambda: greyed(bevel()),
        "TXSHADEDISABLE": lambda: greyed(shade()),
        "TXDIRECTIONDISABLE": lambda: greyed(direction()),
        "4358": gallery,
    }
    for style in range(7):
        pictures[str(5376 + style)] = lambda style=style: shadow_style(style)
    for name, draw in pictures.items():
        draw().png(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
