#!/usr/bin/python3
"""Writes the colour tables shipped with the viewer, in the colour-table file format
ReadColorTable reads: the first line "KESTROVAN COLORTABLE", a free second line (here:
where the colours come from), then 256 lines "red,green,blue" (0 to 255), entry 0 first.

Each table is matplotlib's colour map of the same kind sampled at its 256 entries, as
Debian's python3-matplotlib (3.6) ships it:

  heat.pal     matplotlib "hot": black, red, yellow, white (segment data of matplotlib's
               _cm.py; matplotlib licence, BSD-compatible, based on the PSF licence)
  cool.pal     matplotlib "cool": cyan to magenta (same source and licence)
  rainbow.pal  matplotlib "rainbow": gnuplot's palette functions 33, 13 and 10 for red,
               green and blue (same source and licence)
  viridis.pal  matplotlib "viridis", the perceptually uniform map by Stéfan van der Walt,
               Nathaniel Smith and Eric Firing, released into the public domain (CC0)

Run from anywhere: /usr/bin/python3 display/colortables/make_colortables.py
(needs python3-matplotlib).
"""
import os

import matplotlib
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = {
    "heat.pal": "hot",
    "cool.pal": "cool",
    "rainbow.pal": "rainbow",
    "viridis.pal": "viridis",
}


def colours(name):
    colour_map = matplotlib.colormaps[name].resampled(256)
    return np.round(colour_map(np.arange(256))[:, :3] * 255).astype(int)


def main():
    for file_name, map_name in TABLES.items():
        lines = ["KESTROVAN COLORTABLE",
                 "matplotlib %s colour map %s, 256 entries" % (matplotlib.__version__, map_name)]
        lines += ["%d,%d,%d" % tuple(rgb) for rgb in colours(map_name)]
        with open(os.path.join(HERE, file_name), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
