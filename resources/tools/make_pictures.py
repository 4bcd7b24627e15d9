#!/usr/bin/env python3
"""Draws the program's pictures and writes them as PNG files.

    python3 resources/tools/make_pictures.py [output folder]

The output folder defaults to resources/ (the folder above this script).
Only the standard library is used: the pictures are drawn into a float RGBA
buffer with 4 x 4 supersampling at the edges and written with zlib + struct.

  programicon.png     32 x 32  window icon: a mast on a ridge at dusk
  programiconbmp.png  32 x 32  the same picture, shown in the About box
  VANTELLO.png        60 x 62  the maker's logo: a "V" monogram in a ring
  aboutback.png      320 x 244 About box background: night sky over ridges
"""
import math
import os
import random
import struct
import sys
import zlib

SS = 4  # supersamples per pixel along each axis


# ---------------------------------------------------------------------------
# PNG writing


def write_png(path, width, height, pixels, alpha):
    """pixels: rows of (r, g, b, a) floats in 0..1, straight alpha."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((to_byte(r), to_byte(g), to_byte(b)))
            if alpha:
                raw.append(to_byte(a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def to_byte(v):
    return max(0, min(255, int(round(v * 255.0))))


# ---------------------------------------------------------------------------
# A small canvas


class Canvas:
    def __init__(self, width, height, background=(0.0, 0.0, 0.0, 0.0)):
        self.w = width
        self.h = height
        self.px = [[background for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        """Paints colour (r, g, b, a) over the pixel with the given coverage."""
        if coverage <= 0.0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = colour
        a *= min(1.0, coverage)
        dr, dg, db, da = self.px[y][x]
        out_a = a + da * (1.0 - a)
        if out_a <= 0.0:
            self.px[y][x] = (0.0, 0.0, 0.0, 0.0)
            return
        mix = lambda s, d: (s * a + d * da * (1.0 - a)) / out_a
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

    def fill(self, inside, colour, box=None):
        """Fills the region where inside(x, y) holds (x, y in pixel units,
        pixel centres at +0.5). colour is a tuple or a function of (x, y)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / SS
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                    self.blend(x, y, c, hits / (SS * SS))

    def rows(self):
        return self.px


# ---------------------------------------------------------------------------
# Geometry helpers


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(lerp(a, b, t) for a, b in zip(c1, c2))


def rgb(r, g, b, a=1.0):
    return (r / 255.0, g / 255.0, b / 255.0, a)


def in_polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y):
                cx = ax + (y - ay) * (bx - ax) / (by - ay)
                if x < cx:
                    hit = not hit
        return hit
    return inside


def in_circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_ring(cx, cy, r_in, r_out):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return r_in * r_in <= d <= r_out * r_out
    return inside


def in_rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def near_segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
        t = max(0.0, min(1.0, t))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width
    return inside


def on_arc(cx, cy, r, half_width, start_deg, end_deg):
    """A stroke along the circle of radius r between two angles (degrees,
    0 = east, counted clockwise on screen)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > half_width:
            return False
        ang = math.degrees(math.atan2(y - cy, x - cx))
        return start_deg <= ang <= end_deg
    return inside


def both(f, g):
    return lambda x, y: f(x, y) and g(x, y)


def below_curve(curve):
    return lambda x, y: y >= curve(x)


# ---------------------------------------------------------------------------
# The program icon: a radio mast on a ridge, under a dusk sky


def ridge_icon(x):
    # a broken ridge line: a broad hill on the left, a saddle, a lower knoll
    points = [(0, 22.5), (5, 20.5), (9, 18.0), (13, 17.2), (17, 18.4), (21, 21.0),
              (25, 20.2), (28, 21.6), (32, 23.0)]
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        if ax <= x <= bx:
            return lerp(ay, by, (x - ax) / (bx - ax))
    return points[-1][1]


def draw_icon(size=32):
    c = Canvas(size, size)
    frame = in_rounded_rect(0.5, 0.5, size - 0.5, size - 0.5, 6.0)
    body = in_rounded_rect(1.5, 1.5, size - 1.5, size - 1.5, 5.0)

    sky_top, sky_low, glow = rgb(16, 34, 92), rgb(58, 96, 168), rgb(246, 164, 74)

    def sky(x, y):
        t = y / 22.0
        base = mix(sky_top, sky_low, t)
        return mix(base, glow, max(0.0, (t - 0.62) / 0.38) ** 1.4)

    c.fill(frame, rgb(10, 20, 48))
    c.fill(body, sky)
    # ground below the ridge line, darker towards the bottom
    c.fill(both(body, below_curve(ridge_icon)),
           lambda x, y: mix(rgb(40, 84, 52), rgb(14, 34, 24), (y - 17) / 13.0))
    # the horizon line itself, a warm rim along the crest
    c.fill(both(body, lambda x, y: 0 <= y - ridge_icon(x) <= 0.9), rgb(255, 214, 120, 0.85))

    # the mast on the crest of the hill, a slim lattice tower
    mx, top, foot = 13.0, 6.0, ridge_icon(13.0) + 0.3
    steel = rgb(236, 238, 244)
    c.fill(near_segment(mx, top, mx - 2.2, foot, 0.55), steel)
    c.fill(near_segment(mx, top, mx + 2.2, foot, 0.55), steel)
    for t in (0.35, 0.62, 0.86):
        y = lerp(top, foot, t)
        half = 2.2 * t
        c.fill(near_segment(mx - half, y, mx + half, y, 0.4), rgb(236, 238, 244, 0.8))
    c.fill(in_circle(mx, top - 0.3, 1.35), rgb(255, 60, 48))

    # radio waves from the top of the mast
    for r in (3.8, 6.4):
        c.fill(on_arc(mx, top, r, 0.5, -55, 35), rgb(255, 255, 255, 0.75))
        c.fill(on_arc(mx, top, r, 0.5, 145, 180), rgb(255, 255, 255, 0.75))
        c.fill(on_arc(mx, top, r, 0.5, -180, -125), rgb(255, 255, 255, 0.75))
    return c


# ---------------------------------------------------------------------------
# The maker's logo: a "V" monogram inside a ring


def draw_logo(width=60, height=62):
    c = Canvas(width, height)
    cx, cy = width / 2.0, height / 2.0
    blue = rgb(0, 128, 255)
    c.fill(in_circle(cx, cy, 28.5),
           lambda x, y: mix(rgb(20, 44, 96), rgb(6, 14, 36), (y - 3) / 56.0))
    c.fill(in_ring(cx, cy, 25.2, 28.5), blue)
    c.fill(in_ring(cx, cy, 22.6, 23.6), rgb(0, 128, 255, 0.55))

    # the V: two broad strokes meeting at the foot
    v = [(14.0, 16.0), (23.0, 16.0), (30.0, 36.5), (37.0, 16.0), (46.0, 16.0), (34.0, 47.0), (26.0, 47.0)]
    c.fill(in_polygon(v), lambda x, y: mix(rgb(255, 255, 255), rgb(150, 200, 255), (y - 16) / 31.0))
    # a horizon line through the lower part of the ring, broken by the V
    line = lambda x, y: abs(y - 40.0) <= 0.8 and 8.5 <= x <= 51.5 and not in_polygon(
        [(25.0, 38.0), (35.0, 38.0), (35.0, 42.0), (25.0, 42.0)])(x, y)
    c.fill(line, rgb(255, 210, 90, 0.9))
    return c


# ---------------------------------------------------------------------------
# The About box background: a night sky over two ridge lines


def draw_background(width=320, height=244):
    c = Canvas(width, height, rgb(0, 0, 0))
    far_base, near_base = height * 0.77, height * 0.88

    def far_ridge(x):
        u = x / width
        return far_base - height * (0.05 * math.sin(u * 5.1 + 0.6) + 0.03 * math.sin(u * 13.7 + 2.0)
                                    + 0.04 * math.exp(-((u - 0.30) / 0.09) ** 2))

    def near_ridge(x):
        u = x / width
        return near_base - height * (0.04 * math.sin(u * 3.3 + 2.4) + 0.02 * math.sin(u * 17.0)
                                     + 0.08 * math.exp(-((u - 0.84) / 0.10) ** 2))

    top, low, glow = rgb(5, 9, 26), rgb(26, 36, 78), rgb(82, 58, 98)
    rnd = random.Random(7)
    stars = [(rnd.uniform(0, width), rnd.uniform(0, height * 0.62), rnd.uniform(0.25, 0.7)) for _ in range(70)]

    # sky: a vertical gradient with a faint glow just above the far ridge
    for y in range(height):
        for x in range(width):
            t = y / far_base
            colour = mix(top, low, t)
            colour = mix(colour, glow, max(0.0, (t - 0.78) / 0.22) ** 2 * 0.8)
            c.px[y][x] = colour
    for sx, sy, bright in stars:
        c.blend(int(sx), int(sy), rgb(220, 230, 255), bright)
        if bright > 0.6:  # a few larger ones
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                c.blend(int(sx) + dx, int(sy) + dy, rgb(220, 230, 255), bright * 0.35)

    # the far ridge, lit a little along its crest
    ymin = int(min(far_ridge(x) for x in range(width))) - 2
    c.fill(below_curve(far_ridge), lambda x, y: mix(rgb(24, 30, 58), rgb(14, 18, 36), (y - ymin) / 40.0),
           box=(0, ymin, width, height))
    c.fill(lambda x, y: 0 <= y - far_ridge(x) <= 1.0, rgb(120, 110, 160, 0.55), box=(0, ymin, width, height))

    # the near ridge, almost black, with a mast on its highest hill
    ymin = int(min(near_ridge(x) for x in range(width))) - 2
    c.fill(below_curve(near_ridge), lambda x, y: mix(rgb(10, 14, 24), rgb(4, 6, 12), (y - ymin) / 50.0),
           box=(0, ymin, width, height))
    mx = width * 0.84
    foot = near_ridge(mx) + 1.0
    top_y = foot - height * 0.13
    box = (mx - 8, top_y - 4, mx + 8, foot + 2)
    c.fill(near_segment(mx, top_y, mx - 3.5, foot, 0.7), rgb(10, 14, 24), box)
    c.fill(near_segment(mx, top_y, mx + 3.5, foot, 0.7), rgb(10, 14, 24), box)
    c.fill(in_circle(mx, top_y - 0.5, 1.6), rgb(255, 70, 50, 0.9), box)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    icon = draw_icon()
    write_png(os.path.join(out, "programicon.png"), 32, 32, icon.rows(), alpha=True)
    write_png(os.path.join(out, "programiconbmp.png"), 32, 32, icon.rows(), alpha=True)
    logo = draw_logo()
    write_png(os.path.join(out, "VANTELLO.png"), 60, 62, logo.rows(), alpha=True)
    back = draw_background()
    write_png(os.path.join(out, "aboutback.png"), back.w, back.h, back.rows(), alpha=False)


if __name__ == "__main__":
    main()
