#!/usr/bin/env python3
"""Draws the 2D view frame's own icons: the mouse cursor of a pending cursor link and the
pictures of the "Extract From" entries, which also serve as the mouse cursor while an
extraction waits for its pane.

Run from this folder: python3 makeframeicons.py. The shapes and the PNG writer are the
program's icon drawing (ui/resources/makeicons.py).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "resources"))

from makeicons import (AMBER, BLUE, GREY, LIGHT, RED, TEAL, arc, box, frame, glyph, seg,  # noqa: E402
                       triangle, write_png)


def scaled(pixel, factor):
    """A 16-grid glyph drawn on a grid factor times as fine."""
    return lambda x, y: pixel(x / factor, y / factor)


def trace(points, colour, width=1.2):
    return [(seg(x1, y1, x2, y2, width), colour) for (x1, y1), (x2, y2) in zip(points, points[1:])]


def view_frame():
    return [(box(1, 1, 15, 15), LIGHT), (frame(1, 1, 15, 15, 1.0), GREY)]


# The link mode's cursor: its hot spot is the top-left pixel, where the arrow points.
LINK_ARROWS = glyph(
    (triangle([(0.2, 0.2), (7, 2.5), (2.5, 7)]), GREY),
    (seg(3, 3, 7.5, 7.5, 1.6), GREY),
    (arc(8.5, 11, 2.6, -math.pi, math.pi, 1.4), TEAL),
    (arc(12.5, 11, 2.6, -math.pi, math.pi, 1.4), TEAL),
)

SCAN_ICONS = {
    # A trace: the surface echo and two later echoes over the baseline.
    "icons/menus/scans/A_scan.png": glyph(*view_frame(), *trace(
        [(2, 13), (3.5, 13), (4.5, 3), (5.5, 13), (8, 13), (9, 8), (10, 13), (11.5, 13), (12.5, 10), (13.5, 13), (14, 13)],
        TEAL)),
    # A section along the scan: the back wall across and a reflector's arc.
    "icons/menus/scans/B_scan.png": glyph(*view_frame(), (box(2, 11, 14, 12.5), BLUE),
                                         (arc(8, 10, 4, -2.6, -0.55, 1.5), AMBER)),
    # A view from above: a map of amplitudes with one indication.
    "icons/menus/scans/top.png": glyph(*view_frame(), (box(2, 2, 14, 14), BLUE), (box(5, 6, 11, 10), AMBER),
                                      (box(7, 7.3, 9, 8.7), RED)),
    # Two maps from above joined into one.
    "icons/menus/scans/mergedtop.png": glyph((box(1, 1, 10, 10), BLUE), (frame(1, 1, 10, 10, 1.0), GREY),
                                            (box(6, 6, 15, 15), BLUE), (frame(6, 6, 15, 15, 1.0), GREY),
                                            (box(7.5, 7.5, 9.5, 9.5), AMBER)),
    # A section across the scan: the indication seen end on.
    "icons/menus/scans/end.png": glyph(*view_frame(), (box(2, 11, 14, 12.5), BLUE), (box(6.5, 5, 9.5, 8), AMBER)),
    # The wall thickness along the scan: a thinned stretch of the far wall.
    "icons/menus/scans/D_scan.png": glyph(*view_frame(), (box(2, 2, 14, 3.5), GREY),
                                         *trace([(2, 12), (6, 12), (7.5, 9), (9.5, 9), (11, 12), (14, 12)], TEAL, 1.5)),
}


if __name__ == "__main__":
    write_png("icons/menus/cursors/linkarrows.png", 32, 32, scaled(LINK_ARROWS, 2))
    for path, pixel in SCAN_ICONS.items():
        write_png(path, 16, 16, pixel)
