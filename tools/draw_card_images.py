#!/usr/bin/env python3
"""Draws the pictures of the card Page Setup dialog and of the greeting card
and certificate wizard (PNG) in resources/bitmaps:

4474: a sheet lying in landscape, 44 x 32, with lines of writing;
4475: the same sheet standing in portrait, 32 x 44;
11184, 11187: the wizard's previews of a greeting card and of a
certificate, 160 x 480;
11190, 11192: the kinds (greeting card, certificate), 100 x 100;
11193-11198: the occasions, 100 x 100;
11199-11202, 11207-11214, 11216-11218: the card designs, 130 x 130;
11219, 11220: the certificate designs, 139 x 130 and 132 x 130;
11204: the picture beside the wizard's texts, 135 x 210;
the Text Art Design Assistant's: 4350 (Attention Getters, 161 x 48), 4343
(Titles, 92 x 96), 4344 (Headlines, 89 x 66), 4345 (Logo, 181 x 181), the
side picture 5348 (94 x 339) and 4342 (140 x 210).
Run this again after changing a drawing.
"""
import math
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


WHITE = (255, 255, 255)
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
GREY = (150, 150, 150)


def card(width, height, paper=WHITE):
    """A folded card standing open a little: its front and the fold."""
    img = Canvas(width, height, WHITE)
    img.fill(4, 4, width - 5, height - 5, paper)
    img.frame(4, 4, width - 5, height - 5, INK)
    img.line(width - 12, 4, width - 5, 10, SHADE)
    img.line(width - 5, 10, width - 5, height - 5, SHADE)
    return img


def star(img, cx, cy, r, c):
    pts = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
    for k in range(1, 9):
        img.triangle(pts[0], pts[k], pts[k + 1], c)


def heart(img, cx, cy, r, c):
    img.disc(cx - r * 0.5, cy - r * 0.2, r * 0.55, c)
    img.disc(cx + r * 0.5, cy - r * 0.2, r * 0.55, c)
    img.triangle((cx - r * 1.05, cy), (cx + r * 1.05, cy), (cx, cy + r * 1.1), c)


def flower(img, cx, cy, r, petal, middle=YELLOW):
    for k in range(6):
        a = k * math.pi / 3
        img.disc(cx + r * 0.6 * math.cos(a), cy + r * 0.6 * math.sin(a), r * 0.4, petal)
    img.disc(cx, cy, r * 0.35, middle)
    img.line(int(cx), int(cy + r), int(cx), int(cy + 2.5 * r), GREEN)


def cake(img, x, y, w, h):
    img.fill(x, y + h // 3, x + w, y + h, BROWN)
    img.fill(x, y + h // 3, x + w, y + h // 3 + 4, PINK)
    for k in range(1, 4):
        cx = x + k * w // 4
        img.fill(cx - 1, y, cx + 1, y + h // 3 - 1, BLUE)
        img.disc(cx, y - 3, 2, ORANGE)


def balloon(img, cx, cy, r, c):
    img.disc(cx, cy, r, c)
    img.line(int(cx), int(cy + r), int(cx - 4), int(cy + 3 * r), INK)


def gift(img, x, y, w, h):
    img.fill(x, y, x + w, y + h, RED)
    img.fill(x + w // 2 - 2, y, x + w // 2 + 2, y + h, YELLOW)
    img.fill(x, y + h // 3 - 2, x + w, y + h // 3 + 2, YELLOW)


def blocks(img, x, y, size):
    for k, c in enumerate((RED, BLUE, GREEN)):
        bx = x + k * (size + 3)
        img.fill(bx, y, bx + size, y + size, c)
        img.frame(bx, y, bx + size, y + size, INK)
        img.line(bx + size // 4, y + size * 3 // 4, bx + size // 2, y + size // 4, WHITE)
        img.line(bx + size // 2, y + size // 4, bx + size * 3 // 4, y + size * 3 // 4, WHITE)


def clown(img, cx, cy):
    img.fill(cx - 22, cy + 8, cx + 22, cy + 38, BLUE)
    img.frame(cx - 22, cy + 8, cx + 22, cy + 38, INK)
    for k in range(4):
        img.line(cx - 3 + (k % 2) * 6, cy + 8 - k * 4, cx + 3 - (k % 2) * 6, cy + 4 - k * 4, GREY)
    img.disc(cx, cy - 22, 12, (250, 220, 190))
    img.disc(cx, cy - 20, 3, RED)
    img.disc(cx - 5, cy - 26, 2, INK)
    img.disc(cx + 5, cy - 26, 2, INK)
    img.triangle((cx - 10, cy - 32), (cx + 10, cy - 32), (cx, cy - 48), YELLOW)


def truck(img, x, y):
    img.fill(x, y, x + 40, y + 24, ORANGE)
    img.fill(x + 41, y + 8, x + 56, y + 24, RED)
    img.fill(x + 45, y + 11, x + 53, y + 17, SKY)
    img.disc(x + 10, y + 27, 5, INK)
    img.disc(x + 46, y + 27, 5, INK)


def ring(img, cx, cy, r):
    for d in range(3):
        img.ring(cx, cy, r - d * 0.7, GOLD)
    img.triangle((cx - 5, cy - r - 1), (cx + 5, cy - r - 1), (cx, cy - r - 9), SKY)


def cap(img, cx, cy):
    img.triangle((cx - 30, cy), (cx + 30, cy), (cx, cy - 14), INK)
    img.triangle((cx - 30, cy), (cx + 30, cy), (cx, cy + 14), INK)
    img.fill(cx - 15, cy + 6, cx + 15, cy + 18, INK)
    img.line(cx + 28, cy, cx + 28, cy + 22, GOLD)


def sun(img, cx, cy, r):
    for k in range(12):
        a = k * math.pi / 6
        img.line(int(cx + r * 1.2 * math.cos(a)), int(cy + r * 1.2 * math.sin(a)),
                 int(cx + r * 1.7 * math.cos(a)), int(cy + r * 1.7 * math.sin(a)), ORANGE)
    img.disc(cx, cy, r, YELLOW)


def burst(img, cx, cy, r, c):
    for k in range(16):
        a = k * math.pi / 8
        img.line(int(cx), int(cy), int(cx + r * math.cos(a)), int(cy + r * math.sin(a)), c)


def rattle(img, cx, cy, c):
    img.disc(cx, cy - 12, 12, c)
    img.fill(cx - 2, cy, cx + 2, cy + 26, c)
    img.disc(cx, cy + 28, 5, c)


def certificate(width, height, seal):
    img = Canvas(width, height, WHITE)
    img.fill(4, 12, width - 5, height - 13, (250, 245, 225))
    img.frame(4, 12, width - 5, height - 13, GOLD)
    img.frame(8, 16, width - 9, height - 17, GOLD)
    for y in (40, 52, 64, 76):
        img.line(24, y, width - 25, y, SHADE)
    img.disc(width - 30, height - 36, 12, seal)
    img.line(width - 34, height - 26, width - 38, height - 14, seal)
    img.line(width - 26, height - 26, width - 22, height - 14, seal)
    return img


def design(number):
    """A card design: its own picture on the front of a card."""
    img = card(130, 130)
    m = 65
    if number == 11199:
        blocks(img, 20, 50, 26)
    elif number == 11200:
        img.fill(25, 70, 105, 110, BROWN)
        img.frame(25, 70, 105, 110, INK)
        img.frame(52, 62, 78, 70, INK)
        cake(img, 40, 30, 50, 36)
    elif number == 11201:
        gift(img, 20, 70, 50, 40)
        balloon(img, 92, 42, 16, RED)
        balloon(img, 72, 32, 12, BLUE)
    elif number == 11202:
        clown(img, m, 70)
    elif number == 11207:
        rattle(img, m, 50, BLUE)
    elif number == 11208:
        rattle(img, m, 50, PINK)
    elif number == 11209:
        truck(img, 30, 55)
    elif number == 11210:
        ring(img, m, 70, 20)
    elif number == 11211:
        ring(img, 52, 72, 18)
        ring(img, 78, 72, 18)
    elif number == 11212:
        heart(img, 50, 55, 18, RED)
        heart(img, 80, 75, 14, PINK)
    elif number == 11213:
        cap(img, m, 60)
    elif number == 11214:
        flower(img, 50, 45, 14, SKY, WHITE)
        flower(img, 82, 55, 12, BLUE, WHITE)
    elif number == 11216:
        img.fill(5, 5, 124, 124, (20, 20, 70))
        burst(img, 45, 45, 25, YELLOW)
        burst(img, 88, 60, 20, RED)
        burst(img, 60, 95, 16, GREEN)
    elif number == 11217:
        flower(img, 40, 50, 14, PINK)
        flower(img, 68, 40, 14, RED)
        flower(img, 95, 52, 14, PURPLE)
    elif number == 11218:
        sun(img, m, 55, 18)
    return img


def occasion(number):
    img = card(100, 100)
    if number == 11193:
        cake(img, 25, 35, 50, 40)
    elif number == 11194:
        star(img, 50, 50, 30, GOLD)
    elif number == 11195:
        burst(img, 50, 50, 32, RED)
    elif number == 11196:
        sun(img, 50, 50, 16)
    elif number == 11197:
        flower(img, 50, 35, 14, SKY, WHITE)
    elif number == 11198:
        heart(img, 50, 48, 26, RED)
    return img


def preview(front, certificate_kind):
    """A tall picture: the front, then the inside below the fold."""
    img = Canvas(160, 480, WHITE)
    img.fill(10, 10, 149, 469, (245, 245, 245))
    img.frame(10, 10, 149, 469, INK)
    img.line(10, 240, 149, 240, SHADE)
    if certificate_kind:
        img.fill(20, 60, 139, 200, (250, 245, 225))
        img.frame(20, 60, 139, 200, GOLD)
        img.disc(110, 170, 14, RED)
        for y in (300, 320, 340, 360):
            img.line(30, y, 129, y, SHADE)
    else:
        cake(img, 45, 100, 70, 60)
        heart(img, 80, 330, 30, RED)
    for y in (400, 415, 430):
        img.line(40, y, 119, y, WRITING)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    sheet(44, 32).png(os.path.join(OUT, "4474.png"))
    sheet(32, 44).png(os.path.join(OUT, "4475.png"))
    preview(True, False).png(os.path.join(OUT, "11184.png"))
    preview(True, True).png(os.path.join(OUT, "11187.png"))
    kind = card(100, 100)
    heart(kind, 50, 48, 24, RED)
    kind.png(os.path.join(OUT, "11190.png"))
    certificate(100, 100, RED).png(os.path.join(OUT, "11192.png"))
    for number in range(11193, 11199):
        occasion(number).png(os.path.join(OUT, "%d.png" % number))
    for number in list(range(11199, 11203)) + list(range(11207, 11215)) + [11216, 11217, 11218]:
        design(number).png(os.path.join(OUT, "%d.png" % number))
    certificate(139, 130, BLUE).png(os.path.join(OUT, "11219.png"))
    certificate(132, 130, RED).png(os.path.join(OUT, "11220.png"))
    side = Canvas(135, 210, WHITE)
    side.fill(0, 0, 134, 209, (230, 240, 250))
    heart(side, 67, 60, 30, RED)
    flower(side, 40, 130, 14, PINK)
    flower(side, 95, 130, 14, PURPLE)
    side.png(os.path.join(OUT, "11204.png"))
    assistant()


def letters(img, x, y, height, count, colours, gap=3):
    """Block letters: a bar and a bowl each, in turn of the colours."""
    w = height * 2 // 3
    for k in range(count):
        c = colours[k % len(colours)]
        lx = x + k * (w + gap)
        img.fill(lx, y, lx + w // 3, y + height, c)
        img.fill(lx, y, lx + w, y + height // 5, c)
        img.fill(lx, y + height * 2 // 5, lx + w * 3 // 4, y + height * 3 // 5, c)


def assistant():
    attention = Canvas(161, 48, WHITE)
    attention.fill(2, 2, 158, 45, YELLOW)
    attention.frame(2, 2, 158, 45, RED)
    letters(attention, 10, 10, 28, 6, [RED, ORANGE])
    attention.png(os.path.join(OUT, "4350.png"))
    titles = Canvas(92, 96, WHITE)
    letters(titles, 8, 12, 22, 4, [BLUE])
    for y in (50, 60, 70, 80):
        titles.line(8, y, 84, y, SHADE)
    titles.png(os.path.join(OUT, "4343.png"))
    headlines = Canvas(89, 66, WHITE)
    letters(headlines, 4, 4, 16, 5, [INK])
    for y in range(28, 62, 6):
        headlines.line(4, y, 40, y, SHADE)
        headlines.line(48, y, 84, y, SHADE)
    headlines.png(os.path.join(OUT, "4344.png"))
    logo = Canvas(181, 181, WHITE)
    logo.disc(90, 90, 80, BLUE)
    logo.disc(90, 90, 60, WHITE)
    star(logo, 90, 90, 50, GOLD)
    logo.png(os.path.join(OUT, "4345.png"))
    side = Canvas(94, 339, (0, 60, 130))
    for k in range(6):
        star(side, 47, 30 + k * 55, 18, YELLOW if k % 2 else WHITE)
    side.png(os.path.join(OUT, "5348.png"))
    page = Canvas(140, 210, WHITE)
    page.fill(10, 10, 129, 199, (245, 245, 250))
    page.frame(10, 10, 129, 199, SHADE)
    letters(page, 22, 30, 30, 4, [RED, BLUE, GREEN, ORANGE])
    for y in range(90, 190, 12):
        page.line(22, y, 118, y, WRITING)
    page.png(os.path.join(OUT, "4342.png"))


if __name__ == "__main__":
    main()
