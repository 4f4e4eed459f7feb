#!/usr/bin/env python3
"""Draws the ready-made pictures of the greeting card and certificate wizard
as placeable Windows metafiles (1000 units an inch) in
resources/WizardArt/Wizard/<name>.wmf: the card fronts and certificates
(scaled into the page's printable area), the small pictures placed on the
card's back, and the ring the engagement and wedding cards insert as a
picture. The build makes the drawings of the "Wizard" folder beside the
program from them (tools/make_symbols) and copies ring.wmf as it is.
Run this again after changing a drawing.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from draw_clip_art import Metafile  # noqa: E402

OUT = os.path.join(os.path.dirname(HERE), "resources", "WizardArt", "Wizard")

INK = (0, 0, 0)
PAPER = (250, 250, 250)
RED = (210, 40, 40)
PINK = (240, 130, 170)
BLUE = (40, 90, 210)
SKY = (120, 180, 240)
GREEN = (40, 150, 70)
YELLOW = (250, 210, 40)
ORANGE = (240, 140, 30)
BROWN = (140, 90, 40)
PURPLE = (140, 60, 170)
GOLD = (210, 170, 40)
CREAM = (250, 245, 225)
NAVY = (20, 20, 70)


class Picture(Metafile):
    """A metafile of its own size (thousandths of an inch)."""

    def __init__(self, width, height):
        super().__init__()
        self.width, self.height = width, height

    def placeable(self):
        self.records.insert(0, struct.pack("<IHhh", 5, 0x020B, 0, 0))  # SetWindowOrg
        self.records.insert(1, struct.pack("<IHhh", 5, 0x020C, self.height, self.width))
        body = b"".join(self.records) + struct.pack("<IH", 3, 0)
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 2, self.largest, 0)
        head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, self.width, self.height, 1000, 0)
        checksum = 0
        for i in range(0, 20, 2):
            checksum ^= struct.unpack_from("<H", head, i)[0]
        return head + struct.pack("<H", checksum) + header + body


def circle(m, cx, cy, r, fill, ink=INK, width=15):
    m.ellipse(cx - r, cy - r, cx + r, cy + r, fill, ink, width)


def star(m, cx, cy, r, fill):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    m.polygon(pts, fill)


def heart(m, cx, cy, r, fill):
    pts = []
    for k in range(40):
        t = 2 * math.pi * k / 40
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + r * x / 16, cy - r * y / 16))
    m.polygon(pts, fill)


def flower(m, cx, cy, r, petal, middle=YELLOW):
    m.polyline([(cx, cy + r), (cx, cy + 3 * r)], GREEN, 30)
    for k in range(6):
        a = k * math.pi / 3
        circle(m, cx + r * 0.7 * math.cos(a), cy + r * 0.7 * math.sin(a), r * 0.45, petal)
    circle(m, cx, cy, r * 0.4, middle)


def sun(m, cx, cy, r):
    for k in range(12):
        a = k * math.pi / 6
        m.polyline([(cx + 1.25 * r * math.cos(a), cy + 1.25 * r * math.sin(a)),
                    (cx + 1.7 * r * math.cos(a), cy + 1.7 * r * math.sin(a))], ORANGE, 30)
    circle(m, cx, cy, r, YELLOW)


def burst(m, cx, cy, r, ink):
    for k in range(16):
        a = k * math.pi / 8
        m.polyline([(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a))], ink, 20)


def border(m, fill=PAPER):
    """The face of a card front: filled, without an outline, so that the
    drawing made from it ends where its page's printable area does (an
    outline's width would reach past it)."""
    w, h = m.width, m.height
    m.rectangle(0, 0, w, h, fill, None)
    m.rectangle(80, 80, w - 80, h - 80, fill, GOLD, 25)


def balloon(m, cx, cy, r, fill):
    m.polyline([(cx, cy + r), (cx - 60, cy + 3 * r)], INK, 12)
    m.ellipse(cx - r, cy - 1.2 * r, cx + r, cy + r, fill)


def cake_at(m, x, y, w, h):
    m.rectangle(x, y + h * 0.35, x + w, y + h, BROWN)
    m.rectangle(x, y + h * 0.35, x + w, y + h * 0.5, PINK)
    for k in range(1, 4):
        cx = x + k * w / 4
        m.rectangle(cx - w * 0.025, y + h * 0.08, cx + w * 0.025, y + h * 0.35, BLUE, INK, 8)
        m.ellipse(cx - w * 0.035, y - h * 0.04, cx + w * 0.035, y + h * 0.08, ORANGE, ORANGE, 5)


def truck_at(m, x, y, s):
    m.rectangle(x, y, x + 600 * s, y + 360 * s, ORANGE)
    m.rectangle(x + 620 * s, y + 120 * s, x + 860 * s, y + 360 * s, RED)
    m.rectangle(x + 680 * s, y + 160 * s, x + 800 * s, y + 250 * s, SKY)
    circle(m, x + 150 * s, y + 400 * s, 70 * s, INK)
    circle(m, x + 700 * s, y + 400 * s, 70 * s, INK)


def ring_at(m, cx, cy, r):
    m.ellipse(cx - r, cy - r, cx + r, cy + r, GOLD, GOLD, 10)
    m.ellipse(cx - 0.75 * r, cy - 0.75 * r, cx + 0.75 * r, cy + 0.75 * r, PAPER, GOLD, 10)
    m.polygon([(cx - 0.3 * r, cy - r), (cx + 0.3 * r, cy - r), (cx, cy - 1.5 * r)], SKY)


# Card fronts, 3.25 x 4.5 inches (portrait) or 4.5 x 3.25 (landscape).
def portrait(draw):
    def made():
        m = Picture(3250, 4500)
        border(m)
        draw(m, 1625)
        return m
    return made


def landscape(draw):
    def made():
        m = Picture(4500, 3250)
        border(m)
        draw(m, 2250)
        return m
    return made


def front_cake(m, c):
    m.rectangle(700, 2400, 2550, 3900, BROWN)
    m.rectangle(1400, 2200, 1850, 2400, PAPER)
    cake_at(m, 900, 1000, 1450, 1200)
    star(m, 600, 600, 200, YELLOW)
    star(m, 2650, 700, 160, YELLOW)


def front_alphabet(m, c):
    for k, colour in enumerate((RED, BLUE, GREEN)):
        x = 350 + k * 900
        m.rectangle(x, 1800, x + 800, 2600, colour)
        m.polyline([(x + 200, 2450), (x + 400, 1950), (x + 600, 2450)], PAPER, 60)
    balloon(m, 1625, 900, 350, RED)


def front_gifts(m, c):
    m.rectangle(500, 2500, 1900, 3800, RED)
    m.rectangle(1150, 2500, 1250, 3800, YELLOW, YELLOW)
    m.rectangle(500, 2900, 1900, 3000, YELLOW, YELLOW)
    balloon(m, 2400, 1200, 400, BLUE)
    balloon(m, 1500, 900, 330, PINK)


def front_clown(m, c):
    m.rectangle(800, 2600, 2450, 4200, BLUE)
    m.polyline([(1625, 2600), (1400, 2300), (1850, 2000), (1400, 1700), (1625, 1500)], INK, 40)
    circle(m, 1625, 1000, 500, (250, 220, 190))
    circle(m, 1625, 1100, 110, RED)
    circle(m, 1420, 850, 60, INK)
    circle(m, 1830, 850, 60, INK)
    m.polygon([(1150, 620), (2100, 620), (1625, 80)], YELLOW)


def front_rattle(colour):
    def draw(m, c):
        circle(m, c, 1500, 700, colour)
        m.rectangle(c - 120, 2200, c + 120, 3600, colour)
        circle(m, c, 3700, 250, colour)
        star(m, 600, 600, 200, YELLOW)
    return draw


def front_moved(m, c):
    truck_at(m, 1000, 1100, 2.6)
    m.polyline([(300, 2400), (4200, 2400)], INK, 30)


def front_ring(m, c):
    ring_at(m, c, 2300, 900)


def front_wedding(m, c):
    ring_at(m, 1200, 2300, 650)
    ring_at(m, 2050, 2300, 650)


def front_graduation(m, c):
    m.polygon([(400, 1800), (c, 1100), (2850, 1800), (c, 2500)], INK)
    m.rectangle(1000, 2200, 2250, 3000, INK)
    m.polyline([(2700, 1800), (2700, 3000)], GOLD, 40)


def front_fireworks(m, c):
    m.rectangle(60, 60, 4440, 3190, NAVY)
    burst(m, 1200, 1200, 700, YELLOW)
    burst(m, 3100, 1400, 600, RED)
    burst(m, 2200, 2400, 450, GREEN)


def front_flowers(m, c):
    flower(m, 1200, 1200, 400, PINK)
    flower(m, 2250, 900, 420, RED)
    flower(m, 3300, 1200, 400, PURPLE)


def front_sun(m, c):
    sun(m, c, 1800, 700)


def front_sympathy(m, c):
    flower(m, 1100, 1400, 450, SKY, PAPER)
    flower(m, 2200, 1800, 400, BLUE, PAPER)


def front_poem(m, c):
    heart(m, 1200, 1600, 600, RED)
    heart(m, 2200, 2600, 500, PINK)


def certificate(seal):
    def made():
        m = Picture(9800, 7300)
        m.rectangle(0, 0, 9800, 7300, CREAM, None)
        m.rectangle(60, 60, 9740, 7240, CREAM, GOLD, 60)
        m.rectangle(250, 250, 9550, 7050, CREAM, GOLD, 30)
        star(m, 4900, 1200, 600, GOLD)
        for y in (3700, 5400):
            m.polyline([(1500, y), (8300, y)], INK, 15)
        circle(m, 8300, 6000, 500, seal)
        m.polygon([(7950, 6350), (8150, 6400), (7900, 7000)], seal)
        m.polygon([(8650, 6350), (8450, 6400), (8700, 7000)], seal)
        return m
    return made


# The small pictures of the back, about an inch.
def small(width, height, draw):
    def made():
        m = Picture(width, height)
        draw(m)
        return m
    return made


def cake(m):
    cake_at(m, 50, 100, 900, 850)


def ping(m):
    circle(m, 500, 500, 420, YELLOW)
    circle(m, 380, 420, 50, INK)
    circle(m, 620, 420, 50, INK)
    m.polyline([(330, 620), (500, 720), (670, 620)], INK, 30)


def truck(m):
    truck_at(m, 40, 200, 1.1)


def jump(m):
    circle(m, 500, 180, 130, (250, 220, 190))
    m.polyline([(500, 310), (500, 650)], INK, 40)
    m.polyline([(200, 250), (500, 420), (800, 250)], INK, 40)
    m.polyline([(300, 950), (500, 650), (700, 950)], INK, 40)


def small_sun(m):
    sun(m, 500, 500, 270)


def small_flowers(m):
    flower(m, 300, 300, 150, PINK)
    flower(m, 700, 300, 150, PURPLE)


def blue_flowers(m):
    flower(m, 300, 300, 150, SKY, PAPER)
    flower(m, 700, 300, 150, BLUE, PAPER)


def two_hearts(m):
    heart(m, 380, 450, 300, RED)
    heart(m, 650, 600, 250, PINK)


def ring(m):
    ring_at(m, 500, 600, 330)


ART = {
    "greeting card 1.wmf": portrait(front_cake),
    "alphabet.wmf": portrait(front_alphabet),
    "gifts.wmf": portrait(front_gifts),
    "clown.wmf": portrait(front_clown),
    "It's a boy.wmf": portrait(front_rattle(BLUE)),
    "It's a girl.wmf": portrait(front_rattle(PINK)),
    "We've moved.wmf": landscape(front_moved),
    "Engaged.wmf": portrait(front_ring),
    "Wedding.wmf": portrait(front_wedding),
    "Graduation.wmf": portrait(front_graduation),
    "Fireworks.wmf": landscape(front_fireworks),
    "Mother's Day.wmf": landscape(front_flowers),
    "Father's Day.wmf": portrait(front_sun),
    "Sympathy1.wmf": portrait(front_sympathy),
    "Poem.wmf": portrait(front_poem),
    "certificate.wmf": certificate(BLUE),
    "certificate2.wmf": certificate(RED),
    "cake.wmf": small(1000, 1000, cake),
    "ping.wmf": small(1000, 1000, ping),
    "truck.wmf": small(1000, 800, truck),
    "jump.wmf": small(1000, 1000, jump),
    "sun.wmf": small(1000, 1000, small_sun),
    "flowers.wmf": small(1000, 800, small_flowers),
    "blue flowers.wmf": small(1000, 800, blue_flowers),
    "two hearts.wmf": small(1000, 1000, two_hearts),
    "ring.wmf": small(1000, 1000, ring),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, made in ART.items():
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(made().placeable())
    print("%d pictures in %s" % (len(ART), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
