#!/usr/bin/python3
"""Writes a large topographic survey as a text DXF with ezdxf.

The survey is a grid of spot heights on a gentle hill around UTM-like
coordinates: 70 % POINT entities, 10 % INSERTs of a tree symbol and 20 % of
the points as break lines of ten vertices (LWPOLYLINE in R2000, 3D POLYLINE
with VERTEX records in R12), spread over twenty layers.

With --grid the survey is instead a plain square grid of POINT entities on one
layer, as grid surveys exported from terrain models come.

usage: make_survey.py OUT.dxf --points N [--version R12|R2000] [--grid] [--crlf-copy OUT2.dxf]
"""
import argparse
import math
import random

import ezdxf

LAYERS = 20
BREAK_VERTICES = 10


def height(dx, dy):
    return 120.0 + 15.0 * math.sin(dx / 180.0) * math.cos(dy / 230.0) + 0.002 * (dx - dy)


def build(points, version):
    doc = ezdxf.new(version)
    for i in range(LAYERS):
        doc.layers.add("SURVEY_%02d" % i, color=(i % 254) + 1)
    tree = doc.blocks.new(name="TREE")
    tree.add_circle((0, 0), radius=1.0)
    msp = doc.modelspace()
    rnd = random.Random(20261217)
    side = max(1, int(math.sqrt(points)))
    n_break = (points // 5) // BREAK_VERTICES * BREAK_VERTICES
    n_insert = points // 10
    n_point = points - n_break - n_insert
    x0, y0 = 650000.0, 5200000.0

    def spot(i):
        # Measured to the millimetre, as survey instruments record them.
        dx = (i % side) * 0.7 + rnd.random() * 0.2
        dy = (i // side) * 0.7 + rnd.random() * 0.2
        return round(x0 + dx, 3), round(y0 + dy, 3), round(height(dx, dy), 3)

    for i in range(n_point):
        msp.add_point(spot(i), dxfattribs={"layer": "SURVEY_%02d" % (i % LAYERS)})
    for i in range(n_insert):
        x, y, z = spot(i * 7)
        msp.add_blockref("TREE", (x, y, z), dxfattribs={"layer": "SURVEY_%02d" % (i % LAYERS)})
    for line in range(n_break // BREAK_VERTICES):
        layer = {"layer": "SURVEY_%02d" % (line % LAYERS)}
        vertices = [spot(line * 31 + k) for k in range(BREAK_VERTICES)]
        if version == "R12":
            msp.add_polyline3d(vertices, dxfattribs=layer)
        else:
            msp.add_lwpolyline([(x, y) for x, y, _ in vertices],
                               dxfattribs=dict(layer, elevation=vertices[0][2]))
    return doc


def build_grid(points, version):
    doc = ezdxf.new(version)
    doc.layers.add("GRID", color=3)
    msp = doc.modelspace()
    side = max(1, int(math.sqrt(points)))
    for i in range(points):
        dx = (i % side) * 2.0
        dy = (i // side) * 2.0
        msp.add_point((650000.0 + dx, 5200000.0 + dy, round(height(dx, dy), 2)),
                      dxfattribs={"layer": "GRID"})
    return doc


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--points", type=int, required=True)
    parser.add_argument("--version", default="R2000", choices=["R12", "R2000"])
    parser.add_argument("--grid", action="store_true")
    parser.add_argument("--crlf-copy")
    args = parser.parse_args()
    (build_grid if args.grid else build)(args.points, args.version).saveas(args.out)
    if args.crlf_copy:
        with open(args.out, "rb") as src:
            data = src.read()
        with open(args.crlf_copy, "wb") as dst:
            dst.write(data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))


if __name__ == "__main__":
    main()
