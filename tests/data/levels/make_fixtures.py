#!/usr/bin/python3
"""Writes the FITS fixtures of the automatic-level and stretch tests with astropy, and
expected.json with what astropy and numpy compute from them, so the C++ tests need no
Python:

- "images": per FITS file (these and the real images of ../fits/real), its pixel values in
  the units the display reads them in (8-bit unsigned, 16-bit unsigned with BZERO 32768
  and signed otherwise, 32-bit signed; BZERO applied as the reader applies it), then astropy's ZScaleInterval on them
  in file row order, numpy.percentile (linear) for Min/Max and the central 99.9, 99.5, 99
  and 98 percent, a power-of-two histogram of at most 512 bins, and the indices astropy's
  SqrtStretch, LogStretch(a=1000) and AsinhStretch(a=0.1) give sample values between the
  central 99.5 percent levels, for top indices 255 and 127.
- "zscale_cases": sample sets made by a small generator both sides share (see
  generated_samples), with ZScaleInterval's unrounded limits.

Run from anywhere: /usr/bin/python3 tests/data/levels/make_fixtures.py
"""
import json
import os
from fractions import Fraction

import numpy as np
from astropy.io import fits
from astropy.visualization import AsinhStretch, LogStretch, SqrtStretch, ZScaleInterval

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "fits", "real")
CENTRAL = {"99.9": Fraction(5, 100), "99.5": Fraction(25, 100), "99": Fraction(1, 2), "98": Fraction(1)}
STRETCHES = {"sqrt": SqrtStretch(), "log": LogStretch(a=1000), "asinh": AsinhStretch(a=0.1)}
MOST_BINS = 512
MOST_STRETCH_VALUES = 160


def write(name, data, **scaling):
    hdu = fits.PrimaryHDU(data)
    if scaling:
        hdu.scale(**scaling)
    hdu.writeto(os.path.join(HERE, name), overwrite=True)


def sky(rng, height, width, background, noise, gradient):
    rows, cols = np.mgrid[0:height, 0:width]
    return background + gradient * (rows + 0.5 * cols) + rng.normal(0, noise, (height, width))


def add_stars(rng, image, count, peak, saturate_at):
    height, width = image.shape
    rows, cols = np.mgrid[0:height, 0:width]
    for _ in range(count):
        r, c = rng.uniform(0, height), rng.uniform(0, width)
        sigma = rng.uniform(0.8, 2.5)
        image += rng.uniform(0.05, 1.0) * peak * np.exp(-((rows - r) ** 2 + (cols - c) ** 2) / (2 * sigma**2))
    return np.minimum(image, saturate_at)


def make_images():
    rng = np.random.default_rng(20240611)
    # Saturated stars on a sky with a gradient: unsigned 16-bit, stored with BZERO 32768.
    # 211 x 149 pixels make a sampling stride of 31 and more than 1000 samples.
    stars = add_stars(rng, sky(rng, 149, 211, 1200, 25, 0.8), 40, 90000, 65535)
    write("stars_uint16.fits", np.round(stars).astype(np.uint16))
    # The same kind of sky as 8-bit data, saturating at 255.
    sky8 = add_stars(rng, sky(rng, 60, 97, 40, 4, 0.1), 12, 600, 255)
    write("sky_uint8.fits", np.clip(np.round(sky8), 0, 255).astype(np.uint8))
    # A flat field: a level with a little noise and vignetting, signed 16-bit.
    rows, cols = np.mgrid[0:48, 0:64]
    vignetting = 1 - 0.08 * (((rows - 24) / 24) ** 2 + ((cols - 32) / 32) ** 2)
    flat = 20000 * vignetting + rng.normal(0, 3, (48, 64))
    write("flat_int16.fits", np.round(flat).astype(np.int16))
    # Signed 16-bit values below, at and above zero: read as signed, -5 stays -5.
    write("negative_int16.fits", np.round(sky(rng, 20, 30, -40, 30, 0.5)).astype(np.int16))
    # Negative 32-bit values with bright and deep outliers.
    deep = sky(rng, 64, 80, -50000, 800, 3.0)
    deep[rng.uniform(size=deep.shape) < 0.01] = -2.0e9
    write("negative_int32.fits", np.round(add_stars(rng, deep, 6, 3.0e6, 2.0e9)).astype(np.int32))
    # The ends of the 32-bit range among ordinary values.
    extremes = np.round(sky(rng, 16, 16, 1000, 50, 0)).astype(np.int64)
    extremes[rng.uniform(size=extremes.shape) < 0.1] = -(2**31)
    extremes[rng.uniform(size=extremes.shape) < 0.1] = 2**31 - 1
    write("extremes_int32.fits", extremes.astype(np.int32))
    write("single_pixel_uint8.fits", np.array([[200]], dtype=np.uint8))
    two = np.where(rng.uniform(size=(23, 37)) < 0.7, 100, 5000).astype(np.int16)
    write("two_values_int16.fits", two)
    write("equal_int32.fits", np.full((9, 11), -123456, dtype=np.int32))


def render_units(path):
    """The values as the reader leaves them and the display reads them, file row 1 first."""
    with fits.open(path, do_not_scale_image_data=True) as hdul:
        header = hdul[0].header
        stored = hdul[0].data.astype(np.int64)
    bitpix = header["BITPIX"]
    bzero = header.get("BZERO", 0)
    if bitpix == 8:
        return stored.astype(np.uint8)
    if bitpix == 16:
        if bzero == 32768:
            return (stored + 32768).astype(np.uint16)
        return stored.astype(np.int16)
    # 32-bit: BZERO added in 32-bit wrap-around arithmetic.
    return ((stored + int(round(bzero))) % 2**32).astype(np.uint32).view(np.int32)


def rounded(value):
    return int(np.round(value))


def exact_percentile(sorted_values, percent):
    """numpy's linear percentile in exact arithmetic."""
    place = Fraction(percent) / 100 * (len(sorted_values) - 1)
    below = int(place)
    part = place - below
    low = int(sorted_values[below])
    if part == 0:
        return Fraction(low)
    return low + (int(sorted_values[below + 1]) - low) * part


def central_levels(values):
    # In 64 bits: numpy interpolates 16-bit values in their own type, which wraps around.
    flat = values.ravel().astype(np.int64)
    ordered = np.sort(flat.astype(np.int64))
    levels = {"minmax": [int(ordered[0]), int(ordered[-1])]}
    for name, tail in CENTRAL.items():
        pair = []
        for percent in (tail, 100 - tail):
            numpy_value = np.percentile(flat, float(percent))
            exact = exact_percentile(ordered, percent)
            # Fixtures whose numpy value rounds otherwise than the exact one would be ambiguous.
            assert rounded(numpy_value) == round(exact), (name, numpy_value, exact)
            pair.append(rounded(numpy_value))
        levels[name] = pair
    return levels


def histogram(values):
    flat = values.ravel().astype(np.int64)
    low, high = int(flat.min()), int(flat.max())
    shift = 0
    while ((high - low) >> shift) + 1 > MOST_BINS:
        shift += 1
    return {"shift": shift, "counts": np.bincount((flat - low) >> shift).tolist()}


def stretched_indices(values, lower, upper):
    distinct = np.unique(values)
    if len(distinct) > MOST_STRETCH_VALUES:
        distinct = distinct[np.linspace(0, len(distinct) - 1, MOST_STRETCH_VALUES).astype(int)]
    probes = np.concatenate([distinct.astype(np.int64), [lower - 1, lower, upper, upper + 1]])
    divisor = upper - lower if upper > lower else 1
    x = np.clip((probes - lower) / divisor, 0, 1)
    result = {"lower": lower, "upper": upper, "values": probes.tolist()}
    for name, stretch in STRETCHES.items():
        y = stretch(x.copy())
        result[name] = {str(top): np.round(y * top).astype(int).tolist() for top in (255, 127)}
    return result


def describe(path):
    values = render_units(path)
    height, width = values.shape
    zmin, zmax = ZScaleInterval().get_limits(values)
    levels = central_levels(values)
    return {
        "width": width,
        "height": height,
        "zscale": [float(zmin), float(zmax)],
        "zscale_levels": [rounded(zmin), rounded(zmax)],
        "levels": levels,
        "histogram": histogram(values),
        "stretch": stretched_indices(values, *levels["99.5"]),
    }


def generated_samples(seed, count, base, spread, star_every, star_peak):
    """The sample generator the C++ test repeats: a 64-bit linear congruential sequence
    (Knuth's MMIX constants, the upper 31 bits of each state); each sample is base plus
    four draws in 0..spread less 2 × spread, and, when a draw modulo star_every is 0,
    plus a draw in 0..star_peak."""
    state = seed
    mask = 2**64 - 1

    def draw(limit):
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) & mask
        return (state >> 33) % (limit + 1)

    samples = []
    for _ in range(count):
        value = base + sum(draw(spread) for _ in range(4)) - 2 * spread
        if star_every > 0 and draw(star_every - 1) == 0:
            value += draw(star_peak)
        samples.append(value)
    return samples


def zscale_cases():
    cases = []
    kinds = [
        # base, spread, star_every, star_peak
        (1000, 30, 20, 60000),  # sky with stars
        (1000, 30, 0, 0),  # sky alone
        (5, 0, 0, 0),  # all equal
        (200, 1, 0, 0),  # two or three values
        (-100000, 3000, 7, 2000000000),  # negative 32-bit with bright stars
        (40, 8, 3, 200),  # crowded field
        (30000, 20000, 0, 0),  # wide uniform-like spread
    ]
    seed = 1
    for count in (1, 2, 3, 4, 5, 6, 9, 10, 57, 99, 100, 101, 250, 499, 999, 1000):
        for base, spread, star_every, star_peak in kinds:
            samples = generated_samples(seed, count, base, spread, star_every, star_peak)
            low, high = ZScaleInterval().get_limits(np.array(samples, dtype=np.int64))
            cases.append({
                "seed": seed, "count": count, "base": base, "spread": spread,
                "star_every": star_every, "star_peak": star_peak,
                "zscale": [float(low), float(high)],
            })
            seed += 1
    return cases


def main():
    make_images()
    names = sorted(n for n in os.listdir(HERE) if n.endswith(".fits"))
    images = {name: describe(os.path.join(HERE, name)) for name in names}
    for name in sorted(n for n in os.listdir(REAL) if n.endswith(".fits")):
        images["../fits/real/" + name] = describe(os.path.join(REAL, name))
    table = {"images": images, "zscale_cases": zscale_cases()}
    with open(os.path.join(HERE, "expected.json"), "w") as f:
        json.dump(table, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
