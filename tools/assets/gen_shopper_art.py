#!/usr/bin/env python3
"""Draws the shoppers' attachment images: every region image of the six skeleton files.

  python3 tools/assets/gen_shopper_art.py --src <repo root> --out <resource folder> --jobs N

The image names and sizes come from the skeleton tables of gen_shoppers.py (the same code that
writes the skeleton files), so the art and the rig cannot drift apart. Each image is an SVG drawn
in its bone's own space (the SVG's view box is the region's rectangle around the bone), so a part
lines up with its joint by construction; limbs run along the bone, centred, and overlap their
neighbours by a few units so that rotation opens no gap.

Output: images/characters/c/<image>.png at the region size and <image>-hd.png at twice it
(basket_01 and basket_02 at 61 x 60: the world's basket stack draws them too). A PNG left in
that folder that no skeleton names any more is removed, unless a person put it in assets/.
"""

import math
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the build lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gen_shoppers as rig  # noqa: E402
import pipeline  # noqa: E402

OUT_DIR = "images/characters/c"
# Images whose file is larger than the size the rig draws them at.
FILE_SIZE = {"basket_01": (61, 60), "basket_02": (61, 60)}

# ---- palette ----------------------------------------------------------------------------------

SKIN = ["#f7d5b5", "#eab48c", "#c98b5e", "#9c6541", "#6f4529"]
CHEEK = "#f29a8e"
LIPS = "#9b3b3b"
# Body skins: (skin tone, hair style, hair colour).
BODIES = {
    "boy": {
        "c_01": (0, "short", "#7a4a2a"),
        "c_02": (3, "curls", "#2a2222"),
        "c_03": (1, "spikes", "#d8702c"),
        "c_04": (2, "sidepart", "#e9c45c"),
        "c_05": (4, "buzz", "#2b1e18"),
        "c_06": (2, "beanie", "#80848c"),  # the thief: grey beanie, black eye mask
    },
    "girl": {
        "c_01": (1, "ponytail", "#8a5530"),
        "c_02": (4, "bob", "#2a2222"),
        "c_03": (0, "pigtails", "#cc612a"),
        "c_04": (2, "long", "#ecc660"),
        "c_05": (3, "braids", "#3f2a20"),
    },
}
IRIS = {"eyes_01": "#7a4a26", "eyes_02": "#3d7fd0", "eyes_03": "#3f9a4c", "eyes_04": "#7d8a96"}
# Tops: (main colour, second colour, pattern).
TOPS = {
    "top_01": ("#e0483c", "#f4f0e6", "tshirt"),
    "top_02": ("#3f7fd4", "#2c5fa8", "hoodie"),
    "top_03": ("#48b060", "#2e8446", "stripes"),
    "top_04": ("#f5c53a", "#e6a623", "jumper"),
    "top_05": ("#9257c4", "#f4f0e6", "polo"),
    "top_06": ("#2a2a2e", "#f4f4f0", "stripes"),
}
# Bottoms: (pelvis colour, leg colour, lower leg colour or None, shoe colour, style).
BOTTOMS = {
    "bottom_01": ("#3f68b0", "#4874bd", None, "#2b2b30", "jeans"),
    "bottom_02": ("#8c9098", "#959aa2", None, "#6b4426", "trousers"),
    "bottom_03": ("#e0483c", "#5b3a6e", None, "#d23c4c", "skirt"),
    "bottom_04": ("#4aa35a", "#4aa35a", "#f4f2ea", "#f4f2ea", "shorts"),
    "bottom_05": ("#f08a2c", "#f29436", None, "#3c5fa6", "dungarees"),
}
BASKET = "#e0382e"
METAL = "#b9c0c8"
GRIP = "#e0382e"


def mix(c, other, t):
    a = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(other[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(a, b))


def dark(c, t=0.45):
    """The outline of a fill: a darker, warmer shade of it, never black."""
    return mix(mix(c, "#3a1e10", 0.25), "#1e120c", t)


def light(c, t=0.3):
    return mix(c, "#ffffff", t)


def shade(c, t=0.18):
    return mix(c, "#2a1a30", t)


# ---- SVG writing ------------------------------------------------------------------------------


class Svg:
    """One image: shapes in the bone's space, inside the region's rectangle."""

    def __init__(self, box, size):
        self.box = box  # (x0, y0, w, h) in bone space
        self.size = size  # file pixels
        self.parts = []
        self.defs = []
        self.sw = 2.0 * box[2] / size[0]  # the 2 px outline in bone units

    def grad(self, c):
        """A fill lit from the top left: highlight, colour, shade in three flat bands."""
        gid = "g%d" % len(self.defs)
        self.defs.append(
            '<linearGradient id="%s" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="0.3" stop-color="%s"/>'
            '<stop offset="0.3" stop-color="%s"/><stop offset="0.72" stop-color="%s"/>'
            '<stop offset="0.72" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
            '</linearGradient>' % (gid, light(c), light(c), c, c, shade(c), shade(c)))
        return "url(#%s)" % gid

    def add(self, tag, fill=None, stroke=None, flat=False, width=None, extra=""):
        """A shape; fill gets the lit look unless flat; stroke defaults to the fill's outline."""
        attrs = []
        if fill is None:
            attrs.append('fill="none"')
        else:
            attrs.append('fill="%s"' % (fill if flat or fill.startswith("url") else self.grad(fill)))
        if stroke is None and fill is not None and not fill.startswith("url"):
            stroke = dark(fill)
        if stroke:
            attrs.append('stroke="%s" stroke-width="%.2f" stroke-linejoin="round" '
                         'stroke-linecap="round"' % (stroke, width or self.sw))
        self.parts.append("<%s %s %s/>" % (tag, " ".join(attrs), extra))

    def line(self, d, colour, width=None):
        self.parts.append('<path d="%s" fill="none" stroke="%s" stroke-width="%.2f" '
                          'stroke-linecap="round" stroke-linejoin="round"/>'
                          % (d, colour, width or self.sw))

    def raw(self, text):
        self.parts.append(text)

    def text(self):
        x0, y0, w, h = self.box
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="%g %g %g %g"><defs>%s</defs>%s</svg>'
                % (self.size[0], self.size[1], x0, y0, w, h, "".join(self.defs),
                   "".join(self.parts)))


def rrect(x0, y0, x1, y1, r):
    return 'rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f"' % (
        x0, y0, x1 - x0, y1 - y0, r)


def ellipse(cx, cy, rx, ry):
    return 'ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f"' % (cx, cy, rx, ry)


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def path(d):
    return 'path d="%s"' % d


def poly(points):
    return 'polygon points="%s"' % " ".join("%.2f,%.2f" % p for p in points)


# ---- heads, faces and hair --------------------------------------------------------------------


def draw_head(s, view, skin, kind, body):
    tone = SKIN[skin]
    if view == "front":
        s.add(circle(-34, -28, 7), tone)
        s.add(circle(34, -28, 7), tone)
        s.add(ellipse(0, -29, 34, 36), tone)
        s.add(circle(-20, -16, 5), CHEEK, stroke="none", flat=True, extra='opacity="0.5"')
        s.add(circle(20, -16, 5), CHEEK, stroke="none", flat=True, extra='opacity="0.5"')
        s.line("M -2 -24 Q 0 -20 3 -22", dark(tone))
        if body == "c_06":
            s.add(path("M -32 -36 Q 0 -44 32 -36 L 31 -24 Q 16 -20 8 -25 Q 0 -28 -8 -25 "
                       "Q -16 -20 -31 -24 Z"), "#202024", stroke="#0c0c0e", flat=True)
    elif view == "side":
        s.add(ellipse(-2, -30, 34, 36), tone)
        s.add(path("M 28 -32 Q 38 -26 31 -20"), tone)  # nose
        s.add(ellipse(-6, -27, 6, 8), tone)  # ear
        s.add(circle(16, -15, 4.5), CHEEK, stroke="none", flat=True, extra='opacity="0.5"')
        if body == "c_06":
            s.add(path("M -10 -37 Q 12 -42 33 -36 L 33 -24 Q 22 -20 10 -24 L -10 -26 Z"),
                  "#202024", stroke="#0c0c0e", flat=True)
    else:
        s.add(circle(-34, -28, 7), tone)
        s.add(circle(34, -28, 7), tone)
        s.add(ellipse(0, -29, 34, 36), tone)
        if body == "c_06":
            s.add(rrect(-33, -38, 33, -28, 3), "#202024", stroke="#0c0c0e", flat=True)


def hair_cap_front(s, c, style):
    """The hair over the forehead, front view (bone space of the head: face -65..7)."""
    if style == "short":
        s.add(path("M -36 -34 Q -38 -70 0 -72 Q 38 -70 36 -34 L 30 -40 Q 26 -52 14 -52 "
                   "Q 8 -46 0 -50 Q -8 -46 -14 -52 Q -28 -50 -30 -40 Z"), c)
    elif style == "curls":
        for x, y, r in ((-30, -46, 8), (-22, -60, 9), (-8, -66, 10), (8, -66, 10),
                        (22, -60, 9), (30, -46, 8), (-14, -52, 7), (0, -54, 7), (14, -52, 7)):
            s.add(circle(x, y, r), c)
    elif style == "spikes":
        s.add(path("M -36 -36 L -40 -56 L -28 -54 L -26 -72 L -14 -62 L -6 -76 L 4 -64 "
                   "L 14 -75 L 20 -62 L 32 -70 L 30 -54 L 40 -56 L 36 -36 L 28 -48 L 16 -46 "
                   "L 8 -52 L 0 -46 L -10 -52 L -20 -46 L -30 -48 Z"), c)
    elif style == "sidepart":
        s.add(path("M -36 -34 Q -40 -72 2 -72 Q 40 -70 36 -34 L 32 -44 Q 20 -58 -6 -56 "
                   "Q -22 -54 -30 -40 Z"), c)
        s.line("M -10 -70 Q -8 -62 -12 -56", dark(c))
    elif style == "buzz":
        s.add(path("M -34 -38 Q -34 -68 0 -68 Q 34 -68 34 -38 Q 24 -56 0 -56 "
                   "Q -24 -56 -34 -38 Z"), c)
    elif style == "beanie":
        s.add(path("M -38 -42 Q -38 -76 0 -76 Q 38 -76 38 -42 Z"), c)
        s.add(rrect(-40, -48, 40, -38, 4), light(c, 0.15))
        for x in range(-32, 36, 8):
            s.line("M %d -46 L %d -40" % (x, x), dark(c, 0.3), s.sw * 0.7)
    else:  # the girls: a rounded crown and a fringe
        fringe = {"ponytail": "Q 10 -48 0 -52 Q -14 -46 -24 -50",
                  "bob": "Q 14 -46 0 -48 Q -14 -46 -24 -48",
                  "pigtails": "Q 10 -52 2 -50 Q -10 -52 -24 -48",
                  "long": "Q 12 -56 -4 -50 Q -16 -46 -24 -50",
                  "braids": "Q 8 -50 0 -52 Q -8 -50 -24 -50"}[style]
        s.add(path("M -38 -32 Q -42 -72 0 -72 Q 42 -72 38 -32 L 32 -36 Q 30 -50 24 -50 %s "
                   "Q -30 -50 -32 -36 Z" % fringe), c)
        if style == "pigtails":
            for x in (-36, 36):
                s.add(circle(x, -56, 5), "#f05a8a")
    s.add(path("M -20 -66 Q -10 -70 0 -69"), None, stroke=light(c, 0.45), width=s.sw * 1.2)


def hair_cap_side(s, c, style):
    """The hair of the profile: crown and back of the head; the face looks right."""
    if style == "beanie":
        s.add(path("M -40 -42 Q -40 -76 -2 -76 Q 34 -74 34 -42 Z"), c)
        s.add(rrect(-42, -48, 35, -38, 4), light(c, 0.15))
        return
    if style == "curls":
        for x, y, r in ((-34, -40, 8), (-32, -56, 9), (-20, -66, 10), (-2, -68, 10),
                        (16, -62, 9), (26, -52, 7)):
            s.add(circle(x, y, r), c)
        return
    top = {"spikes": "L -28 -72 L -18 -64 L -6 -76 L 4 -64 L 16 -74 L 20 -62 L 32 -64",
           "buzz": "Q -20 -68 0 -68 Q 22 -68 30 -56"}.get(style, "Q -30 -72 0 -72 Q 30 -72 34 -52")
    low = {"buzz": -34, "short": -24, "spikes": -24, "sidepart": -24}.get(style, -18)
    s.add(path("M -38 %d Q -42 -50 -36 -60 %s Q 26 -44 14 -50 Q 0 -54 -6 -44 Q -12 -34 -22 %d Z"
               % (low, top, low + 4)), c)
    s.add(path("M -20 -66 Q -8 -70 4 -69"), None, stroke=light(c, 0.45), width=s.sw * 1.2)


def draw_hair_front(s, view, style, c):
    if view == "front":
        hair_cap_front(s, c, style)
    else:
        hair_cap_side(s, c, style)


def draw_hair_back(s, view, kind, style, c):
    if view == "front":
        if kind == "boy":
            if style == "beanie":
                s.add(path("M -36 -30 Q -40 -40 -34 -46 L 34 -46 Q 40 -40 36 -30 Z"), "#2a2222")
            elif style == "curls":
                for x, y in ((-36, -40), (36, -40), (-34, -58), (34, -58), (0, -70)):
                    s.add(circle(x, y, 10), c)
            else:
                s.add(ellipse(0, -38, 38, 34), c)
            return
        if style == "ponytail":
            s.add(ellipse(0, -36, 40, 36), c)
            s.add(path("M 30 -60 Q 52 -40 44 6 Q 38 -10 30 -30 Z"), c)
            s.add(circle(33, -60, 5), "#f05a8a")
        elif style == "bob":
            s.add(path("M -46 6 Q -50 -72 0 -74 Q 50 -72 46 6 Q 30 12 22 0 L -22 0 "
                       "Q -30 12 -46 6 Z"), c)
        elif style == "pigtails":
            s.add(ellipse(0, -36, 40, 34), c)
            for sx in (-1, 1):
                s.add(path("M %d -54 Q %d -40 %d 8 Q %d -10 %d -30 Z"
                           % (36 * sx, 52 * sx, 46 * sx, 34 * sx, 34 * sx)), c)
        elif style == "long":
            s.add(path("M -48 34 Q -52 -74 0 -76 Q 52 -74 48 34 Q 24 40 20 8 L -20 8 "
                       "Q -24 40 -48 34 Z"), c)
        else:  # braids
            s.add(ellipse(0, -36, 40, 34), c)
            for sx in (-1, 1):
                for i, y in enumerate(range(-20, 32, 10)):
                    s.add(ellipse(40 * sx, y, 7 - i * 0.4, 6), c)
                s.add(circle(40 * sx, 34, 3), "#f05a8a")
        return
    if view == "side":
        if kind == "boy":
            if style == "beanie":
                s.add(path("M -38 -30 Q -42 -40 -36 -46 L -10 -46 L -14 -30 Z"), "#2a2222")
            else:
                s.add(ellipse(-6, -38, 36, 32), c)
            return
        if style == "ponytail":
            s.add(ellipse(-4, -38, 36, 34), c)
            s.add(path("M -32 -52 Q -56 -36 -46 8 Q -38 -14 -28 -34 Z"), c)
        elif style == "bob":
            s.add(path("M -44 6 Q -48 -72 0 -72 Q 30 -70 30 -46 L 10 -40 L -4 6 Q -24 12 -44 6 Z"),
                  c)
        elif style == "pigtails":
            s.add(ellipse(-4, -38, 36, 34), c)
            s.add(path("M -30 -56 Q -52 -40 -44 8 Q -34 -10 -28 -34 Z"), c)
        elif style == "long":
            s.add(path("M -46 34 Q -52 -74 0 -74 Q 30 -72 30 -46 L 6 -36 L 0 36 Q -24 40 -46 34 Z"),
                  c)
        else:
            s.add(ellipse(-4, -38, 36, 34), c)
            for i, y in enumerate(range(-20, 32, 10)):
                s.add(ellipse(-32, y, 7 - i * 0.4, 6), c)
        return
    # Seen from behind the hair lies over the head.
    if kind == "boy":
        if style == "beanie":
            s.add(path("M -38 -40 Q -38 -76 0 -76 Q 38 -76 38 -40 Z"), c)
            s.add(rrect(-40, -46, 40, -34, 4), light(c, 0.15))
        elif style == "curls":
            for x, y in ((-28, -30), (28, -30), (-14, -28), (14, -28), (-30, -50), (30, -50),
                         (-12, -52), (12, -52), (-16, -66), (16, -66), (0, -40)):
                s.add(circle(x, y, 11), c)
        else:
            low = {"buzz": -20, "spikes": -14}.get(style, -12)
            top = ("L -26 -72 L -14 -64 L -4 -78 L 6 -64 L 18 -74 L 24 -62 L 36 -60"
                   if style == "spikes" else "Q -36 -72 0 -72 Q 36 -72 36 -40")
            s.add(path("M -36 -40 %s Q 36 %d 0 %d Q -36 %d -36 -40 Z"
                       % (top, low, low + 4, low)), c)
        return
    s.add(path("M -38 -10 Q -42 -74 0 -74 Q 42 -74 38 -10 Q 0 2 -38 -10 Z"), c)
    if style == "ponytail":
        s.add(circle(0, -56, 6), "#f05a8a")
        s.add(path("M -10 -54 Q -16 -10 0 20 Q 16 -10 10 -54 Z"), c)
    elif style == "bob":
        s.add(path("M -46 6 Q -50 -40 -38 -40 L 38 -40 Q 50 -40 46 6 Q 0 14 -46 6 Z"), c)
    elif style == "pigtails":
        for sx in (-1, 1):
            s.add(path("M %d -54 Q %d -40 %d 8 Q %d -10 %d -30 Z"
                       % (36 * sx, 52 * sx, 46 * sx, 34 * sx, 34 * sx)), c)
            s.add(circle(36 * sx, -54, 5), "#f05a8a")
    elif style == "long":
        s.add(path("M -46 34 Q -50 -40 -38 -40 L 38 -40 Q 50 -40 46 34 Q 0 42 -46 34 Z"), c)
    else:
        for sx in (-1, 1):
            for i, y in enumerate(range(-14, 32, 10)):
                s.add(ellipse(18 * sx, y, 7 - i * 0.4, 6), c)
    s.line("M -20 -64 Q 0 -70 18 -66", light(c, 0.4), s.sw * 1.2)


def draw_eyes(s, view, iris, closed):
    xs = (-11, 11) if view == "front" else (19,)
    look = 0 if view == "front" else 2
    for x in xs:
        if closed:
            s.line("M %g -30 Q %g -24 %g -30" % (x - 7, x, x + 7), "#3a2418", s.sw * 1.2)
            continue
        s.add(ellipse(x, -30, 6.5, 7.5), "#ffffff", stroke="#3a2418", flat=True)
        s.add(circle(x + look, -29, 4.5), iris, stroke=dark(iris), flat=True)
        s.add(circle(x + look, -29, 2.2), "#1c1410", stroke="none", flat=True)
        s.add(circle(x + look - 1.6, -31, 1.3), "#ffffff", stroke="none", flat=True)


def draw_mouth(s, view, shape):
    cx = 0 if view == "front" else 24
    w = 7 if view == "front" else 4
    ink = LIPS
    if shape == "mouth_neutral":
        s.line("M %g -10 Q %g -8.5 %g -10" % (cx - w, cx, cx + w), ink)
    elif shape == "mouth_smile":
        s.line("M %g -13 Q %g -5 %g -13" % (cx - w - 1, cx, cx + w + 1), ink)
    elif shape == "mouth_open":
        s.add(path("M %g -14 Q %g -14 %g -14 Q %g -2 %g -14 Z"
                   % (cx - w - 1, cx, cx + w + 1, cx, cx - w - 1)), "#7a2530", stroke=ink, flat=True)
        s.add(ellipse(cx, -8, w * 0.5, 2), "#e8707a", stroke="none", flat=True)
    elif shape == "mouth_sad":
        s.line("M %g -7 Q %g -14 %g -7" % (cx - w, cx, cx + w), ink)
    else:  # mouth_o
        s.add(ellipse(cx, -10, 3.2, 4), "#7a2530", stroke=ink, flat=True)


# ---- body -------------------------------------------------------------------------------------


def far(view, part, c):
    """The far limb of the profile a little darker."""
    return shade(c, 0.12) if view == "side" and part.endswith("_l") else c


def draw_top(s, view, part, top):
    main, second, pattern = TOPS[top]
    c = far(view, part, main)
    if part.startswith("arm_upper"):
        s.add(rrect(-8, -1, 8, 31, 7), c)
        if pattern == "stripes":
            for y in (8, 18):
                s.add(rrect(-7, y, 7, y + 4, 1), far(view, part, second), stroke="none", flat=True)
        elif pattern in ("hoodie", "jumper"):
            s.add(rrect(-8, 25, 8, 31, 3), far(view, part, second))
        elif pattern == "polo":
            s.add(rrect(-8, 25, 8, 30, 2), far(view, part, light(main, 0.2)))
        return
    half = 30 if view != "side" else 20
    waist = half - 3
    s.add(path("M %d -56 Q %d -61 %d -60 L %d -60 Q %d -61 %d -56 L %d 0 L %d 0 Z"
               % (-half, -half + 6, -half + 10, half - 10, half - 6, half, waist, -waist)), c)
    clip = 'clip-path="url(#body)"'
    s.defs.append('<clipPath id="body"><path d="M %d -56 Q %d -61 %d -60 L %d -60 Q %d -61 %d -56 '
                  'L %d 0 L %d 0 Z"/></clipPath>'
                  % (-half, -half + 6, -half + 10, half - 10, half - 6, half, waist, -waist))
    if pattern == "stripes":
        for y in range(-50, 0, 12):
            s.raw('<rect x="%d" y="%d" width="%d" height="6" fill="%s" %s/>'
                  % (-half, y, 2 * half, second, clip))
        s.add(path("M %d -56 Q %d -61 %d -60 L %d -60 Q %d -61 %d -56 L %d 0 L %d 0 Z"
                   % (-half, -half + 6, -half + 10, half - 10, half - 6, half, waist, -waist)),
              None, stroke=dark(main))
    if pattern in ("hoodie", "jumper"):
        s.add(rrect(-waist, -7, waist, 0, 3), second)
    if view == "front":
        if pattern == "tshirt":
            s.add(path("M -10 -60 Q 0 -50 10 -60"), None, stroke=second, width=s.sw * 1.6)
            s.add(path("M -14 -36 L 14 -36"), None, stroke=light(main, 0.35), width=s.sw * 0.9)
        elif pattern == "hoodie":
            s.add(path("M -16 -61 Q 0 -46 16 -61"), second)
            s.line("M -5 -52 L -6 -40 M 5 -52 L 6 -40", "#f4f0e6")
            s.add(path("M -14 -24 L 14 -24 L 18 -10 L -18 -10 Z"), second)
        elif pattern == "jumper":
            s.add(path("M -10 -60 Q 0 -52 10 -60"), None, stroke=second, width=s.sw * 2)
            s.add(circle(-10, -32, 5), "#ffffff", extra='opacity="0.0"')
        elif pattern == "polo":
            s.add(poly([(-12, -60), (0, -52), (-6, -46)]), second)
            s.add(poly([(12, -60), (0, -52), (6, -46)]), second)
            for y in (-44, -36):
                s.add(circle(0, y, 1.5), second, stroke=dark(main), flat=True)
    elif view == "side":
        if pattern == "hoodie":
            s.add(path("M -18 -62 Q -24 -48 -12 -44 L -4 -58 Z"), second)
        elif pattern in ("tshirt", "jumper", "polo"):
            s.line("M 6 -60 Q 12 -56 14 -60", second if pattern != "jumper" else shade(main))
    else:
        if pattern == "hoodie":
            s.add(path("M -18 -60 Q -20 -36 0 -34 Q 20 -36 18 -60 Z"), second)
        elif pattern == "polo":
            s.add(rrect(-12, -61, 12, -55, 2), second)


def draw_bottom(s, view, part, bottom):
    pel, leg, low, shoe, style = BOTTOMS[bottom]
    if part == "pelvis":
        half = 26 if view != "side" else 18
        if style == "skirt":
            s.add(path("M %d -11 L %d -11 L %d 12 L %d 12 Z"
                       % (-half + 2, half - 2, half + 1, -half - 1)), pel)
            for x in (-half // 2, 0, half // 2):
                s.line("M %d -4 L %d 10" % (x, x * 1.1), shade(pel))
        else:
            s.add(rrect(-half, -11, half, 12, 6), pel)
            s.line("M %d -4 L %d -4" % (-half + 2, half - 2), shade(pel))
            if style == "dungarees" and view != "side":
                s.add(rrect(-12, -12, 12, 0, 2), light(pel, 0.1))
            if view == "back" and style in ("jeans", "trousers"):
                for sx in (-1, 1):
                    s.add(rrect(sx * 14 - 6, -2, sx * 14 + 6, 8, 2), shade(pel, 0.1))
        return
    if part.startswith("leg"):
        c = far(view, part, leg)
        s.add(rrect(-8, -2, 8, 58, 7), c)
        if low:
            s.add(rrect(-8, -2, 8, 24, 7), far(view, part, pel))
            s.add(rrect(-7, 30, 7, 58, 5), far(view, part, low))
            for y in (34, 40):
                s.add(rrect(-7, y, 7, y + 2.5, 1), far(view, part, "#d03c3c"), stroke="none",
                      flat=True)
        elif style in ("jeans", "dungarees"):
            s.add(rrect(-8, 44, 8, 50, 2), far(view, part, light(c, 0.15)))
        elif style == "trousers":
            s.line("M 0 4 L 0 48", shade(c))
        return
    c = far(view, part, shoe)
    if view == "front":
        s.add(path("M -12 6 Q -13 -6 0 -7 Q 13 -6 12 6 Z"), c)
        s.add(rrect(-13, 3, 13, 7, 2), dark(c, 0.15) if shoe != "#f4f2ea" else "#c9c2b4")
    elif view == "side":
        s.add(path("M -7 6 L -7 -5 Q -4 -8 4 -6 Q 18 -4 20 2 L 20 6 Z"), c)
        s.add(rrect(-8, 3, 21, 7, 2), dark(c, 0.15) if shoe != "#f4f2ea" else "#c9c2b4")
    else:
        s.add(path("M -11 6 Q -12 -6 0 -7 Q 12 -6 11 6 Z"), c)
        s.add(rrect(-12, 2, 12, 7, 2), dark(c, 0.15) if shoe != "#f4f2ea" else "#c9c2b4")


def draw_skin_part(s, view, part, tone):
    c = far(view, part, tone)
    if part == "neck":
        s.add(rrect(-6, -7, 6, 7, 3), shade(c, 0.08))
    elif part.startswith("arm_lower"):
        s.add(rrect(-6, -1, 6, 29, 6), c)
    else:  # hand
        s.add(circle(0, 6, 7), c)
        s.add(ellipse(-6 if view != "side" else 5, 3, 3, 4.5), c)


# ---- baskets, trolley and goods ---------------------------------------------------------------


def draw_basket(s, half):
    if half == "basket_02":  # the inside back wall and the handle
        s.add(path("M -21 -8 L 21 -8 L 19 20 L -19 20 Z"), shade(BASKET, 0.35))
        s.add(path("M -17 -8 Q -17 -22 0 -22 Q 17 -22 17 -8"), None, stroke=dark(BASKET),
              width=s.sw * 3.2)
        s.add(path("M -17 -8 Q -17 -22 0 -22 Q 17 -22 17 -8"), None, stroke=BASKET,
              width=s.sw * 1.6)
        return
    s.add(path("M -23 -9 L 23 -9 L 20 19 Q 20 22 17 22 L -17 22 Q -20 22 -20 19 Z"), BASKET)
    s.add(rrect(-23.5, -10, 23.5, -4, 2), light(BASKET, 0.15))
    for row, y in enumerate((0, 9)):
        for i in range(4):
            x = -16 + i * 9 + (row * 1)
            s.add(rrect(x, y, x + 6, y + 6, 1.5), shade(BASKET, 0.4), stroke="none", flat=True)


def draw_trolley(s, view, part):
    hx, hy = (-49, -100) if view == "side" else (-45, -104)
    top, bottom = -88, -46
    if part == "a":
        m = shade(METAL, 0.15)
        s.line("M %d %d L -38 -16 L 42 -16" % (hx + 2, hy + 4), dark(METAL), s.sw * 2.6)
        s.line("M %d %d L -38 -16 L 42 -16" % (hx + 2, hy + 4), METAL, s.sw * 1.2)
        s.line("M 32 %d L 38 -16 M -30 %d L -34 -16" % (bottom, bottom), m, s.sw * 1.6)
        s.add(path("M -40 %d L 48 %d L 42 %d L -34 %d Z" % (top, top, bottom, bottom)),
              light(METAL, 0.25), stroke=m, flat=True, extra='fill-opacity="0.55"')
        for x0, x1 in ((-36, 43), ):
            for i in range(1, 4):
                y = top + i * (bottom - top) / 4
                s.line("M %g %g L %g %g" % (x0 - 2 + i * 1.5, y, x1 - i * 1.5, y), m, s.sw * 0.6)
        for wx in (-34, 38):
            s.add(circle(wx, -7, 6), "#3a3a40")
            s.add(circle(wx, -7, 2), METAL, stroke="none", flat=True)
        if view == "side":
            s.add(rrect(hx - 4, hy - 3, hx + 12, hy + 4, 3), GRIP)
        else:
            s.add(rrect(hx - 4, hy - 5, hx + 5, hy + 5, 3), GRIP)
        return
    s.add(path("M -40 %d L 48 %d L 42 %d L -34 %d Z" % (top, top, bottom, bottom)), None,
          stroke=dark(METAL), width=s.sw * 2.4)
    s.add(path("M -40 %d L 48 %d L 42 %d L -34 %d Z" % (top, top, bottom, bottom)), None,
          stroke=METAL, width=s.sw * 1.1)
    for i in range(1, 8):
        x = -40 + i * 11
        s.line("M %g %d L %g %d" % (x, top, x - 0.75 * i + 6 - (i * 0.25), bottom),
               METAL, s.sw * 0.8)
    s.line("M -38 %d L 46 %d" % ((top + bottom) // 2, (top + bottom) // 2), METAL, s.sw * 0.8)
    s.add(rrect(-42, top - 3, 50, top + 3, 3), GRIP)


# Goods glyphs, each drawn around (x, y) at size r.
def g_apple(s, x, y, r):
    s.add(circle(x, y, r), "#e23b33")
    s.line("M %g %g l 1 -4" % (x, y - r + 1), "#6b4426")
    s.add(ellipse(x + 3, y - r - 1, 3, 1.6), "#58b548")


def g_orange(s, x, y, r):
    s.add(circle(x, y, r), "#f59a22")
    s.add(circle(x - r * 0.3, y - r * 0.3, 1), "#fde2a0", stroke="none", flat=True)


def g_banana(s, x, y, r):
    s.add(path("M %g %g Q %g %g %g %g Q %g %g %g %g Z"
               % (x - r * 1.4, y - r * 0.6, x, y + r * 1.2, x + r * 1.4, y - r * 0.6,
                  x, y + r * 0.3, x - r * 1.4, y - r * 0.6)), "#f7d23e")


def g_pear(s, x, y, r):
    s.add(path("M %g %g Q %g %g %g %g Q %g %g %g %g Q %g %g %g %g Z"
               % (x, y - r * 1.2, x + r * 0.5, y - r * 0.8, x + r, y + r * 0.4,
                  x, y + r * 1.3, x - r, y + r * 0.4, x - r * 0.5, y - r * 0.8, x, y - r * 1.2)),
          "#a8cf45")


def g_loaf(s, x, y, r):
    s.add(rrect(x - r * 1.5, y - r, x + r * 1.5, y + r, r * 0.9), "#d99447")
    for dx in (-r * 0.6, 0, r * 0.6):
        s.line("M %g %g l 2 3" % (x + dx - 1, y - r * 0.6), "#a9652a")


def g_baguette(s, x, y, r):
    s.raw('<g transform="rotate(-25 %g %g)">' % (x, y))
    s.add(rrect(x - r * 2.2, y - r * 0.55, x + r * 2.2, y + r * 0.55, r * 0.55), "#e3a656")
    s.raw("</g>")


def g_milk(s, x, y, r):
    s.add(path("M %g %g L %g %g L %g %g L %g %g L %g %g Z"
               % (x - r * 0.8, y + r, x - r * 0.8, y - r * 0.6, x, y - r * 1.3, x + r * 0.8,
                  y - r * 0.6, x + r * 0.8, y + r)), "#f6f6f2")
    s.add(rrect(x - r * 0.8, y - r * 0.1, x + r * 0.8, y + r * 0.5, 0), "#4a8fdc", flat=True)


def g_cheese(s, x, y, r):
    s.add(poly([(x - r * 1.3, y + r * 0.8), (x + r * 1.3, y + r * 0.8), (x + r * 1.3, y - r * 0.2),
                (x - r * 1.3, y - r * 0.8)]), "#f7cc3c")
    s.add(circle(x, y + r * 0.2, r * 0.22), "#d9a21e", stroke="none", flat=True)


def g_carrot(s, x, y, r):
    s.add(poly([(x - r * 0.5, y - r), (x + r * 0.5, y - r), (x, y + r * 1.3)]), "#f27a22")
    s.add(path("M %g %g l -2 -4 M %g %g l 2 -4" % (x, y - r, x, y - r)), None, stroke="#4aa344",
          width=s.sw * 1.3)


def g_broccoli(s, x, y, r):
    s.add(rrect(x - r * 0.25, y, x + r * 0.25, y + r * 1.1, 1), "#8ccf5a")
    for dx, dy in ((-0.5, -0.1), (0.5, -0.1), (0, -0.6)):
        s.add(circle(x + dx * r, y + dy * r, r * 0.55), "#3f9a40")


def g_tomato(s, x, y, r):
    s.add(ellipse(x, y, r * 1.05, r * 0.9), "#e8392e")
    s.add(poly([(x - 3, y - r * 0.9), (x, y - r * 0.9 - 2), (x + 3, y - r * 0.9), (x, y - r * 0.6)]),
          "#4aa344", flat=True)


def g_fish(s, x, y, r):
    s.add(path("M %g %g Q %g %g %g %g Q %g %g %g %g Z M %g %g L %g %g L %g %g Z"
               % (x - r * 1.4, y, x, y - r, x + r, y, x, y + r, x - r * 1.4, y,
                  x + r * 0.9, y, x + r * 1.6, y - r * 0.7, x + r * 1.6, y + r * 0.7)), "#7fa8c8")
    s.add(circle(x - r * 0.8, y - r * 0.15, 1), "#1c1410", stroke="none", flat=True)


def g_lemon(s, x, y, r):
    s.add(ellipse(x, y, r * 1.15, r * 0.85), "#f8e047")


def g_cupcake(s, x, y, r):
    s.add(poly([(x - r * 0.8, y), (x + r * 0.8, y), (x + r * 0.55, y + r), (x - r * 0.55, y + r)]),
          "#b97a4a")
    s.add(path("M %g %g Q %g %g %g %g Q %g %g %g %g Z"
               % (x - r * 0.95, y, x - r, y - r, x, y - r * 1.1, x + r, y - r, x + r * 0.95, y)),
          "#f59ac0")
    s.add(circle(x, y - r * 1.15, r * 0.25), "#e23b33")


def g_sweet(s, x, y, r):
    s.add(poly([(x - r * 1.5, y - r * 0.6), (x - r * 0.7, y), (x - r * 1.5, y + r * 0.6)]), "#7dd0f0")
    s.add(poly([(x + r * 1.5, y - r * 0.6), (x + r * 0.7, y), (x + r * 1.5, y + r * 0.6)]), "#7dd0f0")
    s.add(circle(x, y, r * 0.75), "#f05a8a")


def g_ball(s, x, y, r):
    s.add(circle(x, y, r), "#3f7fd4")
    s.add(path("M %g %g Q %g %g %g %g" % (x - r, y, x, y - r * 0.6, x + r, y)), None,
          stroke="#f7d23e", width=s.sw * 1.4)


def g_duck(s, x, y, r):
    s.add(ellipse(x, y + r * 0.3, r * 1.1, r * 0.7), "#f7d23e")
    s.add(circle(x + r * 0.5, y - r * 0.5, r * 0.5), "#f7d23e")
    s.add(poly([(x + r, y - r * 0.55), (x + r * 1.5, y - r * 0.4), (x + r, y - r * 0.25)]), "#f27a22")


def g_block(s, x, y, r):
    s.add(rrect(x - r, y - r, x + r, y + r, 1.5), "#48b060")
    s.add(circle(x, y, r * 0.35), "#f4f0e6", stroke="none", flat=True)


GOODS = {
    1: (g_apple, g_banana, g_orange, g_pear, g_apple, g_orange, g_banana, g_pear, g_apple),
    2: (g_loaf, g_baguette, g_loaf, g_baguette, g_loaf, g_loaf, g_baguette, g_loaf, g_loaf),
    3: (g_milk, g_cheese, g_milk, g_cheese, g_milk, g_cheese, g_milk, g_cheese, g_milk),
    4: (g_carrot, g_broccoli, g_tomato, g_carrot, g_broccoli, g_tomato, g_carrot, g_tomato,
        g_broccoli),
    5: (g_fish, g_lemon, g_fish, g_lemon, g_lemon, g_fish, g_lemon, g_fish, g_lemon),
    6: (g_cupcake, g_sweet, g_cupcake, g_sweet, g_cupcake, g_sweet, g_cupcake, g_sweet, g_cupcake),
    7: (g_ball, g_duck, g_milk, g_apple, g_block, g_carrot, g_duck, g_loaf, g_ball),
}


def draw_goods(s, n, trolley):
    """A heap of the filling's goods in the goods region (centred on the bone point)."""
    x0, y0, w, h = s.box
    cx, cy = x0 + w / 2, y0 + h / 2
    if trolley:
        spots = [(-28, 6, 7), (-12, 8, 7), (4, 7, 7), (20, 8, 7), (32, 6, 6),
                 (-20, -6, 7), (-2, -8, 7.5), (16, -6, 7), (6, -15, 6)]
    else:
        spots = [(-13, 5, 6), (1, 6, 6), (14, 5, 6), (-6, -4, 6.5), (8, -5, 6)]
    for fn, (x, y, r) in zip(GOODS[n], spots):
        fn(s, cx + x, cy + y, r)


# ---- the list of images -----------------------------------------------------------------------


def region_images():
    """Every region image the six skeletons name: {name: (kind, view, region size in CU)}."""
    out = {}
    for kind in rig.KINDS:
        for view in rig.VIEWS:
            doc = rig.skeleton_doc(kind, view)
            for skin in doc["skins"].values():
                for atts in skin.values():
                    for att in atts.values():
                        size = (att["width"] / rig.FILE_UNITS, att["height"] / rig.FILE_UNITS)
                        box = (att["x"] / rig.FILE_UNITS, att["y"] / rig.FILE_UNITS) + size
                        out.setdefault(att["name"], (kind, view, box))
    return out


def svg_of(name, kind, view, box):
    cx, cy, w, h = box
    size = FILE_SIZE.get(name, (round(w), round(h)))
    s = Svg((cx - w / 2, cy - h / 2, w, h), size)
    p = name.split("_")
    if name in ("basket_01", "basket_02"):
        # Drawn around the basket's own centre.
        s = Svg((-w / 2, -h / 2, w, h), size)
        draw_basket(s, name)
    elif name.startswith("basket_fill_") or name.startswith("trolley_fill_"):
        s = Svg((-w / 2, -h / 2, w, h), size)
        draw_goods(s, int(p[-1]), name.startswith("trolley"))
    elif p[0] == "trolley":
        # In the trolley bone's space, whatever the slot's offset.
        draw_trolley(s, p[1], p[2])
    elif p[0] in ("boy", "girl"):
        kind, view, body, part = p[0], p[1], "_".join(p[2:4]), "_".join(p[4:])
        tone, style, hair = BODIES[kind][body]
        if part == "head":
            draw_head(s, view, tone, kind, body)
        elif part == "hair_front":
            draw_hair_front(s, view, style, hair)
        elif part == "hair_back":
            draw_hair_back(s, view, kind, style, hair)
        else:
            draw_skin_part(s, view, part, SKIN[tone])
    elif p[1] == "mouth":
        draw_mouth(s, p[0], "_".join(p[1:]))
    elif p[1] == "eyes":
        draw_eyes(s, p[0], IRIS["eyes_" + p[2]], name.endswith("_closed"))
    elif p[1] == "top":
        draw_top(s, p[0], "_".join(p[3:]), "top_" + p[2])
    elif p[1] == "bottom":
        draw_bottom(s, p[0], "_".join(p[3:]), "bottom_" + p[2])
    else:
        raise pipeline.Failure("gen_shopper_art", name, "no drawing for this image")
    return s.text()


def main(args):
    images = region_images()
    out_dir = args.out / OUT_DIR
    inputs = [Path(__file__).resolve(), Path(rig.__file__).resolve(),
              Path(pipeline.__file__).resolve()]
    jobs = []
    for name, (kind, view, box) in sorted(images.items()):
        png = out_dir / (name + ".png")
        if pipeline.is_stale([png, pipeline.hd_name(png)], inputs):
            jobs.append((name, kind, view, box, png))
    if jobs:
        pipeline.tool("rsvg-convert", jobs[0][4])

    def build(job):
        name, kind, view, box, png = job
        pipeline.render_svg_text(svg_of(name, kind, view, box), png, "gen_shopper_art " + name)

    pipeline.parallel_map(build, jobs, args.jobs)
    # Images no skeleton names any more go, unless a person's own file stands in assets/.
    wanted = {n + ".png" for n in images} | {n + "-hd.png" for n in images}
    removed = 0
    if out_dir.is_dir():
        for f in out_dir.glob("*.png"):
            own = args.src / "assets" / OUT_DIR / f.name
            if f.name not in wanted and not own.is_file():
                f.unlink()
                removed += 1
    if jobs or removed:
        print("gen_shopper_art: %d of %d shopper images drawn, %d old ones removed"
              % (len(jobs), len(images), removed))


if __name__ == "__main__":
    pipeline.run(main)
