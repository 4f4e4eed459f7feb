"""The small canvas and PNG writer the picture scripts of tools/ draw with.

A Canvas is a grid of colour tuples, (r, g, b) or (r, g, b, a) like its
background; its PNG is 8 bits a channel, RGB or RGBA to match, unfiltered
and compressed at level 9, so that a picture drawn again comes out byte for
byte the same. The primitives work on whole pixels and clip at the edges.
"""
import struct
import zlib


def png_bytes(width, height, rows, alpha=True):
    """The PNG file of `rows`: one bytes a row, 3 (or 4 with alpha) bytes a pixel."""
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(path, width, height, rows, alpha=True):
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rows, alpha))


def line_points(x0, y0, x1, y1):
    """The pixels of the line from (x0, y0) to (x1, y1), both ends included."""
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        yield x0, y0
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.alpha = len(background) == 4
        self.px = [[background] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        for x, y in line_points(x0, y0, x1, y1):
            self.set(x, y, c)

    def poly(self, pts, c, closed=True):
        ring = pts + ([pts[0]] if closed else [])
        for (a, b), (e, f) in zip(ring, ring[1:]):
            self.line(a, b, e, f, c)

    def ring(self, cx, cy, r, c):
        """The pixels whose centres lie within 0.6 of the circle."""
        for y in range(self.height):
            for x in range(self.width):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.6:
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def triangle(self, a, b, c, colour):
        """The pixels whose centres lie inside the triangle or on its sides."""
        def side(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        for y in range(self.height):
            for x in range(self.width):
                p = (x + 0.5, y + 0.5)
                s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
                if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                    self.set(x, y, colour)

    def rows(self):
        return [b"".join(bytes(p) for p in row) for row in self.px]

    def png_bytes(self):
        return png_bytes(self.width, self.height, self.rows(), self.alpha)

    def png(self, path):
        write_png(path, self.width, self.height, self.rows(), self.alpha)
