#!/usr/bin/python3
"""Writes the pixel readout fixtures with astropy, and expected.json with what astropy
makes of them: the physical value (BZERO + BSCALE x stored) of pixels, the sky position
of pixel positions from astropy.wcs (all_pix2world, origin 1), and the status-bar text
of pixels written with Python's number formatting and astropy's sexagesimal angles. The
real SIP image of ../fits/real/ is described too. The C++ tests compare against this
table and need no Python.

Run from anywhere: /usr/bin/python3 tests/data/readout/make_fixtures.py
"""
import json
import os
import warnings

import numpy as np
import astropy.units as u
from astropy.coordinates import Angle
from astropy.io import fits
from astropy.wcs import WCS

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 40, 30

# Sky headers: every one centred near pixel (20.5, 15.5), with pixels large enough for
# the projections to differ visibly from a plane.
RA_DEC = [("CTYPE1", "RA---TAN"), ("CTYPE2", "DEC--TAN"), ("CRVAL1", 202.4842), ("CRVAL2", 47.2306),
          ("CRPIX1", 20.5), ("CRPIX2", 15.5), ("CDELT1", -0.25), ("CDELT2", 0.25)]


def with_cards(base, **replace):
    cards = [(k, replace.pop(k, v)) for k, v in base]
    return cards + list(replace.items())


SKY_HEADERS = {
    "tan.fits": RA_DEC,
    "sin.fits": with_cards(RA_DEC, CTYPE1="RA---SIN", CTYPE2="DEC--SIN", CDELT1=-1.5, CDELT2=1.5),
    "arc.fits": with_cards(RA_DEC, CTYPE1="RA---ARC", CTYPE2="DEC--ARC", CDELT1=-2.0, CDELT2=2.0),
    "zea.fits": with_cards(RA_DEC, CTYPE1="RA---ZEA", CTYPE2="DEC--ZEA", CRVAL2=-72.5, CDELT1=-2.0,
                           CDELT2=2.0),
    "car.fits": with_cards(RA_DEC, CTYPE1="RA---CAR", CTYPE2="DEC--CAR", CRVAL1=359.0, CRVAL2=0.0,
                           CDELT1=-1.0, CDELT2=1.0),
    # Longitude and latitude in the other order: declination along NAXIS1.
    "swapped.fits": [("CTYPE1", "DEC--TAN"), ("CTYPE2", "RA---TAN"), ("CRVAL1", -30.0), ("CRVAL2", 10.0),
                     ("CRPIX1", 20.5), ("CRPIX2", 15.5), ("CDELT1", 0.1), ("CDELT2", -0.1)],
    "galactic.fits": [("CTYPE1", "GLON-TAN"), ("CTYPE2", "GLAT-TAN"), ("CRVAL1", 0.5), ("CRVAL2", -12.0),
                      ("CRPIX1", 20.5), ("CRPIX2", 15.5), ("CDELT1", -0.2), ("CDELT2", 0.2)],
    "ecliptic.fits": [("CTYPE1", "ELON-SIN"), ("CTYPE2", "ELAT-SIN"), ("CRVAL1", 181.0), ("CRVAL2", 33.0),
                      ("CRPIX1", 20.5), ("CRPIX2", 15.5), ("CDELT1", -0.5), ("CDELT2", 0.5)],
    # One rotated, sheared transform written as a CD matrix and as CDELT with PC.
    "cd.fits": with_cards(RA_DEC, CDELT1=None, CDELT2=None, CD1_1=-0.0021, CD1_2=0.0007, CD2_1=0.0006,
                          CD2_2=0.0019),
    "pc.fits": with_cards(RA_DEC, CDELT1=-0.003, CDELT2=0.002, PC1_1=0.7, PC1_2=-0.23333333333333334,
                          PC2_1=0.3, PC2_2=0.95),
    # TAN with a third-order SIP distortion on a CD matrix (the inverse terms are not
    # needed from pixel to sky, so they are left out).
    "sip.fits": with_cards(RA_DEC, CTYPE1="RA---TAN-SIP", CTYPE2="DEC--TAN-SIP", CDELT1=None, CDELT2=None,
                           CD1_1=-0.01, CD1_2=0.001, CD2_1=0.0005, CD2_2=0.01, A_ORDER=3, B_ORDER=3,
                           A_2_0=2.5e-4, A_1_1=-1.2e-4, A_0_2=3.0e-4, A_3_0=1.0e-5, A_1_2=-2.0e-5,
                           B_2_0=-1.5e-4, B_1_1=2.2e-4, B_0_2=1.0e-4, B_0_3=-1.5e-5, B_2_1=3.0e-5),
    "no_wcs.fits": [],
}
SKY_HEADERS = {name: [(k, v) for k, v in cards if v is not None] for name, cards in SKY_HEADERS.items()}

# Stored values (as the data unit holds them) covering each type's range, written with
# the header's scaling.
RAMP = np.linspace(0.0, 1.0, WIDTH * HEIGHT).reshape(HEIGHT, WIDTH)


def stored_ramp(low, high, dtype):
    return np.round(low + (high - low) * RAMP).astype(dtype)


VALUE_IMAGES = {
    # name: (stored values, astropy scale type, bscale, bzero)
    "int8_bzero-128.fits": (stored_ramp(0, 255, np.int64), "uint8", 1, -128),
    "uint16_bzero32768.fits": (stored_ramp(-32768, 32767, np.int64), "int16", 1, 32768),
    "int16_bscale2.5_bzero1500.fits": (stored_ramp(-32768, 32767, np.int64), "int16", 2.5, 1500),
    "uint32_bzero2147483648.fits": (stored_ramp(-2147483648, 2147483647, np.int64), "int32", 1, 2147483648),
    "int32_bzero1000.fits": (stored_ramp(-2147483648, 2147483647, np.int64), "int32", 1, 1000),
}

# Image corners, the middle, and points between pixel centres.
SKY_POINTS = [(1, 1), (WIDTH, 1), (1, HEIGHT), (WIDTH, HEIGHT), (20, 15), (2.25, 3.5), (33.5, 27.75)]
VALUE_PIXELS = [(1, 1), (WIDTH, 1), (1, HEIGHT), (WIDTH, HEIGHT), (7, 3), (20, 15), (31, 22)]


def write_sky_image(name, cards):
    hdu = fits.PrimaryHDU((np.arange(WIDTH * HEIGHT) % 1000).reshape(HEIGHT, WIDTH).astype(np.int16))
    for keyword, value in cards:
        hdu.header[keyword] = value
    hdu.writeto(os.path.join(HERE, name), overwrite=True)


def write_value_image(name, stored, kind, bscale, bzero):
    hdu = fits.PrimaryHDU((bzero + bscale * stored).astype(np.float64))
    hdu.scale(kind, bscale=bscale, bzero=bzero)
    hdu.writeto(os.path.join(HERE, name), overwrite=True)
    with fits.open(os.path.join(HERE, name), do_not_scale_image_data=True) as hdul:
        assert np.array_equal(hdul[0].data.astype(np.int64), stored), name


def celestial_wcs(header):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wcs = WCS(header)
    return wcs if wcs.has_celestial else None


def sky_of(header, points):
    wcs = celestial_wcs(header)
    if wcs is None:
        return None
    world = wcs.all_pix2world(np.array(points, dtype=np.float64), 1)
    lon_axis, lat_axis = wcs.wcs.lng, wcs.wcs.lat
    return {"lonType": wcs.wcs.ctype[lon_axis], "latType": wcs.wcs.ctype[lat_axis],
            "points": [{"x": p[0], "y": p[1], "lon": float(w[lon_axis]), "lat": float(w[lat_axis])}
                       for p, w in zip(points, world)]}


def value_text(value, bscale):
    return "%d" % value if bscale == 1 and value == int(value) else "%.6g" % value


def sky_text(wcs, x, y):
    """Right ascension as hh:mm:ss.ss and declination as +dd:mm:ss.s; galactic and other
    axes in degrees with four decimals, longitude in [0, 360)."""
    world = wcs.all_pix2world([[x, y]], 1)[0]
    lon, lat = world[wcs.wcs.lng] % 360.0, world[wcs.wcs.lat]
    if wcs.wcs.lngtyp == "RA":
        ra = Angle(lon, u.deg).to_string(unit=u.hourangle, sep=":", precision=2, pad=True)
        dec = Angle(lat, u.deg).to_string(unit=u.deg, sep=":", precision=1, pad=True, alwayssign=True)
        return "\u03b1 %s  \u03b4 %s" % (ra, dec)
    names = ("l", "b") if wcs.wcs.lngtyp == "GLON" else (wcs.wcs.lngtyp, wcs.wcs.lattyp)
    return "%s %.4f  %s %.4f" % (names[0], lon, names[1], lat)


def status_text(x, y, value, bscale, wcs):
    text = "x %d  y %d  Wert %s" % (x, y, value_text(value, bscale))
    return text + "  " + sky_text(wcs, x, y) if wcs is not None else text


def describe(path, points, pixels):
    with fits.open(path) as hdul:
        header = hdul[0].header
        data = hdul[0].data
        height, width = data.shape
        wcs = celestial_wcs(header)
        bscale = header.get("BSCALE", 1)
        entry = {"width": width, "height": height,
                 "values": [{"x": x, "y": y, "value": float(data[y - 1, x - 1]),
                             "status": status_text(x, y, float(data[y - 1, x - 1]), bscale, wcs)}
                            for x, y in pixels],
                 "sky": sky_of(header, points)}
    return entry


def main():
    for name, cards in SKY_HEADERS.items():
        write_sky_image(name, cards)
    for name, (stored, kind, bscale, bzero) in VALUE_IMAGES.items():
        write_value_image(name, stored, kind, bscale, bzero)

    table = {}
    for name in SKY_HEADERS:
        table[name] = describe(os.path.join(HERE, name), SKY_POINTS, VALUE_PIXELS)
    for name in VALUE_IMAGES:
        table[name] = describe(os.path.join(HERE, name), [], VALUE_PIXELS)
    sip_real = "../fits/real/sip-wcs.fits"
    table[sip_real] = describe(os.path.join(HERE, sip_real),
                               [(1, 1), (100, 1), (1, 50), (100, 50), (37.5, 25), (10.25, 40.75)],
                               [(1, 1), (100, 1), (1, 50), (100, 50), (37, 25)])
    lines = ["%s: %s" % (json.dumps(name), json.dumps(table[name], sort_keys=True, ensure_ascii=False))
             for name in table]
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as f:
        f.write("{\n" + ",\n".join(lines) + "\n}\n")


if __name__ == "__main__":
    main()
