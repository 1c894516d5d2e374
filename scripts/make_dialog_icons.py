#!/usr/bin/env python3
"""Writes the icons of Terrivo's import dialog into resources/icons.

Each icon is drawn with a few strokes and fills on a 4x finer grid and
averaged down to 32 x 32 RGBA, in mid-tone colours that read on the light and
the dark appearance alike. Plain Python: no imaging library needed.

OUT_FOLDER defaults to resources/icons.
"""
import argparse
import math
import os
import struct
import zlib

SIZE = 32
SCALE = 4
N = SIZE * SCALE

BLUE = (0x3D, 0x7D, 0xE0)
GREY = (0x8A, 0x8A, 0x8A)
GREEN = (0x2E, 0xA0, 0x5A)
ORANGE = (0xE0, 0x80, 0x30)
RED = (0xD6, 0x3A, 0x27)
WHITE = (0xFF, 0xFF, 0xFF)
BROWN = (0xA0, 0x6A, 0x3A)


class Canvas:
    def __init__(self):
        self.px = [[None] * N for _ in range(N)]

    def put(self, x, y, colour):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = colour

    # Shapes take icon coordinates (0..32).
    def disc(self, cx, cy, r, colour):
        for y in range(N):
            for x in range(N):
                if math.hypot((x + 0.5) / SCALE - cx, (y + 0.5) / SCALE - cy) <= r:
                    self.put(x, y, colour)

    def ring(self, cx, cy, r, width, colour):
        for y in range(N):
            for x in range(N):
                d = math.hypot((x + 0.5) / SCALE - cx, (y + 0.5) / SCALE - cy)
                if abs(d - r) <= width / 2:
                    self.put(x, y, colour)

    def line(self, x1, y1, x2, y2, width, colour):
        dx, dy = x2 - x1, y2 - y1
        length2 = dx * dx + dy * dy
        for y in range(N):
            for x in range(N):
                px, py = (x + 0.5) / SCALE, (y + 0.5) / SCALE
                t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / length2))
                if math.hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= width / 2:
                    self.put(x, y, colour)

    def path(self, points, width, colour):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], width, colour)

    def rect(self, x1, y1, x2, y2, colour):
        for y in range(int(y1 * SCALE), int(y2 * SCALE)):
            for x in range(int(x1 * SCALE), int(x2 * SCALE)):
                self.put(x, y, colour)

    def frame(self, x1, y1, x2, y2, width, colour):
        self.path([(x1, y1), (x2, y1), (x2, y2), (x1, y2), (x1, y1)], width, colour)

    def polygon(self, points, colour):
        for y in range(N):
            py = (y + 0.5) / SCALE
            for x in range(N):
                px = (x + 0.5) / SCALE
                inside = False
                for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                    if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                        inside = not inside
                if inside:
                    self.put(x, y, colour)

    def png(self):
        rows = []
        for y in range(SIZE):
            row = bytearray([0])
            for x in range(SIZE):
                r = g = b = a = 0
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        c = self.px[y * SCALE + sy][x * SCALE + sx]
                        if c is not None:
                            r += c[0]
                            g += c[1]
                            b += c[2]
                            a += 1
                if a:
                    row += bytes([r // a, g // a, b // a, 255 * a // (SCALE * SCALE)])
                else:
                    row += bytes(4)
            rows.append(bytes(row))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
                + chunk(b"IEND", b""))


def magnifier(c, sign):
    c.ring(13, 13, 8, 2.6, BLUE)
    c.line(19, 19, 27, 27, 3.4, BLUE)
    c.line(9, 13, 17, 13, 2.4, BLUE)
    if sign == "+":
        c.line(13, 9, 13, 17, 2.4, BLUE)


def turn(c, left):
    points = [(16 + 9 * math.cos(math.radians(a)), 17 + 9 * math.sin(math.radians(a))) for a in range(200, 341, 10)]
    if not left:
        points = [(32 - x, y) for x, y in points]
    c.path(points, 2.8, BLUE)
    tip = points[0]
    c.polygon([(tip[0] - 5, tip[1] - 1), (tip[0] + 4, tip[1] - 1), (tip[0], tip[1] + 6)], BLUE)


def icons():
    def guide(c):
        c.ring(16, 16, 12, 2.6, BLUE)
        c.path([(11.5, 12.5), (12.5, 9.5), (16, 8.5), (19.5, 9.5), (20.5, 12.5), (16, 16), (16, 19)], 2.8, BLUE)
        c.disc(16, 23.5, 1.9, BLUE)

    def folder(c):
        c.polygon([(3, 9), (12, 9), (15, 12), (29, 12), (29, 26), (3, 26)], BLUE)
        c.rect(5, 15, 27, 24, WHITE)

    def document(c):
        c.polygon([(7, 3), (20, 3), (26, 9), (26, 29), (7, 29)], GREY)
        c.polygon([(9, 5), (19, 5), (24, 10), (24, 27), (9, 27)], WHITE)
        for y in (14, 18, 22):
            c.line(12, y, 21, y, 1.6, GREY)

    def clock(c):
        c.ring(16, 16, 11, 2.6, GREY)
        c.path([(16, 9), (16, 16), (21, 19)], 2.6, GREY)

    def points(c):
        for x, y in ((8, 9), (22, 7), (15, 17), (7, 24), (24, 24)):
            c.disc(x, y, 3, BLUE)

    def lines(c):
        c.line(5, 26, 27, 6, 3, BLUE)
        c.disc(5, 26, 3.2, BLUE)
        c.disc(27, 6, 3.2, BLUE)

    def polylines(c):
        c.path([(4, 24), (11, 10), (18, 20), (27, 7)], 2.8, BLUE)
        for x, y in ((4, 24), (11, 10), (18, 20), (27, 7)):
            c.disc(x, y, 2.6, BLUE)

    def symbols(c):
        c.ring(16, 16, 9, 2.4, BLUE)
        c.line(16, 3, 16, 29, 2.2, BLUE)
        c.line(3, 16, 29, 16, 2.2, BLUE)

    def ticked(c):
        c.rect(5, 5, 27, 27, BLUE)
        c.path([(9.5, 16.5), (14, 21), (22.5, 11)], 3.2, WHITE)

    def unticked(c):
        c.frame(6, 6, 26, 26, 2.2, GREY)

    def partly(c):
        c.rect(5, 5, 27, 27, BLUE)
        c.line(10, 16, 22, 16, 3.2, WHITE)

    def ridge(colour):
        def draw(c):
            c.polygon([(3, 26), (12, 10), (17, 17), (21, 12), (29, 26)], colour)
            c.path([(3, 26), (12, 10), (17, 17), (21, 12), (29, 26)], 1.6, colour)
        return draw

    def automatic(c):
        c.ring(16, 16, 11, 2.6, BLUE)
        c.polygon([(16, 8), (19, 16), (16, 24), (13, 16)], BLUE)

    def offset(c):
        c.line(6, 26, 24, 8, 2.8, BLUE)
        c.polygon([(27, 5), (26, 15), (17, 6)], BLUE)
        c.disc(6, 26, 3, BLUE)

    def survey_point(c):
        c.ring(16, 16, 10, 2.4, BLUE)
        c.disc(16, 16, 3.6, BLUE)
        for a, b in (((16, 2), (16, 8)), ((16, 24), (16, 30)), ((2, 16), (8, 16)), ((24, 16), (30, 16))):
            c.line(a[0], a[1], b[0], b[1], 2.2, BLUE)

    def pick(c):
        c.ring(16, 16, 8, 2.2, ORANGE)
        for a, b in (((16, 2), (16, 11)), ((16, 21), (16, 30)), ((2, 16), (11, 16)), ((21, 16), (30, 16))):
            c.line(a[0], a[1], b[0], b[1], 2.2, ORANGE)

    def warning(c):
        c.disc(16, 16, 14, RED)
        c.line(16, 8, 16, 18, 3.4, WHITE)
        c.disc(16, 23.5, 2.2, WHITE)

    def info(c):
        c.disc(16, 16, 14, BLUE)
        c.line(16, 14, 16, 24, 3.4, WHITE)
        c.disc(16, 8.5, 2.2, WHITE)

    def whole(c):
        for (x, y, dx, dy) in ((4, 4, 1, 1), (28, 4, -1, 1), (4, 28, 1, -1), (28, 28, -1, -1)):
            c.path([(x + 8 * dx, y), (x, y), (x, y + 8 * dy)], 2.8, BLUE)
        c.rect(11, 11, 21, 21, BLUE)

    return {
        31101: guide, 31140: folder, 31141: document, 31142: clock,
        31143: points, 31144: lines, 31145: polylines, 31146: symbols,
        31150: ticked, 31151: unticked, 31152: partly, 31153: ridge(BROWN), 31154: ridge(GREY),
        31160: automatic, 31161: offset, 31162: survey_point, 31163: pick, 31164: warning, 31165: info,
        31173: lambda c: magnifier(c, "-"), 31174: lambda c: magnifier(c, "+"), 31175: whole,
        31176: lambda c: turn(c, True), 31177: lambda c: turn(c, False),
    }


def main(table=None, description=__doc__):
    """Writes the icons of `table` (default: this script's) as <id>.png into
    the folder the command line names."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", metavar="OUT_FOLDER",
                        default=os.path.join(os.path.dirname(__file__), "..", "resources", "icons"))
    folder = parser.parse_args().folder
    if not os.path.isdir(folder):
        parser.error("the folder %s does not exist" % folder)
    for number, draw in (table or icons()).items():
        c = Canvas()
        draw(c)
        with open(os.path.join(folder, "%d.png" % number), "wb") as out:
            out.write(c.png())


if __name__ == "__main__":
    main()
