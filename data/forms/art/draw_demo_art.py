#!/usr/bin/env python3
"""Draws the pictures of the form demonstration (data/forms/demo.toml).

Each piece is cut from one whole shape drawn at the pixel scale of a mode
family (1: the 240 and 320 modes, 2: the large modes), so that caps, tiles
and corners join without seams. Shapes are sampled 4 x 4 times per pixel.
Run it from anywhere; it rewrites data/forms/art/1x and data/forms/art/2x.
Only the standard library is used.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUB = 4

GOLD = (0xF5, 0xC5, 0x42)
GOLD_DARK = (0xB8, 0x86, 0x0B)
GOLD_BRIGHT = (0xFF, 0xF4, 0xC8)  # the rim of a focused gadget
PANEL = (0x22, 0x33, 0x77)       # the form's colour, exact in both 16-bit formats
NIGHT = (0x14, 0x1E, 0x5A)
VIOLET = (0x3C, 0x1E, 0x78)
PANEL_ALPHA = 221                # the form's background alpha


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    """Layers of (inside test, colour at a point with alpha) over transparency."""

    def __init__(self, w, h):
        self.w, self.h, self.layers = w, h, []

    def add(self, inside, colour):
        self.layers.append((inside, colour))

    def render(self):
        out = []
        for py in range(self.h):
            for px in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SUB):
                    for sx in range(SUB):
                        x, y = px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB
                        r = g = b = a = 0.0
                        for inside, colour in self.layers:
                            if not inside(x, y):
                                continue
                            cr, cg, cb, ca = colour(x, y)
                            ca /= 255.0
                            r, g, b = cr * ca + r * (1 - ca), cg * ca + g * (1 - ca), cb * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                        acc[0] += r
                        acc[1] += g
                        acc[2] += b
                        acc[3] += a
                n = SUB * SUB
                a = acc[3] / n
                if a <= 0:
                    out += [0, 0, 0, 0]
                else:
                    out += [min(255, int(round(acc[i] / n / a))) for i in range(3)] + [int(round(a * 255))]
        return out


def crop(pixels, w, x0, y0, cw, ch):
    out = []
    for y in range(y0, y0 + ch):
        out += pixels[(y * w + x0) * 4:(y * w + x0 + cw) * 4]
    return out


def solid(c, a=255):
    return lambda x, y: (c[0], c[1], c[2], a)


def vertical(top, bottom, y0, y1, a=255):
    return lambda x, y: lerp(top, bottom, min(1.0, max(0.0, (y - y0) / max(1e-6, y1 - y0)))) + (a,)


def capsule(w, h, s, rim, fill_top, fill_bottom, shift=0, rim_width=2, highlight=70):
    """A horizontal capsule (radius h/2) with a rim, a gradient fill and one
    soft highlight across its upper part."""
    c = Canvas(w, h)
    y0, y1, r = shift, h, (h - shift) / 2
    rw = rim_width * s
    inner = lambda x, y: in_round_rect(x, y, rw, y0 + rw, w - rw, y1 - rw, r - rw)
    c.add(lambda x, y: in_round_rect(x, y, 0, y0, w, y1, r) and not inner(x, y),
          vertical(rim, lerp(rim, GOLD_DARK, 0.8), y0, y1))
    c.add(inner, vertical(fill_top, fill_bottom, y0, y1))
    hy1 = y0 + (y1 - y0) * 0.45
    c.add(lambda x, y: in_round_rect(x, y, rw + s, y0 + rw + s * 0.5, w - rw - s, hy1, (hy1 - y0 - rw) / 2),
          solid((255, 255, 255), highlight))
    return c.render()


def save(folder, name, w, h, pixels):
    write_png(os.path.join(folder, name + ".png"), w, h, pixels)


def draw(s, folder):
    os.makedirs(folder, exist_ok=True)
    # The nine-piece frame: a 2-pixel gold rim round the panel, corners 4 x 4.
    # Lit from the top left: the top and left rims gold, the others darker,
    # turning within the two corners between them; along an edge the colour
    # never changes, so edges tile without stripes.
    k, e = 4 * s, 4 * s
    w = h = 2 * k + e
    r = 2 * s

    def rim_colour(x, y):
        top, bottom, left, right = y < k, y >= k + e, x < k, x >= k + e
        if (top and right) or (bottom and left):
            t = y / k if top else x / k
        elif top or left:
            t = 0.0
        else:
            t = 1.0
        return lerp(GOLD, GOLD_DARK, min(1.0, max(0.0, t))) + (255,)

    inner = lambda x, y: in_round_rect(x, y, r, r, w - r, h - r, k - r)
    c = Canvas(w, h)
    c.add(lambda x, y: in_round_rect(x, y, 0, 0, w, h, k) and not inner(x, y), rim_colour)
    c.add(inner, solid(PANEL, PANEL_ALPHA))
    p = c.render()
    pieces = {"frame_tl": (0, 0, k, k), "frame_t": (k, 0, e, k), "frame_tr": (k + e, 0, k, k),
              "frame_r": (k + e, k, k, e), "frame_br": (k + e, k + e, k, k), "frame_b": (k, k + e, e, k),
              "frame_bl": (0, k + e, k, k), "frame_l": (0, k, k, e)}
    for name, (x, y, cw, ch) in pieces.items():
        save(folder, name, cw, ch, crop(p, w, x, y, cw, ch))

    # Title tab: a violet capsule with a gold rim; caps 8, tile 4, height 16.
    th, tc, tm = 16 * s, 8 * s, 4 * s
    p = capsule(2 * tc + tm, th, s, GOLD, VIOLET, lerp(VIOLET, NIGHT, 0.6), highlight=50)
    for name, x, cw in (("title_l", 0, tc), ("title_m", tc, tm), ("title_r", tc + tm, tc)):
        save(folder, name, cw, th, crop(p, 2 * tc + tm, x, 0, cw, th))

    # Buttons: capsules 20 high, caps 10, tile 4. Normal gold on blue,
    # pressed darker and a pixel lower, focused with a brighter rim.
    bh, bc, bm = 20 * s, 10 * s, 4 * s
    bw = 2 * bc + bm
    states = {
        "button": capsule(bw, bh, s, GOLD, (0x34, 0x48, 0xB8), (0x1E, 0x2A, 0x78)),
        "button_pressed": capsule(bw, bh, s, GOLD_DARK, (0x16, 0x20, 0x5C), (0x10, 0x16, 0x44), shift=s,
                                  highlight=25),
        "button_focused": capsule(bw, bh, s, GOLD_BRIGHT, (0x50, 0x68, 0xE0), (0x2A, 0x3A, 0xA0), rim_width=3,
                                  highlight=90),
    }
    for state, p in states.items():
        for part, x, cw in (("l", 0, bc), ("m", bc, bm), ("r", bc + bm, bc)):
            save(folder, state + "_" + part, cw, bh, crop(p, bw, x, 0, cw, bh))

    # Radio buttons 14 x 14: a gold ring, a gold dot when chosen; focused, a
    # wider pale ring.
    rs = 14 * s
    for name, focused, dot in (("radio_off", False, False), ("radio_on", False, True),
                               ("radio_off_focused", True, False), ("radio_on_focused", True, True)):
        c = Canvas(rs, rs)
        m = rs / 2
        ring = (GOLD_BRIGHT, GOLD) if focused else (GOLD, GOLD_DARK)
        hole = m - (3.0 if focused else 2.5) * s
        fill = (0x24, 0x30, 0x84) if focused else NIGHT
        c.add(lambda x, y: hole ** 2 < (x - m) ** 2 + (y - m) ** 2 <= (m - 0.5 * s) ** 2, vertical(ring[0], ring[1], 0, rs))
        c.add(lambda x, y: (x - m) ** 2 + (y - m) ** 2 <= hole ** 2, vertical(lerp(fill, NIGHT, 0.5), fill, 0, rs))
        if dot:
            c.add(lambda x, y: (x - m) ** 2 + (y - m) ** 2 <= (3 * s) ** 2, vertical(GOLD_BRIGHT, GOLD, m - 3 * s, m + 3 * s))
            c.add(lambda x, y: (x - m + s) ** 2 + (y - m + s) ** 2 <= (1.2 * s) ** 2, solid((255, 255, 255), 160))
        save(folder, name, rs, rs, c.render())

    # Slider: a dark track 120 x 8 with a thin rim, a gold thumb 10 x 18.
    tw, tt = 120 * s, 8 * s
    for name, rim in (("slider_track", GOLD_DARK), ("slider_track_focused", GOLD_BRIGHT)):
        c = Canvas(tw, tt)
        groove = lambda x, y: in_round_rect(x, y, s, s, tw - s, tt - s, tt / 2 - s)
        c.add(lambda x, y: in_round_rect(x, y, 0, 0, tw, tt, tt / 2) and not groove(x, y), solid(rim))
        c.add(groove, vertical((0x06, 0x0A, 0x28), (0x18, 0x22, 0x5C), 0, tt))
        save(folder, name, tw, tt, c.render())
    mw, mh = 10 * s, 18 * s
    c = Canvas(mw, mh)
    c.add(lambda x, y: in_round_rect(x, y, 0, 0, mw, mh, 4 * s), vertical(GOLD, GOLD_DARK, 0, mh))
    c.add(lambda x, y: in_round_rect(x, y, 1.5 * s, 1.5 * s, mw - 1.5 * s, mh * 0.45, 2.5 * s), solid((255, 255, 255), 90))
    save(folder, "slider_thumb", mw, mh, c.render())

    # Divider: a gold line 2 high in a 4-high strip, fading out in its caps.
    dc, dm, dh = 6 * s, 4 * s, 4 * s
    dw = 2 * dc + dm
    c = Canvas(dw, dh)
    fade = lambda x, y: GOLD + (int(255 * min(1.0, min(x, dw - x) / dc)),)
    c.add(lambda x, y: s <= y <= 3 * s, fade)
    p = c.render()
    for name, x, cw in (("divider_l", 0, dc), ("divider_m", dc, dm), ("divider_r", dc + dm, dc)):
        save(folder, name, cw, dh, crop(p, dw, x, 0, cw, dh))


if __name__ == "__main__":
    draw(1, os.path.join(HERE, "1x"))
    draw(2, os.path.join(HERE, "2x"))
