#!/usr/bin/env python3
"""Writes the avatar pictures (avatars.svg) and their sprite sets
(../forms/avatars.toml).

Every avatar picture is one layer of a 48 x 64 figure (the 240-pixel scale)
and covers the whole box, so that any body, clothes, hair, extra, arms and
face line up when drawn at the same place. The parts are drawn once, in
<defs>, in currentColor where a choice recolours them; each picture is a
group that places them (a colour, a lean for the spin), and pictures that
come out the same share one group.

Run it again after changing the figure: python3 avatars_gen.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 48, 64
# The figure is drawn on that grid and rendered at half of it: 24 x 32
# in the 240-pixel modes, so it stands between the board and the panels.
FIGURE_SCALE, FIGURE_SCALE2 = "[1, 2]", "1"

SKIN = ["#F6D3B3", "#D9A066", "#8D5A3B"]
HAIR = ["#2B2220", "#6B4226", "#A8462A", "#E8C15A", "#B8B8C0"]
CLOTH = ["#E53B3B", "#F28C28", "#F5C542", "#8CCB3A", "#2E9E5B", "#1FA3A3",
         "#45A6E8", "#3461D1", "#7A4BC9", "#E867A8", "#F2F2F2", "#4A5068"]
INK = "#2B1B17"
SHADE = 'fill="#000" fill-opacity="0.18"'
GLOVE = "#FFFFFF"
TROUSERS = "#2A2F5A"
SHOES = "#3A2418"

# The lean of each spin frame (degrees about the feet).
SPIN_LEAN = [0, 6, -8, -4, 0]

# ---------------------------------------------------------------------------
# Blob ids of the picture strips, by gender (0, 1).

BASE = {
    0: dict(body=[1280, 1285, 1290], face=[1505, 1522, 1539], face_up=[1604, 1608, 1612],
            face_dismay=[3152, 3160, 3168], clothes=1220, hair=1295, extra=1345, arms_rest=1349,
            arms=1373, arms_up=1556, arms_dismay=3056, spin_body=[1916, 1921, 1926],
            spin_face=[2011, 2016, 2021], spin_clothes=1616, spin_hair=2026, spin_arms=1951,
            spin_extra=1931),
    1: dict(body=[884, 889, 894], face=[1109, 1126, 1143], face_up=[1208, 1212, 1216],
            face_dismay=[3032, 3040, 3048], clothes=824, hair=899, extra=949, arms_rest=953,
            arms=977, arms_up=1160, arms_dismay=2936, spin_body=[2576, 2581, 2586],
            spin_face=[2671, 2676, 2681], spin_clothes=2276, spin_hair=2686, spin_arms=2611,
            spin_extra=2591),
}


def band(p5):
    return 0 if p5 < 4 else 1 if p5 < 8 else 2


# Which sprite set holds a picture: the editor loads a gender's first ten
# (eleven) sets and can draw every standing picture from them; the game
# loads the shared sets and, per contestant, the sets its parts name.
SETS = {
    1: dict(bands=[20, 21, 22], body=23, hair_lo=24, hair_hi=126, faces=[25, 38, 39], face_up=40, extra=40,
            arms=lambda p5: 26 + p5, arms_dismay=lambda p5: 87 + p5,
            spin_hair=lambda p2, p3: 106 + p3 if p3 < 3 else (109 if p2 < 5 else 110) if p3 == 3
            else (111 if p2 < 5 else 112),
            spin_extra=99, spin_body=lambda p1: 103 + p1, spin_face=100,
            spin_arms=lambda p5: 101 if p5 < 6 else 102, spin_clothes=lambda p5: 113 + band(p5),
            face_dismay=116),
    0: dict(bands=[41, 42, 43], body=44, hair_lo=45, hair_hi=127, faces=[46, 59, 60], face_up=61, extra=64,
            arms=lambda p5: 47 + p5, arms_dismay=lambda p5: 65 + p5,
            spin_hair=lambda p2, p3: 82 + p3,
            spin_extra=77, spin_body=lambda p1: 81, spin_face=78,
            spin_arms=lambda p5: 79 if p5 < 6 else 80, spin_clothes=lambda p5: 117 + band(p5),
            face_dismay=120),
}

# ---------------------------------------------------------------------------
# Faces: eyes, mouth and brows.

FACE_STRIP = [("open", "smile", ""), ("open", "grin", ""), ("happy", "open", ""), ("happy", "wide", "up"),
              ("wide", "o", "up"), ("closed", "wide", ""), ("wink", "grin", ""), ("happy", "smile", ""),
              ("wide", "open", "up"), ("left", "smile", ""), ("right", "smile", ""), ("closed", "smile", ""),
              ("up", "o", ""), ("left", "flat", ""), ("open", "grin", "up"), ("happy", "grin", ""),
              ("open", "smile", "")]
FACE_UP_STRIP = [("open", "smile", ""), ("happy", "grin", ""), ("closed", "wide", "up"), ("happy", "open", "up")]
FACE_DISMAY_STRIP = [("wide", "o", "up"), ("wide", "wavy", "sad"), ("closed", "frown", "sad"),
                     ("half", "flat", "sad"), ("closed", "frown", ""), ("open", "frown", "sad"),
                     ("left", "frown", "sad"), ("right", "frown", "sad")]
SPIN_FACE_STRIP = [("right", "smile", ""), ("right", "flat", "firm"), ("closed", "hup", "firm"),
                   ("happy", "grin", ""), ("open", "smile", "")]
MOODS = [("open", "smile", ""), ("open", "grin", ""), ("happy", "open", ""), ("wide", "wide", "up"),
         ("open", "frown", "sad")]

EYE_L, EYE_R, EYE_Y = 20, 28, 18


def eye(kind, x, gender, right):
    lash = ""
    if kind == "open":
        return f'<ellipse cx="{x}" cy="{EYE_Y}" rx="1.6" ry="2.1" fill="{INK}"/>' + lash
    if kind == "wide":
        return f'<circle cx="{x}" cy="{EYE_Y}" r="2.3" fill="#FFF"/><circle cx="{x}" cy="{EYE_Y}" r="1.3" fill="{INK}"/>' + lash
    if kind in ("left", "right", "up"):
        dx = -0.9 if kind == "left" else 0.9 if kind == "right" else 0
        dy = -0.9 if kind == "up" else 0
        return (f'<ellipse cx="{x}" cy="{EYE_Y}" rx="2" ry="2.3" fill="#FFF"/>'
                f'<circle cx="{x + dx}" cy="{EYE_Y + dy}" r="1.3" fill="{INK}"/>') + lash
    if kind == "happy":
        return f'<path d="M{x - 2} {EYE_Y + 0.8} q2 -3 4 0" stroke="{INK}" stroke-width="1.2" fill="none" stroke-linecap="round"/>'
    if kind == "closed":
        return f'<path d="M{x - 2} {EYE_Y - 0.2} q2 2.4 4 0" stroke="{INK}" stroke-width="1.2" fill="none" stroke-linecap="round"/>'
    if kind == "half":
        return (f'<ellipse cx="{x}" cy="{EYE_Y + 0.6}" rx="1.6" ry="1.3" fill="{INK}"/>'
                f'<path d="M{x - 2.2} {EYE_Y - 0.4} h4.4" stroke="{INK}" stroke-width="1" stroke-linecap="round"/>')
    raise ValueError(kind)


def eyes(kind, gender):
    if kind == "wink":
        return eye("open", EYE_L, gender, False) + eye("happy", EYE_R, gender, True)
    return eye(kind, EYE_L, gender, False) + eye(kind, EYE_R, gender, True)


def mouth(kind):
    y = 23.5
    s = f'stroke="{INK}" stroke-width="1.2" fill="none" stroke-linecap="round"'
    if kind == "smile":
        return f'<path d="M21 {y} q3 2.4 6 0" {s}/>'
    if kind == "grin":
        return f'<path d="M19.5 {y - 0.5} q4.5 4 9 0" {s}/>'
    if kind == "open":
        return f'<path d="M20.5 {y - 0.6} h7 q-3.5 5.5 -7 0z" fill="#7A1E2C"/><path d="M22 {y + 1.6} q2 1.4 4 0z" fill="#E8707E"/>'
    if kind == "wide":
        return f'<path d="M19.5 {y - 1} h9 q-4.5 7 -9 0z" fill="#7A1E2C"/><path d="M21.5 {y + 2} q2.5 1.8 5 0z" fill="#E8707E"/>'
    if kind == "o":
        return f'<ellipse cx="24" cy="{y + 0.6}" rx="1.8" ry="2.2" fill="#7A1E2C"/>'
    if kind == "hup":
        return f'<ellipse cx="24" cy="{y + 0.4}" rx="2.6" ry="1.8" fill="#7A1E2C"/>'
    if kind == "flat":
        return f'<path d="M21.5 {y + 0.5} h5" {s}/>'
    if kind == "frown":
        return f'<path d="M21 {y + 1.5} q3 -2.4 6 0" {s}/>'
    if kind == "wavy":
        return f'<path d="M20.5 {y + 0.8} q1.2 -1.4 2.4 0 t2.4 0 t2.4 0" {s}/>'
    raise ValueError(kind)


def brows(kind):
    s = f'stroke="{INK}" stroke-width="1.1" fill="none" stroke-linecap="round"'
    if kind == "up":
        return f'<path d="M18 14.6 q2 -1.4 4 0 M26 14.6 q2 -1.4 4 0" {s}/>'
    if kind == "sad":
        return f'<path d="M18 15.6 l4 -1.2 M30 15.6 l-4 -1.2" {s}/>'
    if kind == "firm":
        return f'<path d="M18 14.4 l4 1.2 M30 14.4 l-4 1.2" {s}/>'
    return ""


CHEEKS = '<circle cx="17.2" cy="22" r="1.8" fill="#F08080" fill-opacity="0.45"/><circle cx="30.8" cy="22" r="1.8" fill="#F08080" fill-opacity="0.45"/>'


def features(spec, gender):
    e, m, b = spec
    return CHEEKS + eyes(e, gender) + mouth(m) + brows(b)


# ---------------------------------------------------------------------------
# The figure's parts (defs), in currentColor where a choice recolours them.

def head_defs(gender):
    out = []
    # Head, ears and neck in the skin colour (currentColor), one shade.
    out.append(f'<g id="g{gender}_head">'
               '<rect x="21" y="25" width="6" height="8" fill="currentColor"/>'
               '<circle cx="13.2" cy="18.5" r="2.6" fill="currentColor"/><circle cx="34.8" cy="18.5" r="2.6" fill="currentColor"/>'
               '<circle cx="24" cy="17" r="11" fill="currentColor"/>'
               f'<path d="M33.5 12 a11 11 0 0 1 -16 14.5 a12 12 0 0 0 16 -14.5z" {SHADE}/>'
               f'<rect x="21" y="27.5" width="6" height="2.5" {SHADE}/>'
               '</g>')
    return "".join(out)


# The face patch: covers the eyes and the mouth of the head below.
FACE_PATCH = '<ellipse id="face_patch" cx="24" cy="20.5" rx="8.6" ry="6.6" fill="currentColor"/>'


def legs(gender):
    if gender == 1:
        return (f'<path d="M17 46 h14 l-0.5 13 h-5.5 l-1 -9 l-1 9 h-5.5z" fill="{TROUSERS}"/>'
                f'<path d="M24.5 50 l-0.5 9 h5.5 l0.5 -13z" {SHADE}/>'
                f'<ellipse cx="20" cy="60.5" rx="4" ry="2" fill="{SHOES}"/><ellipse cx="28" cy="60.5" rx="4" ry="2" fill="{SHOES}"/>')
    return (f'<rect x="18.5" y="47" width="4" height="12" fill="currentColor"/><rect x="25.5" y="47" width="4" height="12" fill="currentColor"/>'
            f'<rect x="27.5" y="47" width="2" height="12" {SHADE}/><rect x="20.5" y="47" width="2" height="12" {SHADE}/>'
            f'<ellipse cx="20" cy="60.5" rx="3.6" ry="2" fill="#C0304A"/><ellipse cx="28" cy="60.5" rx="3.6" ry="2" fill="#C0304A"/>')


def torso_path(gender):
    if gender == 1:
        return "M16 33 q-2.5 0.5 -2.5 4 v10.5 h21 v-10.5 q0 -3.5 -2.5 -4 q-3 -1.4 -8 -1.4 t-8 1.4z"
    return "M17 33 q-2.5 0.5 -2.5 4 l1 10 h17 l1 -10 q0 -3.5 -2.5 -4 q-2.6 -1.4 -7 -1.4 t-7 1.4z"


def clothes_defs(gender):
    t = torso_path(gender)
    shade = f'<path d="M27 32.2 q3 0.5 5 1 q2.5 0.5 2.5 4 v10.5 h-7.5z" {SHADE}/>' if gender == 1 else \
        f'<path d="M27 32.2 q3 0.5 4 0.8 q2.5 0.5 2.5 4 l-1 10 h-5.5z" {SHADE}/>'
    neck = '<path d="M21 32.2 q3 3 6 0" stroke="#000" stroke-opacity="0.3" stroke-width="1.2" fill="none"/>'
    skirt = ''
    if gender == 0:
        skirt = f'<path d="M15.5 46 h17 l3 9 h-23z" fill="currentColor"/><path d="M27 46 h5.5 l3 9 h-8z" {SHADE}/>'
    styles = [
        # 0 plain top
        neck,
        # 1 stripes
        '<path d="M14 37 h20 M14 41 h20 M14 45 h20" stroke="#FFF" stroke-opacity="0.55" stroke-width="1.6"/>' + neck,
        # 2 jacket over a white shirt
        '<path d="M20.5 32 l3.5 9 l3.5 -9z" fill="#FFF"/><path d="M20.5 32 l3.5 9 l-5 -5z M27.5 32 l-3.5 9 l5 -5z" fill="#000" fill-opacity="0.25"/>'
        '<circle cx="24" cy="43.5" r="0.9" fill="#000" fill-opacity="0.4"/><circle cx="24" cy="46" r="0.9" fill="#000" fill-opacity="0.4"/>',
        # 3 sweater with a star
        neck + '<path d="M24 35.5 l1.3 2.7 l3 0.4 l-2.2 2.1 l0.5 3 l-2.6 -1.4 l-2.6 1.4 l0.5 -3 l-2.2 -2.1 l3 -0.4z" fill="#FFF" fill-opacity="0.85"/>',
        # 4 zipped vest with a collar
        '<path d="M24 32.5 v15" stroke="#000" stroke-opacity="0.35" stroke-width="1.2"/>'
        '<path d="M19.5 32.2 l4.5 3 l4.5 -3 l-1 -1.2 l-3.5 2 l-3.5 -2z" fill="#FFF" fill-opacity="0.8"/>'
        '<rect x="14.5" y="44.5" width="19" height="2.5" fill="#000" fill-opacity="0.2"/>',
    ]
    out = []
    for s, deco in enumerate(styles):
        belt = f'<rect x="13.5" y="46" width="21" height="2" fill="#000" fill-opacity="0.3"/>' if gender == 1 else ''
        out.append(f'<g id="g{gender}_top{s}">{skirt}<path d="{t}" fill="currentColor"/>{shade}{deco}{belt}</g>')
    return "".join(out)


def hair_defs(gender):
    # Each style: front pieces above the eye line (y < 14) and sides beside
    # the face (x < 15.4 or x > 32.6), in currentColor with one shade.
    cap = "M13 17 a11 11 0 0 1 22 0 q-5 -5 -11 -4 q-6 -1 -11 4z"
    g1 = [
        cap,
        "M13 17 a11 11 0 0 1 22 0 l-1.5 -3 l-2 2 l-1.5 -3.5 l-2.5 2.5 l-1.5 -3.5 l-2.5 3 l-1.5 -3 l-2 3.5 l-2 -2z M15 9 l-2 -4 l4 2z M24 6 l1 -4.5 l2.5 4.5z M32 8 l3.5 -3 l-1 4.5z",
        "M13 18 a11 11 0 0 1 22 -2 q-7 -1.5 -11 -6 q-3 5 -11 8z",
        "M13 16 q-1 -4 3 -6 q0 -4.5 4.5 -4 q3.5 -3 7 0 q4.5 -0.5 4.5 4 q4 2 3 6 q-3 -3 -5 -2 q-2 -2.5 -5 -1 q-3 -1.5 -5 1 q-2 -1 -7 2z",
        "M13 15 v-8 h22 v8 q-5 -3 -11 -3 q-6 0 -11 3z",
        "M24 1.5 a13.5 12.5 0 0 1 13.5 12 q0 4 -2.3 6 v-4 q-5 -4.5 -11.2 -4.5 q-6.2 0 -11.2 4.5 v4 q-2.3 -2 -2.3 -6 a13.5 12.5 0 0 1 13.5 -12z",
        "M13.5 16 q2 -6 6 -8 q1 -5 6 -6 q-1 3 1 5 q6 2 8 9 q-5 -4 -11 -3.5 q-6 -0.5 -10 3.5z",
        "M13 19 q-0.5 -5 2.5 -7 l1 5z M35 19 q0.5 -5 -2.5 -7 l-1 5z M18 7.5 q6 -3 12 0 q-6 -1 -12 0z",
        "M12 27 q-2 -14 5 -19 q7 -4 14 0 q7 5 5 19 l-2.5 0 q0 -8 -1.5 -12 q-5 -3 -8 -7 q-3 4 -8 7 q-1.5 4 -1.5 12z",
        "M13.2 16.5 a11 11 0 0 1 21.6 0 q-5 -3 -10.8 -3 q-5.8 0 -10.8 3z",
    ]
    g0 = [
        "M11.5 26 q-2 -16 7 -20 q5.5 -2.5 11 0 q9 4 7 20 h-3 l-0.6 -11 q-4 1 -8.9 -4 q-5 5 -8.9 4 l-0.6 11z",
        "M11 36 q-3 -24 6 -29 q7 -4 14 0 q9 5 6 29 h-3.5 l-1 -21 q-4 0 -8.5 -5 q-4.5 5 -8.5 5 l-1 21z",
        "M13 18 a11 11 0 0 1 22 -2 q-8 0 -11 -5 q-3 5 -11 7z M34 11 q8 1 8 9 q0 5 -3 8 q1 -6 -2.5 -10z",
        "M13 18 a11 11 0 0 1 22 -2 q-8 -1 -11 -5 q-3 4 -11 7z M24 0.5 a5 4.5 0 1 1 -0.1 0z",
        "M13 18 a11 11 0 0 1 22 -2 q-7 -1 -11 -6 q-4 5 -11 8z M10.5 14 q-5 3 -3 12 q1 3 3 3 q-2 -7 2 -12z M37.5 14 q5 3 3 12 q-1 3 -3 3 q2 -7 -2 -12z",
        "M11 32 q-4 -3 -2 -8 q-3 -4 0 -8 q-1 -6 4.5 -8 q2 -5 7 -4 q3.5 -3 7 0 q5 -1 7 4 q5.5 2 4.5 8 q3 4 0 8 q2 5 -2 8 l-2 -16 q-4 -1 -7.5 -5 q-3.5 4 -7.5 5z",
        "M13 17 a11 11 0 0 1 22 0 q-3 -2 -6 -1.5 q-2 -3 -5 -5 q-2 4 -5 5 q-3 -0.5 -6 1.5z",
        "M13 17 a11 11 0 0 1 22 0 q-5 -5 -11 -4 q-6 -1 -11 4z M11 4 a5 5 0 1 1 -0.1 0z M37 4 a5 5 0 1 0 0.1 0z",
        "M13 18 a11 11 0 0 1 22 -2 q-8 -1 -11 -6 q-3 5 -11 8z M34.5 18 q3 4 1.5 8 q2 3 0 6 q1.5 3 -1 5 l-1.5 -2 q1.5 -2 0 -4 q1.5 -3 -0.5 -6z",
        "M11.5 30 q-3 -4 -1 -8 q-2 -4 1 -8 q1 -8 9 -9 q4 -1 7.5 0 q8 1 9 9 q3 4 1 8 q2 4 -1 8 l-2.5 -15 q-5 -1 -8.5 -5 q-3.5 4 -8.5 5z",
    ]
    styles = g0 if gender == 0 else g1
    out = []
    for s, d in enumerate(styles):
        out.append(f'<g id="g{gender}_hair{s}"><path d="{d}" fill="currentColor"/>'
                   f'<path d="{d}" {SHADE} transform="translate(1.4 1.2)" clip-path="url(#hairclip{gender}_{s})"/></g>'
                   f'<clipPath id="hairclip{gender}_{s}"><path d="{d}"/></clipPath>')
    return "".join(out)


EXTRAS = [
    # 0 cap
    '<path d="M13 12 a11 9 0 0 1 22 0z" fill="#E53B3B"/><path d="M24 12 h13 q1 0 0 1.5 h-13z" fill="#B02828"/>'
    '<circle cx="24" cy="3.4" r="1.4" fill="#FFF"/>',
    # 1 headband with a bow
    '<path d="M13.2 13 q10.8 -8 21.6 0" stroke="#E867A8" stroke-width="2.4" fill="none"/>'
    '<path d="M30 7 l4 -3 v6z M30 7 l-1 -4 l-2 5z" fill="#E867A8"/><circle cx="30" cy="7" r="1.2" fill="#B8407E"/>',
    # 2 headphones
    '<path d="M12 17 a12 12 0 0 1 24 0" stroke="#3A3F52" stroke-width="2" fill="none"/>'
    '<rect x="9.5" y="14.5" width="4" height="7" rx="1.5" fill="#3A3F52"/><rect x="34.5" y="14.5" width="4" height="7" rx="1.5" fill="#3A3F52"/>'
    '<rect x="10.5" y="15.5" width="2" height="5" rx="1" fill="#F5C542"/><rect x="35.5" y="15.5" width="2" height="5" rx="1" fill="#F5C542"/>',
    # 3 bow tie
    '<path d="M24 31.5 l-4.5 -2.5 v5z M24 31.5 l4.5 -2.5 v5z" fill="#F5C542"/><circle cx="24" cy="31.5" r="1.3" fill="#B8860B"/>',
]

# Arms: (left, right) as shoulder, elbow, hand; the right arm is the
# figure's right on the screen.
def mirror(arm):
    return [(48 - x, y) for (x, y) in arm]


REST_L = [(15, 34), (12, 41), (12, 48)]
REST = (REST_L, mirror(REST_L))
CLASP = ([(15, 34), (14, 42), (21.5, 45)], [(33, 34), (34, 42), (26.5, 45)])


def sym(left):
    return (left, mirror(left))


ARMS = [
    sym([(15, 34), (10, 40), (8, 46)]),
    sym([(15, 34), (9, 36), (6, 30)]),
    sym([(15, 34), (11, 26), (10, 17)]),
    ([(15, 34), (13, 41), (22, 38)], [(33, 34), (35, 41), (26, 38)]),
    sym([(15, 34), (12, 41), (18, 36)]),
    ([(15, 34), (12, 36), (22, 30)], [(33, 34), (36, 36), (26, 30)]),
    (REST_L, [(33, 34), (38, 28), (37, 19)]),
    sym([(15, 34), (10, 28), (11, 19)]),
    (REST_L, [(33, 34), (37, 25), (36, 14)]),
    (REST_L, [(33, 34), (39, 30), (42, 21)]),
    (REST_L, [(33, 34), (39, 30), (36, 20)]),
]
ARMS_UP = [ARMS[0], sym([(15, 34), (9, 29), (5, 23)]), ARMS[2], sym([(15, 34), (8, 34), (2.5, 32)])]
ARMS_DISMAY = [
    sym([(15, 34), (10, 30), (12.5, 24)]),
    sym([(15, 34), (8, 25), (15, 8)]),
    sym([(15, 34), (9, 30), (8, 22)]),
    sym([(15, 34), (14, 42), (16, 49)]),
    sym([(15, 34), (9, 38), (5, 33)]),
    (REST_L, [(33, 34), (38, 26), (31, 11)]),
    ([(15, 34), (14, 41), (30, 40)], [(33, 34), (34, 41), (18, 40)]),
    sym([(15, 34), (14.5, 41), (15.5, 48)]),
]
SPIN_ARMS = [
    (REST_L, [(33, 34), (39, 30), (44, 24)]),
    (REST_L, [(33, 34), (39, 26), (43, 17)]),
    (REST_L, [(33, 34), (40, 39), (44, 46)]),
    (REST_L, [(33, 34), (37, 41), (38, 48)]),
    REST,
]


def arm_svg(points):
    (sx, sy), (ex, ey), (hx, hy) = points
    d = f"M{sx} {sy} L{ex} {ey} L{hx} {hy}"
    return (f'<path d="{d}" stroke="currentColor" stroke-width="5" fill="none" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" stroke="#000" stroke-opacity="0.15" stroke-width="1.6" fill="none" stroke-linecap="round" transform="translate(0.9 0.9)"/>'
            f'<circle cx="{hx}" cy="{hy}" r="3.1" fill="{GLOVE}"/>'
            f'<path d="M{hx - 2.2} {hy + 1.8} a3.1 3.1 0 0 0 4.8 -0.6" stroke="#A8B0C8" stroke-width="1" fill="none"/>')


# ---------------------------------------------------------------------------
# Pictures: one group per distinct placement.

class Sheet:
    def __init__(self):
        self.groups = []  # svg text of each picture group
        self.by_body = {}  # body text -> element id
        self.sprites = {}  # set id -> list of (blob id, element id)

    def picture(self, name, body):
        """The element id of a picture made of `body`; equal bodies share one."""
        if body in self.by_body:
            return self.by_body[body]
        self.by_body[body] = name
        self.groups.append(f'<g id="{name}"><rect width="{W}" height="{H}" fill="none"/>{body}</g>')
        return name

    def add(self, set_id, blob, element):
        self.sprites.setdefault(set_id, []).append((blob, element))


def lean(body, f):
    a = SPIN_LEAN[f]
    return body if a == 0 else f'<g transform="rotate({a} 24 62)">{body}</g>'


def build(sheet):
    seen = set()

    def put(set_id, blob, name, body):
        assert blob not in seen, blob
        seen.add(blob)
        sheet.add(set_id, blob, sheet.picture(name, body))

    for g in (1, 0):
        b, s = BASE[g], SETS[g]
        use = lambda ref, colour=None: f'<use xlink:href="#{ref}"' + (f' color="{colour}"' if colour else '') + '/>'
        def body_of(p1, spec):
            return (f'<g color="{SKIN[p1]}">' + legs(g) + use(f"g{g}_head") + '</g>' + features(spec, g))
        def face_of(p1, spec):
            return use("face_patch", SKIN[p1]) + features(spec, g)
        def clothes_of(p4, p5):
            return use(f"g{g}_top{p4}", CLOTH[p5])
        def hair_of(p2, p3):
            return use(f"g{g}_hair{p2}", HAIR[p3])
        def arms_of(pose, p5):
            left, right = pose
            return f'<g color="{CLOTH[p5]}">' + arm_svg(left) + arm_svg(right) + '</g>'

        for p1 in range(3):
            for m in range(5):
                put(s["body"], b["body"][p1] + m, f"g{g}_body{p1}_{m}", body_of(p1, MOODS[m]))
            for e, spec in enumerate(FACE_STRIP):
                put(s["faces"][p1], b["face"][p1] + e, f"g{g}_face{p1}_{e}", face_of(p1, spec))
            for e, spec in enumerate(FACE_UP_STRIP):
                put(s["face_up"], b["face_up"][p1] + e, f"g{g}_faceup{p1}_{e}", face_of(p1, spec))
            for e, spec in enumerate(FACE_DISMAY_STRIP):
                put(s["face_dismay"], b["face_dismay"][p1] + e, f"g{g}_facedis{p1}_{e}", face_of(p1, spec))
            for f in range(5):
                put(s["spin_body"](p1), b["spin_body"][p1] + f, f"g{g}_sbody{p1}_{f}", lean(body_of(p1, MOODS[0]), f))
                put(s["spin_face"], b["spin_face"][p1] + f, f"g{g}_sface{p1}_{f}", lean(face_of(p1, SPIN_FACE_STRIP[f]), f))
        for p5 in range(12):
            for p4 in range(5):
                put(s["bands"][band(p5)], b["clothes"] + p4 + 5 * p5, f"g{g}_top{p4}_{p5}", clothes_of(p4, p5))
                for f in range(5):
                    put(s["spin_clothes"](p5), b["spin_clothes"] + 5 * (p4 + 5 * p5) + f, f"g{g}_stop{p4}_{p5}_{f}",
                        lean(clothes_of(p4, p5), f))
            put(s["bands"][band(p5)], b["arms_rest"] + 2 * p5, f"g{g}_rest{p5}", arms_of(REST, p5))
            put(s["bands"][band(p5)], b["arms_rest"] + 2 * p5 + 1, f"g{g}_clasp{p5}", arms_of(CLASP, p5))
            for w, pose in enumerate(ARMS):
                put(s["arms"](p5), b["arms"] + 11 * p5 + w, f"g{g}_arms{p5}_{w}", arms_of(pose, p5))
            for w, pose in enumerate(ARMS_UP):
                put(s["bands"][band(p5)], b["arms_up"] + 4 * p5 + w, f"g{g}_armsup{p5}_{w}", arms_of(pose, p5))
            for w, pose in enumerate(ARMS_DISMAY):
                put(s["arms_dismay"](p5), b["arms_dismay"] + 8 * p5 + w, f"g{g}_armsdis{p5}_{w}", arms_of(pose, p5))
            for f, pose in enumerate(SPIN_ARMS):
                put(s["spin_arms"](p5), b["spin_arms"] + 5 * p5 + f, f"g{g}_sarms{p5}_{f}", lean(arms_of(pose, p5), f))
        for p3 in range(5):
            for p2 in range(10):
                put(s["hair_lo"] if p3 < 3 else s["hair_hi"], b["hair"] + p2 + 10 * p3, f"g{g}_hair{p2}_{p3}",
                    hair_of(p2, p3))
                for f in range(5):
                    put(s["spin_hair"](p2, p3), b["spin_hair"] + 5 * (p2 + 10 * p3) + f, f"g{g}_shair{p2}_{p3}_{f}",
                        lean(hair_of(p2, p3), f))
        for p6 in range(4):
            put(s["extra"], b["extra"] + p6, f"g{g}_extra{p6}", use(f"extra{p6}"))
            for f in range(5):
                put(s["spin_extra"], b["spin_extra"] + 5 * p6 + f, f"g{g}_sextra{p6}_{f}", lean(use(f"extra{p6}"), f))


# The editor's backdrop (set 122): a round stage light behind the figure and
# the floor disc it stands on, 64 units wide.
EDITOR_PICTURES = {
    3322: ("stage_light", '<svg-box w="44" h="54"/>'
           '<defs><radialGradient id="spot" cx="0.5" cy="0.45" r="0.55">'
           '<stop offset="0" stop-color="#5A4AB0"/><stop offset="1" stop-color="#2A2470"/></radialGradient></defs>'
           '<rect x="0" y="0" width="44" height="54" rx="8" fill="url(#spot)"/>'
           '<rect x="1" y="1" width="42" height="52" rx="7" fill="none" stroke="#F5C542" stroke-width="2"/>'),
    3323: ("stage_floor", '<svg-box w="44" h="8"/>'
           '<ellipse cx="22" cy="4" rx="21" ry="4" fill="#B8860B"/><ellipse cx="22" cy="3.4" rx="18.5" ry="2.6" fill="#F5C542"/>'),
}


def editor_groups():
    out = []
    x0 = 200
    for blob, (name, body) in EDITOR_PICTURES.items():
        w = int(body.split('w="')[1].split('"')[0])
        h = int(body.split('h="')[1].split('"')[0])
        inner = body.split("/>", 1)[1]
        out.append(f'<g id="{name}" transform="translate({x0} 0)"><rect width="{w}" height="{h}" fill="none"/>{inner}</g>')
        x0 += 80
    return out


# The editor's controls (start sets 128 and 131): spinner and button
# capsules in the game's gold on blue, with a pressed and a focused state.
def control_groups():
    out = []
    y = 100
    def piece(name, w, h, body):
        nonlocal y
        out.append(f'<g id="{name}" transform="translate(200 {y})"><rect width="{w}" height="{h}" fill="none"/>{body}</g>')
        y += h + 4
    for state, (face, rim, arrow) in {"": ("#1E2A78", "#F5C542", "#F5C542"),
                                        "_pressed": ("#141E5A", "#B8860B", "#B8860B"),
                                        "_focused": ("#2A3A9A", "#FFE08A", "#FFFFFF")}.items():
        piece(f"spin_l{state}", 14, 18,
              f'<path d="M14 1 h-6 a8 8 0 0 0 0 16 h6z" fill="{face}"/><path d="M14 1 h-6 a8 8 0 0 0 0 16 h6" stroke="{rim}" stroke-width="2" fill="none"/>'
              f'<path d="M10 5 l-5 4 l5 4z" fill="{arrow}"/>')
        piece(f"spin_m{state}", 4, 18, f'<rect y="1" width="4" height="16" fill="{face}"/><path d="M0 1 h4 M0 17 h4" stroke="{rim}" stroke-width="2"/>')
        piece(f"spin_r{state}", 14, 18,
              f'<path d="M0 1 h6 a8 8 0 0 1 0 16 h-6z" fill="{face}"/><path d="M0 1 h6 a8 8 0 0 1 0 16 h-6" stroke="{rim}" stroke-width="2" fill="none"/>'
              f'<path d="M4 5 l5 4 l-5 4z" fill="{arrow}"/>')
        piece(f"btn_l{state}", 9, 20,
              f'<path d="M9 1 a9 9 0 0 0 0 18z" fill="{rim}"/><path d="M9 3 a7 7 0 0 0 0 14z" fill="{face}"/>')
        piece(f"btn_m{state}", 4, 20, f'<rect y="1" width="4" height="18" fill="{rim}"/><rect y="3" width="4" height="14" fill="{face}"/>')
        piece(f"btn_r{state}", 9, 20,
              f'<path d="M0 1 a9 9 0 0 1 0 18z" fill="{rim}"/><path d="M0 3 a7 7 0 0 1 0 14z" fill="{face}"/>')
    # The form's frame: gold corners and edges around the blue panel.
    for name, (w, h, body) in {
        "frame_tl": (6, 6, '<path d="M6 0 a6 6 0 0 0 -6 6 h6z" fill="#F5C542"/><path d="M6 2 a4 4 0 0 0 -4 4 h4z" fill="#1E2A78"/>'),
        "frame_t": (4, 6, '<rect width="4" height="2" fill="#F5C542"/><rect y="2" width="4" height="4" fill="#1E2A78"/>'),
        "frame_tr": (6, 6, '<path d="M0 0 a6 6 0 0 1 6 6 h-6z" fill="#F5C542"/><path d="M0 2 a4 4 0 0 1 4 4 h-4z" fill="#1E2A78"/>'),
        "frame_r": (6, 4, '<rect x="4" width="2" height="4" fill="#B8860B"/><rect width="4" height="4" fill="#1E2A78"/>'),
        "frame_br": (6, 6, '<path d="M0 6 a6 6 0 0 0 6 -6 h-6z" fill="#B8860B"/><path d="M0 4 a4 4 0 0 0 4 -4 h-4z" fill="#1E2A78"/>'),
        "frame_b": (4, 6, '<rect y="4" width="4" height="2" fill="#B8860B"/><rect width="4" height="4" fill="#1E2A78"/>'),
        "frame_bl": (6, 6, '<path d="M6 6 a6 6 0 0 1 -6 -6 h6z" fill="#B8860B"/><path d="M6 4 a4 4 0 0 1 -4 -4 h4z" fill="#1E2A78"/>'),
        "frame_l": (6, 4, '<rect width="2" height="4" fill="#F5C542"/><rect x="2" width="4" height="4" fill="#1E2A78"/>'),
        "title_l": (6, 16, '<path d="M6 0 a6 6 0 0 0 -6 6 v10 h6z" fill="#F5C542"/><path d="M6 2 a4 4 0 0 0 -4 4 v8 h4z" fill="#2A3A9A"/>'),
        "title_m": (4, 16, '<rect width="4" height="16" fill="#F5C542"/><rect y="2" width="4" height="12" fill="#2A3A9A"/>'),
        "title_r": (6, 16, '<path d="M0 0 a6 6 0 0 1 6 6 v10 h-6z" fill="#F5C542"/><path d="M0 2 a4 4 0 0 1 4 4 v8 h-4z" fill="#2A3A9A"/>'),
    }.items():
        piece(name, w, h, body)
    return out


CONTROL_NAMES = []
for state in ("", "_pressed", "_focused"):
    CONTROL_NAMES += [f"spin_l{state}", f"spin_m{state}", f"spin_r{state}", f"btn_l{state}", f"btn_m{state}",
                      f"btn_r{state}"]
CONTROL_NAMES += ["frame_tl", "frame_t", "frame_tr", "frame_r", "frame_br", "frame_b", "frame_bl", "frame_l",
                  "title_l", "title_m", "title_r"]
# Blob ids of the controls (set 128) and of the editor's backdrop (set 122).
CONTROL_FIRST = 3600


def write_svg(sheet):
    defs = [head_defs(0), head_defs(1), FACE_PATCH]
    defs += [clothes_defs(0), clothes_defs(1), hair_defs(0), hair_defs(1)]
    defs += [f'<g id="extra{i}">{e}</g>' for i, e in enumerate(EXTRAS)]
    text = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="480" height="400" viewBox="0 0 480 400">',
            '<!-- Written by avatars_gen.py: edit that, then run it. -->',
            '<defs>' + "".join(defs) + '</defs>']
    text += sheet.groups
    text += editor_groups()
    text += control_groups()
    text.append('</svg>')
    with open(os.path.join(HERE, "avatars.svg"), "w") as f:
        f.write("\n".join(text) + "\n")


PART_SPINNERS = ["skin", "style", "hair", "top", "colour", "extra"]


def form_text():
    """The editor's form with its six part spinners, one under the other."""
    parts = []
    names = ["gender"] + PART_SPINNERS + ["random"]
    for i, name in enumerate(PART_SPINNERS):
        up, down = names[i], names[i + 2]
        parts.append(f"""
[[form.gadget]]
kind = "spinner"
id = {2101 + i}
name = "{name}"
x = "avatar_spinner_x"
y = {{ anchor = "{up}", edge = "bottom", offset = "avatar_row_gap" }}
align = "centre"
normal = ["avatar_spin_l", "avatar_spin_m", "avatar_spin_r"]
pressed = ["avatar_spin_l_pressed", "avatar_spin_m_pressed", "avatar_spin_r_pressed"]
focused = ["avatar_spin_l_focused", "avatar_spin_m_focused", "avatar_spin_r_focused"]
font = "font_text"
min_width = "avatar_spinner_width"
last_item = {[3, 10, 5, 5, 12, 5][i] - 1}
neighbours = {{ up = "{up}", down = "{down}", left = "random" }}
""")
    text = open(os.path.join(HERE, "avatars_form.toml.in")).read()
    return text.replace("@PARTS@", "".join(parts))


FORM = form_text()


def write_toml(sheet):
    out = []
    out.append('# The avatars: the pictures of both figures in sprite sets by the parts\n'
               '# they show, the editor (form 2001) with its backdrop (set 122) and its\n'
               '# controls (start set 128). Written by ../art/avatars_gen.py from the\n'
               '# editor\'s form in ../art/avatars_form.toml.in: edit those, then run it.\n'
               '# Every set N has a twin N + 1000 at twice the size for the large modes.\n')
    out.append('name = "Vantelo-Avatars"\ntype = "QRES"\ncreator = "KRZP"\n')
    out.append('[ids]')
    for i, name in enumerate(CONTROL_NAMES):
        out.append(f'avatar_{name} = {CONTROL_FIRST + i}')
    out.append('avatar_stage_light = 3322\navatar_stage_floor = 3323\n')
    out.append(FORM)

    def sprite_set(set_id, entries):
        small = set_id not in (122, 128, 131)
        for scale, sid in ((FIGURE_SCALE if small else "1", set_id), (FIGURE_SCALE2 if small else "2", set_id + 1000)):
            out.append(f'[[sprites]]\nid = {sid}\nformat = 19\ncompression = "zlib"\nsvg = "../art/avatars.svg"\n'
                       f'scale = {scale}\n\n[sprites.sprites]')
            for blob, element in entries:
                out.append(f'{blob} = "#{element}"')
            out.append('')

    sets = dict(sorted(sheet.sprites.items()))
    sets[122] = [(blob, name) for blob, (name, _) in EDITOR_PICTURES.items()]
    sets[128] = [(f"avatar_{n}", n) for n in CONTROL_NAMES if not n.startswith(("frame", "title"))]
    sets[131] = [(f"avatar_{n}", n) for n in CONTROL_NAMES if n.startswith(("frame", "title"))]
    for set_id, entries in sets.items():
        sprite_set(set_id, entries)
    for mode in (74, 75, 90, 91):
        for set_id in sets:
            out.append(f'[[remap]]\nmode = {mode}\ntype = "qBST"\nid = {set_id}\nnew_id = {set_id + 1000}\n')
    with open(os.path.join(HERE, "..", "forms", "avatars.toml"), "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    sheet = Sheet()
    build(sheet)
    write_svg(sheet)
    write_toml(sheet)
    n = sum(len(v) for v in sheet.sprites.values())
    print(f"{n} avatar sprites in {len(sheet.sprites)} sets, {len(sheet.groups)} pictures")
