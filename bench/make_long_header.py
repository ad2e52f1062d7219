#!/usr/bin/python3
"""Writes a FITS file of a 16 x 16 16-bit image behind a header of about MEGABYTES MB of
HISTORY cards (plain bytes: no FITS library builds a header this long quickly).

    bench/make_long_header.py OUT.fits MEGABYTES
"""
import sys

BLOCK = 2880


def card(text):
    return text.ljust(80).encode("ascii")


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    cards = [card("SIMPLE  =                    T"), card("BITPIX  =                   16"),
             card("NAXIS   =                    2"), card("NAXIS1  =                   16"),
             card("NAXIS2  =                   16")]
    count = int(megabytes * 1e6 / 80)
    with open(out, "wb") as f:
        f.write(b"".join(cards))
        written = len(cards) * 80
        for start in range(0, count, 10000):
            chunk = b"".join(card("HISTORY   line %d of a long processing log / step %d" % (i, i % 7))
                             for i in range(start, min(count, start + 10000)))
            f.write(chunk)
            written += len(chunk)
        f.write(card("END"))
        written += 80
        f.write(b" " * (-written % BLOCK))
        data = b"".join((i * 100).to_bytes(2, "big") for i in range(256))
        f.write(data + b"\0" * (-len(data) % BLOCK))


if __name__ == "__main__":
    main()
