#!/usr/bin/env python3
"""Draws the program's own icons and vendor logo as PNG files (no image library needed).

Run from this folder: python3 makeicons.py. The drawings are simple shapes computed per
pixel with soft edges: the application mark is a rounded square with three echo arcs, the
vendor logo a wide banner with the same mark and a wave.
"""
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            row += bytes((int(r), int(g), int(b), int(a)))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def coverage(distance, size):
    """1 inside a shape, 0 outside, a soft edge one pixel wide (distance < 0 is inside)."""
    edge = max(size / 64.0, 0.7)
    return max(0.0, min(1.0, 0.5 - distance / edge))


def blend(under, over, alpha):
    return tuple(u * (1 - alpha) + o * alpha for u, o in zip(under, over))


def rounded_square(x, y, size, radius):
    half = size / 2.0
    qx = abs(x - half) - (half - radius)
    qy = abs(y - half) - (half - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


TEAL = (18, 110, 130, 255)
LIGHT = (235, 245, 240, 255)
AMBER = (245, 170, 40, 255)
CLEAR = (0, 0, 0, 0)


def app_mark(size):
    def pixel(x, y):
        colour = CLEAR
        colour = blend(colour, TEAL, coverage(rounded_square(x, y, size, size * 0.2), size))
        # Three echo arcs opening to the right from a source at the left.
        cx, cy = size * 0.22, size * 0.5
        r = math.hypot(x - cx, y - cy)
        angle = abs(math.atan2(y - cy, x - cx))
        if angle < 0.9:
            for k, radius in enumerate((0.25, 0.45, 0.65)):
                ring = abs(r - radius * size) - size * 0.045
                colour = blend(colour, AMBER if k == 0 else LIGHT, coverage(ring, size))
        colour = blend(colour, LIGHT, coverage(r - size * 0.08, size))
        return colour
    return pixel


def vendor_logo(width, height):
    mark = app_mark(height)

    def pixel(x, y):
        if x < height:
            return mark(x, y)
        # A damped wave over a baseline.
        t = (x - height) / (width - height)
        wave = height * 0.5 - math.exp(-3 * t) * math.sin(t * 28) * height * 0.3
        colour = blend(CLEAR, TEAL, coverage(abs(y - wave) - height * 0.03, height))
        colour = blend(colour, AMBER, coverage(abs(y - height * 0.85) - height * 0.015, height))
        return colour
    return pixel


def dot(size):
    return lambda x, y: blend(CLEAR, TEAL, coverage(math.hypot(x - size / 2, y - size / 2) - size * 0.22, size))


def cross(size):
    def pixel(x, y):
        u, v = x - size / 2, y - size / 2
        d = min(abs(u - v), abs(u + v)) / math.sqrt(2) - size * 0.08
        d = max(d, max(abs(u), abs(v)) - size * 0.35)
        return blend(CLEAR, (200, 50, 40, 255), coverage(d, size))
    return pixel


def folder(size):
    def pixel(x, y):
        body = max(abs(x - size / 2) - size * 0.4, abs(y - size * 0.58) - size * 0.28)
        tab = max(abs(x - size * 0.3) - size * 0.2, abs(y - size * 0.28) - size * 0.08)
        return blend(CLEAR, AMBER, coverage(min(body, tab), size))
    return pixel


def pencil(size):
    def pixel(x, y):
        u, v = (x + y - size) / math.sqrt(2), (x - y) / math.sqrt(2)
        d = max(abs(v) - size * 0.09, abs(u) - size * 0.4)
        return blend(CLEAR, TEAL, coverage(d, size))
    return pixel


def question(size):
    def pixel(x, y):
        colour = blend(CLEAR, TEAL, coverage(math.hypot(x - size / 2, y - size / 2) - size * 0.46, size))
        ring = abs(math.hypot(x - size / 2, y - size * 0.4) - size * 0.16) - size * 0.06
        if y > size * 0.45 and x < size / 2:
            ring = 1e9
        stem = max(abs(x - size / 2) - size * 0.06, abs(y - size * 0.62) - size * 0.06)
        point = math.hypot(x - size / 2, y - size * 0.8) - size * 0.07
        return blend(colour, LIGHT, coverage(min(ring, stem, point), size))
    return pixel


if __name__ == "__main__":
    for s in (16, 32, 256):
        write_png("vorlan/application_icons/vorlanlogo-square-%dx%d.png" % (s, s), s, s, app_mark(s))
    write_png("vorlan/images/vendor_logo.png", 240, 100, vendor_logo(240, 100))
    write_png("icons/menus/dot.png", 16, 16, dot(16))
    write_png("icons/menus/remove.png", 16, 16, cross(16))
    write_png("icons/menus/file/open.png", 16, 16, folder(16))
    write_png("icons/menus/edit.png", 16, 16, pencil(16))
    write_png("icons/menus/help_manual.png", 16, 16, question(16))
