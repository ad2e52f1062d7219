#!/usr/bin/python3
"""Writes FILE.json beside each real FITS file here with what astropy reads from it, in the
form of ../otherimages (see its make_fixtures.py and README.md), with two differences for files
of any size and origin: a plane of more than 2048 pixels gives a 7 × 7 grid of "samples" (FITS
x, y from 1, y from the first file row) with "defined_count" and "defined_sum" in place of every
value, sky positions are at (1, 1), a point inside and (NAXIS1, NAXIS2), and astropy's warnings
about non-standard headers are let pass (they make a file broken only among the made fixtures).

Run from anywhere: /usr/bin/python3 tests/data/realfiles/make_expected.py
"""
import importlib.util
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FITS_NAMES = (".fits", ".fit", ".fits.gz", ".fit.gz")


def fixture_module():
    location = importlib.util.spec_from_file_location("make_fixtures",
                                      os.path.join(HERE, "..", "otherimages", "make_fixtures.py"))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def main():
    fixtures = fixture_module()
    for name in sorted(n for n in os.listdir(HERE) if n.endswith(FITS_NAMES)):
        table = fixtures.describe_apart(os.path.join(HERE, name), "lenient", "sampled", "generic-sky")
        with open(os.path.join(HERE, name + ".json"), "w") as f:
            json.dump(table, f, indent=1, sort_keys=True)
            f.write("\n")


if __name__ == "__main__":
    main()
