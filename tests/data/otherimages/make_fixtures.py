#!/usr/bin/python3
"""Writes the fixtures of the images beyond the integer primary (float pixels, BITPIX 64,
scaled and BLANK integers, image extensions, cubes, gzip, tile compression, files with no
image, broken files) with astropy, and beside each FITS file a JSON file of what astropy
reads from it, so the C++ tests need no Python:

Each FILE has FILE.json beside it with:
- "images": the image HDUs (two or more axes, compressed images included), each with its
  HDU index (0 = primary), EXTNAME (or ""), BITPIX of the image and NAXISn;
- "first_image_hdu": the HDU a viewer opens by default (the primary if it holds an image,
  else the first image extension), null when the file holds no image;
- "hdus": per image HDU index (as a string): "width", "height", "planes" (1 for 2-D),
  and for the first plane "values" (physical values, BSCALE/BZERO applied, row-major
  from the first file row, null for NaN and BLANK), "min"/"max" of the defined values,
  "zscale" (astropy's ZScaleInterval with its defaults on the values in file row order);
  cubes add the same per plane under "plane_values"; HDUs with a WCS add "sky": world
  coordinates of pixel positions from astropy.wcs (all_pix2world, origin 1), read from
  the extension's header with the primary's cards added where it says INHERIT = T;
- broken files: "broken": true and "astropy": what astropy says when asked for the data.

Run from anywhere: /usr/bin/python3 tests/data/otherimages/make_fixtures.py
"""
import gzip
import json
import math
import os
import subprocess
import sys
import warnings

import numpy as np
from astropy.io import fits
from astropy.visualization import ZScaleInterval
from astropy.wcs import WCS

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 33, 17
SKY_CARDS = [("CTYPE1", "RA---TAN"), ("CTYPE2", "DEC--TAN"), ("CRVAL1", 150.1167), ("CRVAL2", 2.2058),
             ("CRPIX1", 17.0), ("CRPIX2", 9.0), ("CD1_1", -2.8e-4), ("CD1_2", 0.4e-4), ("CD2_1", 0.5e-4),
             ("CD2_2", 2.8e-4), ("EQUINOX", 2000.0)]
SKY_PIXELS = [(1.0, 1.0), (12.5, 7.25), (33.0, 17.0)]
STRUCTURAL = {"SIMPLE", "XTENSION", "BITPIX", "NAXIS", "EXTEND", "PCOUNT", "GCOUNT", "EXTNAME", "INHERIT",
              "BSCALE", "BZERO", "BLANK", "COMMENT", "HISTORY", ""}


def path(name):
    return os.path.join(HERE, name)


def with_sky(hdu):
    for key, value in SKY_CARDS:
        hdu.header[key] = value
    return hdu


def sky_field(rng, height=HEIGHT, width=WIDTH, background=100.0, noise=5.0, star=900.0):
    """A sky with a gradient, noise and one star, so zscale has a slope to fit."""
    rows, cols = np.mgrid[0:height, 0:width]
    image = background + 0.7 * rows + 0.3 * cols + rng.normal(0, noise, (height, width))
    r, c = 0.4 * height, 0.6 * width
    return image + star * np.exp(-((rows - r) ** 2 + (cols - c) ** 2) / 4.0)


def with_nans(image, rng, fraction=0.08):
    image = image.copy()
    image[rng.uniform(size=image.shape) < fraction] = np.nan
    image[0, 0] = np.nan  # the first pixel of the first file row
    return image


def gzip_bytes(raw):
    return gzip.compress(raw, compresslevel=6, mtime=0)


def hdul_bytes(hdul):
    from io import BytesIO

    buffer = BytesIO()
    hdul.writeto(buffer)
    return buffer.getvalue()


def replace_card(raw, key, value_text):
    """The file with the header card KEY given a new value (same 80-character card)."""
    start = raw.index(key.ljust(8).encode() + b"= ")
    card = (key.ljust(8) + "= " + value_text.rjust(20)).ljust(80).encode()
    return raw[:start] + card + raw[start + 80:]


def assert_lossless(name, data):
    with fits.open(path(name)) as hdul:
        assert np.array_equal(hdul[1].data, data, equal_nan=data.dtype.kind == "f"), name


def write_files():
    rng = np.random.default_rng(20261217)
    written = {}

    def save(name, hdus, note):
        fits.HDUList(hdus).writeto(path(name), overwrite=True)
        written[name] = note

    save("float32_nan.fits", [with_sky(fits.PrimaryHDU(with_nans(sky_field(rng), rng).astype(np.float32)))],
         "float32 primary with NaN pixels (the first pixel too) and a TAN WCS")
    wide = (sky_field(rng) - 130.0) * 1e-6
    save("float64_nan.fits", [fits.PrimaryHDU(with_nans(wide, rng).astype(np.float64))],
         "float64 primary with NaN pixels and small values (about 1e-4, some negative), no WCS")
    big = np.round(sky_field(rng, 7, 5, background=0, noise=1, star=0) * 1e3).astype(np.int64)
    big += np.int64(3) << 40
    big[2, 1] = -(np.int64(1) << 52)
    big[4, 3] = (np.int64(1) << 53) - 1
    save("int64.fits", [fits.PrimaryHDU(big)], "BITPIX 64, 5 x 7, values beyond 32 bits and up to 2^53 - 1")

    stored = np.round(sky_field(rng) - 100).astype(np.int16)
    scaled = fits.ImageHDU(stored, name="SCI")
    scaled.header["BSCALE"] = 0.25
    scaled.header["BZERO"] = 1500.0
    with_sky(scaled)
    save("bscale_bzero_ext.fits", [fits.PrimaryHDU(), scaled],
         "empty primary, 16-bit IMAGE extension with BSCALE 0.25 and BZERO 1500 (physical = 1500 + 0.25 x stored)")

    blank = np.round(sky_field(rng, 7, 5, background=40, noise=3, star=200)).astype(np.int16)
    blank[rng.uniform(size=blank.shape) < 0.2] = -99
    blank[0, 0] = -99
    primary = fits.PrimaryHDU(blank)
    primary.header["BLANK"] = -99
    save("blank_primary.fits", [primary], "16-bit primary 5 x 7, BLANK -99 (no scaling): BLANK pixels undefined")
    ext = fits.ImageHDU(blank, name="BLANKED")
    ext.header["BLANK"] = -99
    ext.header["BSCALE"] = 2.0
    ext.header["BZERO"] = 10.0
    save("blank_ext.fits", [fits.PrimaryHDU(), ext],
         "empty primary, 16-bit extension, BLANK -99 with BSCALE 2 and BZERO 10 (undefined, not -188)")

    one = fits.ImageHDU(np.round(sky_field(rng)).astype(np.int32), name="IMAGE")
    save("empty_primary_one_ext.fits", [fits.PrimaryHDU(), with_sky(one)],
         "empty primary (NAXIS 0) and one 32-bit IMAGE extension: opens HDU 1")
    table = fits.BinTableHDU.from_columns([fits.Column(name="FLUX", format="E", array=np.arange(4.0))], name="CAT")
    sci = with_sky(fits.ImageHDU(with_nans(sky_field(rng), rng).astype(np.float32), name="SCI"))
    err = fits.ImageHDU(np.round(sky_field(rng, 7, 5, star=0)).astype(np.int16), name="ERR")
    dq = fits.ImageHDU((np.arange(33) % 7).reshape(3, 11).astype(np.uint8), name="DQ")
    save("empty_primary_several_ext.fits", [fits.PrimaryHDU(), table, sci, err, dq],
         "empty primary, a table (HDU 1), then SCI float32 33 x 17, ERR int16 5 x 7, DQ uint8 11 x 3: opens HDU 2")

    cube = np.stack([sky_field(rng, 7, 5) + 1000 * k for k in range(3)])
    save("cube_int16.fits", [fits.PrimaryHDU(np.round(cube).astype(np.int16))],
         "16-bit cube 5 x 7 x 3 planes, plane k near 1000 x (k - 1) above the first")
    cube32 = np.stack([with_nans(sky_field(rng, 7, 5), rng) * (k + 1) for k in range(3)]).astype(np.float32)
    save("cube_float32.fits", [fits.PrimaryHDU(cube32)], "float32 cube 5 x 7 x 3 planes with NaN pixels")

    gz_image = with_sky(fits.PrimaryHDU(with_nans(sky_field(rng), rng).astype(np.float32)))
    gz_raw = gzip_bytes(hdul_bytes(fits.HDUList([gz_image])))
    with open(path("float32.fits.gz"), "wb") as f:
        f.write(gz_raw)
    written["float32.fits.gz"] = "gzip-compressed float32 primary with NaN and a TAN WCS"

    counts = np.round(sky_field(rng, background=300, noise=12, star=20000)).astype(np.int16)
    for kind, data, extra in [
        ("RICE_1", counts, {}),
        ("GZIP_2", np.round(sky_field(rng, star=3e6) * 100).astype(np.int32), {}),
        # astropy 5.2 corrupts its heap on HCOMPRESS of 16-bit data in tiles of 11 x 6.
        ("HCOMPRESS_1", counts.astype(np.int32) * 3, {"hcomp_scale": 0}),
        ("PLIO_1", (np.arange(WIDTH * HEIGHT) % 13).reshape(HEIGHT, WIDTH).astype(np.int16), {}),
    ]:
        name = "tiled_%s.fits" % kind.lower()
        hdu = fits.CompImageHDU(data, compression_type=kind, tile_size=[11, 6], **extra)
        save(name, [fits.PrimaryHDU(), with_sky(hdu)],
             "%s tile-compressed %s image in tiles of 11 x 6 (lossless: exact integers)" % (kind, data.dtype))
        assert_lossless(name, data)
    exact = with_nans(sky_field(rng), rng).astype(np.float32)
    float_gzip = fits.CompImageHDU(exact.copy(), compression_type="GZIP_1",
                                   tile_size=[WIDTH, 5], quantize_level=0.0)
    save("tiled_gzip_1_float32.fits", [fits.PrimaryHDU(), float_gzip],
         "GZIP_1 tile-compressed float32 with NaN, no quantization (exact floats), tiles of 33 x 5")
    assert_lossless("tiled_gzip_1_float32.fits", exact)

    save("table_only.fits", [fits.PrimaryHDU(), table.copy()], "empty primary and one binary table: no image")
    save("one_dimensional.fits", [fits.PrimaryHDU(np.linspace(1.0, 2.0, 50).astype(np.float32))],
         "a 1-D float32 primary of 50 values (a spectrum): no image")

    inherit_primary = with_sky(fits.PrimaryHDU())
    inherit_primary.header["OBJECT"] = "INHERITED"
    inherit_ext = fits.ImageHDU(np.round(sky_field(rng)).astype(np.int16), name="SCI")
    inherit_ext.header["INHERIT"] = True
    save("inherit_wcs.fits", [inherit_primary, inherit_ext],
         "empty primary holding the TAN WCS, extension with INHERIT = T and no WCS of its own")

    with open(path("truncated.fits.gz"), "wb") as f:
        f.write(gz_raw[: len(gz_raw) // 2])
    written["truncated.fits.gz"] = "float32.fits.gz cut in half (truncated gzip stream)"
    with open(path("tiled_rice_1.fits"), "rb") as f:
        rice = f.read()
    for name, value, note in [("bad_ztile_zero.fits", "0", "ZTILE1 = 0"),
                              ("bad_ztile_large.fits", "1000", "ZTILE1 = 1000, larger than the image (33)")]:
        with open(path(name), "wb") as f:
            f.write(replace_card(rice, "ZTILE1", value))
        written[name] = "tiled_rice_1.fits with " + note
    with open(path("empty_primary_one_ext.fits"), "rb") as f:
        whole = f.read()
    short = whole[: 2 * 2880 + 1000]  # the extension's header, then 1000 of its 2244 data bytes
    with open(path("short_ext_data.fits"), "wb") as f:
        f.write(short)
    written["short_ext_data.fits"] = "empty_primary_one_ext.fits cut 1000 bytes into the extension's data unit"
    return written


def header_for_wcs(hdul, index):
    header = hdul[index].header.copy()
    if index > 0 and header.get("INHERIT", False):
        for card in hdul[0].header.cards:
            if card.keyword not in STRUCTURAL and card.keyword not in header:
                header[card.keyword] = card.value
    return header


def physical_values(hdul, index):
    hdu = hdul[index]
    if isinstance(hdu, fits.CompImageHDU) or hdu.header["BITPIX"] < 0:
        return np.asarray(hdu.data, dtype=np.float64)
    raw = fits.getdata(hdul.filename(), index, do_not_scale_image_data=True).astype(np.int64)
    header = hdu.header
    bscale, bzero = header.get("BSCALE", 1.0), header.get("BZERO", 0.0)
    values = raw * float(bscale) + float(bzero)
    if header["BITPIX"] == 64 and bscale == 1 and bzero == 0:
        assert np.all(np.abs(raw) <= 2**53)
    if "BLANK" in header:
        values[raw == header["BLANK"]] = np.nan
    # astropy's own scaled read (float32 for 16-bit data) must agree wherever it turns BLANK into NaN.
    scaled = np.asarray(hdu.data, dtype=np.float64)
    defined = ~np.isnan(values)
    assert np.allclose(scaled[defined], values[defined], rtol=1e-6, atol=0), "astropy scaling differs"
    return values


def as_json_list(values):
    result = []
    for value in values.ravel().tolist():
        if math.isnan(value):
            result.append(None)
        elif float(value).is_integer() and abs(value) < 2**53:
            result.append(int(value))
        else:
            result.append(value)
    return result


def plane_description(values, most_values):
    """The plane's values, or for a plane of more than most_values pixels a grid of samples
    (FITS pixel x, y from 1, y counted from the first file row) with the count and sum of the
    defined values."""
    defined = values[~np.isnan(values)]
    zmin, zmax = ZScaleInterval().get_limits(values)
    entry = {"min": float(defined.min()), "max": float(defined.max()), "zscale": [float(zmin), float(zmax)]}
    if most_values is None or values.size <= most_values:
        entry["values"] = as_json_list(values)
        return entry
    height, width = values.shape
    grid = [(x, y) for y in np.linspace(0, height - 1, 7).astype(int) for x in np.linspace(0, width - 1, 7).astype(int)]
    entry["samples"] = [{"x": int(x) + 1, "y": int(y) + 1, "value": as_json_list(values[y:y + 1, x])[0]}
                        for x, y in grid]
    entry["defined_count"] = int(defined.size)
    entry["defined_sum"] = float(defined.sum())
    return entry


def sky_positions(header, pixels):
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            wcs = WCS(header, naxis=2)
            if not wcs.has_celestial:
                return None
            return [{"pixel": list(p), "world": [float(v) for v in wcs.all_pix2world([p], 1)[0]]} for p in pixels]
    except Exception:  # a header astropy.wcs cannot read: no sky positions to compare
        return None


def image_hdus(hdul):
    images = []
    for index, hdu in enumerate(hdul):
        if not isinstance(hdu, (fits.PrimaryHDU, fits.ImageHDU, fits.CompImageHDU)):
            continue
        header = hdu.header
        naxis = [header["NAXIS%d" % i] for i in range(1, header["NAXIS"] + 1)]
        if len(naxis) >= 2 and all(n > 0 for n in naxis):
            images.append({"hdu": index, "name": header.get("EXTNAME", ""), "bitpix": header["BITPIX"],
                           "naxis": naxis})
    return images


def describe_hdu(hdul, index, naxis, most_values, sky_pixels):
    values = physical_values(hdul, index)
    width, height = naxis[0], naxis[1]
    planes = values.reshape(-1, height, width)
    entry = {"width": width, "height": height, "planes": planes.shape[0]}
    entry.update(plane_description(planes[0], most_values))
    if planes.shape[0] > 1:
        entry["plane_values"] = [plane_description(p, most_values) for p in planes]
    sky = sky_positions(header_for_wcs(hdul, index), sky_pixels(width, height))
    if sky:
        entry["sky"] = sky
    return entry


def describe(file_path, strict=True, most_values=None, sky_pixels=lambda width, height: SKY_PIXELS):
    """What astropy reads from the file; strict: a warning or a header that fails astropy's
    verification makes the file broken."""
    name = os.path.basename(file_path)
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("error" if strict else "ignore")
            with fits.open(file_path, memmap=False) as hdul:
                hdul.verify("exception" if strict else "silentfix")
                images = image_hdus(hdul)
                hdus = {str(i["hdu"]): describe_hdu(hdul, i["hdu"], i["naxis"], most_values, sky_pixels)
                        for i in images}
    except Exception as error:  # a broken file: keep astropy's word for it
        return {"file": name, "broken": True, "astropy": "%s: %s" % (type(error).__name__, error)}
    return {"file": name, "images": images, "first_image_hdu": images[0]["hdu"] if images else None,
            "hdus": hdus}


def describe_apart(file_path, *options):
    """describe() in a child process: astropy itself crashes on some broken files (ZTILE1 = 0
    divides by zero in its decompressor). options: "lenient" (not strict), "sampled" (values
    of planes above 2048 pixels as samples), "generic-sky" (sky positions at the corners and
    inside, for any size)."""
    child = subprocess.run([sys.executable, os.path.abspath(__file__), "--describe", file_path, *options],
                           capture_output=True, text=True)
    if child.returncode == 0:
        return json.loads(child.stdout)
    return {"file": os.path.basename(file_path), "broken": True,
            "astropy": "crashed (exit status %d)" % child.returncode}


def generic_sky_pixels(width, height):
    return [(1.0, 1.0), (round(0.4 * width) + 0.5, round(0.6 * height) + 0.25), (float(width), float(height))]


def describe_with_options(file_path, options):
    return describe(file_path, strict="lenient" not in options, most_values=2048 if "sampled" in options else None,
                    sky_pixels=generic_sky_pixels if "generic-sky" in options else lambda w, h: SKY_PIXELS)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--describe":
        json.dump(describe_with_options(sys.argv[2], sys.argv[3:]), sys.stdout)
        return
    written = write_files()
    for name in sorted(written):
        table = describe_apart(path(name))
        table["shows"] = written[name]
        with open(path(name + ".json"), "w") as f:
            json.dump(table, f, indent=1, sort_keys=True)
            f.write("\n")


if __name__ == "__main__":
    main()
