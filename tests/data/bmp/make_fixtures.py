#!/usr/bin/python3
"""Writes the BMP import test fixtures into this folder.

Pictures come from Pillow and ImageMagick (/usr/bin/convert), not from the viewer.
The variants Pillow cannot write (rows stored top-down, a file cut short, a zero
width) are derived from Pillow's output by editing its header bytes.
Run: /usr/bin/python3 tests/data/bmp/make_fixtures.py
"""
import os
import struct
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def picture(width, height, pixels):
    """pixels: rows top first, each pixel (red, green, blue)."""
    image = Image.new("RGB", (width, height))
    image.putdata([p for row in pixels for p in row])
    return image


def pil_bmp(name, image):
    image.save(path(name), format="BMP")


def magick_bmp(name, image, *options):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.ppm")
        image.save(source)
        subprocess.run(["/usr/bin/convert", source, *options, "BMP:" + path(name)], check=True)


def info(data):
    offset, = struct.unpack_from("<I", data, 10)
    header_size, width, height = struct.unpack_from("<Iii", data, 14)
    bits, = struct.unpack_from("<H", data, 28)
    return offset, header_size, width, height, bits


def top_down_copy(source, name):
    """The same picture with its rows stored top row first (negative height)."""
    data = bytearray(open(path(source), "rb").read())
    offset, _, width, height, bits = info(data)
    stride = (width * bits + 31) // 32 * 4
    rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
    data[offset: offset + stride * height] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -height)
    open(path(name), "wb").write(data)


def truncated_copy(source, name, missing):
    data = open(path(source), "rb").read()
    open(path(name), "wb").write(data[:-missing])


def zero_width_copy(source, name):
    data = bytearray(open(path(source), "rb").read())
    struct.pack_into("<i", data, 18, 0)
    open(path(name), "wb").write(data)


def main():
    # Blue 10, green 20, red 30; white; black.
    pil_bmp("bgr_10_20_30.bmp", picture(3, 1, [[(30, 20, 10), (255, 255, 255), (0, 0, 0)]]))
    # Blue 1, 2 in the top row, 3, 4 in the bottom row; green and red differ from blue.
    rows_2x2 = picture(2, 2, [[(200, 100, 1), (201, 101, 2)], [(202, 102, 3), (203, 103, 4)]])
    pil_bmp("rows_2x2.bmp", rows_2x2)
    top_down_copy("rows_2x2.bmp", "rows_2x2_topdown.bmp")
    magick_bmp("rows_2x2_v5.bmp", rows_2x2, "-type", "TrueColor")  # 124-byte info header
    # Width 5: 15 bytes of pixels padded to 16 per row. Blue = 10 * row + column.
    padded = [[(250 - 10 * r - c, 7, 10 * r + c) for c in range(5)] for r in range(3)]
    pil_bmp("padded_5x3.bmp", picture(5, 3, padded))
    truncated_copy("padded_5x3.bmp", "truncated_5x3.bmp", 5)
    zero_width_copy("padded_5x3.bmp", "zero_width.bmp")
    # 8 bits per pixel through a palette.
    palette = picture(4, 2, [[(0, 0, 0), (9, 9, 40), (9, 9, 80), (9, 9, 120)],
                             [(9, 9, 160), (9, 9, 200), (9, 9, 240), (255, 255, 255)]])
    pil_bmp("palette8_4x2.bmp", palette.convert("P", palette=Image.ADAPTIVE, colors=8))
    # 16 bits per pixel (5-5-5): blue full in the top left and bottom right only.
    magick_bmp("rgb555_2x2.bmp", picture(2, 2, [[(0, 0, 255), (255, 255, 0)], [(255, 0, 0), (0, 255, 255)]]),
               "-define", "bmp:subtype=RGB555")
    # 8 bits per pixel in run-length codes: blue = 10 * row + 3 * column.
    magick_bmp("rle8_4x3.bmp", picture(4, 3, [[(9, 9, 10 * r + 3 * c) for c in range(4)] for r in range(3)]),
               "+dither", "-type", "Palette", "-compress", "RLE")
    rows_2x2.save(path("png_named.bmp"), format="PNG")
    open(path("text_named.bmp"), "w").write("This is a text file, not a bitmap.\n")


if __name__ == "__main__":
    main()
