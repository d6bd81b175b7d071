#!/usr/bin/env python3
"""Draws Zentrova's artwork and writes it under resources/.

Window skins, button faces, the main window's background and overlay pictures, the about logo
and the program icon. Every shape is a signed distance field, so edges are anti-aliased by the
pixel's coverage of the shape; soft shadows and glows use a wider coverage ramp. Standard library
only, and the output is the same byte for byte on every run.

Usage: python3 tools/skingen.py [output-folder]   (default: the resources folder beside tools/)
"""

import math
import os
import struct
import sys

# Pixels of this colour are cut out of a window's outline; the cut-outs may lie only near the edges.
KEY = (112, 140, 144)
KEY_BAND = 22
# The panel colour: the windows' check boxes are painted with exactly this background.
CREAM = (250, 238, 205)

GREEN_DARK = (33, 94, 38)
GREEN = (67, 150, 52)


# ---------------------------------------------------------------- shapes

class Shape:
    """A signed distance (negative inside, in pixels) with the box where it may be negative."""

    def __init__(self, fn, box):
        self.fn = fn
        self.box = box

    def __or__(self, other):
        f, g = self.fn, other.fn
        return Shape(lambda x, y: min(f(x, y), g(x, y)), _box_union(self.box, other.box))

    def __and__(self, other):
        f, g = self.fn, other.fn
        return Shape(lambda x, y: max(f(x, y), g(x, y)), _box_meet(self.box, other.box))

    def __sub__(self, other):
        f, g = self.fn, other.fn
        return Shape(lambda x, y: max(f(x, y), -g(x, y)), self.box)

    def blend(self, other, k):
        """Union with a fillet of radius about k where the two outlines meet."""
        f, g = self.fn, other.fn

        def fn(x, y):
            a, b = f(x, y), g(x, y)
            h = max(k - abs(a - b), 0.0) / k
            return min(a, b) - h * h * k * 0.25

        return Shape(fn, _box_union(self.box, other.box))

    def grow(self, r):
        f = self.fn
        return Shape(lambda x, y: f(x, y) - r, _box_grow(self.box, max(r, 0.0)))

    def moved(self, dx, dy):
        f = self.fn
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: f(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def _box_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _box_meet(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def _box_grow(b, r):
    return (b[0] - r, b[1] - r, b[2] + r, b[3] + r)


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def round_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def fn(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return Shape(fn, (x0, y0, x1, y1))


def segment(ax, ay, bx, by, width):
    """A stroke with round caps."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9
    half = width / 2.0

    def fn(x, y):
        t = min(max(((x - ax) * dx + (y - ay) * dy) / ll, 0.0), 1.0)
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - half

    return Shape(fn, (min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half))


def polar(cx, cy, r, deg):
    """The point at a screen angle: 0 degrees points right, 90 down, 270 up."""
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def arc(cx, cy, r, a0, a1, width):
    """A stroke along a circle from angle a0 clockwise to a1 (degrees), with round caps."""
    half = width / 2.0
    sweep = (a1 - a0) % 360.0 or 360.0
    p0, p1 = polar(cx, cy, r, a0), polar(cx, cy, r, a1)

    def fn(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx))
        if (ang - a0) % 360.0 <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - half
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - half

    return Shape(fn, (cx - r - half, cy - r - half, cx + r + half, cy + r + half))


def polygon(points):
    """A closed polygon, either winding."""
    n = len(points)

    def fn(x, y):
        d = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            t = min(max((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0), 1.0)
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(fn, (min(xs), min(ys), max(xs), max(ys)))


def union(shapes):
    result = shapes[0]
    for s in shapes[1:]:
        result = result | s
    return result


# ---------------------------------------------------------------- paints

def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def _ramp(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return stops[-1][1]


def solid(colour):
    return lambda x, y: colour


def linear(x0, y0, x1, y1, stops):
    """A gradient along the line from (x0,y0) to (x1,y1); stops are (position 0..1, colour)."""
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy
    return lambda x, y: _ramp(stops, ((x - x0) * dx + (y - y0) * dy) / ll)


def vertical(y0, y1, stops):
    return linear(0.0, y0, 0.0, y1, stops)


def radial(cx, cy, r, stops):
    return lambda x, y: _ramp(stops, math.hypot(x - cx, y - cy) / r)


def _hash(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def brushed(paint, amount=5.0, seed=7):
    """Fine horizontal streaks of brushed metal over another paint."""

    def fn(x, y):
        c = paint(x, y)
        iy = int(y)
        cell = x / 37.0 + _hash(iy, 0, seed) * 9.0
        i = int(math.floor(cell))
        f = cell - i
        f = f * f * (3.0 - 2.0 * f)
        streak = _hash(i, iy, seed) * (1.0 - f) + _hash(i + 1, iy, seed) * f
        n = (0.6 * streak + 0.4 * _hash(iy, 1, seed) - 0.5) * 2.0 * amount
        return (c[0] + n, c[1] + n, c[2] + n) + tuple(c[3:])

    return fn


# ---------------------------------------------------------------- the canvas

def _smooth(t):
    return t * t * (3.0 - 2.0 * t)


class Canvas:
    """Premultiplied RGBA with colour channels 0..255 and alpha 0..1."""

    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        n = w * h
        if background is None:
            self.r, self.g, self.b, self.a = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n
        else:
            self.r = [float(background[0])] * n
            self.g = [float(background[1])] * n
            self.b = [float(background[2])] * n
            self.a = [1.0] * n

    def fill(self, shape, paint, opacity=1.0, soft=1.0):
        """Paints the shape over the canvas; soft > 1 spreads the edge over that many pixels."""
        x0 = max(int(math.floor(shape.box[0] - soft)), 0)
        y0 = max(int(math.floor(shape.box[1] - soft)), 0)
        x1 = min(int(math.ceil(shape.box[2] + soft)) + 1, self.w)
        y1 = min(int(math.ceil(shape.box[3] + soft)) + 1, self.h)
        fn, w = shape.fn, self.w
        r, g, b, a = self.r, self.g, self.b, self.a
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                cov = 0.5 - fn(px, py) / soft
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                elif soft > 1.0:
                    cov = _smooth(cov)
                c = paint(px, py)
                k = cov * opacity * (c[3] if len(c) > 3 else 1.0)
                if k <= 0.0:
                    continue
                i = y * w + x
                keep = 1.0 - k
                r[i] = c[0] * k + r[i] * keep
                g[i] = c[1] * k + g[i] * keep
                b[i] = c[2] * k + b[i] * keep
                a[i] = k + a[i] * keep

    def rgb(self, i):
        """The colour of pixel i as 8-bit straight RGB."""
        a = self.a[i]
        if a <= 0.0:
            return (0, 0, 0)
        return tuple(min(max(int(round(v / a)), 0), 255) for v in (self.r[i], self.g[i], self.b[i]))

    def alpha8(self, i):
        return min(max(int(round(self.a[i] * 255.0)), 0), 255)


# ---------------------------------------------------------------- files

def _dib_rows(canvas, bits, colour_of):
    """The pixel rows of a DIB, bottom row first, each padded to four bytes."""
    w, h = canvas.w, canvas.h
    pad = (-(w * bits // 8)) % 4
    out = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            out += colour_of(y * w + x)
        out += b"\0" * pad
    return bytes(out)


def _info_header(w, h, bits, image_size):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, image_size, 2835, 2835, 0, 0)


def _bgr(canvas):
    def colour(i):
        r, g, b = canvas.rgb(i)
        return bytes((b, g, r))
    return colour


def _bgra(canvas):
    def colour(i):
        al = canvas.alpha8(i)
        r, g, b = canvas.rgb(i) if al else (0, 0, 0)
        return bytes((b, g, r, al))
    return colour


def bmp_bytes(canvas, bits):
    pixels = _dib_rows(canvas, bits, _bgr(canvas) if bits == 24 else _bgra(canvas))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    return header + _info_header(canvas.w, canvas.h, bits, len(pixels)) + pixels


def ico_bytes(canvases):
    """An icon file with one 32-bit image (colour with alpha, plus the AND mask) per canvas."""
    images = []
    for c in canvases:
        xor = _dib_rows(c, 32, _bgra(c))
        stride = ((c.w + 31) // 32) * 4
        mask = bytearray()
        for y in range(c.h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(c.w):
                if c.alpha8(y * c.w + x) == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        images.append(_info_header(c.w, c.h * 2, 32, len(xor) + len(mask)) + xor + bytes(mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def write(root, relative, data):
    path = os.path.join(root, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- keyed windows

def keyed(canvas, outline):
    """Makes everything outside the outline the key colour, and keeps the key colour out of the rest.

    A pixel belongs to the window when its centre lies inside the outline, so the cut edge follows
    the anti-aliased edge of the art. The check makes sure the window program's cut leaves the art
    whole: no kept pixel may have the key colour, and no cut pixel may lie far from every edge.
    """
    w, h = canvas.w, canvas.h
    for y in range(h):
        for x in range(w):
            i = y * w + x
            if outline.fn(x + 0.5, y + 0.5) > 0.0:
                if min(x, y, w - 1 - x, h - 1 - y) > KEY_BAND:
                    raise ValueError("cut-out pixel %d,%d lies too far from the edges" % (x, y))
                canvas.r[i], canvas.g[i], canvas.b[i] = KEY
                canvas.a[i] = 1.0
            elif canvas.rgb(i) == KEY:
                canvas.b[i] += 1.0
    if canvas.rgb(w + 1) != KEY:
        raise ValueError("pixel 1,1 must have the key colour")


# ---------------------------------------------------------------- common parts

METAL = [(0.0, (226, 230, 233)), (0.45, (196, 202, 206)), (1.0, (160, 167, 172))]
METAL_RIM = (70, 78, 84)


def metal_body(canvas, outline, top, bottom):
    """A metallic body with a dark rim and a one-pixel highlight just inside it."""
    canvas.fill(outline, solid(METAL_RIM))
    canvas.fill(outline.grow(-1.0), vertical(top, bottom, [(0.0, (250, 251, 252)), (1.0, (188, 194, 198))]))
    canvas.fill(outline.grow(-2.0), brushed(vertical(top, bottom, METAL)))


def sunken_panel(canvas, panel, top, bottom):
    """A flat cream panel set into the metal with a soft groove around it."""
    canvas.fill(panel.grow(2.0), vertical(top, bottom, [(0.0, (120, 128, 134)), (1.0, (236, 239, 241))]))
    canvas.fill(panel.grow(1.0), solid((150, 140, 112)))
    canvas.fill(panel, solid(CREAM))
    # A shade along the upper edge makes the panel read as set in; text stays clear of it.
    edge = panel - panel.moved(0.0, 3.0)
    canvas.fill(edge, vertical(top, top + 4.0, [(0.0, (0, 0, 0, 0.10)), (1.0, (0, 0, 0, 0.0))]))


GLOSS = (GREEN_DARK, (120, 196, 84), GREEN, (48, 120, 40))
GLOSS_BRIGHT = ((40, 120, 36), (170, 240, 120), (96, 196, 66), (62, 156, 46))


def green_gloss(canvas, shape, top, bottom, colours=GLOSS):
    """A glossy green surface: darker rim, gradient body and a light sheen on its upper half."""
    rim, hi, mid, lo = colours
    canvas.fill(shape, solid(rim))
    body = shape.grow(-1.0)
    h = bottom - top
    canvas.fill(body, vertical(top, bottom, [(0.0, hi), (0.5, mid), (1.0, lo)]))
    sheen = body & round_rect(shape.box[0], top - h, shape.box[2], top + h * 0.48, h * 0.5)
    canvas.fill(sheen, vertical(top, top + h * 0.5, [(0.0, (255, 255, 255, 0.45)), (1.0, (255, 255, 255, 0.08))]))


def light_pill(canvas, shape, top, bottom, hover):
    """The face of a caption button: a light green bar, light enough for black and blue text."""
    if hover:
        rim, hi, mid, lo = (62, 140, 44), (244, 255, 232), (200, 240, 170), (150, 216, 112)
    else:
        rim, hi, mid, lo = (52, 118, 40), (226, 244, 208), (178, 222, 146), (122, 186, 90)
    canvas.fill(shape, solid(rim))
    body = shape.grow(-1.0)
    canvas.fill(body, vertical(top, bottom, [(0.0, hi), (0.45, mid), (1.0, lo)]))
    h = bottom - top
    sheen = body & round_rect(shape.box[0], top - h, shape.box[2], top + h * 0.46, h * 0.5)
    canvas.fill(sheen.grow(-1.0), vertical(top, top + h * 0.46,
                                           [(0.0, (255, 255, 255, 0.75)), (1.0, (255, 255, 255, 0.15))]))
    canvas.fill(body - body.moved(0.0, -1.2), solid((20, 60, 10, 0.18)))


def dial(canvas, cx, cy, rad, detail=2, shadow=True):
    """The program's mark: a gauge dial with a green face, a light scale and a yellow needle.

    detail 0 is for the smallest icon (bold strokes, no ticks), 1 for small pictures, 2 for large.
    """
    if shadow:
        canvas.fill(circle(cx, cy + rad * 0.06, rad * 0.98), solid((0, 0, 0, 0.35)), soft=max(rad * 0.12, 1.0))
    canvas.fill(circle(cx, cy, rad), solid(METAL_RIM))
    canvas.fill(circle(cx, cy, rad - max(rad * 0.04, 0.7)),
                linear(cx - rad, cy - rad, cx + rad, cy + rad,
                       [(0.0, (250, 251, 252)), (0.5, (196, 202, 206)), (1.0, (120, 128, 134))]))
    face_r = rad * (0.80 if detail >= 1 else 0.84)
    canvas.fill(circle(cx, cy, face_r + max(rad * 0.035, 0.6)),
                linear(cx - rad, cy - rad, cx + rad, cy + rad, [(0.0, (90, 98, 104)), (1.0, (236, 239, 241))]))
    canvas.fill(circle(cx, cy, face_r), radial(cx, cy - face_r * 0.35, face_r * 1.35,
                                               [(0.0, (92, 178, 68)), (0.55, (46, 128, 42)), (1.0, (20, 70, 28))]))
    scale_r = face_r * (0.74 if detail >= 1 else 0.70)
    width = max(rad * 0.075, 1.5 if detail == 0 else 1.1)
    canvas.fill(arc(cx, cy, scale_r, 135.0, 360.0, width), solid((250, 246, 226)))
    canvas.fill(arc(cx, cy, scale_r, 360.0, 405.0, width), solid((255, 206, 60)))
    if detail >= 1:
        steps = 8 if detail >= 2 else 4
        for k in range(steps + 1):
            ang = 135.0 + 270.0 * k / steps
            colour = (255, 206, 60) if ang > 360.0 else (250, 246, 226)
            inner = scale_r - face_r * (0.16 if k % 2 == 0 or detail < 2 else 0.10)
            p0, p1 = polar(cx, cy, inner, ang), polar(cx, cy, scale_r, ang)
            canvas.fill(segment(p0[0], p0[1], p1[0], p1[1], max(width * 0.8, 0.9)), solid(colour))
    needle_angle = 322.0
    if detail == 0:
        tip = polar(cx, cy, scale_r + 0.3, needle_angle)
        canvas.fill(segment(cx, cy, tip[0], tip[1], 2.1), solid((255, 214, 64)))
        canvas.fill(circle(cx, cy, 1.5), solid((250, 246, 226)))
        return
    half = face_r * 0.13
    tip = polar(cx, cy, face_r * (0.86 if detail >= 1 else 0.80), needle_angle)
    base_l = polar(cx, cy, half, needle_angle - 90.0)
    base_r = polar(cx, cy, half, needle_angle + 90.0)
    tail = polar(cx, cy, face_r * 0.22, needle_angle + 180.0)
    needle = polygon([tip, base_l, tail, base_r])
    if rad >= 12:
        canvas.fill(needle.moved(rad * 0.02, rad * 0.04), solid((0, 0, 0, 0.35)), soft=max(rad * 0.05, 1.0))
    canvas.fill(needle, linear(base_l[0], base_l[1], base_r[0], base_r[1],
                               [(0.0, (255, 230, 120)), (1.0, (240, 176, 36))]))
    hub = rad * 0.16
    canvas.fill(circle(cx, cy, hub), solid(METAL_RIM))
    canvas.fill(circle(cx, cy, hub * 0.78), linear(cx - hub, cy - hub, cx + hub, cy + hub,
                                                    [(0.0, (250, 251, 252)), (1.0, (150, 158, 164))]))
    if detail >= 1:
        gloss = circle(cx, cy, face_r) & circle(cx, cy - face_r * 0.9, face_r * 1.05)
        canvas.fill(gloss, vertical(cy - face_r, cy, [(0.0, (255, 255, 255, 0.22)), (1.0, (255, 255, 255, 0.02))]))


# ---------------------------------------------------------------- lettering

def _letter_strokes(ch, x, top, h, sw):
    """The strokes of one capital of the wordmark (a rounded geometric face); returns (shape, width)."""
    w = h * 0.62
    b = top + h
    m = top + h * 0.5
    if ch == "Z":
        parts = [segment(x, top, x + w, top, sw), segment(x + w, top, x, b, sw), segment(x, b, x + w, b, sw)]
    elif ch == "E":
        w = h * 0.54
        parts = [segment(x, top, x, b, sw), segment(x, top, x + w, top, sw),
                 segment(x, m, x + w * 0.86, m, sw), segment(x, b, x + w, b, sw)]
    elif ch == "N":
        parts = [segment(x, b, x, top, sw), segment(x, top, x + w, b, sw), segment(x + w, b, x + w, top, sw)]
    elif ch == "T":
        parts = [segment(x, top, x + w, top, sw), segment(x + w / 2, top, x + w / 2, b, sw)]
    elif ch == "R":
        bowl = h * 0.27
        bx = x + w - bowl
        parts = [segment(x, top, x, b, sw), segment(x, top, bx, top, sw),
                 arc(bx, top + bowl, bowl, 270.0, 450.0, sw), segment(bx, top + 2 * bowl, x, top + 2 * bowl, sw),
                 segment(x + w * 0.42, top + 2 * bowl, x + w, b, sw)]
    elif ch == "O":
        w = h
        parts = [arc(x + h / 2, m, h / 2, 0.0, 360.0, sw)]
    elif ch == "V":
        w = h * 0.70
        parts = [segment(x, top, x + w / 2, b, sw), segment(x + w / 2, b, x + w, top, sw)]
    elif ch == "A":
        w = h * 0.70
        parts = [segment(x, b, x + w / 2, top, sw), segment(x + w / 2, top, x + w, b, sw),
                 segment(x + w * 0.2, top + h * 0.66, x + w * 0.8, top + h * 0.66, sw)]
    else:
        raise ValueError("no strokes for %r" % ch)
    return union(parts), w


def wordmark(text, x, top, h, sw, spacing):
    shapes = []
    for ch in text:
        shape, w = _letter_strokes(ch, x, top, h, sw)
        shapes.append(shape)
        x += w + spacing
    return union(shapes), x - spacing


# ---------------------------------------------------------------- window skins

def window_skin(w, h):
    """A cream panel in a metal frame with curved corners and a green tab at the top centre."""
    top = 7.0
    frame = round_rect(0.0, top, w, h, 20.0)
    tab_w = min(132.0, w * 0.36)
    tab_x = (w - tab_w) / 2.0
    tab = round_rect(tab_x, 0.0, tab_x + tab_w, 26.0, 9.0)
    outline = frame.blend(tab, 8.0)

    c = Canvas(w, h, METAL_RIM)
    metal_body(c, outline, 0.0, h)
    panel = round_rect(12.0, 34.0, w - 12.0, h - 12.0, 10.0)
    sunken_panel(c, panel, 34.0, h - 12.0)

    # The tab: a glossy green plate over the frame with a little gauge mark in it.
    plate = round_rect(tab_x + 3.0, 3.0, tab_x + tab_w - 3.0, 24.0, 7.0)
    c.fill(plate.moved(0.0, 1.5), solid((0, 0, 0, 0.30)), soft=3.0)
    green_gloss(c, plate, 3.0, 24.0)
    cx = w / 2.0
    c.fill(arc(cx, 16.5, 8.0, 200.0, 340.0, 2.0), solid((240, 250, 230)))
    p = polar(cx, 16.5, 7.5, 300.0)
    c.fill(segment(cx, 16.5, p[0], p[1], 1.8), solid((255, 214, 80)))
    c.fill(circle(cx, 16.5, 1.7), solid((240, 250, 230)))
    for side in (-1, 1):
        for k in range(3):
            gx = cx + side * (22.0 + k * 7.0)
            c.fill(circle(gx, 13.5, 1.3), solid((20, 70, 20, 0.45)))
            c.fill(circle(gx, 14.3, 1.3), solid((255, 255, 255, 0.35)))

    keyed(c, outline)
    return c


def button_face(hover):
    c = Canvas(100, 30, CREAM)
    bar = round_rect(0.5, 0.5, 99.5, 29.5, 14.5)
    light_pill(c, bar, 0.5, 29.5, hover)
    return c


# ---------------------------------------------------------------- the main window

POD = (422.0, 74.0, 74.0)           # the round dial around the boosted program's icon
ORBIT = (419.5, 73.5, 44.0)         # the path of the orbiting dot's centre
TOP_BUTTONS = [(427, 6), (459, 27), (471, 59)]
BIG_BUTTONS = [(82, 244), (258, 246)]
CIRCLE_AT = (75, 321)
PROGRESS_AT = (167, 347, 125, 14)


def main_outline():
    body = round_rect(0.0, 16.0, 500.0, 410.0, 24.0)
    return body.blend(circle(*POD), 14.0)


def main_back():
    w, h = 500, 410
    outline = main_outline()
    c = Canvas(w, h, METAL_RIM)
    metal_body(c, outline, 0.0, h)

    panel = round_rect(12.0, 84.0, 488.0, 398.0, 12.0)
    sunken_panel(c, panel, 84.0, 398.0)

    # Header: the wordmark above the notice line that the program writes at 128,62.
    mark, _ = wordmark("ZENTROVA", 128.0, 32.0, 20.0, 3.4, 6.0)
    c.fill(mark.moved(0.0, 1.0), solid((255, 255, 255, 0.7)))
    c.fill(mark, vertical(32.0, 52.0, [(0.0, (72, 150, 56)), (1.0, (30, 96, 34))]))
    # A seat for the logo picture at 31,33.
    c.fill(circle(48.0, 50.5, 19.0), solid((255, 255, 255, 0.55)), soft=2.0)
    c.fill(circle(48.0, 49.5, 18.0), solid((40, 46, 50, 0.35)), soft=2.0)

    # A green accent line under the header, stopping at the dial.
    accent = round_rect(22.0, 78.0, 340.0, 80.0, 1.0)
    c.fill(accent, linear(22.0, 0.0, 340.0, 0.0, [(0.0, GREEN), (0.8, GREEN), (1.0, (67, 150, 52, 0.0))]))

    # The dial: shadow on the panel, metal bezel, dark face, the dot's track.
    px, py, pr = POD
    c.fill(circle(px, py + 3.0, pr - 1.0), solid((0, 0, 0, 0.28)), soft=8.0)
    c.fill(circle(px, py, pr), solid(METAL_RIM))
    c.fill(circle(px, py, pr - 1.0), linear(px - pr, py - pr, px + pr, py + pr,
                                            [(0.0, (252, 253, 253)), (1.0, (150, 158, 164))]))
    c.fill(circle(px, py, pr - 2.5), brushed(linear(px - pr, py - pr, px + pr, py + pr,
                                                    [(0.0, (232, 236, 238)), (0.5, (200, 206, 210)),
                                                     (1.0, (150, 158, 163))]), 3.0, 11))
    for bx, by in TOP_BUTTONS:
        sx, sy = bx + 10.0, by + 9.0
        c.fill(circle(sx, sy + 0.8, 9.6), solid((255, 255, 255, 0.7)))
        c.fill(circle(sx, sy, 9.6), solid((60, 68, 74, 0.55)))
        c.fill(circle(sx, sy + 0.5, 9.0), solid((118, 126, 132)))
    face_r = 49.0
    c.fill(circle(px, py, face_r + 1.5), linear(px - face_r, py - face_r, px + face_r, py + face_r,
                                                [(0.0, (90, 98, 104)), (1.0, (246, 248, 249))]))
    c.fill(circle(px, py, face_r), radial(px - 6.0, py - 10.0, face_r * 1.25,
                                          [(0.0, (104, 116, 122)), (0.55, (62, 72, 78)), (1.0, (34, 40, 45))]))
    ox, oy, orr = ORBIT
    c.fill(arc(ox, oy, orr, 0.0, 360.0, 1.4), solid((150, 230, 110, 0.35)))
    for k in range(24):
        p0, p1 = polar(px, py, 35.5, k * 15.0), polar(px, py, 38.5 if k % 2 else 39.5, k * 15.0)
        c.fill(segment(p0[0], p0[1], p1[0], p1[1], 1.1), solid((220, 230, 235, 0.30)))
    gloss = circle(px, py, face_r) & circle(px, py - face_r * 0.95, face_r * 1.05)
    c.fill(gloss, vertical(py - face_r, py, [(0.0, (255, 255, 255, 0.16)), (1.0, (255, 255, 255, 0.0))]))

    # A lighter card behind the meters' labels.
    card = round_rect(56.0, 127.0, 372.0, 236.0, 9.0)
    c.fill(card.grow(1.0), vertical(127.0, 236.0, [(0.0, (214, 198, 156)), (1.0, (232, 220, 186))]))
    c.fill(card, solid((255, 250, 236)))
    c.fill(card - card.moved(0.0, 2.0), solid((120, 100, 50, 0.10)))

    # Faint arcs in the empty corner echo the dial.
    for k, rr in enumerate((54.0, 72.0, 90.0)):
        c.fill(arc(452.0, 392.0, rr, 182.0, 268.0, 5.0 - k), solid((67, 150, 52, 0.10 - 0.02 * k)))

    # A shallow seat under the memory circle at 75,321.
    cx, cy = CIRCLE_AT[0] + 36.0, CIRCLE_AT[1] + 36.0
    c.fill(circle(cx, cy + 1.5, 37.0), solid((120, 100, 60, 0.35)), soft=5.0)

    # The progress slot, so an empty bar looks deliberate.
    x, y, pw, ph = PROGRESS_AT
    slot = round_rect(x, y, x + pw, y + ph, ph / 2.0)
    c.fill(slot.grow(1.0), vertical(y - 1.0, y + ph + 1.0, [(0.0, (176, 162, 124)), (1.0, (255, 252, 242))]))
    c.fill(slot, vertical(y, y + ph, [(0.0, (214, 202, 168)), (1.0, (236, 226, 196))]))
    c.fill(slot - slot.moved(0.0, 2.0), solid((90, 76, 40, 0.25)))

    keyed(c, outline)
    return c


def top_button(glyph, hover):
    c = Canvas(20, 18)
    cx, cy, r = 10.0, 9.0, 8.0
    if hover:
        c.fill(circle(cx, cy, r + 0.8), solid((170, 250, 120, 0.5)), soft=1.5)
    green_gloss(c, circle(cx, cy, r), cy - r, cy + r, GLOSS_BRIGHT if hover else GLOSS)
    ink = solid((255, 255, 255)) if hover else solid((246, 250, 242))
    if glyph == "i":
        shape = circle(cx, 5.3, 1.35) | segment(cx, 8.0, cx, 12.6, 2.2)
    elif glyph == "?":
        shape = (arc(cx, 6.9, 2.6, 180.0, 450.0, 1.9) | segment(cx, 9.4, cx, 10.4, 1.9)
                 | circle(cx, 13.0, 1.15))
    else:
        teeth = [segment(cx, cy, *polar(cx, cy, 5.0, k * 60.0 + 30.0), 2.4) for k in range(6)]
        shape = (union(teeth) | circle(cx, cy, 3.7)) - circle(cx, cy, 1.7)
    c.fill(shape.moved(0.0, 0.6), solid((10, 50, 10, 0.45)))
    c.fill(shape, ink)
    return c


def main_button(hover):
    c = Canvas(108, 56)
    pill = round_rect(4.0, 18.0, 104.0, 54.0, 18.0)
    c.fill(pill.moved(0.0, 1.5), solid((40, 30, 10, 0.30)), soft=4.0)
    if hover:
        c.fill(pill.grow(1.0), solid((150, 240, 100, 0.45)), soft=3.0)
    light_pill(c, pill, 18.0, 54.0, hover)
    return c


def memory_circle(hover):
    c = Canvas(72, 72)
    cx, cy = 36.0, 36.0
    if hover:
        c.fill(circle(cx, cy, 35.5), solid((150, 240, 100, 0.6)), soft=2.0)
    c.fill(circle(cx, cy, 34.5), solid(METAL_RIM))
    c.fill(circle(cx, cy, 33.5), linear(6.0, 6.0, 66.0, 66.0, [(0.0, (252, 253, 253)), (1.0, (140, 148, 154))]))
    c.fill(circle(cx, cy, 32.0), linear(6.0, 6.0, 66.0, 66.0, [(0.0, (232, 236, 238)), (1.0, (170, 177, 182))]))
    c.fill(circle(cx, cy, 28.5), linear(6.0, 6.0, 66.0, 66.0, [(0.0, (96, 104, 110)), (1.0, (245, 247, 248))]))
    lift = 0.25 if hover else 0.0
    c.fill(circle(cx, cy, 27.5), radial(cx, cy - 8.0, 34.0, [(0.0, mix((44, 84, 46), (90, 170, 80), lift)),
                                                             (1.0, mix((14, 30, 18), (30, 80, 34), lift))]))
    tick = (150, 230, 110) if hover else (110, 196, 84)
    for k in range(28):
        ang = 135.0 + 270.0 * k / 27
        p0, p1 = polar(cx, cy, 22.5, ang), polar(cx, cy, 25.5, ang)
        c.fill(segment(p0[0], p0[1], p1[0], p1[1], 1.3), solid(tick))
    gloss = circle(cx, cy, 27.5) & circle(cx, cy - 26.0, 30.0)
    c.fill(gloss, vertical(8.0, 30.0, [(0.0, (255, 255, 255, 0.26)), (1.0, (255, 255, 255, 0.02))]))
    return c


def progress_bar():
    c = Canvas(125, 14)
    bar = round_rect(0.0, 0.0, 125.0, 14.0, 7.0)
    green_gloss(c, bar, 0.0, 14.0)
    stripes = union([polygon([(k * 12.0, 14.0), (k * 12.0 + 6.0, 14.0), (k * 12.0 + 14.0, 0.0),
                              (k * 12.0 + 8.0, 0.0)]) for k in range(-1, 11)])
    c.fill(stripes & bar.grow(-1.0), solid((255, 255, 255, 0.13)))
    return c


def orbit_dot():
    c = Canvas(7, 7)
    c.fill(circle(3.5, 3.5, 3.3), solid((150, 240, 100, 0.45)), soft=1.6)
    c.fill(circle(3.5, 3.5, 2.4), radial(2.9, 2.8, 2.6, [(0.0, (250, 255, 240)), (0.5, (170, 240, 120)),
                                                         (1.0, (70, 170, 50))]))
    return c


def icon_image(size):
    c = Canvas(size, size)
    detail = 0 if size <= 16 else (1 if size <= 32 else 2)
    half = size / 2.0
    dial(c, half, half - size * 0.02, half * (0.97 if size <= 16 else 0.92), detail, shadow=size > 16)
    return c


def main_logo():
    c = Canvas(34, 34)
    dial(c, 17.0, 16.5, 16.0, 1)
    return c


def about_logo():
    c = Canvas(100, 100, CREAM)
    dial(c, 50.0, 48.5, 46.0, 2)
    return c


# ---------------------------------------------------------------- all files

def pictures():
    """Every resource file: (path below resources/, bytes)."""
    yield "skins/Form2.bmp", bmp_bytes(window_skin(399, 461), 24)
    yield "skins/Form4.bmp", bmp_bytes(window_skin(398, 300), 24)
    yield "skins/Form5.bmp", bmp_bytes(window_skin(300, 200), 24)
    yield "skins/ButtonA.bmp", bmp_bytes(button_face(False), 24)
    yield "skins/ButtonB.bmp", bmp_bytes(button_face(True), 24)
    yield "main/MainBack.bmp", bmp_bytes(main_back(), 24)
    yield "main/MainLogo.bmp", bmp_bytes(main_logo(), 32)
    for n, glyph in ((1, "i"), (2, "?"), (3, "gear")):
        yield "main/MainTop%dA.bmp" % n, bmp_bytes(top_button(glyph, False), 32)
        yield "main/MainTop%dB.bmp" % n, bmp_bytes(top_button(glyph, True), 32)
    yield "main/MainButtonA.bmp", bmp_bytes(main_button(False), 32)
    yield "main/MainButtonB.bmp", bmp_bytes(main_button(True), 32)
    yield "main/MainCircleA.bmp", bmp_bytes(memory_circle(False), 32)
    yield "main/MainCircleB.bmp", bmp_bytes(memory_circle(True), 32)
    yield "main/MainProgress.bmp", bmp_bytes(progress_bar(), 32)
    yield "main/MainDot.bmp", bmp_bytes(orbit_dot(), 32)
    yield "about/AboutLogo.bmp", bmp_bytes(about_logo(), 24)
    yield "zentrova.ico", ico_bytes([icon_image(16), icon_image(32), icon_image(48)])


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    for relative, data in pictures():
        write(root, relative, data)
        print(relative)


if __name__ == "__main__":
    main(sys.argv)
