#!/usr/bin/python3
"""Draws the program icon, velmora.png (128 x 128): a galaxy and a few stars in a
night sky on a rounded square.

Run with the system Python (numpy and PIL):  /usr/bin/python3 ui/desktop/make_icon.py
"""
from pathlib import Path

import numpy as np
from PIL import Image

SIZE = 128
OVERSAMPLE = 4  # drawn large and scaled down, for smooth edges


def draw(n):
    y, x = (np.mgrid[0:n, 0:n] + 0.5) / n  # 0..1 across the icon
    rgba = np.zeros((n, n, 4))

    # Rounded square with a dark blue sky, lighter towards the upper middle.
    margin, radius = 0.03, 0.16
    qx = np.clip(np.abs(x - 0.5) - (0.5 - margin - radius), 0, None)
    qy = np.clip(np.abs(y - 0.5) - (0.5 - margin - radius), 0, None)
    inside = np.hypot(qx, qy) <= radius
    sky = np.clip(1.0 - np.hypot(x - 0.5, y - 0.4) * 1.4, 0, 1)[..., None]
    rgba[..., :3] = np.array([7, 11, 28]) * (1 - sky) + np.array([29, 43, 90]) * sky
    rgba[..., 3] = inside * 255.0

    # An inclined galaxy: an exponential disc with a bright core.
    angle = np.radians(-28.0)
    u = (x - 0.5) * np.cos(angle) - (y - 0.52) * np.sin(angle)
    v = (x - 0.5) * np.sin(angle) + (y - 0.52) * np.cos(angle)
    r = np.hypot(u / 0.34, v / 0.11)
    glow = (np.exp(-r * 2.6) + 0.9 * np.exp(-(np.hypot(u, v) / 0.035) ** 2))[..., None]
    rgba[..., :3] += glow * np.array([255, 244, 214])

    # A few stars of different brightness.
    for sx, sy, s in [(0.2, 0.22, 0.018), (0.77, 0.18, 0.013), (0.82, 0.74, 0.02),
                      (0.25, 0.8, 0.011), (0.66, 0.34, 0.009), (0.38, 0.69, 0.008)]:
        rgba[..., :3] += np.exp(-((x - sx) ** 2 + (y - sy) ** 2) / (2 * s * s))[..., None] * 255

    rgba[..., :3] = np.clip(rgba[..., :3], 0, 255) * inside[..., None]
    return Image.fromarray(rgba.astype(np.uint8), "RGBA")


if __name__ == "__main__":
    icon = draw(SIZE * OVERSAMPLE).resize((SIZE, SIZE), Image.LANCZOS)
    icon.save(Path(__file__).resolve().parent / "velmora.png", optimize=True)
