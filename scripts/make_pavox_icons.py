#!/usr/bin/env python3
"""Writes the icons of Pavox's page and dialogs into resources/icons.

Drawn with the canvas of make_dialog_icons.py (a few strokes and fills,
averaged down to 32 x 32 RGBA). Plain Python: no imaging library needed.

OUT_FOLDER defaults to resources/icons.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_dialog_icons  # noqa: E402
from make_dialog_icons import BLUE, GREEN, GREY, ORANGE, RED, WHITE  # noqa: E402

TEAL = (0x1E, 0x9A, 0x8A)


def sheet(c, colour=GREEN):
    c.frame(6, 5, 26, 27, 2, colour)
    for y in (11, 16, 21):
        c.line(7, y, 25, y, 1.4, colour)
    c.line(13, 6, 13, 26, 1.4, colour)


def document(c, colour=BLUE):
    c.polygon([(8, 4), (20, 4), (25, 9), (25, 28), (8, 28)], colour)
    c.polygon([(20, 4), (25, 9), (20, 9)], WHITE)
    for y in (14, 18, 22):
        c.line(11, y, 22, y, 1.4, WHITE)


def folder(c, colour=ORANGE):
    c.polygon([(4, 9), (12, 9), (14, 12), (28, 12), (28, 26), (4, 26)], colour)


def check(c, colour, width=3):
    c.path([(9, 17), (14, 22), (24, 10)], width, colour)


def tick_box(c, state):
    colour = GREY if state == "disabled" else BLUE
    if state in ("ticked", "partly"):
        c.rect(6, 6, 26, 26, colour)
        if state == "ticked":
            check(c, WHITE)
        else:
            c.line(10, 16, 22, 16, 3, WHITE)
    else:
        c.frame(6, 6, 26, 26, 2, colour)


def arrows(c):
    c.path([(8, 13), (16, 7), (24, 13)], 2.6, TEAL)
    c.line(16, 8, 16, 20, 2.6, TEAL)
    c.path([(8, 21), (16, 27), (24, 21)], 2.6, TEAL)


def resync(c):
    c.ring(16, 16, 9, 2.6, TEAL)
    c.polygon([(22, 4), (28, 9), (21, 11)], TEAL)
    c.polygon([(10, 28), (4, 23), (11, 21)], TEAL)


def help_mark(c):
    c.ring(16, 16, 11, 2.4, GREY)
    c.path([(12, 12), (13, 9), (16, 8), (19, 9), (20, 12), (16, 16), (16, 19)], 2.4, GREY)
    c.disc(16, 23, 1.6, GREY)


def project(c, colour):
    c.polygon([(6, 15), (16, 6), (26, 15)], colour)
    c.rect(9, 15, 23, 26, colour)


def plus(c, colour=GREEN):
    c.disc(23, 23, 7, colour)
    c.line(19, 23, 27, 23, 2.2, WHITE)
    c.line(23, 19, 23, 27, 2.2, WHITE)


def minus(c, colour=RED):
    c.disc(23, 23, 7, colour)
    c.line(19, 23, 27, 23, 2.2, WHITE)


def status_dot(colour):
    def draw(c):
        c.disc(16, 16, 10, colour)
    return draw


def icons():
    return {
        29100: lambda c: (sheet(c, TEAL), document(c, BLUE)) and None,
        29101: arrows,
        29102: document,
        29103: resync,
        29104: lambda c: (c.ring(13, 13, 7, 2.6, GREY), c.line(18, 18, 26, 26, 3, GREY)) and None,
        29105: lambda c: (document(c, BLUE), plus(c)) and None,
        29106: lambda c: (document(c, GREY), minus(c)) and None,
        29107: lambda c: project(c, BLUE),
        29108: lambda c: (tick_box(c, "ticked")) and None,
        29109: help_mark,
        29120: sheet,
        29121: lambda c: document(c, BLUE),
        29122: lambda c: (document(c, GREEN)) and None,
        29123: folder,
        29124: lambda c: (c.frame(9, 4, 23, 28, 2, GREEN), c.rect(12, 7, 20, 25, GREEN)) and None,
        29130: lambda c: tick_box(c, "ticked"),
        29131: lambda c: tick_box(c, "partly"),
        29132: lambda c: tick_box(c, "empty"),
        29133: lambda c: tick_box(c, "disabled"),
        29140: lambda c: (c.disc(16, 16, 11, GREEN), check(c, WHITE)) and None,
        29141: lambda c: (c.ring(16, 16, 10, 2.4, ORANGE), c.line(16, 10, 16, 18, 2.6, ORANGE),
                          c.disc(16, 22.5, 1.6, ORANGE)) and None,
        29142: lambda c: (c.ring(16, 16, 10, 2.4, GREY), c.line(9, 23, 23, 9, 2.4, GREY)) and None,
        29143: lambda c: (c.polygon([(8, 4), (20, 4), (25, 9), (25, 28), (8, 28)], BLUE),
                          c.frame(13, 14, 20, 22, 2, WHITE), c.path([(14, 14), (14, 11), (19, 11), (19, 14)], 2, WHITE)) and None,
        29144: lambda c: (c.disc(11, 18, 6, BLUE), c.disc(19, 14, 8, BLUE), c.disc(24, 19, 5, BLUE),
                          c.rect(11, 18, 24, 24, BLUE)) and None,
        29145: lambda c: (c.disc(16, 16, 11, RED), c.line(11, 11, 21, 21, 2.8, WHITE),
                          c.line(21, 11, 11, 21, 2.8, WHITE)) and None,
        29150: lambda c: project(c, WHITE),
        29151: lambda c: project(c, GREY),
    }


if __name__ == "__main__":
    make_dialog_icons.main(icons(), __doc__)
