#!/usr/bin/python3
"""make_sky.py WIDTH HEIGHT OUT.fits: a 16-bit FITS image (BZERO 32768) of sky background
with noise and stars, written a band of rows at a time so that images of several GiB need
little memory. Inputs for view_bench and for trying the viewer by hand."""
import sys

import numpy as np


def card(text):
    return text.ljust(80)[:80].encode("ascii")


def main():
    width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    cards = [
        "SIMPLE  =                    T",
        "BITPIX  =                   16",
        "NAXIS   =                    2",
        f"NAXIS1  = {width:20d}",
        f"NAXIS2  = {height:20d}",
        "BZERO   =                32768",
        "BSCALE  =                    1",
        "END",
    ]
    header = b"".join(card(c) for c in cards)
    header += b" " * (-len(header) % 2880)
    rng = np.random.default_rng(7)
    stars = int(width * height / 20000)
    star_x = rng.uniform(0, width, stars)
    star_y = rng.uniform(0, height, stars)
    star_peak = rng.uniform(300, 50000, stars)
    band = 512
    written = 0
    with open(out, "wb") as f:
        f.write(header)
        for top in range(0, height, band):
            rows = min(band, height - top)
            sky = rng.normal(1000, 30, (rows, width))
            inside = (star_y >= top - 6) & (star_y < top + rows + 6)
            for x, y, peak in zip(star_x[inside], star_y[inside], star_peak[inside]):
                x0, x1 = max(int(x) - 6, 0), min(int(x) + 7, width)
                y0, y1 = max(int(y) - 6, top), min(int(y) + 7, top + rows)
                if x0 >= x1 or y0 >= y1:
                    continue
                ys, xs = np.mgrid[y0:y1, x0:x1]
                sky[y0 - top:y1 - top, x0:x1] += peak * np.exp(-((xs - x) ** 2 + (ys - y) ** 2) / 4.5)
            stored = (np.clip(sky, 0, 65535).astype(np.int32) - 32768).astype(">i2")
            f.write(stored.tobytes())
            written += stored.nbytes
        f.write(b"\0" * (-written % 2880))


if __name__ == "__main__":
    main()
