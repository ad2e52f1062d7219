#!/usr/bin/python3
"""Writes the fixtures of the automatic-level and histogram tests of images with undefined
pixels, and undefined.json with what astropy and numpy compute from them, so the C++ tests
need no Python:

- float images (float32 and float64 with NaN, more than 1000 defined pixels so that zscale
  strides over them, and the float fixtures of ../otherimages): astropy's ZScaleInterval on
  the values as float64 in file row order (it keeps the finite ones), the defined range,
  numpy.percentile (linear) of the defined values in their own type for the central 99.9,
  99.5, 99 and 98 percent, and numpy.histogram of the defined values as float64 in 512 bins;
- integer images with a BLANK card (16- and 32-bit): the same as make_fixtures.py gives
  integer images, over the pixels that are not BLANK.

Run from anywhere: /usr/bin/python3 tests/data/levels/make_undefined_fixtures.py
"""
import json
import os
import sys

import numpy as np
from astropy.io import fits
from astropy.visualization import ZScaleInterval

HERE = os.path.dirname(os.path.abspath(__file__))
OTHER = os.path.join(HERE, "..", "otherimages")
sys.path.insert(0, HERE)
from make_fixtures import CENTRAL, add_stars, central_levels, histogram, rounded, sky  # noqa: E402

BINS = 512


def write(name, data, blank=None):
    hdu = fits.PrimaryHDU(data)
    if blank is not None:
        hdu.header["BLANK"] = blank
    hdu.writeto(os.path.join(HERE, name), overwrite=True)


def make_images():
    rng = np.random.default_rng(20261217)
    # 61 x 53 pixels, a tenth undefined: about 2900 defined pixels, a zscale stride of 2.
    stars = add_stars(rng, sky(rng, 53, 61, 1200.0, 25.0, 0.8), 8, 30000.0, 60000.0)
    stars[rng.uniform(size=stars.shape) < 0.1] = np.nan
    stars[0, :3] = np.nan
    write("sky_float32_nan.fits", stars.astype(np.float32))
    small = sky(rng, 47, 59, 2.0e-4, 3.0e-5, 1.0e-6) - 2.5e-4
    small[rng.uniform(size=small.shape) < 0.3] = np.nan
    write("sky_float64_nan.fits", small.astype(np.float64))
    # BLANK pixels among an ordinary sky, the BLANK value the smallest (16-bit) or
    # beyond every other value at the top of the range (32-bit, wide enough for bins of
    # several values).
    sky16 = np.round(add_stars(rng, sky(rng, 41, 37, 900, 20, 0.5), 5, 20000, 32000)).astype(np.int16)
    sky16[rng.uniform(size=sky16.shape) < 0.15] = -32768
    write("blank_int16.fits", sky16, blank=-32768)
    sky32 = np.round(add_stars(rng, sky(rng, 43, 39, -40000, 900, 3), 5, 3.0e8, 1.0e9)).astype(np.int32)
    sky32[rng.uniform(size=sky32.shape) < 0.2] = 2**31 - 1
    write("blank_int32.fits", sky32, blank=2**31 - 1)


def float_description(values):
    """values: the image in its own type, file row 1 first, NaN undefined."""
    wide = values.astype(np.float64)
    zmin, zmax = ZScaleInterval().get_limits(wide)
    defined = values[~np.isnan(values)]
    levels = {"minmax": [float(defined.min()), float(defined.max())]}
    for name, tail in CENTRAL.items():
        levels[name] = [float(np.percentile(defined, float(percent))) for percent in (tail, 100 - tail)]
    counts, edges = np.histogram(defined.astype(np.float64), bins=BINS)
    return {
        "width": values.shape[1],
        "height": values.shape[0],
        "defined": int(defined.size),
        "zscale": [float(zmin), float(zmax)],
        "levels": levels,
        "histogram": {"first": float(edges[0]), "last": float(edges[-1]), "counts": counts.tolist()},
    }


def blank_description(path):
    with fits.open(path, do_not_scale_image_data=True) as hdul:
        stored = hdul[0].data.astype(np.int64)
        blank = hdul[0].header["BLANK"]
    defined = stored[stored != blank]
    with_nan = np.where(stored == blank, np.nan, stored.astype(np.float64))
    zmin, zmax = ZScaleInterval().get_limits(with_nan)
    return {
        "width": stored.shape[1],
        "height": stored.shape[0],
        "defined": int(defined.size),
        "zscale": [float(zmin), float(zmax)],
        "zscale_levels": [rounded(zmin), rounded(zmax)],
        "levels": central_levels(defined),
        "histogram": histogram(defined),
    }


def main():
    make_images()
    floats = {}
    for name in ("sky_float32_nan.fits", "sky_float64_nan.fits"):
        floats[name] = float_description(fits.getdata(os.path.join(HERE, name)))
    for name in ("float32_nan.fits", "float64_nan.fits"):
        floats["../otherimages/" + name] = float_description(fits.getdata(os.path.join(OTHER, name)))
    blanks = {name: blank_description(os.path.join(HERE, name)) for name in ("blank_int16.fits", "blank_int32.fits")}
    blanks["../otherimages/blank_primary.fits"] = blank_description(os.path.join(OTHER, "blank_primary.fits"))
    with open(os.path.join(HERE, "undefined.json"), "w") as f:
        json.dump({"floats": floats, "blanks": blanks}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
