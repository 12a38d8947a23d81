#!/usr/bin/python3
"""Builds the program's glyph font (face "Sonquill") from outlines drawn here.

The transport buttons draw their symbols with it and the readout strip its five field labels.
Run: tools/make_glyph_font.py src/resources/sqglyphs.fon  (the file is a TrueType font).
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ASCENT, DESCENT = 800, -200


def polygon(pen, points):
    """One closed contour; clockwise (y up) fills, counter-clockwise cuts a hole."""
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def circle(cx, cy, r, steps=32, clockwise=True):
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        pts.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    return pts[::-1] if clockwise else pts


def rect(x0, y0, x1, y1, clockwise=True):
    pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    return pts if clockwise else pts[::-1]


def play(pen):        # pointing right
    polygon(pen, [(120, 0), (120, 700), (620, 350)])


def rewind(pen):      # pointing left; two of them read as rewind
    polygon(pen, [(620, 0), (120, 350), (620, 700)])


def stop(pen):
    polygon(pen, rect(150, 50, 650, 650))


def record(pen):
    polygon(pen, circle(400, 350, 280))


def loop(pen):        # a ring with an arrowhead: play over and over
    outer = []
    inner = []
    start, end = math.radians(60), math.radians(360)
    steps = 28
    for i in range(steps + 1):
        a = start + (end - start) * i / steps
        outer.append((round(400 + 300 * math.cos(a)), round(350 + 300 * math.sin(a))))
        inner.append((round(400 + 190 * math.cos(a)), round(350 + 190 * math.sin(a))))
    polygon(pen, outer[::-1] + inner)
    # arrowhead at the ring's open end, pointing along the ring
    polygon(pen, [(700, 350 + 20), (580, 560), (820, 560)][::-1])


def visible_range(pen):   # a window frame with a wave inside
    polygon(pen, rect(60, 60, 740, 640))
    polygon(pen, rect(130, 130, 670, 570, clockwise=False))
    pts_top, pts_bottom = [], []
    for i in range(13):
        x = 160 + i * 40
        y = 350 + round(130 * math.sin(i * math.pi / 3))
        pts_top.append((x, y + 35))
        pts_bottom.append((x, y - 35))
    polygon(pen, pts_top + pts_bottom[::-1])


def selection(pen):       # a filled block between two brackets
    polygon(pen, rect(60, 40, 140, 660))
    polygon(pen, rect(60, 580, 240, 660))
    polygon(pen, rect(60, 40, 240, 120))
    polygon(pen, rect(660, 40, 740, 660))
    polygon(pen, rect(560, 580, 740, 660))
    polygon(pen, rect(560, 40, 740, 120))
    polygon(pen, rect(260, 200, 540, 500))


def position(pen):        # a marker line with a triangle on top
    polygon(pen, rect(360, 0, 440, 480))
    polygon(pen, [(160, 700), (640, 700), (400, 460)][::-1])


def length(pen):          # a bar with end stops: |<->|
    polygon(pen, rect(40, 100, 110, 600))
    polygon(pen, rect(690, 100, 760, 600))
    polygon(pen, [(130, 350), (300, 520), (300, 400), (500, 400), (500, 520), (670, 350),
                  (500, 180), (500, 300), (300, 300), (300, 180)][::-1])


def capacity(pen):        # a container, partly filled
    polygon(pen, rect(100, 0, 700, 700))
    polygon(pen, rect(170, 70, 630, 700, clockwise=False))
    polygon(pen, rect(220, 120, 580, 380))


GLYPHS = {
    0x21: ("play", play, 740),
    0x22: ("rewind", rewind, 740),
    0x23: ("stop", stop, 800),
    0x25: ("record", record, 800),
    0x26: ("visiblerange", visible_range, 800),
    0x27: ("selection", selection, 800),
    0x28: ("position", position, 800),
    0x29: ("length", length, 800),
    0x2A: ("capacity", capacity, 800),
    0x40: ("loop", loop, 860),
}


def build(path):
    order = [".notdef", "space"] + [GLYPHS[c][0] for c in sorted(GLYPHS)]
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    cmap = {0x20: "space"}
    cmap.update({c: GLYPHS[c][0] for c in GLYPHS})
    fb.setupCharacterMap(cmap)
    glyphs, metrics = {}, {}
    pen = TTGlyphPen(None)
    polygon(pen, rect(100, 0, 500, 700))
    polygon(pen, rect(150, 50, 450, 650, clockwise=False))
    glyphs[".notdef"] = pen.glyph()
    metrics[".notdef"] = (600, 100)
    glyphs["space"] = TTGlyphPen(None).glyph()
    metrics["space"] = (400, 0)
    for code in sorted(GLYPHS):
        name, draw, advance = GLYPHS[code]
        pen = TTGlyphPen(None)
        draw(pen)
        glyphs[name] = pen.glyph()
        metrics[name] = (advance, 0)
    fb.setupGlyf(glyphs)
    for name, g in glyphs.items():
        g.recalcBounds(fb.font["glyf"])
        metrics[name] = (metrics[name][0], getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupNameTable({"familyName": "Sonquill", "styleName": "Regular",
                       "uniqueFontIdentifier": "Sonquill glyphs 1.0", "fullName": "Sonquill",
                       "psName": "Sonquill-Regular", "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, usWinAscent=ASCENT, usWinDescent=-DESCENT,
                achVendID="SQNL")
    fb.setupPost()
    fb.save(path)


if __name__ == "__main__":
    build(sys.argv[1] if len(sys.argv) > 1 else "src/resources/sqglyphs.fon")
