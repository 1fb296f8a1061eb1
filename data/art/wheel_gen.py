#!/usr/bin/env python3
"""Writes the prize wheels' pointers and contestant decorations.

Output: wheel.svg (this folder) and ../layout/wheel.toml. Run it again after a
change here; both files are kept in the tree.

Everything is placed in screen coordinates of the 240 x 320 mode around the
playing wheel's disc (centre 120, 319, radius 138, the wheel window from
y 165 down, 104 rows): five pointer places along the top of the disc, each a
whole number of pegs (12 strip pixels) from the centre or offset as the
pointers' peg timing expects (three pegs' thirds to the right, one to the
left), and a coloured dome behind each pointer that names its contestant
(red, yellow, blue for contestants 0, 1 and 2, as their panels blink).
The domes are drawn before the wheel, so the disc hides their lower half.
The pointers are drawn over the wheel: at rest they point at the hub; a
peg drags the tip the way the wheel's top moves (to the right), and the
further it is bent the further right the tip shows.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

CX, CY, R = 120.0, 319.0, 138.0
WINDOW_TOP, WINDOW_BOTTOM = 165, 269
STRIP = 864.0

# Arc offsets (strip pixels, positive to the right) of the five pointer
# places, far left to far right: pointers 587, 591, 595, 599, 603.
ARCS = [-96, -47, 0, 51, 96]
# Frames: at rest, held by a peg, bent (just off the peg), bent a little.
BENDS = [0.0, 34.0, 24.0, 13.0]

PIVOT_R = 148.0   # the pointer's pivot, from the disc's centre
TIP_R = 129.5     # its tip, a little inside the rim
DOME_R = 139.0    # the centre of the contestant's dome
CONTESTANT = ["#FF5A6A", "#FFE84A", "#5AB4FF"]
CONTESTANT_DARK = ["#A01828", "#B88A00", "#1A5AB0"]
CONTESTANT_LIGHT = ["#FFD0D6", "#FFF8C8", "#D8EEFF"]
INK = "#141E5A"

# The screen modes of the layout tables: width, wheel window top, scale.
MODES = [(67, 240, 102, 1.0), (68, 240, 165, 1.0), (69, 320, 102, 1.0), (70, 320, 136, 4 / 3),
         (74, 480, 330, 2.0), (75, 640, 204, 2.0), (90, 480, 490, 2.0), (91, 800, 204, 2.0)]


def polar(arc, radius):
    t = arc / STRIP * 2 * math.pi
    return CX + radius * math.sin(t), CY - radius * math.cos(t), math.degrees(t)


def pointer_outline(length, half):
    """Points of a pointer hanging from (0, 0) down to (0, length)."""
    pts = [(half * math.cos(a), half * math.sin(a)) for a in [math.pi * i / 12 for i in range(12, 25)]]
    pts += [(1.4, length - 1.0), (0, length), (-1.4, length - 1.0)]
    return pts


def rotate(p, deg):
    a = math.radians(deg)
    return (p[0] * math.cos(a) - p[1] * math.sin(a), p[0] * math.sin(a) + p[1] * math.cos(a))


class Sheet:
    def __init__(self):
        self.pieces = []  # (id, box (x, y, w, h) in screen units, svg inner in screen units)
        self.defs = []

    def add(self, pid, box, inner):
        self.pieces.append((pid, box, inner))

    def write(self, path):
        cells = []
        x = y = 0
        row_h = 0
        width = 520
        for pid, box, inner in self.pieces:
            bx, by, bw, bh = box
            if x + bw > width:
                x, y, row_h = 0, y + row_h + 4, 0
            cells.append((pid, box, inner, x, y))
            x += bw + 4
            row_h = max(row_h, bh)
        height = y + row_h
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<!--',
               '  The prize wheels\' pointers, the contestants\' domes behind them, the',
               '  solo rounds\' cap and the small wheel\'s pegs (../forms/game.toml, start',
               '  set 4). Written by wheel_gen.py: change that and run it again. One unit',
               '  is one pixel of the 240-pixel screen modes; each piece is a group whose',
               '  box is the rect with its id followed by "_box".',
               '-->',
               f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
               f'viewBox="0 0 {width} {height}">',
               '<style>.box{fill:none;stroke:none}</style>',
               '<defs>'] + self.defs + ['</defs>']
        for pid, (bx, by, bw, bh), inner, cx, cy in cells:
            out.append(f'<g id="{pid}" transform="translate({cx - bx},{cy - by})">'
                       f'<rect id="{pid}_box" class="box" x="{bx}" y="{by}" width="{bw}" height="{bh}"/>'
                       f'{inner}</g>')
        out.append('</svg>')
        with open(path, "w") as f:
            f.write("\n".join(out) + "\n")


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def pointer_svg(px, py, deg, length, half):
    pts = pointer_outline(length, half)
    d = "M" + " L".join(f"{fmt(p[0])},{fmt(p[1])}" for p in pts) + " Z"
    return (f'<g transform="translate({fmt(px)},{fmt(py)}) rotate({fmt(deg)})">'
            f'<path d="{d}" fill="url(#ptr_gold)" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
            f'<path d="M0,{fmt(half + 1)} L0,{fmt(length - 2.5)}" stroke="#FFFFFF" stroke-width="1" opacity="0.55"/>'
            f'<circle cx="0" cy="0" r="{fmt(half - 2.2)}" fill="#B8860B" stroke="{INK}" stroke-width="0.8"/>'
            f'<circle cx="-0.8" cy="-0.9" r="0.9" fill="#FFFFFF" opacity="0.9"/></g>')


def bounds(points, pad=1.5):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    x0, y0 = math.floor(min(xs) - pad), math.floor(min(ys) - pad)
    x1, y1 = math.ceil(max(xs) + pad), math.ceil(max(ys) + pad)
    y0 = max(y0, WINDOW_TOP)
    y1 = min(y1, WINDOW_BOTTOM)
    return x0, y0, x1 - x0, y1 - y0


def dome_svg(x, y, r, colour, dark, light, glow=False):
    s = []
    if glow:
        s.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r + 2)}" fill="#FFFFFF" opacity="0.75"/>')
    fill = light if glow else colour
    s.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}" fill="{fill}" stroke="#F5C542" stroke-width="2"/>')
    s.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r - 1)}" fill="none" stroke="{dark}" stroke-width="0.8" opacity="0.6"/>')
    s.append(f'<path d="M{fmt(x - r * 0.62)},{fmt(y - r * 0.35)} A{fmt(r * 0.72)},{fmt(r * 0.72)} 0 0 1 '
             f'{fmt(x - r * 0.05)},{fmt(y - r * 0.72)}" stroke="#FFFFFF" stroke-width="1.6" fill="none" '
             f'stroke-linecap="round" opacity="{0.9 if glow else 0.6}"/>')
    return "".join(s)


def main():
    sheet = Sheet()
    sheet.defs.append('<linearGradient id="ptr_gold" x1="0" y1="0" x2="1" y2="1">'
                      '<stop offset="0" stop-color="#FFF6C8"/><stop offset="0.45" stop-color="#F5C542"/>'
                      '<stop offset="1" stop-color="#C08A10"/></linearGradient>')
    layout = []  # (name, index, x or y, base value)

    # Pointers: one box per place, shared by its four frames.
    names = ["far_left", "left", "centre", "right", "far_right"]
    first_image = [587, 591, 595, 599, 603]
    pointer_index = {"far_left": (734, 733), "left": (732, 731), "centre": (730, 729),
                     "right": (728, 727), "far_right": (726, 725)}
    length = PIVOT_R - TIP_R
    half = 5.5
    pointer_pieces = []
    for place, arc, img in zip(names, ARCS, first_image):
        px, py, t = polar(arc, PIVOT_R)
        pts = []
        for b in BENDS:
            pts += [(px + q[0], py + q[1]) for q in (rotate(p, t - b) for p in pointer_outline(length, half))]
        box = bounds(pts)
        for f, b in enumerate(BENDS):
            pointer_pieces.append((f"pointer_{place}_{f}", img + f, box, pointer_svg(px, py, t - b, length, half)))
        xi, yi = pointer_index[place]
        layout.append((f"wheel_pointer_{place}_x", xi, "x", box[0]))
        layout.append((f"wheel_pointer_{place}_y", yi, "y", box[1]))

    # Domes: the centre one larger; each place's box shared by every
    # contestant's dome there.
    dome_index = {"far_left": (744, 743), "left": (742, 741), "centre": (740, 739),
                  "right": (738, 737), "far_right": (736, 735)}
    # Which picture shows contestant c at a place.
    dome_images = {("far_left", 0): 567, ("left", 0): 568, ("centre", 0): 570,
                   ("left", 1): 569, ("centre", 1): 572, ("right", 1): 576,
                   ("centre", 2): 574, ("right", 2): 577, ("far_right", 2): 578}
    highlight_images = {0: 571, 1: 573, 2: 575}
    dome_pieces = []
    for place, arc in zip(names, ARCS):
        # The centre dome has 16 rows above the rim; the others more.
        r = 13.0 if place == "centre" else 12.0
        x, y, _ = polar(arc, DOME_R if place == "centre" else DOME_R + 5)
        box = bounds([(x - r - 2, y - r - 2), (x + r + 2, y + r + 2)], pad=0.5)
        xi, yi = dome_index[place]
        layout.append((f"wheel_dome_{place}_x", xi, "x", box[0]))
        layout.append((f"wheel_dome_{place}_y", yi, "y", box[1]))
        for c in range(3):
            img = dome_images.get((place, c))
            if img:
                dome_pieces.append((f"dome_{place}_{c}", img, box,
                                    dome_svg(x, y, r, CONTESTANT[c], CONTESTANT_DARK[c], CONTESTANT_LIGHT[c])))
            if place == "centre":
                dome_pieces.append((f"dome_lit_{c}", highlight_images[c], box,
                                    dome_svg(x, y, r, CONTESTANT[c], CONTESTANT_DARK[c], CONTESTANT_LIGHT[c], True)))

    # The solo rounds' dome (613) and the cap over the centre pointer (612).
    x, y, _ = polar(0, DOME_R)
    px, py, _ = polar(0, PIVOT_R)
    r = 14.0
    solo_box = bounds([(x - r - 3, y - r - 3), (x + r + 3, y + r + 3)], pad=0.5)
    layout.append(("wheel_solo_x", 719, "x", solo_box[0]))
    layout.append(("wheel_solo_y", 718, "y", solo_box[1]))
    rays = "".join(
        f'<path d="M{fmt(x)},{fmt(y)} L{fmt(x + (r + 3) * math.sin(math.radians(a - 7)))},'
        f'{fmt(y - (r + 3) * math.cos(math.radians(a - 7)))} L{fmt(x + (r + 3) * math.sin(math.radians(a + 7)))},'
        f'{fmt(y - (r + 3) * math.cos(math.radians(a + 7)))} Z" fill="#F5C542"/>'
        for a in range(-90, 91, 30))
    solo = rays + dome_svg(x, y, r, "#7A4CE0", "#3C1E78", "#C8B0FF")
    star = []
    for i in range(10):
        a = math.radians(i * 36)
        rr = 5.2 if i % 2 == 0 else 2.3
        star.append(f"{fmt(px + rr * math.sin(a))},{fmt(py - rr * math.cos(a))}")
    cap = (f'<polygon points="{" ".join(star)}" fill="url(#ptr_gold)" stroke="{INK}" stroke-width="0.9" '
           f'stroke-linejoin="round"/><circle cx="{fmt(px - 0.8)}" cy="{fmt(py - 1)}" r="0.9" fill="#FFFFFF"/>')

    # The small wheel's overlay: a pointer over its far rim and its pegs,
    # in three steps a third of a peg apart (shown in turn while it spins).
    srx, sry, scy = 112.0, 22.0, 281.0
    obox = (6, 250, 228, WINDOW_BOTTOM - 250)
    layout.append(("small_wheel_overlay_x", 746, "x", obox[0]))
    layout.append(("small_wheel_overlay_y", 745, "y", obox[1]))
    overlays = []
    for f in range(3):
        s = []
        for k in range(-5, 6):
            t = math.radians(k * 15 + f * 5)
            ex, ey = CX + srx * math.sin(t), scy - sry * math.cos(t)
            if ey > WINDOW_BOTTOM - 2:
                continue
            s.append(f'<circle cx="{fmt(ex)}" cy="{fmt(ey)}" r="1.3" fill="#FFF1B0" stroke="{INK}" stroke-width="0.5"/>')
        s.append(f'<path d="M{fmt(CX - 5)},252 L{fmt(CX + 5)},252 L{fmt(CX)},{fmt(scy - sry + 3)} Z" '
                 f'fill="url(#ptr_gold)" stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>')
        overlays.append((f"small_wheel_{f}", 3324 + f, obox, "".join(s)))

    for pid, img, box, inner in pointer_pieces + dome_pieces:
        sheet.add(pid, box, inner)
    sheet.add("solo_dome", solo_box, solo)
    sheet.add("solo_cap", solo_box, cap)
    for pid, img, b, inner in overlays:
        sheet.add(pid, b, inner)
    sheet.write(os.path.join(HERE, "wheel.svg"))

    images = [(pid, img) for pid, img, _, _ in pointer_pieces + dome_pieces] + [("solo_dome", 613), ("solo_cap", 612)]
    images += [(pid, img) for pid, img, _, _ in overlays]
    # The [ids] and sprite entries for ../forms/game.toml.
    for pid, img in sorted(images, key=lambda e: e[1]):
        print(f'wheel_{pid} = {img}  "#{pid}"')

    write_layout(layout)


def mode_value(axis, base, width, top, scale):
    if axis == "x":
        return round(width / 2 + scale * (base - CX))
    return round(top + scale * (base - WINDOW_TOP))


def write_layout(layout):
    out = ["# Layout entries of the prize wheels' pointers and decorations, included by",
           "# layout.toml. Written by ../art/wheel_gen.py with the pictures they place:",
           "# change that and run it again.",
           "#",
           "# At 240 x 320 the wheel window is 240 x 104 from y 165 and the playing",
           "# wheel's disc (centre 120, 319, radius 138) shows its top. The pointers",
           "# hang along its rim, the current contestant's in the middle; each one's",
           "# four frames share its top-left corner. The domes sit behind them. The",
           "# positions follow the wheel window in every mode (its top and the",
           "# screen's centre), so they are given per mode, in the order of `modes`.",
           "",
           "# The small wheel's rim: rows of wedge colours before its green middle.",
           "[[entry]]",
           'name = "small_wheel_rim_rows"',
           "index = 716",
           "base = 4",
           "",
           "# Where a pointer stands against the peg under it (strip pixels past the",
           "# peg; a peg every 12): held below the first and above the last, bent",
           "# above the third, bent a little above the second, at rest between.",
           "[[entry]]",
           'name = "wheel_peg_hold_below"',
           "index = 721",
           "base = 2",
           "",
           "[[entry]]",
           'name = "wheel_peg_rest_up_to"',
           "index = 722",
           "base = 8",
           "",
           "[[entry]]",
           'name = "wheel_peg_bend_above"',
           "index = 723",
           "base = 9",
           "",
           "[[entry]]",
           'name = "wheel_peg_hold_above"',
           "index = 724",
           "base = 10",
           ""]
    for name, index, axis, base in sorted(layout, key=lambda e: e[1]):
        values = [mode_value(axis, base, w, t, s) for _, w, t, s in MODES]
        out += ["[[entry]]", f'name = "{name}"', f"index = {index}",
                "values = [" + ", ".join(str(v) for v in values) + "]", ""]
    with open(os.path.join(HERE, "..", "layout", "wheel.toml"), "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
