#!/usr/bin/env python3
"""Draws the 50 built-in textures of shaded 3-D objects (PNG, 64 x 64, RGB)
in resources/bitmaps, under the bitmap ids "Texture1" to "Texture50" name:
wood grains, marbles, stones, bricks and tiles, weaves, metals, leather and
speckles, each in its own colours. The patterns tile seamlessly: every noise
is periodic over the picture.
Run this again after changing a drawing; the pictures come out byte for byte
the same (the noise is seeded by the texture's number).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictograms import write_png  # noqa: E402

SIZE = 64

# The bitmap ids of textures 1 to 50, in order.
IDS = ([4278, 4279, 4280, 4281, 144, 145, 5365] + list(range(147, 155)) + [5362]
       + list(range(155, 167)) + [5363, 5364] + list(range(169, 189)))
assert len(IDS) == 50


class Noise:
    """Value noise on a lattice of `cells` a side, periodic over the picture."""

    def __init__(self, seed, cells):
        self.cells = cells
        state = seed * 2654435761 % 4294967296 or 1
        self.values = []
        for _ in range(cells * cells):
            state = (state * 1103515245 + 12345) % 2147483648
            self.values.append(state / 2147483648.0)

    def at(self, x, y):
        # x, y in pixels of the picture.
        fx = x * self.cells / SIZE
        fy = y * self.cells / SIZE
        x0, y0 = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - x0, fy - y0
        tx = tx * tx * (3 - 2 * tx)
        ty = ty * ty * (3 - 2 * ty)
        c = self.cells

        def v(i, j):
            return self.values[(j % c) * c + (i % c)]

        top = v(x0, y0) * (1 - tx) + v(x0 + 1, y0) * tx
        bottom = v(x0, y0 + 1) * (1 - tx) + v(x0 + 1, y0 + 1) * tx
        return top * (1 - ty) + bottom * ty


class Turbulence:
    """Cached octaves, so that a picture takes its noise once a pixel."""

    def __init__(self, seed, octaves=4, base=4):
        self.layers = [Noise(seed + o * 7919, base << o) for o in range(octaves)]

    def at(self, x, y):
        total, weight, norm = 0.0, 1.0, 0.0
        for layer in self.layers:
            total += layer.at(x, y) * weight
            norm += weight
            weight *= 0.5
        return total / norm


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def wood(seed, dark, light):
    n = Turbulence(seed, 3, 2)

    def pixel(x, y):
        # Rings across the picture, bent by the noise; whole periods.
        ring = math.sin(2 * math.pi * (3 * y / SIZE + 0.35 * n.at(x, y)))
        return mix(dark, light, 0.5 + 0.5 * ring)
    return pixel


def marble(seed, base, vein):
    n = Turbulence(seed, 4, 4)

    def pixel(x, y):
        v = abs(math.sin(2 * math.pi * (x + y) / SIZE + 6.0 * n.at(x, y)))
        return mix(vein, base, v ** 0.35)
    return pixel


def stone(seed, a, b):
    n = Turbulence(seed, 4, 4)

    def pixel(x, y):
        return mix(a, b, (n.at(x, y) - 0.25) * 2.0)
    return pixel


def bricks(seed, brick, mortar, rows=4, cols=2):
    n = Turbulence(seed, 2, 8)
    h = SIZE // rows
    w = SIZE // cols

    def pixel(x, y):
        row = y // h
        shift = (w // 2) if row % 2 else 0
        if y % h < 2 or (x + shift) % w < 2:
            return mortar
        return mix(brick, (0, 0, 0), 0.25 * n.at(x, y))
    return pixel


def tiles(seed, a, b, cells=4):
    n = Turbulence(seed, 2, 8)
    s = SIZE // cells

    def pixel(x, y):
        if x % s == 0 or y % s == 0:
            return (90, 90, 90)
        c = a if ((x // s) + (y // s)) % 2 == 0 else b
        return mix(c, (255, 255, 255), 0.15 * n.at(x, y))
    return pixel


def weave(seed, warp, weft, step=8):
    def pixel(x, y):
        over = ((x // step) + (y // step)) % 2 == 0
        if over:
            t = abs(math.sin(math.pi * (y % step) / step))
            return mix(mix(warp, (0, 0, 0), 0.3), warp, t)
        t = abs(math.sin(math.pi * (x % step) / step))
        return mix(mix(weft, (0, 0, 0), 0.3), weft, t)
    return pixel


def brushed(seed, metal):
    n = Noise(seed, 64)

    def pixel(x, y):
        # Streaks along x: the noise read along a row only.
        streak = n.at(x * 0.0625, y)
        return mix(mix(metal, (0, 0, 0), 0.35), mix(metal, (255, 255, 255), 0.35), streak)
    return pixel


def leather(seed, base):
    n = Turbulence(seed, 3, 8)

    def pixel(x, y):
        v = n.at(x, y)
        crease = 1.0 - min(1.0, abs(v - 0.5) * 10)
        return mix(base, (0, 0, 0), 0.45 * crease)
    return pixel


def speckle(seed, base, dot):
    n = Noise(seed, 32)

    def pixel(x, y):
        return dot if n.at(x + 0.5, y + 0.5) > 0.82 else base
    return pixel


# Texture 1 to 50.
KINDS = [
    lambda s: wood(s, (110, 62, 28), (196, 140, 82)),       # oak
    lambda s: wood(s, (70, 38, 22), (130, 78, 48)),         # walnut
    lambda s: wood(s, (150, 70, 40), (214, 132, 92)),       # cherry
    lambda s: wood(s, (190, 160, 110), (236, 214, 170)),    # pine
    lambda s: wood(s, (40, 24, 16), (92, 58, 40)),          # ebony
    lambda s: marble(s, (236, 236, 232), (90, 90, 96)),     # white marble
    lambda s: marble(s, (40, 40, 44), (200, 200, 204)),     # black marble
    lambda s: marble(s, (222, 190, 170), (150, 90, 80)),    # rose marble
    lambda s: marble(s, (120, 170, 130), (30, 70, 40)),     # green marble
    lambda s: marble(s, (200, 190, 150), (120, 100, 60)),   # travertine
    lambda s: stone(s, (110, 110, 110), (200, 200, 200)),   # granite grey
    lambda s: stone(s, (150, 80, 70), (220, 170, 150)),     # granite red
    lambda s: stone(s, (170, 150, 110), (230, 214, 180)),   # sandstone
    lambda s: stone(s, (60, 70, 80), (130, 140, 150)),      # slate
    lambda s: stone(s, (90, 70, 50), (170, 140, 100)),      # earth
    lambda s: bricks(s, (160, 60, 40), (200, 190, 180)),    # red brick
    lambda s: bricks(s, (190, 170, 120), (120, 110, 100)),  # yellow brick
    lambda s: bricks(s, (110, 110, 115), (60, 60, 60), 8, 4),   # paving
    lambda s: bricks(s, (200, 200, 190), (150, 150, 140), 2, 1),  # blocks
    lambda s: tiles(s, (240, 240, 240), (30, 30, 30)),      # chequered
    lambda s: tiles(s, (200, 220, 240), (120, 160, 200)),   # blue tiles
    lambda s: tiles(s, (230, 200, 150), (190, 110, 60), 8),  # terracotta
    lambda s: tiles(s, (180, 220, 180), (240, 250, 240), 2),  # mint
    lambda s: weave(s, (40, 60, 140), (200, 200, 210)),     # denim
    lambda s: weave(s, (150, 30, 40), (230, 200, 120), 4),  # tweed
    lambda s: weave(s, (200, 180, 140), (170, 150, 110)),   # canvas
    lambda s: weave(s, (90, 130, 60), (40, 70, 30), 16),    # basket
    lambda s: weave(s, (230, 230, 230), (190, 190, 200), 2),  # linen
    lambda s: brushed(s, (170, 174, 180)),                  # steel
    lambda s: brushed(s, (200, 150, 60)),                   # brass
    lambda s: brushed(s, (190, 110, 70)),                   # copper
    lambda s: brushed(s, (220, 220, 225)),                  # aluminium
    lambda s: brushed(s, (230, 190, 60)),                   # gold
    lambda s: leather(s, (120, 70, 40)),                    # brown leather
    lambda s: leather(s, (30, 30, 30)),                     # black leather
    lambda s: leather(s, (160, 40, 40)),                    # red leather
    lambda s: leather(s, (200, 180, 150)),                  # suede
    lambda s: speckle(s, (230, 230, 225), (40, 40, 40)),    # terrazzo
    lambda s: speckle(s, (60, 60, 70), (230, 230, 240)),    # night sky
    lambda s: speckle(s, (200, 160, 110), (110, 70, 40)),   # cork
    lambda s: speckle(s, (120, 160, 90), (200, 230, 150)),  # lawn
    lambda s: stone(s, (20, 60, 120), (110, 170, 220)),     # water
    lambda s: stone(s, (230, 240, 250), (170, 190, 210)),   # ice
    lambda s: stone(s, (30, 90, 30), (120, 180, 80)),       # foliage
    lambda s: marble(s, (250, 220, 120), (200, 90, 30)),    # fire
    lambda s: marble(s, (180, 200, 240), (250, 250, 255)),  # clouds
    lambda s: wood(s, (200, 120, 160), (240, 200, 220)),    # candy
    lambda s: stone(s, (80, 50, 110), (170, 130, 200)),     # amethyst
    lambda s: tiles(s, (255, 230, 90), (60, 60, 60), 8),    # hazard
    lambda s: speckle(s, (250, 250, 250), (200, 40, 40)),   # dots
]
assert len(KINDS) == 50


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")
    for number, (bitmap_id, kind) in enumerate(zip(IDS, KINDS), start=1):
        pixel = kind(number * 101)
        rows = []
        for y in range(SIZE):
            row = bytearray()
            for x in range(SIZE):
                row += bytes(pixel(x, y))
            rows.append(bytes(row))
        write_png(os.path.join(out, "%d.png" % bitmap_id), SIZE, SIZE, rows, alpha=False)


if __name__ == "__main__":
    main()
