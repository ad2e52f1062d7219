#!/usr/bin/python3
"""Writes the FITS fixtures of the core tests with astropy, and fixtures.json with what
astropy reads from each of them (and from the real files in real/), so the C++ tests can
compare the reader against an independent one without needing astropy themselves.

Run from anywhere: /usr/bin/python3 tests/data/fits/make_fixtures.py
The real files are copied from python3-astropy's own test data (BSD-3-Clause, see
real/README).
"""
import json
import os
import shutil

import numpy as np
from astropy.io import fits
from astropy.time import Time

HERE = os.path.dirname(os.path.abspath(__file__))
ASTROPY = os.path.dirname(os.path.abspath(fits.__file__ + "/../.."))
REAL_SOURCES = {
    "sip-wcs.fits": "nddata/tests/data/sip-wcs.fits",
    "scale.fits": "io/fits/tests/data/scale.fits",
    "checksum.fits": "io/fits/tests/data/checksum.fits",
}
WIDTH, HEIGHT = 7, 5


def ramp(dtype, low, high):
    """HEIGHT x WIDTH values from low to high, distinct where the range allows."""
    values = np.linspace(low, high, WIDTH * HEIGHT)
    return np.round(values).astype(dtype).reshape(HEIGHT, WIDTH)


def write(name, data, cards=(), **scaling):
    hdu = fits.PrimaryHDU(data)
    if scaling:
        hdu.scale(**scaling)
    for keyword, value in cards:
        hdu.header[keyword] = value
    hdu.writeto(os.path.join(HERE, name), overwrite=True)


def write_with_card_count(name, count):
    """A 7 x 5 int16 image whose header has exactly count cards, END included."""
    hdu = fits.PrimaryHDU(ramp(np.int16, -300, 300))
    hdu.header.pop("EXTEND", None)
    filler = count - 1 - len(hdu.header)
    for i in range(filler):
        hdu.header.append(("HISTORY", "filler card %d" % (i + 1)), end=True)
    hdu.writeto(os.path.join(HERE, name), overwrite=True)
    assert end_card_number(os.path.join(HERE, name)) == count


def write_long_header(name, count):
    """A 7 x 5 uint16 image (BZERO 32768) whose header has count cards, END included, with
    DATE-OBS and TIME-OBS beyond card 144 and an earlier UT-START that TIME-OBS overrides."""
    hdu = fits.PrimaryHDU(ramp(np.uint16, 0, 65535))
    hdu.header.pop("EXTEND", None)
    hdu.header["UT-START"] = "01:02:03"
    filler = count - 1 - len(hdu.header) - 2
    for i in range(filler):
        hdu.header.append(("HISTORY", "observatory card %d" % (i + 1)), end=True)
    hdu.header.append(("DATE-OBS", "2011-02-28", "date of the observation"), end=True)
    hdu.header.append(("TIME-OBS", "23:59:30.5", "later time card wins"), end=True)
    path = os.path.join(HERE, name)
    hdu.writeto(path, overwrite=True)
    move_cards_before(path, (b"BZERO   ", b"BSCALE  "), b"DATE-OBS")
    assert end_card_number(path) == count


def move_cards_before(path, keywords, anchor):
    """Moves the cards of keywords (astropy writes them near the top) to just before the
    card of anchor, keeping the header's length."""
    with open(path, "rb") as f:
        raw = f.read()
    end = end_card_number(path)
    cards = [raw[i * 80:(i + 1) * 80] for i in range(end)]
    moved = [card for card in cards if card[:8] in keywords]
    kept = [card for card in cards if card[:8] not in keywords]
    at = next(i for i, card in enumerate(kept) if card[:8] == anchor)
    cards = kept[:at] + moved + kept[at:]
    with open(path, "wb") as f:
        f.write(b"".join(cards) + raw[end * 80:])


def end_card_number(path):
    with open(path, "rb") as f:
        raw = f.read()
    for card in range(len(raw) // 80):
        if raw[card * 80:card * 80 + 8] == b"END     ":
            return card + 1
    raise ValueError("no END card in " + path)


def describe(path):
    """What astropy reads: header facts, stored values and scaled values, rows in file order."""
    with fits.open(path, do_not_scale_image_data=True) as hdul:
        header = hdul[0].header
        stored = hdul[0].data
        offset = hdul[0]._data_offset
    with fits.open(path) as hdul:
        physical = hdul[0].data
    entry = {
        "bitpix": header["BITPIX"],
        "naxis": header["NAXIS"],
        "width": header.get("NAXIS1", 0),
        "height": header.get("NAXIS2", 0),
        "bzero": header.get("BZERO"),
        "bscale": header.get("BSCALE"),
        "date_obs": header.get("DATE-OBS"),
        "end_card": end_card_number(path),
        "data_offset": offset,
    }
    if "TIME-OBS" in header and "DATE-OBS" in header:
        when = Time(header["DATE-OBS"] + "T" + header["TIME-OBS"], scale="utc")
        entry["jd"] = when.jd1 + when.jd2
    if entry["end_card"] > 144:
        with open(path, "rb") as f:
            raw = f.read(entry["end_card"] * 80).decode("ascii")
        entry["cards"] = [raw[i:i + 80] for i in range(0, len(raw), 80)]
    if header["BITPIX"] > 0:
        plane = (slice(None),) * 2 if header["NAXIS"] == 2 else (0,)
        entry["stored"] = stored[plane].astype(np.int64).tolist()
        scaled = physical[plane]
        if "BZERO" in header and np.all(np.equal(np.mod(scaled, 1), 0)):
            entry["physical"] = scaled.astype(np.int64).tolist()
    return entry


def main():
    date = [("DATE-OBS", "2003-10-05")]
    write("uint16_bzero32768.fits", ramp(np.uint16, 0, 65535), date + [("TIME-OBS", "21:07:30")])
    write("int16.fits", ramp(np.int16, -32768, 32767), date + [("UT-START", "21:07:30")])
    write("uint32_bzero2147483648.fits", ramp(np.uint32, 0, 4294967295))
    write("int32_bzero1000.fits", ramp(np.int32, -2000000000, 2000000000), type="int32", bzero=1000)
    write("uint8.fits", ramp(np.uint8, 0, 255))
    write("cube_int16.fits", np.arange(3 * HEIGHT * WIDTH, dtype=np.int16).reshape(3, HEIGHT, WIDTH) * 7 - 200)
    write("float32.fits", ramp(np.float32, -1, 1))
    write("float64.fits", ramp(np.float64, -1, 1))
    for count in (36, 37, 144, 145):
        write_with_card_count("header%d.fits" % count, count)
    for count in (145, 200, 424):
        write_long_header("long%d.fits" % count, count)

    for name, source in REAL_SOURCES.items():
        shutil.copyfile(os.path.join(ASTROPY, source), os.path.join(HERE, "real", name))

    names = sorted(n for n in os.listdir(HERE) if n.endswith(".fits"))
    names += ["real/" + n for n in sorted(REAL_SOURCES)]
    table = {name: describe(os.path.join(HERE, name)) for name in names}
    lines = ["%s: %s" % (json.dumps(name), json.dumps(table[name], sort_keys=True)) for name in names]
    with open(os.path.join(HERE, "fixtures.json"), "w") as f:
        f.write("{\n" + ",\n".join(lines) + "\n}\n")


if __name__ == "__main__":
    main()
