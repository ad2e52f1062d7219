#!/usr/bin/python3
"""make_float_sky.py WIDTH HEIGHT OUT.fits: a float32 FITS image (BITPIX -32) of sky
background with noise and a few undefined (NaN) pixels, written a band of rows at a time
so that images of several GiB need little memory. Input of float_viewer_memory.sh and of
view_bench on a float image."""
import sys

import numpy as np


def card(text):
    return text.ljust(80)[:80].encode("ascii")


def main():
    width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    cards = ["SIMPLE  =                    T", "BITPIX  =                  -32", "NAXIS   =                    2",
             f"NAXIS1  = {width:20d}", f"NAXIS2  = {height:20d}", "END"]
    header = b"".join(card(c) for c in cards)
    header += b" " * (-len(header) % 2880)
    rng = np.random.default_rng(5)
    band = max(1, (1 << 24) // width)
    written = 0
    with open(out, "wb") as f:
        f.write(header)
        for top in range(0, height, band):
            rows = min(band, height - top)
            sky = rng.normal(1000.0, 30.0, (rows, width)).astype(">f4")
            sky.flat[rng.integers(0, sky.size, max(1, sky.size // 100000))] = np.nan
            f.write(sky.tobytes())
            written += sky.nbytes
        f.write(b"\0" * (-written % 2880))


if __name__ == "__main__":
    main()
