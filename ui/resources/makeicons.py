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


# --- menu glyphs: each icon is a few shapes on a 16 x 16 grid, drawn in order ---------

GREY = (90, 100, 110, 255)
RED = (200, 50, 40, 255)
GREEN = (40, 150, 70, 255)
BLUE = (40, 90, 190, 255)


def seg(x1, y1, x2, y2, w=1.6):
    def d(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x1 - t * dx, y - y1 - t * dy) - w / 2
    return d


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w=1.5):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def box(x1, y1, x2, y2):
    return lambda x, y: max(x1 - x, x - x2, y1 - y, y - y2)


def frame(x1, y1, x2, y2, w=1.4):
    inner = box(x1 + w, y1 + w, x2 - w, y2 - w)
    outer = box(x1, y1, x2, y2)
    return lambda x, y: max(outer(x, y), -inner(x, y))


def arc(cx, cy, r, a1, a2, w=1.5):
    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        if a1 <= a <= a2:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        ends = [(cx + r * math.cos(a1), cy + r * math.sin(a1)), (cx + r * math.cos(a2), cy + r * math.sin(a2))]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2
    return d


def glyph(*shapes):
    """shapes: (distance function, colour) pairs, later ones drawn over earlier ones."""
    def pixel(x, y):
        colour = CLEAR
        for d, c in shapes:
            colour = blend(colour, c, coverage(d(x, y), 16))
        return colour
    return pixel


def plus(c, cx=8, cy=8, r=5, w=2.2):
    return [(seg(cx - r, cy, cx + r, cy, w), c), (seg(cx, cy - r, cx, cy + r, w), c)]


def minus(c, cx=8, cy=8, r=5, w=2.2):
    return [(seg(cx - r, cy, cx + r, cy, w), c)]


def page(c=GREY):
    return [(box(3, 1.5, 13, 14.5), LIGHT), (frame(3, 1.5, 13, 14.5, 1.2), c)]


def crosshair(c, cx=8, cy=8):
    return [(seg(cx, 2, cx, 14, 1.3), c), (seg(2, cy, 14, cy, 1.3), c)]


def lines(c, horizontal, count=3):
    step = 12.0 / (count + 1)
    out = []
    for k in range(1, count + 1):
        p = 2 + k * step
        out.append((seg(2, p, 14, p, 1.2) if horizontal else seg(p, 2, p, 14, 1.2), c))
    return out


def ruler(side):
    ticks = []
    for k in range(3, 15, 3):
        if side == "top":
            ticks.append((seg(k, 2, k, 5, 1.0), GREY))
        elif side == "bottom":
            ticks.append((seg(k, 11, k, 14, 1.0), GREY))
        elif side == "left":
            ticks.append((seg(2, k, 5, k, 1.0), GREY))
        else:
            ticks.append((seg(11, k, 14, k, 1.0), GREY))
    bar = {"top": box(1, 1, 15, 3), "bottom": box(1, 13, 15, 15), "left": box(1, 1, 3, 15), "right": box(13, 1, 15, 15)}[side]
    return [(frame(1, 1, 15, 15, 1.0), GREY), (bar, TEAL)] + ticks


def triangle(points):
    """A convex triangle: the largest of the signed distances to its edges (inside < 0)."""
    def d(x, y):
        edges = []
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            length = math.hypot(bx - ax, by - ay)
            edges.append(((by - ay) * (x - ax) - (bx - ax) * (y - ay)) / length)
        return max(edges)
    return d


def write_bmp(path, width, height, pixel, background=(212, 208, 200)):
    """A 24-bit bottom-up BMP, the icon blended over a background colour."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            r, g, b = (int(u * (1 - a / 255.0) + o * a / 255.0) for u, o in zip(background, (r, g, b)))
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def lens(c):
    return [(ring(6.5, 6.5, 4, 1.6), c), (seg(9.5, 9.5, 14, 14, 2.4), c)]


MENU_ICONS = {
    "icons/menus/play.png": glyph((triangle([(4, 2.5), (13, 8), (4, 13.5)]), GREEN)),
    "icons/menus/stop.png": glyph((box(3.5, 3.5, 12.5, 12.5), RED)),
    "icons/windows/maximizeItem.png": glyph((frame(2.5, 2.5, 13.5, 13.5, 1.4), GREY), (box(2.5, 2.5, 13.5, 5), GREY)),
    "icons/windows/unmaximizeItem.png": glyph((frame(5, 2, 14, 11, 1.2), GREY), (box(2, 5, 11, 14), LIGHT), (frame(2, 5, 11, 14, 1.2), GREY), (box(2, 5, 11, 7), GREY)),
    "icons/windows/closeItem.png": glyph((seg(4, 4, 12, 12, 1.8), GREY), (seg(12, 4, 4, 12, 1.8), GREY)),
    "icons/menus/add.png": glyph(*plus(GREEN)),
    "icons/menus/arrowup.png": glyph((triangle([(8, 3), (13.5, 12), (2.5, 12)]), TEAL)),
    "icons/menus/arrowdown.png": glyph((triangle([(2.5, 4), (13.5, 4), (8, 13)]), TEAL)),
    "icons/menus/duplicate.png": glyph((frame(1.5, 1.5, 10, 10), GREY), (box(6, 6, 14.5, 14.5), LIGHT), (frame(6, 6, 14.5, 14.5), TEAL)),
    "icons/menus/exit.png": glyph((arc(8, 8.5, 5.5, -1.0, 4.1, 1.8), RED), (seg(8, 1.5, 8, 8, 1.8), RED)),
    "icons/menus/preference.png": glyph((ring(8, 8, 4.5, 2.6), GREY), (disc(8, 8, 1.5), GREY),
                                        *[(seg(8 + 4.5 * math.cos(a), 8 + 4.5 * math.sin(a), 8 + 7 * math.cos(a), 8 + 7 * math.sin(a), 2.2), GREY)
                                          for a in [k * math.pi / 4 for k in range(8)]]),
    "icons/menus/file/new.png": glyph(*page(), *plus(GREEN, 8, 8, 3, 1.8)),
    "icons/menus/file/close.png": glyph(*page(), (seg(5.5, 5.5, 10.5, 10.5, 1.8), RED), (seg(10.5, 5.5, 5.5, 10.5, 1.8), RED)),
    "icons/menus/file/openrecent.png": glyph((ring(8, 8, 6, 1.5), TEAL), (seg(8, 8, 8, 4, 1.5), TEAL), (seg(8, 8, 11, 9.5, 1.5), TEAL)),
    "icons/menus/file/openreference.png": glyph(*page(), (seg(4.5, 10, 6.5, 10, 1.2), TEAL), (seg(6.5, 10, 8, 4, 1.2), TEAL), (seg(8, 4, 9.5, 12, 1.2), TEAL), (seg(9.5, 12, 11.5, 10, 1.2), TEAL)),
    "icons/menus/file/reportcsv.png": glyph(*page(GREEN), *[(seg(5, y, 11, y, 1.0), GREEN) for y in (5, 8, 11)], (seg(8, 4, 8, 12, 1.0), GREEN)),
    "icons/menus/file/reportpdf.png": glyph(*page(RED), *[(seg(5, y, 11, y, 1.0), RED) for y in (5, 7.5, 10, 12.5)]),
    "icons/menus/file/reportpng.png": glyph(*page(BLUE), (seg(4.5, 12, 7.5, 7, 1.4), BLUE), (seg(7.5, 7, 11.5, 12, 1.4), BLUE), (disc(10, 5, 1.4), AMBER)),
    "icons/menus/file/save.png": glyph((box(2, 2, 14, 14), TEAL), (box(4.5, 2, 11.5, 6.5), LIGHT), (box(4, 9, 12, 14), LIGHT)),
    "icons/menus/file/saveas.png": glyph((box(2, 2, 12, 12), TEAL), (box(4, 2, 10, 5.5), LIGHT), (seg(8, 14, 14.5, 7.5, 2.0), AMBER)),
    "icons/menus/layouts/addhorizonsplitter.png": glyph((frame(1.5, 2.5, 14.5, 13.5, 1.2), GREY), (seg(8, 3, 8, 13, 1.6), TEAL)),
    "icons/menus/layouts/addverticalsplitter.png": glyph((frame(1.5, 2.5, 14.5, 13.5, 1.2), GREY), (seg(2, 8, 14, 8, 1.6), TEAL)),
    "icons/menus/layouts/deletearea.png": glyph((frame(1.5, 2.5, 14.5, 13.5, 1.2), GREY), (seg(5, 5, 11, 11, 1.8), RED), (seg(11, 5, 5, 11, 1.8), RED)),
    "icons/menus/measurements/addannotations.png": glyph((frame(2, 4, 11, 12, 1.2), AMBER), *plus(GREEN, 12, 4, 3, 1.8)),
    "icons/menus/measurements/deleteannotations.png": glyph((frame(2, 4, 11, 12, 1.2), AMBER), *minus(RED, 12, 4, 3, 1.8)),
    "icons/menus/measurements/annotations.png": glyph((frame(1.5, 2, 14.5, 14, 1.1), GREY), *[(seg(2, y, 14, y, 1.0), GREY) for y in (6, 10)], (frame(4, 7.5, 10, 12.5, 1.2), AMBER)),
    "icons/menus/measurements/annotationscolumn.png": glyph((frame(1.5, 2, 14.5, 14, 1.1), GREY), (seg(6, 2.5, 6, 13.5, 1.0), GREY), (seg(10.5, 2.5, 10.5, 13.5, 1.0), GREY), (box(2, 2.5, 14, 5), AMBER)),
    "icons/menus/prefs/toggleblackwhite.png": glyph((disc(8, 8, 6), (20, 20, 20, 255)), (box(8, 1, 15, 15), CLEAR), (ring(8, 8, 6, 1.2), GREY)),
    "icons/menus/prefs/toggleunits.png": glyph((seg(2, 6, 14, 6, 1.3), TEAL), (seg(2, 10, 14, 10, 1.3), AMBER), (seg(11, 3.5, 14, 6, 1.3), TEAL), (seg(5, 12.5, 2, 10, 1.3), AMBER)),
    "icons/menus/views/topruler.png": glyph(*ruler("top")),
    "icons/menus/views/bottomruler.png": glyph(*ruler("bottom")),
    "icons/menus/views/leftruler.png": glyph(*ruler("left")),
    "icons/menus/views/rightruler.png": glyph(*ruler("right")),
    "icons/menus/views/circularruler.png": glyph((ring(8, 8, 6, 1.3), GREY), *[(seg(8 + 4 * math.cos(a), 8 + 4 * math.sin(a), 8 + 6 * math.cos(a), 8 + 6 * math.sin(a), 1.0), TEAL) for a in [k * math.pi / 4 for k in range(8)]]),
    "icons/menus/views/rulers.png": glyph(*ruler("top"), (box(1, 1, 3, 15), TEAL)),
    "icons/menus/views/horizontalgrid.png": glyph((frame(1, 1, 15, 15, 1.0), GREY), *lines(TEAL, True)),
    "icons/menus/views/verticalgrid.png": glyph((frame(1, 1, 15, 15, 1.0), GREY), *lines(TEAL, False)),
    "icons/menus/views/dotsgrid.png": glyph((frame(1, 1, 15, 15, 1.0), GREY), *[(disc(x, y, 0.9), TEAL) for x in (5, 8, 11) for y in (5, 8, 11)]),
    "icons/menus/views/zoomin.png": glyph(*lens(TEAL), *plus(TEAL, 6.5, 6.5, 2, 1.3)),
    "icons/menus/views/zoomout.png": glyph(*lens(TEAL), *minus(TEAL, 6.5, 6.5, 2, 1.3)),
    "icons/menus/views/palette.png": glyph((box(2, 2, 5.5, 14), BLUE), (box(5.5, 2, 9, 14), GREEN), (box(9, 2, 12.5, 14), AMBER), (box(12.5, 2, 14.5, 14), RED)),
    "icons/menus/views/paletteeditor.png": glyph((box(2, 2, 5, 10), BLUE), (box(5, 2, 8, 10), GREEN), (box(8, 2, 11, 10), AMBER), (seg(7, 14.5, 14, 7.5, 2.0), GREY)),
    "icons/menus/views/paletteposition.png": glyph((frame(1, 2, 11, 14, 1.1), GREY), (box(12, 2, 15, 8), AMBER), (box(12, 8, 15, 14), BLUE)),
    "icons/menus/views/depthval.png": glyph((seg(3, 2, 3, 14, 1.4), GREY), (seg(3, 14, 14, 14, 1.4), GREY), (seg(4, 11, 8, 5, 1.4), TEAL), (seg(8, 5, 13, 9, 1.4), TEAL)),
    "icons/menus/views/rotation.png": glyph((arc(8, 8, 5.5, -2.6, 2.0, 1.6), TEAL), (seg(2.5, 3, 3.2, 6.8, 1.6), TEAL), (seg(3.2, 6.8, 7, 6, 1.6), TEAL)),
    "icons/menus/views/partoverlay.png": glyph((box(2, 7, 14, 13), AMBER), (frame(2, 3, 14, 13, 1.2), TEAL)),
    "icons/menus/views/fixedaspectratio.png": glyph((frame(2, 4, 14, 12, 1.3), TEAL), (seg(5, 9.5, 11, 6.5, 1.2), GREY)),
    "icons/menus/views/showviewtag.png": glyph((box(2, 4, 14, 12), AMBER), (frame(2, 4, 14, 12, 1.1), GREY), (seg(4.5, 8, 11.5, 8, 1.2), GREY)),
    "icons/menus/views/triggeredby.png": glyph((seg(2, 12, 6, 12, 1.4), TEAL), (seg(6, 12, 6, 4, 1.4), TEAL), (seg(6, 4, 10, 4, 1.4), TEAL), (seg(10, 4, 10, 12, 1.4), TEAL), (seg(10, 12, 14, 12, 1.4), TEAL)),
    "icons/menus/views/showaxises.png": glyph((seg(3, 13, 14, 13, 1.4), RED), (seg(3, 13, 3, 2, 1.4), GREEN), (seg(3, 13, 9, 7, 1.4), BLUE)),
    "icons/menus/views/showwireframe.png": glyph((frame(2, 5, 11, 14, 1.1), TEAL), (frame(5, 2, 14, 11, 1.1), TEAL), (seg(2, 5, 5, 2, 1.1), TEAL), (seg(11, 14, 14, 11, 1.1), TEAL)),
    "icons/menus/views/showdimensions.png": glyph((seg(2, 8, 14, 8, 1.2), GREY), (seg(2, 5, 2, 11, 1.2), GREY), (seg(14, 5, 14, 11, 1.2), GREY), (seg(2, 8, 5, 6, 1.2), GREY), (seg(14, 8, 11, 6, 1.2), GREY)),
    "icons/menus/views/showelements.png": glyph(*[(box(x, 4, x + 1.6, 12), TEAL) for x in (2, 4.8, 7.6, 10.4, 13.2)]),
    "icons/menus/views/showexitpoints.png": glyph((seg(1, 11, 15, 11, 1.2), GREY), (disc(8, 11, 2.2), RED), (seg(8, 2, 8, 8.5, 1.2), TEAL)),
    "icons/menus/views/showscan.png": glyph((seg(8, 2, 2, 14, 1.2), TEAL), (seg(8, 2, 14, 14, 1.2), TEAL), (arc(8, 2, 12, 1.05, 2.09, 1.2), TEAL)),
    "icons/menus/views/showscanaxis.png": glyph((seg(2, 8, 14, 8, 1.6), AMBER), (seg(14, 8, 11, 5.5, 1.6), AMBER), (seg(14, 8, 11, 10.5, 1.6), AMBER)),
    "icons/menus/views/showwedge.png": glyph((lambda x, y: max(2 - x, x - 14, y - 13, (5 + (x - 2) * 0.5) - y), AMBER)),
    "icons/menus/views/ruler0_100.png": glyph((seg(2, 11, 14, 11, 1.3), GREY), *[(seg(x, 11, x, 7 if x in (2, 14) else 9, 1.1), TEAL) for x in (2, 5, 8, 11, 14)]),
    "icons/menus/views/ruler-100_100.png": glyph((seg(2, 11, 14, 11, 1.3), GREY), *[(seg(x, 11, x, 5 if x == 8 else (7 if x in (2, 14) else 9), 1.1), TEAL) for x in (2, 5, 8, 11, 14)]),
    "icons/menus/readonly.png": glyph((box(4, 7.5, 12, 14), AMBER), (arc(8, 7.5, 2.8, math.pi, 2 * math.pi, 1.5), GREY)),
    "icons/menus/cursors/addcartesian.png": glyph(*crosshair(TEAL), (ring(8, 8, 3, 1.2), TEAL)),
    "icons/menus/cursors/addangular.png": glyph((seg(2, 14, 14, 14, 1.3), TEAL), (seg(2, 14, 12, 3, 1.3), TEAL), (arc(2, 14, 6, -0.8, 0.0, 1.2), AMBER)),
    "icons/menus/cursors/addframeextractor.png": glyph((frame(2, 2, 14, 14, 1.1), GREY), (seg(8, 2, 8, 14, 1.6), TEAL)),
    "icons/menus/cursors/addgate.png": glyph((seg(2, 8, 14, 8, 1.6), AMBER), (seg(2, 5, 2, 11, 1.4), AMBER), (seg(14, 5, 14, 11, 1.4), AMBER)),
    "icons/menus/cursors/addfreehand.png": glyph((arc(5.5, 9, 3.5, -math.pi, 0.0, 1.4), TEAL), (arc(12.5, 9, 3.5, 0.0, math.pi, 1.4), TEAL)),
    "icons/menus/cursors/addangularbox.png": glyph((seg(3, 11, 8, 2, 1.3), TEAL), (seg(8, 2, 14, 6, 1.3), TEAL), (seg(14, 6, 9, 14, 1.3), TEAL), (seg(9, 14, 3, 11, 1.3), TEAL)),
    "icons/menus/cursors/addrectangularbox.png": glyph((frame(2, 3, 14, 13, 1.3), TEAL), *plus(GREY, 8, 8, 2, 1.2)),
    "icons/menus/cursors/addhyperbolic.png": glyph((lambda x, y: abs(y - (2 + 10 * (1 - math.exp(-((x - 8) ** 2) / 14)))) - 0.8, TEAL)),
    "icons/menus/cursors/deletecursor.png": glyph(*crosshair(GREY), (seg(4, 4, 12, 12, 1.8), RED), (seg(12, 4, 4, 12, 1.8), RED)),
    "icons/menus/cursors/link.png": glyph((ring(5.5, 8, 3, 1.5), TEAL), (ring(10.5, 8, 3, 1.5), TEAL)),
    "icons/menus/cursors/unlink.png": glyph((ring(4.5, 8, 3, 1.5), TEAL), (ring(11.5, 8, 3, 1.5), TEAL), (seg(8, 2, 8, 14, 1.4), RED)),
    "icons/tabs/device.png": glyph((box(3, 1.5, 13, 14.5), GREY), (box(4.5, 3, 11.5, 9), LIGHT), (disc(6, 12, 1), AMBER), (disc(10, 12, 1), AMBER)),
    "icons/tabs/part.png": glyph((box(1.5, 6, 14.5, 12), AMBER), (frame(1.5, 6, 14.5, 12, 1.0), GREY)),
    "icons/tabs/view.png": glyph((frame(1.5, 2.5, 14.5, 13.5, 1.2), GREY), (seg(8, 3, 8, 13, 1.0), GREY), (box(2.5, 3.5, 7.5, 12.5), TEAL), (box(8.5, 3.5, 13.5, 8), AMBER)),
    "icons/tabs/inspection.png": glyph(*lens(TEAL), (seg(4.5, 6.5, 8.5, 6.5, 1.0), AMBER)),
    "icons/tabs/scans.png": glyph((seg(8, 2, 3, 14, 1.2), TEAL), (seg(8, 2, 8, 14, 1.2), TEAL), (seg(8, 2, 13, 14, 1.2), TEAL), (seg(5, 1.5, 11, 1.5, 1.4), GREY)),
    "icons/menus/backward.png": glyph((triangle([(11, 2.5), (11, 13.5), (3.5, 8)]), TEAL)),
    "icons/menus/forward.png": glyph((triangle([(5, 2.5), (12.5, 8), (5, 13.5)]), TEAL)),
    "icons/filetypes/data.png": glyph(*page(TEAL), *[(seg(5, y, 11, y, 1.0), TEAL) for y in (5, 8, 11)]),
    "icons/filetypes/config.png": glyph(*page(GREY), (ring(8, 8, 2.6, 1.3), AMBER)),
    "icons/filetypes/session.png": glyph(*page(BLUE), (frame(5, 5, 11, 11, 1.1), BLUE)),
    "icons/filetypes/probe.png": glyph(*page(GREY), (box(5.5, 4, 10.5, 9), TEAL), (seg(8, 9, 8, 12.5, 1.2), TEAL)),
    "icons/filetypes/wedge.png": glyph(*page(GREY), (triangle([(5, 12), (11, 12), (11, 5)]), AMBER)),
    "icons/filetypes/export.png": glyph(*page(GREEN), (seg(5, 8, 11, 8, 1.3), GREEN), (seg(11, 8, 8.5, 5.5, 1.3), GREEN), (seg(11, 8, 8.5, 10.5, 1.3), GREEN)),
    "icons/filetypes/file.png": glyph(*page()),
}


if __name__ == "__main__":
    for s in (16, 32, 256):
        write_png("vorlan/application_icons/vorlanlogo-square-%dx%d.png" % (s, s), s, s, app_mark(s))
    write_png("vorlan/images/vendor_logo.png", 240, 100, vendor_logo(240, 100))
    write_png("icons/menus/dot.png", 16, 16, dot(16))
    write_png("icons/menus/remove.png", 16, 16, cross(16))
    write_png("icons/menus/file/open.png", 16, 16, folder(16))
    write_png("icons/menus/edit.png", 16, 16, pencil(16))
    write_png("icons/menus/help_manual.png", 16, 16, question(16))
    for path, pixel in MENU_ICONS.items():
        write_png(path, 16, 16, pixel)
    write_bmp("images/undock.bmp", 8, 16, glyph(*[(disc(4, y, 1.0), GREY) for y in (4, 8, 12)]))
