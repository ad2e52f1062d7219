#!/usr/bin/python3
"""make_second_reader_files.py FOLDER [SIZE]: the inputs of secondreader_bench, SIZE x SIZE
(8192 by default) each, sky background with noise written by astropy: int32.fits (BITPIX 32)
and float32.fits (BITPIX -32) of the same values, rice16.fits (a Rice tile-compressed
16-bit image) and float32.fits.gz (the float file gzipped at gzip's default level)."""
import gzip
import os
import shutil
import sys

import numpy as np
from astropy.io import fits


def main():
    folder = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 8192
    os.makedirs(folder, exist_ok=True)
    sky = np.random.default_rng(11).normal(1000.0, 30.0, (size, size)).astype(np.float32)
    fits.PrimaryHDU(np.rint(sky).astype(np.int32)).writeto(os.path.join(folder, "int32.fits"), overwrite=True)
    floats = os.path.join(folder, "float32.fits")
    fits.PrimaryHDU(sky).writeto(floats, overwrite=True)
    fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(np.rint(sky).astype(np.int16), compression_type="RICE_1")
                  ]).writeto(os.path.join(folder, "rice16.fits"), overwrite=True)
    with open(floats, "rb") as plain, gzip.open(floats + ".gz", "wb", compresslevel=6) as packed:
        shutil.copyfileobj(plain, packed, 1 << 24)


if __name__ == "__main__":
    main()
