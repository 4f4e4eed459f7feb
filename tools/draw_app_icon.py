#!/usr/bin/env python3
"""Draws the program's icon: resources/icons/tessaly.svg and the PNGs of it at
the sizes desktops ask for, resources/icons/<size>/tessaly.png.

The icon is a few filled paths on a 256 x 256 grid: a blue tile, a dimension
line with its arrowheads and extension lines over a 3-D box, and an arc. The
SVG holds the same paths; each PNG is filled with 8 x 8 samples a pixel
(even-odd rule), so its edges are smooth. Drawing runs the same every time:
running the script again rewrites every file byte for byte.

    tools/draw_app_icon.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import write_png  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
GRID = 256
SAMPLES = 8


def rounded_square(x0, y0, x1, y1, r, steps=12):
    pts = []
    corners = ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180))
    for cx, cy, start in corners:
        for k in range(steps + 1):
            a = math.radians(start + 90 * k / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_band(cx, cy, r, width, a0, a1, steps=32):
    """The band of width `width` along the arc of radius r from a0 to a1 degrees."""
    outer, inner = [], []
    for k in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * k / steps)
        outer.append((cx + (r + width / 2) * math.cos(a), cy - (r + width / 2) * math.sin(a)))
        inner.append((cx + (r - width / 2) * math.cos(a), cy - (r - width / 2) * math.sin(a)))
    return outer + inner[::-1]


def bar(x0, y0, x1, y1, width):
    """A straight stroke of the given width, square ends."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    ox, oy = -dy / n * width / 2, dx / n * width / 2
    return [(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)]


# (colour, contours): drawn in order, each path filled even-odd.
TILE = (0x25, 0x4E, 0x7A, 255)
INK = (0xF4, 0xF6, 0xF8, 255)
ACCENT = (0xF2, 0xA5, 0x3A, 255)
BOX_TOP = (0xCF, 0xE3, 0xF5, 255)
BOX_LEFT = (0x8F, 0xB8, 0xDE, 255)
BOX_RIGHT = (0x5E, 0x93, 0xC6, 255)

# The box: an isometric cube whose front corner stands at (116, 214).
CUBE_X, CUBE_Y, EDGE = 116, 214, 62
C30, S30 = EDGE * math.cos(math.radians(30)), EDGE * math.sin(math.radians(30))
FRONT = (CUBE_X, CUBE_Y)
FRONT_TOP = (CUBE_X, CUBE_Y - EDGE)
LEFT = (CUBE_X - C30, CUBE_Y - S30)
LEFT_TOP = (CUBE_X - C30, CUBE_Y - S30 - EDGE)
RIGHT = (CUBE_X + C30, CUBE_Y - S30)
RIGHT_TOP = (CUBE_X + C30, CUBE_Y - S30 - EDGE)
BACK_TOP = (CUBE_X, CUBE_Y - 2 * S30 - EDGE)

DIM_Y, DIM_LEFT, DIM_RIGHT = 62, 50, 206
ARROW_LENGTH, ARROW_HALF = 22, 10

SHAPES = [
    (TILE, [rounded_square(8, 8, 248, 248, 44)]),
    # The extension lines and the dimension line between its arrowheads.
    (INK, [bar(DIM_LEFT, 42, DIM_LEFT, 104, 7)]),
    (INK, [bar(DIM_RIGHT, 42, DIM_RIGHT, 104, 7)]),
    (INK, [bar(DIM_LEFT + ARROW_LENGTH - 2, DIM_Y, DIM_RIGHT - ARROW_LENGTH + 2, DIM_Y, 7)]),
    (INK, [[(DIM_LEFT + 3.5, DIM_Y), (DIM_LEFT + 3.5 + ARROW_LENGTH, DIM_Y - ARROW_HALF),
            (DIM_LEFT + 3.5 + ARROW_LENGTH, DIM_Y + ARROW_HALF)]]),
    (INK, [[(DIM_RIGHT - 3.5, DIM_Y), (DIM_RIGHT - 3.5 - ARROW_LENGTH, DIM_Y - ARROW_HALF),
            (DIM_RIGHT - 3.5 - ARROW_LENGTH, DIM_Y + ARROW_HALF)]]),
    # The 3-D box: its top and its two lit sides.
    (BOX_TOP, [[FRONT_TOP, LEFT_TOP, BACK_TOP, RIGHT_TOP]]),
    (BOX_LEFT, [[FRONT, LEFT, LEFT_TOP, FRONT_TOP]]),
    (BOX_RIGHT, [[FRONT, RIGHT, RIGHT_TOP, FRONT_TOP]]),
    # An arc beside the box.
    (ACCENT, [arc_band(194, 176, 30, 12, -70, 160)]),
]


def svg_text():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<svg xmlns="http://www.w3.org/2000/svg" width="{GRID}" height="{GRID}" '
             f'viewBox="0 0 {GRID} {GRID}">',
             '  <title>Tessaly</title>']
    for (r, g, b, a), contours in SHAPES:
        d = " ".join("M " + " L ".join(f"{x:.2f} {y:.2f}" for x, y in c) + " Z" for c in contours)
        opacity = "" if a == 255 else f' fill-opacity="{a / 255:.3f}"'
        lines.append(f'  <path fill="#{r:02x}{g:02x}{b:02x}"{opacity} fill-rule="evenodd" d="{d}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def coverage(contours, size):
    """Per pixel, the share (0..1) of its samples inside the path."""
    scale = size / GRID
    edges = []
    for c in contours:
        pts = [(x * scale, y * scale) for x, y in c]
        for i, (x0, y0) in enumerate(pts):
            x1, y1 = pts[(i + 1) % len(pts)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    counts = [0] * (size * size)
    n = size * SAMPLES
    for j in range(n):
        y = (j + 0.5) / SAMPLES
        xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    for x0, y0, x1, y1 in edges if (y0 <= y < y1) or (y1 <= y < y0))
        row = (j // SAMPLES) * size
        for xa, xb in zip(xs[0::2], xs[1::2]):
            i0 = max(0, math.ceil(xa * SAMPLES - 0.5))
            i1 = min(n, math.ceil(xb * SAMPLES - 0.5))
            if i1 <= i0:
                continue
            p0, p1 = i0 // SAMPLES, (i1 - 1) // SAMPLES
            if p0 == p1:
                counts[row + p0] += i1 - i0
                continue
            counts[row + p0] += SAMPLES * (p0 + 1) - i0
            for p in range(p0 + 1, p1):
                counts[row + p] += SAMPLES
            counts[row + p1] += i1 - SAMPLES * p1
    return [c / (SAMPLES * SAMPLES) for c in counts]


def png_rows(size):
    # Premultiplied colour and alpha, composited "over" path by path.
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for (r, g, b, a), contours in SHAPES:
        alpha = a / 255
        for k, cov in enumerate(coverage(contours, size)):
            if not cov:
                continue
            s = cov * alpha
            p = pixels[k]
            p[0] = r * s + p[0] * (1 - s)
            p[1] = g * s + p[1] * (1 - s)
            p[2] = b * s + p[2] * (1 - s)
            p[3] = s + p[3] * (1 - s)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r, g, b, a = pixels[y * size + x]
            if a <= 0:
                row += bytes(4)
                continue
            row += bytes((min(255, round(r / a)), min(255, round(g / a)), min(255, round(b / a)),
                          min(255, round(a * 255))))
        rows.append(bytes(row))
    return rows


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "tessaly.svg"), "w", encoding="utf-8") as f:
        f.write(svg_text())
    for size in SIZES:
        folder = os.path.join(root, str(size))
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "tessaly.png"), size, size, png_rows(size))


if __name__ == "__main__":
    main()
