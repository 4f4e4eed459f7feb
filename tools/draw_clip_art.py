#!/usr/bin/env python3
"""Draws the clip art that ships with the program as placeable Windows
metafiles in resources/Clipart/<category>/<name>.wmf: a few dozen symbols in
the categories Arrows, Electrical, Flow Chart, Furniture and Signs, each on a
box of 1000 x 1000 units (1000 units an inch). The symbol library's drawings
are made from the same files when the program is built (tools/make_symbols).
Run this again after changing a drawing.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "resources", "Clipart")

BLACK = (0, 0, 0)
# Off-white: an imported fill in the paper's own colour would be drawn in its
# opposite (see docs/render.md), so the symbols made from these files keep it.
WHITE = (250, 250, 250)
RED = (200, 30, 30)
GREEN = (30, 150, 60)
BLUE = (30, 80, 200)
YELLOW = (250, 210, 40)
BROWN = (140, 90, 40)
GREY = (150, 150, 150)
NONE = None


class Metafile:
    """Records of a Windows metafile; every figure has its own pen and brush."""

    def __init__(self):
        self.records = []
        self.largest = 3

    def record(self, function, *words):
        body = struct.pack("<IH", 3 + len(words), function)
        body += b"".join(struct.pack("<h" if w < 0x8000 else "<H", w) for w in words)
        self.records.append(body)
        self.largest = max(self.largest, 3 + len(words))

    @staticmethod
    def colour(rgb):
        r, g, b = rgb
        value = r | g << 8 | b << 16
        return value & 0xFFFF, value >> 16

    def _tools(self, ink, fill, width):
        lo, hi = self.colour(ink or BLACK)
        self.record(0x02FA, 0 if ink else 5, width, 0, lo, hi)  # CreatePenIndirect
        lo, hi = self.colour(fill or WHITE)
        self.record(0x02FC, 0 if fill else 1, lo, hi, 0)  # CreateBrushIndirect
        self.record(0x012D, 0)  # SelectObject
        self.record(0x012D, 1)

    def _done(self):
        self.record(0x01F0, 0)  # DeleteObject
        self.record(0x01F0, 1)

    def polygon(self, points, fill, ink=BLACK, width=20):
        self._tools(ink, fill, width)
        words = [len(points)]
        for x, y in points:
            words += [int(round(x)), int(round(y))]
        self.record(0x0324, *words)
        self._done()

    def polyline(self, points, ink=BLACK, width=20):
        self._tools(ink, NONE, width)
        words = [len(points)]
        for x, y in points:
            words += [int(round(x)), int(round(y))]
        self.record(0x0325, *words)
        self._done()

    # Rectangles and ellipses go as polygons: every reader of the files,
    # the program's metafile import among them, fills those alike.
    def rectangle(self, l, t, r, b, fill, ink=BLACK, width=20):
        self.polygon([(l, t), (r, t), (r, b), (l, b)], fill, ink, width)

    def ellipse(self, l, t, r, b, fill, ink=BLACK, width=20):
        cx, cy, rx, ry = (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2
        self.polygon([(cx + rx * math.cos(math.pi * i / 24), cy + ry * math.sin(math.pi * i / 24))
                      for i in range(48)], fill, ink, width)

    def placeable(self):
        self.records.insert(0, struct.pack("<IHhh", 5, 0x020B, 0, 0))  # SetWindowOrg
        self.records.insert(1, struct.pack("<IHhh", 5, 0x020C, 1000, 1000))  # SetWindowExt
        body = b"".join(self.records) + struct.pack("<IH", 3, 0)
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 2, self.largest, 0)
        head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1000, 0)
        checksum = 0
        for i in range(0, 20, 2):
            checksum ^= struct.unpack_from("<H", head, i)[0]
        return head + struct.pack("<H", checksum) + header + body


def turned(points, degrees, cx=500, cy=500):
    a = math.radians(degrees)
    return [(cx + (x - cx) * math.cos(a) - (y - cy) * math.sin(a),
             cy + (x - cx) * math.sin(a) + (y - cy) * math.cos(a)) for x, y in points]


def regular(n, r, cx=500, cy=500, start=-90):
    return [(cx + r * math.cos(math.radians(start + 360 * i / n)),
             cy + r * math.sin(math.radians(start + 360 * i / n))) for i in range(n)]


# Arrows ----------------------------------------------------------------
ARROW = [(100, 400), (600, 400), (600, 220), (900, 500), (600, 780), (600, 600), (100, 600)]


def arrow(degrees, colour):
    def draw(m):
        m.polygon(turned(ARROW, degrees), colour)
    return draw


def double_arrow(m):
    m.polygon([(80, 500), (300, 250), (300, 400), (700, 400), (700, 250), (920, 500),
               (700, 750), (700, 600), (300, 600), (300, 750)], YELLOW)


def curved_arrow(m):
    outer = [(500 + 380 * math.cos(math.radians(a)), 600 - 380 * math.sin(math.radians(a)))
             for a in range(180, 0, -15)]
    inner = [(500 + 220 * math.cos(math.radians(a)), 600 - 220 * math.sin(math.radians(a)))
             for a in range(15, 181, 15)]
    m.polygon(outer + [(960, 600), (800, 850), (640, 600)] + inner, BLUE)


# Electrical ------------------------------------------------------------
def resistor(m):
    m.polyline([(50, 500), (250, 500), (300, 350), (400, 650), (500, 350), (600, 650),
                (700, 350), (750, 500), (950, 500)], width=30)


def capacitor(m):
    m.polyline([(50, 500), (440, 500)], width=30)
    m.polyline([(560, 500), (950, 500)], width=30)
    m.rectangle(420, 250, 460, 750, BLACK)
    m.rectangle(540, 250, 580, 750, BLACK)


def battery(m):
    m.polyline([(50, 500), (400, 500)], width=30)
    m.polyline([(600, 500), (950, 500)], width=30)
    m.rectangle(390, 200, 430, 800, BLACK)
    m.rectangle(570, 350, 610, 650, BLACK)


def ground(m):
    m.polyline([(500, 100), (500, 450)], width=30)
    for i, half in enumerate((300, 200, 100)):
        y = 450 + i * 120
        m.rectangle(500 - half, y, 500 + half, y + 30, BLACK)


def lamp(m):
    m.polyline([(50, 500), (300, 500)], width=30)
    m.polyline([(700, 500), (950, 500)], width=30)
    m.ellipse(300, 300, 700, 700, YELLOW, width=30)
    m.polyline([(360, 360), (640, 640)], width=30)
    m.polyline([(360, 640), (640, 360)], width=30)


def switch(m):
    m.polyline([(50, 600), (300, 600)], width=30)
    m.polyline([(300, 600), (680, 380)], width=30)
    m.polyline([(700, 600), (950, 600)], width=30)
    m.ellipse(270, 570, 330, 630, BLACK)
    m.ellipse(670, 570, 730, 630, BLACK)


# Flow Chart ------------------------------------------------------------
def process(m):
    m.rectangle(100, 250, 900, 750, (200, 220, 250))


def decision(m):
    m.polygon([(500, 100), (900, 500), (500, 900), (100, 500)], (250, 230, 170))


def terminator(m):
    m.ellipse(100, 300, 900, 700, (200, 240, 200))


def data(m):
    m.polygon([(250, 250), (950, 250), (750, 750), (50, 750)], (240, 210, 240))


def document(m):
    wave = [(900 - 800 * i / 20, 700 + 80 * math.sin(math.pi * 2 * i / 20)) for i in range(21)]
    m.polygon([(100, 200), (900, 200)] + wave, WHITE)


def connector(m):
    m.ellipse(300, 300, 700, 700, (220, 220, 220))


# Furniture -------------------------------------------------------------
def chair(m):
    m.rectangle(250, 350, 750, 850, BROWN)
    m.rectangle(250, 150, 750, 300, BROWN)


def table(m):
    m.rectangle(100, 250, 900, 750, (200, 160, 110))


def round_table(m):
    m.ellipse(150, 150, 850, 850, (200, 160, 110))


def sofa(m):
    m.rectangle(50, 250, 950, 800, (120, 140, 200))
    m.rectangle(150, 400, 850, 800, (160, 180, 230))


def bed(m):
    m.rectangle(200, 50, 800, 950, WHITE)
    m.rectangle(260, 100, 740, 280, (220, 220, 250))
    m.rectangle(200, 400, 800, 950, (150, 190, 230))


def desk(m):
    m.rectangle(100, 300, 900, 700, (180, 140, 90))
    m.rectangle(600, 320, 880, 680, (200, 160, 110))


# Signs -----------------------------------------------------------------
def stop(m):
    m.polygon(regular(8, 420, start=-67.5), RED, ink=WHITE, width=40)
    m.rectangle(250, 440, 750, 560, WHITE, ink=NONE)


def warning(m):
    m.polygon([(500, 80), (940, 880), (60, 880)], YELLOW, width=50)
    m.rectangle(460, 330, 540, 650, BLACK)
    m.ellipse(455, 710, 545, 800, BLACK)


def no_entry(m):
    m.ellipse(80, 80, 920, 920, RED, ink=NONE)
    m.rectangle(200, 420, 800, 580, WHITE, ink=NONE)


def information(m):
    m.rectangle(100, 100, 900, 900, BLUE, ink=NONE)
    m.ellipse(440, 220, 560, 340, WHITE, ink=NONE)
    m.rectangle(450, 420, 550, 780, WHITE, ink=NONE)


def exit_sign(m):
    m.rectangle(50, 200, 950, 800, GREEN, ink=NONE)
    m.polygon(turned(ARROW, 0, 500, 500), WHITE, ink=NONE)


def first_aid(m):
    m.rectangle(100, 100, 900, 900, GREEN, ink=NONE)
    m.polygon([(400, 200), (600, 200), (600, 400), (800, 400), (800, 600), (600, 600),
               (600, 800), (400, 800), (400, 600), (200, 600), (200, 400), (400, 400)],
              WHITE, ink=NONE)


CLIPS = {
    "Arrows": {
        "right.wmf": arrow(0, BLUE), "down.wmf": arrow(90, BLUE), "left.wmf": arrow(180, BLUE),
        "up.wmf": arrow(270, BLUE), "double.wmf": double_arrow, "curved.wmf": curved_arrow,
        "diagonal.wmf": arrow(-45, GREEN),
    },
    "Electrical": {
        "resistor.wmf": resistor, "capacitor.wmf": capacitor, "battery.wmf": battery,
        "ground.wmf": ground, "lamp.wmf": lamp, "switch.wmf": switch,
    },
    "Flow Chart": {
        "process.wmf": process, "decision.wmf": decision, "terminator.wmf": terminator,
        "data.wmf": data, "document.wmf": document, "connector.wmf": connector,
    },
    "Furniture": {
        "chair.wmf": chair, "table.wmf": table, "round table.wmf": round_table,
        "sofa.wmf": sofa, "bed.wmf": bed, "desk.wmf": desk,
    },
    "Signs": {
        "stop.wmf": stop, "warning.wmf": warning, "no entry.wmf": no_entry,
        "information.wmf": information, "exit.wmf": exit_sign, "first aid.wmf": first_aid,
    },
}


def main():
    count = 0
    for category, clips in CLIPS.items():
        folder = os.path.join(OUT, category)
        os.makedirs(folder, exist_ok=True)
        for name, draw in clips.items():
            m = Metafile()
            draw(m)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(m.placeable())
            count += 1
    print("%d clips in %s" % (count, OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
