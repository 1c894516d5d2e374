#!/usr/bin/python3
"""Writes the small surveys the import dialog's tests open, with ezdxf.

Each file shows the dialog one situation: a hillside with ridge lines, roads,
benchmarks and a flat layer; a survey with no heights at all; one with no
usable entities; three points on one line; a survey 340 km out in X; one far
enough off its offsets that Swap X/Y is the likely fault; one at a single
height; one of symbols only; one with a flat layer beside a measured one; and
an R12 file whose layer names are Windows code page 1252 bytes.

usage: make_dialog_surveys.py OUT_FOLDER   (run with /usr/bin/python3)
"""
import math
import os
import sys

import ezdxf


def save(doc, folder, name):
    doc.saveas(os.path.join(folder, name))


def hill(folder):
    doc = ezdxf.new("R2010")
    for name, color in (("TERRAIN", 3), ("RIDGE", 1), ("ROAD", 5), ("BENCH", 2), ("FLAT", 8), ("ZAUN", 30)):
        doc.layers.add(name, color=color)
    doc.blocks.new("BM").add_circle((0, 0), 0.3)
    msp = doc.modelspace()
    x0, y0 = 2600000.0, 1200000.0

    def z(x, y):
        return round(430.0 + 4.0 * math.sin(x / 20.0) + 3.0 * math.cos(y / 15.0), 3)

    for i in range(8):
        for j in range(6):
            x, y = 10.0 * i + (j % 2) * 1.5, 10.0 * j + (i % 3) * 0.7
            msp.add_point((x0 + x, y0 + y, z(x, y)), dxfattribs={"layer": "TERRAIN"})
    msp.add_polyline3d([(x0 + 5, y0 + 5, z(5, 5)), (x0 + 35, y0 + 25, z(35, 25)), (x0 + 65, y0 + 45, z(65, 45))],
                       dxfattribs={"layer": "RIDGE"})
    msp.add_line((x0 + 2, y0 + 48, z(2, 48)), (x0 + 68, y0 + 48, z(68, 48)), dxfattribs={"layer": "ROAD"})
    msp.add_lwpolyline([(x0 + 2, y0 + 52), (x0 + 68, y0 + 52)], dxfattribs={"layer": "ROAD", "elevation": 431.0})
    for x, y in ((15, 25), (45, 35)):
        msp.add_blockref("BM", (x0 + x, y0 + y, z(x, y)), dxfattribs={"layer": "BENCH"})
    for x, y in ((30, 3), (31, 4)):
        msp.add_point((x0 + x, y0 + y, 0.0), dxfattribs={"layer": "FLAT"})
    msp.add_line((x0 + 1, y0 + 1, 430.0), (x0 + 1, y0 + 55, 430.0), dxfattribs={"layer": "ZAUN"})
    save(doc, folder, "hill.dxf")


def flat(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for i, (x, y) in enumerate(((0, 0), (20, 0), (20, 15), (0, 15), (10, 7))):
        msp.add_point((x, y, 0.0), dxfattribs={"layer": "PLAN"})
    msp.add_line((0, 0, 0), (20, 15, 0), dxfattribs={"layer": "PLAN"})
    save(doc, folder, "flat.dxf")


def no_entities(folder):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((5, 5), 2.0, dxfattribs={"layer": "TREES"})
    doc.modelspace().add_text("Survey", dxfattribs={"layer": "TEXT"})
    save(doc, folder, "circles-only.dxf")


def collinear(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for k, name in enumerate(("P1", "P2", "P3")):
        msp.add_point((100.0 + 10 * k, 200.0 + 5 * k, 50.0 + k), dxfattribs={"layer": name})
    save(doc, folder, "in-line.dxf")


def far(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for x, y, z in ((340000.0, 52000.0, 12.0), (340030.0, 52000.0, 13.0), (340030.0, 52025.0, 14.5),
                    (340000.0, 52025.0, 12.5)):
        msp.add_point((x, y, z), dxfattribs={"layer": "PTS"})
    save(doc, folder, "far-east.dxf")


def swapped(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for x, y, z in ((5000.0, 1000.0, 3.0), (5040.0, 1000.0, 4.0), (5040.0, 1030.0, 5.0), (5000.0, 1030.0, 3.5)):
        msp.add_point((x, y, z), dxfattribs={"layer": "PTS"})
    save(doc, folder, "swapped.dxf")


def level(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for x, y in ((0, 0), (30, 0), (30, 20), (0, 20), (12, 9)):
        msp.add_point((x, y, 12.5), dxfattribs={"layer": "FLOOR"})
    save(doc, folder, "level.dxf")


def symbols(folder):
    doc = ezdxf.new("R2010")
    doc.blocks.new("CROSS").add_line((-0.5, 0), (0.5, 0))
    msp = doc.modelspace()
    for x, y, z in ((0, 0, 5.0), (25, 0, 6.0), (25, 20, 7.5), (0, 20, 5.5), (12, 11, 6.2)):
        msp.add_blockref("CROSS", (x, y, z), dxfattribs={"layer": "SPOTS"})
    msp.add_line((0, 0, 0), (25, 20, 0), dxfattribs={"layer": "OUTLINE"})
    save(doc, folder, "symbols-only.dxf")


def mixed(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for x, y, z in ((0, 0, 8.0), (30, 0, 9.0), (30, 20, 9.5), (0, 20, 8.5)):
        msp.add_point((x, y, z), dxfattribs={"layer": "HIGH"})
    for x, y in ((5, 5), (15, 6), (25, 14)):
        msp.add_point((x, y, 0.0), dxfattribs={"layer": "FLAT"})
    save(doc, folder, "flat-beside-high.dxf")


def code_page(folder):
    doc = ezdxf.new("R12")
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    msp = doc.modelspace()
    for name in ("CÔTE", "BORNE"):
        doc.layers.add(name)
    for x, y, z in ((0, 0, 1.0), (10, 0, 1.5), (10, 10, 2.0), (0, 10, 1.2)):
        msp.add_point((x, y, z), dxfattribs={"layer": "CÔTE"})
    msp.add_point((5, 5, 1.4), dxfattribs={"layer": "BORNE"})
    doc.saveas(os.path.join(folder, "code-page-1252.dxf"), encoding="cp1252")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for make in (hill, flat, no_entities, collinear, far, swapped, level, symbols, mixed, code_page):
        make(folder)


if __name__ == "__main__":
    main()
