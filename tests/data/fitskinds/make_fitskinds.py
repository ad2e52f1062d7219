#!/usr/bin/python3
"""Writes small FITS files of every kind the second reader takes (floats, BITPIX 64,
scaled integers in an extension, BLANK, extensions, a cube, gzip, tile compression) and a
few broken ones, and kinds.json with what astropy reads from each: the HDU and plane
shown, the list of image HDUs, and every pixel of the plane (null where undefined).
The C++ tests compare the reader with these values and need no Python themselves.

Run from anywhere: /usr/bin/python3 tests/data/fitskinds/make_fitskinds.py
"""
import gzip
import json
import os

import numpy as np
from astropy.io import fits

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 7, 5


def path(name):
    return os.path.join(HERE, name)


def ramp(dtype, low, high, shape=(H, W)):
    return np.linspace(low, high, int(np.prod(shape))).astype(dtype).reshape(shape)


def with_nans(data):
    data = data.copy()
    data[0, 0] = np.nan
    data[2, 3] = np.nan
    return data


def write(name, hdus):
    fits.HDUList(hdus).writeto(path(name), overwrite=True)


def make_files():
    write("float32_nan.fits", [fits.PrimaryHDU(with_nans(ramp(np.float32, -1.5e3, 2.25e4)))])
    float64 = with_nans(ramp(np.float64, -1e-3, 7.123456789012345))
    primary = fits.PrimaryHDU(float64)
    primary.header["DATE-OBS"] = "2003-10-05T21:07:30"
    write("float64_nan.fits", [primary])
    write("int64.fits", [fits.PrimaryHDU(ramp(np.int64, -2**40, 2**40))])

    scaled = fits.ImageHDU(ramp(np.float64, -100, 900), name="SCALED")
    scaled.scale("int16", bscale=2.5, bzero=100)
    scaled.header["BLANK"] = -32768
    raw = scaled.data.copy()
    raw[1, 1] = -32768
    scaled.data = raw
    scaled.header["BSCALE"] = 2.5
    scaled.header["BZERO"] = 100
    write("scaled_ext.fits", [fits.PrimaryHDU(), scaled])

    blank = fits.PrimaryHDU(ramp(np.int16, -300, 300))
    blank.data[4, 6] = -99
    blank.header["BLANK"] = -99
    write("blank_int16.fits", [blank])

    sky = fits.PrimaryHDU()
    for key, value in [("CTYPE1", "RA---TAN"), ("CTYPE2", "DEC--TAN"), ("CRVAL1", 150.0),
                       ("CRVAL2", 2.0), ("CRPIX1", 4.0), ("CRPIX2", 3.0), ("CDELT1", -0.001),
                       ("CDELT2", 0.001), ("DATE-OBS", "2001-02-03")]:
        sky.header[key] = value
    table = fits.BinTableHDU.from_columns([fits.Column(name="A", format="J", array=np.arange(3))])
    sci = fits.ImageHDU(ramp(np.float32, 0, 34), name="SCI")
    sci.header["INHERIT"] = True
    err = fits.ImageHDU(ramp(np.int32, 5, 39), name="ERR")
    write("several_ext.fits", [sky, table, sci, err])
    write("one_ext.fits", [fits.PrimaryHDU(), fits.ImageHDU(ramp(np.int16, 1, 35), name="IMG")])

    write("cube_float32.fits", [fits.PrimaryHDU(), fits.ImageHDU(ramp(np.float32, 0, 104, (3, H, W)))])
    write("cube_int16.fits", [fits.PrimaryHDU(ramp(np.int16, -50, 54, (3, H, W)))])

    write("gzip_float32.fits.gz", [fits.PrimaryHDU(ramp(np.float32, 1, 35))])
    write("gzip_int16.fits.gz", [fits.PrimaryHDU(ramp(np.int16, -17, 17))])

    for kind, data in [("RICE_1", ramp(np.int16, -1000, 1000)), ("GZIP_2", ramp(np.int32, -70000, 70000)),
                       ("HCOMPRESS_1", ramp(np.int16, 0, 3400)), ("PLIO_1", ramp(np.int16, 0, 1000))]:
        write("tile_%s.fits" % kind.lower(), [fits.PrimaryHDU(), fits.CompImageHDU(data, compression_type=kind)])

    write("table_only.fits", [fits.PrimaryHDU(), table])
    write("one_axis_1d.fits", [fits.PrimaryHDU(ramp(np.float32, 0, 1, (20,)))])


def make_broken():
    with open(path("gzip_float32.fits.gz"), "rb") as source:
        packed = source.read()
    with open(path("broken_truncated.fits.gz"), "wb") as target:
        target.write(packed[: len(packed) // 2])

    with open(path("tile_rice_1.fits"), "rb") as source:
        data = bytearray(source.read())
    at = data.find(b"ZTILE1  =")
    data[at:at + 80] = b"ZTILE1  = %20d / broken tile width" % 0 + b" " * 0
    data[at:at + 80] = data[at:at + 80].ljust(80)[:80]
    with open(path("broken_tiles.fits"), "wb") as target:
        target.write(bytes(data))

    with open(path("several_ext.fits"), "rb") as source:
        data = source.read()
    with open(path("broken_short_ext.fits"), "wb") as target:
        target.write(data[: len(data) - 2880 + 40])


def read_bytes(name):
    with open(path(name), "rb") as source:
        return bytearray(source.read())


def write_bytes(name, data):
    with open(path(name), "wb") as target:
        target.write(bytes(data))


def table_data(data):
    """The bytes at which the compressed image's table starts, and its header text."""
    table = data.find(b"XTENSION= 'BINTABLE'")
    end = data.find(b"END" + b" " * 77, table)
    return (end // 2880 + 1) * 2880, data[table:end].decode("ascii")


def first_tile(data):
    """Where the first tile's bytes start (its descriptor: two 32-bit words, length and
    offset into the heap, which follows the table) and how many there are."""
    start, header = table_data(data)

    def card(name):
        at = header.find(name.ljust(8) + "=")
        return int(header[at + 10:at + 30])
    heap = start + card("NAXIS1") * card("NAXIS2")
    return heap + int.from_bytes(data[start + 4:start + 8], "big"), int.from_bytes(data[start:start + 4], "big")


def with_card(data, keyword, card):
    at = data.find(keyword.ljust(8).encode() + b"=")
    data[at:at + 80] = card.encode().ljust(80)
    return data


def make_broken_tiles():
    # The third tile's gzip stream cut to half its length (its descriptor says so): a
    # stream that stops short, on which cfitsio grew its output without end.
    data = read_bytes("tile_gzip_2.fits")
    descriptor = table_data(data)[0] + 2 * 8
    length = int.from_bytes(data[descriptor:descriptor + 4], "big")
    data[descriptor:descriptor + 4] = (length // 2).to_bytes(4, "big")
    write_bytes("broken_cut_gzip_tile.fits", data)

    # A tile height of 0 in a header whose last block is cut short: cfitsio reads such a
    # block and divided by the 0.
    data = with_card(read_bytes("tile_gzip_2.fits"), "ZTILE2", "ZTILE2  = %20d / broken tile height" % 0)
    write_bytes("broken_zero_tile_short.fits", data[:data.find(b"END" + b" " * 77, 2880) + 120])

    # A tile height cfitsio reads as its first token, 0, where the fixed columns hold "01";
    # and one that is text, which cfitsio fails to read and divided by the 0 it left.
    data = read_bytes("tile_gzip_2.fits")
    write_bytes("broken_zero_tile_token.fits",
                with_card(data, "ZTILE2", "ZTILE2  =   0                1 / broken tile height"))
    write_bytes("broken_tile_text.fits", with_card(data, "ZTILE2", "ZTILE2  = 'BLOCKSIZE'          / broken"))

    # An integer keyword whose value cfitsio cannot read and quotes into a message too short.
    write_bytes("broken_integer_value.fits", with_card(read_bytes("tile_gzip_2.fits"), "ZBITPIX",
                                                       "ZBITPIX = 16.0x0-is-no-number-but-a-longer-phrase"))

    # The first tile's descriptor claims 1.87e9 elements: cfitsio asked for 3.7 GB.
    data = read_bytes("tile_plio_1.fits")
    descriptor = table_data(data)[0]
    data[descriptor:descriptor + 4] = (0x6F767420).to_bytes(4, "big")
    write_bytes("broken_tile_outside_heap.fits", data)

    # The first Rice tile: after its first value a split of 0 and then zero bits only; a
    # decoder that looks for the next one bit without end reads past the tile.
    data = read_bytes("tile_rice_1.fits")
    at, length = first_tile(data)
    data[at + 2:at + length] = b"\x10" + b"\x00" * (length - 3)
    write_bytes("broken_rice_tile.fits", data)

    # The first HCOMPRESS tile's own header claims 1000 x 1000 pixels: cfitsio's decoder
    # cleared that many in a buffer the size of the tile.
    data = read_bytes("tile_hcompress_1.fits")
    at = first_tile(data)[0]
    data[at + 2:at + 10] = (1000).to_bytes(4, "big") + (1000).to_bytes(4, "big")
    write_bytes("broken_hcompress_size.fits", data)

    # A column name of 70 unquoted characters: cfitsio copies it into 70 bytes, and its end.
    write_bytes("broken_column_name.fits", with_card(read_bytes("tile_gzip_2.fits"), "TTYPE1", "TTYPE1  = " + "N" * 70))

    # A Rice block size of 0: cfitsio divides by it as it steps onto the HDU.
    write_bytes("broken_rice_block.fits", with_card(read_bytes("tile_rice_1.fits"), "ZVAL1",
                                                    "ZVAL1   =                    0 / broken block size"))

    # The first PLIO tile's line list says it is 30000 words long, and its instructions
    # cover no pixel: cfitsio's decoder read on past the tile.
    data = read_bytes("tile_plio_1.fits")
    at, words = first_tile(data)
    data[at + 4:at + 2 * words] = (30000).to_bytes(2, "big") + b"\x00" * (2 * words - 6)
    write_bytes("broken_plio_list.fits", data)


def image_list(name):
    images = []
    with fits.open(path(name)) as hdus:
        for index, hdu in enumerate(hdus):
            if isinstance(hdu, (fits.PrimaryHDU, fits.ImageHDU, fits.CompImageHDU)) and hdu.header.get("NAXIS", 0) >= 2:
                header = hdu.header
                axes = [header["NAXIS%d" % k] for k in range(1, header["NAXIS"] + 1)]
                images.append({"index": index, "name": hdu.name if index else "",
                               "axes": axes, "bitpix": header["BITPIX"]})
    return images


def pixels(name, hdu, plane):
    with fits.open(path(name)) as hdus:
        data = hdus[hdu].data
        data = data.reshape(-1, data.shape[-2], data.shape[-1])[plane - 1]
        values = [None if np.isnan(v) else float(v) for v in data.astype(np.float64).ravel()]
        return values, data.shape[1], data.shape[0]


def describe(name, hdu, plane, planes):
    values, width, height = pixels(name, hdu, plane)
    return {"file": name, "hdu": hdu, "plane": plane, "planeCount": planes, "width": width,
            "height": height, "images": image_list(name), "values": values}


def main():
    make_files()
    make_broken()
    make_broken_tiles()
    cases = [describe(*case) for case in [
        ("float32_nan.fits", 0, 1, 1), ("float64_nan.fits", 0, 1, 1), ("int64.fits", 0, 1, 1),
        ("scaled_ext.fits", 1, 1, 1), ("one_ext.fits", 1, 1, 1), ("several_ext.fits", 2, 1, 1),
        ("cube_float32.fits", 1, 1, 3), ("gzip_float32.fits.gz", 0, 1, 1), ("gzip_int16.fits.gz", 0, 1, 1),
        ("tile_rice_1.fits", 1, 1, 1), ("tile_gzip_2.fits", 1, 1, 1), ("tile_hcompress_1.fits", 1, 1, 1),
        ("tile_plio_1.fits", 1, 1, 1)]]
    chosen = [dict(describe(*case), ask=True) for case in [
        ("several_ext.fits", 3, 1, 1), ("cube_float32.fits", 1, 3, 3), ("cube_int16.fits", 0, 2, 3)]]
    blank = describe("blank_int16.fits", 0, 1, 1)
    with open(path("kinds.json"), "w") as out:
        json.dump({"loads": cases + chosen, "blank": blank}, out, indent=1)


main()
