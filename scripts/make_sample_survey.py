#!/usr/bin/python3
"""Writes the sample survey Terrivo's run command reads: resources/terrivo/sample-survey.dxf.

A 240 x 160 m hillside in Swiss national coordinates (far from the project
origin, so Automatic placement moves it and sets the Survey Point): spot heights
on a jittered grid with a neighbour's plot cut out of one side, a ridge line
and a ditch as 3D polylines, a road's edges as polylines, and a few benchmarks
as block insertions. Run with /usr/bin/python3 (python3-ezdxf).
"""
import argparse
import math
import os
import random

E0, N0 = 2600000.0, 1200000.0


def height(x, y):
    return round(432.0 + 9.0 * math.sin(x / 45.0) + 6.0 * math.cos(y / 33.0) + 0.035 * x - 0.02 * y, 3)


def main():
    import ezdxf  # here, so that --help answers without it

    random.seed(6)
    doc = ezdxf.new("R2010")
    for name, color in (("TERRAIN_POINTS", 8), ("RIDGES", 1), ("ROAD", 5), ("BENCHMARKS", 2)):
        doc.layers.add(name, color=color)
    block = doc.blocks.new("BM")
    block.add_circle((0, 0), 0.3)
    msp = doc.modelspace()

    # Spot heights every 4 m, jittered, leaving out the neighbour's plot.
    for i in range(61):
        for j in range(41):
            x = i * 4.0 + random.uniform(-0.8, 0.8)
            y = j * 4.0 + random.uniform(-0.8, 0.8)
            if 150.0 < x < 215.0 and y > 95.0:
                continue
            msp.add_point((E0 + round(x, 3), N0 + round(y, 3), height(x, y)), dxfattribs={"layer": "TERRAIN_POINTS"})

    # A ridge along the hill and a ditch below it.
    ridge = [(E0 + 10 + k * 8.0, N0 + 60 + 14 * math.sin(k / 4.0)) for k in range(18)]
    ditch = [(E0 + 20 + k * 7.0, N0 + 20 + 6 * math.cos(k / 3.0)) for k in range(24)]
    for line in (ridge, ditch):
        msp.add_polyline3d([(x, y, height(x - E0, y - N0) + 0.4) for x, y in line], dxfattribs={"layer": "RIDGES"})

    # The road's two edges, 6 m apart, across the site, on the ground: edges
    # cut below it leave thin dips that the shaded preview shows as speckles.
    axis = [(5 + k * 10.0, 120 - k * 2.5) for k in range(15)]
    for offset in (-3.0, 3.0):
        edge = [(x, y + offset) for x, y in axis]
        msp.add_polyline3d([(E0 + x, N0 + y, height(x, y)) for x, y in edge], dxfattribs={"layer": "ROAD"})

    for x, y in ((12.0, 12.0), (228.0, 18.0), (120.0, 150.0)):
        msp.add_blockref("BM", (E0 + x, N0 + y, height(x, y)), dxfattribs={"layer": "BENCHMARKS"})

    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "resources", "terrivo", "sample-survey.dxf")
    doc.saveas(out)


if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    main()
