#!/usr/bin/python3
"""Writes the sample images of the viewer into this folder.

Run with the system Python (it needs numpy, astropy and PIL):
    /usr/bin/python3 samples/make_samples.py

Every image is synthetic and made from a fixed random seed, so a rerun gives the
same files byte for byte.
"""
from pathlib import Path

import numpy as np
from astropy.io import fits
from PIL import Image

HERE = Path(__file__).resolve().parent
RNG = np.random.default_rng(20231014)


def gaussian_stars(height, width, count, flux_range, fwhm):
    """Sums `count` round Gaussian stars with a power-law flux distribution."""
    y, x = np.mgrid[0:height, 0:width]
    sigma = fwhm / 2.3548
    image = np.zeros((height, width))
    low, high = flux_range
    # Many faint stars, few bright ones: flux density falling as flux^-2.
    fluxes = 1.0 / RNG.uniform(1.0 / high, 1.0 / low, count)
    for flux in fluxes:
        cy, cx = RNG.uniform(0, height), RNG.uniform(0, width)
        r = int(4 * sigma) + 2
        y0, y1 = max(int(cy) - r, 0), min(int(cy) + r + 1, height)
        x0, x1 = max(int(cx) - r, 0), min(int(cx) + r + 1, width)
        patch = np.exp(-((y[y0:y1, x0:x1] - cy) ** 2 + (x[y0:y1, x0:x1] - cx) ** 2) / (2 * sigma ** 2))
        image[y0:y1, x0:x1] += flux / (2 * np.pi * sigma ** 2) * patch
    return image


def observation_header(obj, date, time, exposure):
    header = fits.Header()
    header["OBJECT"] = (obj, "target of the exposure")
    header["TELESCOP"] = ("Velmora 200/1000 Newton", "synthetic telescope")
    header["INSTRUME"] = ("SimCam 16", "synthetic camera")
    header["DATE-OBS"] = (date, "UT date of the start of the exposure")
    header["TIME-OBS"] = (time, "UT time of the start of the exposure")
    header["EXPTIME"] = (exposure, "[s] exposure time")
    # Two blanks first: the header window shows comment text from column 11 on.
    header["COMMENT"] = "  Synthetic image made by make_samples.py in the samples folder"
    return header


def star_field_16bit():
    """512 x 384 unsigned 16-bit star field: written as BITPIX 16 with BZERO 32768."""
    height, width = 384, 512
    sky = 1200.0 + 0.15 * np.arange(width)[None, :]  # a slight gradient, as from moonlight
    signal = sky + gaussian_stars(height, width, 350, (2.0e3, 4.0e6), fwhm=2.8)
    noisy = RNG.poisson(signal) + RNG.normal(0.0, 8.0, signal.shape)  # shot and read noise
    data = np.clip(np.rint(noisy), 0, 65535).astype(np.uint16)
    header = observation_header("NGC 7789 Feld", "2023-10-14", "21:37:05", 120.0)
    header["FILTER"] = ("L", "luminance")
    fits.PrimaryHDU(data, header).writeto(HERE / "starfield16.fits", overwrite=True)


def galaxy_8bit():
    """320 x 240 8-bit image of an inclined spiral-less galaxy among a few stars."""
    height, width = 240, 320
    y, x = np.mgrid[0:height, 0:width].astype(float)
    angle = np.radians(35.0)
    u = (x - 160) * np.cos(angle) + (y - 120) * np.sin(angle)
    v = -(x - 160) * np.sin(angle) + (y - 120) * np.cos(angle)
    radius = np.sqrt(u ** 2 + (v / 0.45) ** 2)
    galaxy = 150.0 * np.exp(-radius / 28.0) + 60.0 * np.exp(-(radius / 6.0) ** 2)
    signal = 18.0 + galaxy + gaussian_stars(height, width, 60, (300.0, 20000.0), fwhm=2.2)
    noisy = signal + RNG.normal(0.0, 3.0, signal.shape)
    data = np.clip(np.rint(noisy), 0, 255).astype(np.uint8)
    header = observation_header("M 31", "2022-09-03", "23:05:41", 60.0)
    fits.PrimaryHDU(data, header).writeto(HERE / "galaxy8.fit", overwrite=True)


def nebula_32bit():
    """256 x 256 signed 32-bit image of a diffuse nebula with a wide dynamic range."""
    height, width = 256, 256
    y, x = np.mgrid[0:height, 0:width].astype(float)
    shell = np.exp(-((np.hypot(x - 128, y - 128) - 70.0) / 12.0) ** 2)
    lumps = sum(np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * s ** 2)) * a
                for cx, cy, s, a in RNG.uniform([40, 40, 5, 0.2], [216, 216, 25, 1.0], (12, 4)))
    signal = 5.0e3 + 4.0e5 * shell + 2.0e5 * lumps + gaussian_stars(height, width, 80, (1.0e5, 1.0e8), fwhm=2.5)
    data = np.rint(signal + RNG.normal(0.0, 300.0, signal.shape)).astype(np.int32)
    header = observation_header("NGC 6888", "2021-07-22", "00:48:12", 600.0)
    fits.PrimaryHDU(data, header).writeto(HERE / "nebula32.fts", overwrite=True)


def moon_bmp():
    """240 x 180 24-bit BMP of a shaded, cratered disc on a dark blue sky."""
    height, width = 180, 240
    y, x = np.mgrid[0:height, 0:width].astype(float)
    dx, dy = (x - 120) / 75.0, (y - 90) / 75.0
    inside = dx ** 2 + dy ** 2 <= 1.0
    dz = np.sqrt(np.clip(1.0 - dx ** 2 - dy ** 2, 0.0, 1.0))
    light = np.clip(0.6 * dx - 0.3 * dy + 0.75 * dz, 0.0, 1.0)  # sun from the right
    for cx, cy, r in RNG.uniform([60, 30, 4], [180, 150, 14], (25, 3)):
        light *= 1.0 - 0.25 * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * r ** 2))
    grey = 40.0 + 200.0 * light
    rgb = np.empty((height, width, 3))
    rgb[..., 0] = np.where(inside, grey, 8.0)
    rgb[..., 1] = np.where(inside, grey * 0.97, 12.0)
    rgb[..., 2] = np.where(inside, grey * 0.9, 40.0)
    Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB").save(HERE / "moon24.bmp")


if __name__ == "__main__":
    star_field_16bit()
    galaxy_8bit()
    nebula_32bit()
    moon_bmp()
