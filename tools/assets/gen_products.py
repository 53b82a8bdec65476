"""Renders the grocery products of the shelf wall ("images/mng_hidden/items/items_NN.png").

Each row of assets-src/families/products.json names a product's id (and its file number when it
differs), its size, one of the shape templates below (bottle, can, carton, box, jar, bag, tube,
tray, bread, fruit, cheese, jug) with a variant, its main colour "c" and its label colour "a".
Every template fills the product's whole box, standing on its bottom edge, so that the same
shape drawn at another size is fitted rather than stretched; the label carries an emblem chosen
by the id, so that two products of one shape and size still differ.
"""

import json
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the build lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import pipeline  # noqa: E402

HERE = Path(__file__).resolve().parent
TABLE = Path("assets-src") / "families" / "products.json"


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def shade(c, f):
    """The colour darkened (f < 1) or lightened (f > 1) towards white."""
    r, g, b = rgb(c)
    if f <= 1:
        return "#%02x%02x%02x" % tuple(int(v * f) for v in (r, g, b))
    t = f - 1
    return "#%02x%02x%02x" % tuple(int(v + (255 - v) * t) for v in (r, g, b))


def line_of(c):
    """A dark, warm outline in a darker shade of the fill (greys get a blue-grey)."""
    r, g, b = rgb(c)
    if max(r, g, b) - min(r, g, b) < 30:
        return "#6d7a8c" if max(r, g, b) > 150 else "#2a2a32"
    return shade(c, 0.55)


def emblem(pid, cx, cy, s, colour):
    """A small mark centred at (cx, cy) of size s: circle, star, leaf, heart, stripes or a drop."""
    k = pid % 6
    if k == 0:
        return f'<circle cx="{cx}" cy="{cy}" r="{s * 0.42:.2f}" fill="{colour}"/>'
    if k == 1:
        pts = []
        import math
        for i in range(10):
            r = s * (0.5 if i % 2 == 0 else 0.22)
            a = math.pi / 2 + i * math.pi / 5
            pts.append(f"{cx + r * math.cos(a):.2f},{cy - r * math.sin(a):.2f}")
        return f'<polygon points="{" ".join(pts)}" fill="{colour}"/>'
    if k == 2:
        return (f'<path d="M{cx - s * 0.45:.2f} {cy + s * 0.3:.2f} Q{cx - s * 0.4:.2f} {cy - s * 0.45:.2f} '
                f'{cx + s * 0.45:.2f} {cy - s * 0.4:.2f} Q{cx + s * 0.4:.2f} {cy + s * 0.4:.2f} '
                f'{cx - s * 0.45:.2f} {cy + s * 0.3:.2f} Z" fill="{colour}"/>')
    if k == 3:
        return (f'<path d="M{cx} {cy + s * 0.4:.2f} Q{cx - s * 0.55:.2f} {cy:.2f} {cx - s * 0.3:.2f} '
                f'{cy - s * 0.3:.2f} Q{cx} {cy - s * 0.45:.2f} {cx} {cy - s * 0.12:.2f} Q{cx} '
                f'{cy - s * 0.45:.2f} {cx + s * 0.3:.2f} {cy - s * 0.3:.2f} Q{cx + s * 0.55:.2f} {cy:.2f} '
                f'{cx} {cy + s * 0.4:.2f} Z" fill="{colour}"/>')
    if k == 4:
        w = s * 0.9
        return "".join(f'<rect x="{cx - w / 2:.2f}" y="{cy - s * 0.4 + i * s * 0.3:.2f}" width="{w:.2f}" '
                       f'height="{s * 0.16:.2f}" rx="{s * 0.08:.2f}" fill="{colour}"/>' for i in range(3))
    return (f'<path d="M{cx} {cy - s * 0.5:.2f} Q{cx + s * 0.42:.2f} {cy + s * 0.05:.2f} {cx} {cy + s * 0.42:.2f} '
            f'Q{cx - s * 0.42:.2f} {cy + s * 0.05:.2f} {cx} {cy - s * 0.5:.2f} Z" fill="{colour}"/>')


def highlight(x1, y1, x2, y2):
    return (f'<path d="M{x1:.2f} {y1:.2f} L{x2:.2f} {y2:.2f}" stroke="#ffffff" stroke-width="2" '
            f'stroke-linecap="round" opacity="0.7"/>')


# ---- the shape templates: each draws a product filling w x h --------------------------------------

def bottle(p, w, h, c, a, ln, sw):
    v = p["v"]
    m = sw / 2
    neck = w * (0.3 if v != "milk" else 0.5)
    cap_h = h * 0.12
    shoulder = h * (0.42 if v == "long" else 0.3 if v in ("round", "water") else 0.22)
    x0, x1 = m, w - m
    nx0, nx1 = w / 2 - neck / 2, w / 2 + neck / 2
    if v == "squeeze":  # a pointed cap on a rounded body
        cap = (f'<path d="M{nx0:.2f} {cap_h + m:.2f} L{w / 2:.2f} {m:.2f} L{nx1:.2f} {cap_h + m:.2f} Z" '
               f'fill="{a}" stroke="{ln}" stroke-width="{sw}"/>')
    else:
        cap = (f'<rect x="{nx0 - 0.5:.2f}" y="{m:.2f}" width="{neck + 1:.2f}" height="{cap_h:.2f}" rx="1.5" '
               f'fill="{a if v != "water" else shade(a, 1)}" stroke="{ln}" stroke-width="{sw}"/>')
    body = (f'<path d="M{nx0:.2f} {cap_h + m:.2f} V{shoulder:.2f} Q{x0:.2f} {shoulder + h * 0.06:.2f} {x0:.2f} '
            f'{shoulder + h * 0.16:.2f} V{h - m - 2:.2f} Q{x0:.2f} {h - m:.2f} {x0 + 2:.2f} {h - m:.2f} H{x1 - 2:.2f} '
            f'Q{x1:.2f} {h - m:.2f} {x1:.2f} {h - m - 2:.2f} V{shoulder + h * 0.16:.2f} Q{x1:.2f} '
            f'{shoulder + h * 0.06:.2f} {nx1:.2f} {shoulder:.2f} V{cap_h + m:.2f} Z" fill="{c}" stroke="{ln}" '
            f'stroke-width="{sw}" opacity="{0.92 if v == "water" else 1}"/>')
    ly0, ly1 = shoulder + h * 0.22, h - h * 0.14
    label = (f'<rect x="{x0:.2f}" y="{ly0:.2f}" width="{x1 - x0:.2f}" height="{ly1 - ly0:.2f}" '
             f'fill="{a if v != "squeeze" else shade(a, 1.0)}"/>')
    if v == "milk":
        label = f'<rect x="{x0:.2f}" y="{ly0:.2f}" width="{x1 - x0:.2f}" height="{(ly1 - ly0) * 0.5:.2f}" fill="{a}"/>'
    mark = emblem(p["id"], w / 2, (ly0 + ly1) / 2, min(w * 0.6, (ly1 - ly0) * 0.8), c)
    return body + label + mark + highlight(x0 + 3, shoulder + h * 0.2, x0 + 3, h * 0.55)


def can(p, w, h, c, a, ln, sw):
    m = sw / 2
    rim = max(2.5, h * 0.07)
    body = (f'<rect x="{m:.2f}" y="{m + rim:.2f}" width="{w - sw:.2f}" height="{h - sw - 2 * rim:.2f}" '
            f'fill="{c}" stroke="{ln}" stroke-width="{sw}"/>')
    top = (f'<rect x="{m + 1:.2f}" y="{m:.2f}" width="{w - sw - 2:.2f}" height="{rim + 1:.2f}" rx="1.5" '
           f'fill="#d5dbe2" stroke="{ln}" stroke-width="{sw}"/>')
    bottom = (f'<rect x="{m + 1:.2f}" y="{h - m - rim - 1:.2f}" width="{w - sw - 2:.2f}" height="{rim + 1:.2f}" '
              f'rx="1.5" fill="#aeb7c2" stroke="{ln}" stroke-width="{sw}"/>')
    band_y, band_h = h * 0.34, h * 0.34
    band = f'<rect x="{m + sw / 2:.2f}" y="{band_y:.2f}" width="{w - 2 * sw:.2f}" height="{band_h:.2f}" fill="{a}"/>'
    mark = emblem(p["id"], w / 2, band_y + band_h / 2, min(w * 0.55, band_h * 0.85), c)
    return body + band + mark + top + bottom + highlight(m + 3.5, h * 0.22, m + 3.5, h * 0.78)


def carton(p, w, h, c, a, ln, sw):
    m = sw / 2
    side = w * 0.28
    gable = h * 0.26
    fx1 = w - side
    front = (f'<path d="M{m:.2f} {gable + m:.2f} L{fx1 / 2:.2f} {m + 3:.2f} L{fx1:.2f} {gable + m:.2f} '
             f'V{h - m:.2f} H{m:.2f} Z" fill="{c}" stroke="{ln}" stroke-width="{sw}"/>')
    right = (f'<path d="M{fx1:.2f} {gable + m:.2f} L{w - m:.2f} {gable - 3:.2f} V{h - m - 3:.2f} L{fx1:.2f} '
             f'{h - m:.2f} Z" fill="{shade(c, 0.8)}" stroke="{ln}" stroke-width="{sw}"/>')
    roof = (f'<path d="M{fx1 / 2:.2f} {m + 3:.2f} L{fx1 / 2 + side:.2f} {m:.2f} L{w - m:.2f} {gable - 3:.2f} '
            f'L{fx1:.2f} {gable + m:.2f} Z" fill="{shade(c, 1.25)}" stroke="{ln}" stroke-width="{sw}"/>')
    fin = (f'<rect x="{fx1 / 2 - 1:.2f}" y="{m:.2f}" width="{side + 2:.2f}" height="3.5" fill="{shade(c, 1.4)}" '
           f'stroke="{ln}" stroke-width="{sw * 0.8:.2f}"/>')
    ly0 = gable + h * 0.14
    panel = (f'<rect x="{m + 3:.2f}" y="{ly0:.2f}" width="{fx1 - m - 6:.2f}" height="{h * 0.4:.2f}" rx="3" '
             f'fill="{a}"/>')
    mark = emblem(p["id"], (fx1 + m) / 2, ly0 + h * 0.2, min(fx1 * 0.55, h * 0.3), c)
    return right + roof + front + fin + panel + mark


def box(p, w, h, c, a, ln, sw):
    m = sw / 2
    depth = min(w, h) * 0.16
    fx1, fy0 = w - depth - m, depth + m
    top = (f'<path d="M{m:.2f} {fy0:.2f} L{m + depth:.2f} {m:.2f} H{w - m:.2f} L{fx1:.2f} {fy0:.2f} Z" '
           f'fill="{shade(c, 1.3)}" stroke="{ln}" stroke-width="{sw}"/>')
    side = (f'<path d="M{fx1:.2f} {fy0:.2f} L{w - m:.2f} {m:.2f} V{h - m - depth:.2f} L{fx1:.2f} {h - m:.2f} Z" '
            f'fill="{shade(c, 0.78)}" stroke="{ln}" stroke-width="{sw}"/>')
    front = (f'<rect x="{m:.2f}" y="{fy0:.2f}" width="{fx1 - m:.2f}" height="{h - m - fy0:.2f}" fill="{c}" '
             f'stroke="{ln}" stroke-width="{sw}"/>')
    fw, fh = fx1 - m, h - m - fy0
    panel = (f'<rect x="{m + fw * 0.12:.2f}" y="{fy0 + fh * 0.18:.2f}" width="{fw * 0.76:.2f}" '
             f'height="{fh * 0.64:.2f}" rx="{min(fw, fh) * 0.2:.2f}" fill="{a}"/>')
    mark = emblem(p["id"], m + fw / 2, fy0 + fh / 2, min(fw * 0.5, fh * 0.55), c)
    return top + side + front + panel + mark


def jar(p, w, h, c, a, ln, sw):
    v = p["v"]
    m = sw / 2
    lid_h = h * (0.16 if v != "tall" else 0.2)
    inset = w * (0.1 if v == "wide" else 0.14)
    lid = (f'<rect x="{inset:.2f}" y="{m:.2f}" width="{w - 2 * inset:.2f}" height="{lid_h:.2f}" rx="2" '
           f'fill="{a if v != "tall" else shade(c, 0.7)}" stroke="{ln}" stroke-width="{sw}"/>')
    r = min(w, h) * (0.28 if v == "round" else 0.15)
    y0 = lid_h + m
    body = (f'<path d="M{inset + 1:.2f} {y0:.2f} Q{m:.2f} {y0:.2f} {m:.2f} {y0 + r:.2f} V{h - m - r:.2f} '
            f'Q{m:.2f} {h - m:.2f} {m + r:.2f} {h - m:.2f} H{w - m - r:.2f} Q{w - m:.2f} {h - m:.2f} {w - m:.2f} '
            f'{h - m - r:.2f} V{y0 + r:.2f} Q{w - m:.2f} {y0:.2f} {w - inset - 1:.2f} {y0:.2f} Z" fill="{c}" '
            f'stroke="{ln}" stroke-width="{sw}"/>')
    ly0, lh = y0 + (h - y0) * 0.22, (h - y0) * 0.5
    label = (f'<rect x="{m + w * 0.08:.2f}" y="{ly0:.2f}" width="{w - sw - w * 0.16:.2f}" height="{lh:.2f}" '
             f'rx="{lh * 0.25:.2f}" fill="{shade(a, 1.0) if v == "tall" else "#fff6e3"}"/>')
    mark = emblem(p["id"], w / 2, ly0 + lh / 2, min(w * 0.5, lh * 0.8), c if v == "tall" else a)
    return body + lid + label + mark + highlight(m + 3, y0 + r + 1, m + 3, h * 0.75)


def bag(p, w, h, c, a, ln, sw):
    m = sw / 2
    zig = max(2.5, h * 0.08)
    n = max(4, int(w / 8))
    step = (w - 2 * m - 4) / n
    top = " ".join(f"L{m + 2 + step * (i + 0.5):.2f} {m:.2f} L{m + 2 + step * (i + 1):.2f} {m + zig:.2f}"
                   for i in range(n))
    body = (f'<path d="M{m + 2:.2f} {m + zig:.2f} {top} Q{w - m + 1:.2f} {h * 0.5:.2f} {w - m - 2:.2f} {h - m:.2f} '
            f'H{m + 2:.2f} Q{m - 1:.2f} {h * 0.5:.2f} {m + 2:.2f} {m + zig:.2f} Z" fill="{c}" stroke="{ln}" '
            f'stroke-width="{sw}"/>')
    seam = f'<path d="M{m + 3:.2f} {m + zig + 2.5:.2f} H{w - m - 3:.2f}" stroke="{shade(c, 0.8)}" stroke-width="1.5"/>'
    cx, cy = w / 2, h * 0.58
    r = min(w, h) * 0.3
    window = f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{r * 1.35:.2f}" ry="{r:.2f}" fill="{a}"/>'
    mark = emblem(p["id"], cx, cy, r * 1.3, c)
    return body + seam + window + mark + highlight(m + 5, h * 0.35, m + 5, h * 0.75)


def tube(p, w, h, c, a, ln, sw):
    m = sw / 2
    if h > w:  # standing on its cap
        cap_h = h * 0.14
        body = (f'<path d="M{m:.2f} {m:.2f} H{w - m:.2f} L{w * 0.72:.2f} {h - cap_h - m:.2f} H{w * 0.28:.2f} Z" '
                f'fill="{c}" stroke="{ln}" stroke-width="{sw}"/>')
        crimp = f'<rect x="{m:.2f}" y="{m:.2f}" width="{w - sw:.2f}" height="{h * 0.06:.2f}" fill="{shade(c, 0.8)}" stroke="{ln}" stroke-width="{sw * 0.8:.2f}"/>'
        cap = (f'<rect x="{w * 0.24:.2f}" y="{h - cap_h - m:.2f}" width="{w * 0.52:.2f}" height="{cap_h:.2f}" rx="1.5" '
               f'fill="{a}" stroke="{ln}" stroke-width="{sw}"/>')
        band = f'<path d="M{w * 0.16:.2f} {h * 0.3:.2f} H{w * 0.84:.2f} L{w * 0.79:.2f} {h * 0.55:.2f} H{w * 0.21:.2f} Z" fill="{a}"/>'
        mark = emblem(p["id"], w / 2, h * 0.425, w * 0.45, c)
        return body + crimp + band + mark + cap
    cap_w = w * 0.13
    body = (f'<path d="M{m:.2f} {m:.2f} V{h - m:.2f} L{w - cap_w - m:.2f} {h * 0.72:.2f} V{h * 0.28:.2f} Z" '
            f'fill="{c}" stroke="{ln}" stroke-width="{sw}"/>')
    crimp = f'<rect x="{m:.2f}" y="{m:.2f}" width="{w * 0.05:.2f}" height="{h - sw:.2f}" fill="{shade(a, 0.9)}" stroke="{ln}" stroke-width="{sw * 0.8:.2f}"/>'
    cap = (f'<rect x="{w - cap_w - m:.2f}" y="{h * 0.3:.2f}" width="{cap_w:.2f}" height="{h * 0.4:.2f}" rx="1.5" '
           f'fill="{a}" stroke="{ln}" stroke-width="{sw}"/>')
    band = f'<path d="M{w * 0.2:.2f} {h * 0.14:.2f} L{w * 0.55:.2f} {h * 0.26:.2f} V{h * 0.74:.2f} L{w * 0.2:.2f} {h * 0.86:.2f} Z" fill="{a}"/>'
    mark = emblem(p["id"], w * 0.37, h / 2, h * 0.42, c)
    return body + crimp + band + mark + cap


def tray(p, w, h, c, a, ln, sw):
    v = p["v"]
    m = sw / 2
    ty = h * 0.55
    goods = ""
    if v == "eggs":
        n = 3 if w < 70 else 4
        for i in range(n):
            cx = m + (w - sw) * (i + 0.5) / n
            goods += (f'<ellipse cx="{cx:.2f}" cy="{h * 0.42:.2f}" rx="{(w - sw) / n * 0.38:.2f}" ry="{h * 0.3:.2f}" '
                      f'fill="{a}" stroke="#b08a5a" stroke-width="{sw}"/>')
    elif v == "cookies":
        n = 4
        for i in range(n):
            cx = m + (w - sw) * (i + 0.5) / n
            goods += (f'<circle cx="{cx:.2f}" cy="{h * 0.45:.2f}" r="{(w - sw) / n * 0.46:.2f}" fill="{a}" '
                      f'stroke="{shade(a, 0.6)}" stroke-width="{sw}"/>'
                      f'<circle cx="{cx - 3:.2f}" cy="{h * 0.4:.2f}" r="1.6" fill="{shade(a, 0.45)}"/>'
                      f'<circle cx="{cx + 2.5:.2f}" cy="{h * 0.5:.2f}" r="1.6" fill="{shade(a, 0.45)}"/>')
    elif v == "fish":
        goods = (f'<path d="M{w * 0.1:.2f} {h * 0.42:.2f} Q{w * 0.4:.2f} {h * 0.05:.2f} {w * 0.75:.2f} {h * 0.38:.2f} '
                 f'L{w * 0.92:.2f} {h * 0.18:.2f} V{h * 0.66:.2f} L{w * 0.75:.2f} {h * 0.46:.2f} Q{w * 0.4:.2f} '
                 f'{h * 0.8:.2f} {w * 0.1:.2f} {h * 0.42:.2f} Z" fill="{a}" stroke="{shade(a, 0.55)}" stroke-width="{sw}"/>'
                 f'<circle cx="{w * 0.2:.2f}" cy="{h * 0.38:.2f}" r="1.8" fill="#2a2a32"/>'
                 f'<path d="M{w * 0.32:.2f} {h * 0.3:.2f} Q{w * 0.36:.2f} {h * 0.42:.2f} {w * 0.32:.2f} {h * 0.54:.2f}" '
                 f'fill="none" stroke="{shade(a, 0.55)}" stroke-width="1.5"/>')
    else:  # meat
        goods = (f'<path d="M{w * 0.12:.2f} {h * 0.5:.2f} Q{w * 0.15:.2f} {h * 0.12:.2f} {w * 0.5:.2f} {h * 0.14:.2f} '
                 f'Q{w * 0.9:.2f} {h * 0.12:.2f} {w * 0.88:.2f} {h * 0.5:.2f} Z" fill="{a}" '
                 f'stroke="{shade(a, 0.55)}" stroke-width="{sw}"/>'
                 f'<path d="M{w * 0.3:.2f} {h * 0.34:.2f} Q{w * 0.5:.2f} {h * 0.24:.2f} {w * 0.7:.2f} {h * 0.34:.2f}" '
                 f'fill="none" stroke="#ffffff" stroke-width="2.5"/>')
    wrap = "" if v in ("eggs", "cookies") else (
        f'<rect x="{w * 0.06:.2f}" y="{m + 1:.2f}" width="{w * 0.88:.2f}" height="{ty - m:.2f}" rx="5" '
        f'fill="#ffffff" opacity="0.25"/>')
    base = (f'<path d="M{m:.2f} {ty:.2f} H{w - m:.2f} L{w - m - w * 0.06:.2f} {h - m:.2f} H{m + w * 0.06:.2f} Z" '
            f'fill="{c}" stroke="{line_of(c)}" stroke-width="{sw}"/>')
    label = (f'<rect x="{w * 0.62:.2f}" y="{ty + (h - ty) * 0.2:.2f}" width="{w * 0.24:.2f}" '
             f'height="{(h - ty) * 0.55:.2f}" rx="2" fill="#ffffff"/>')
    mark = emblem(p["id"], w * 0.74, ty + (h - ty) * 0.47, (h - ty) * 0.5, shade(c, 0.6))
    return goods + wrap + base + label + mark


def bread(p, w, h, c, a, ln, sw):
    v = p["v"]
    m = sw / 2
    if v == "round":
        body = (f'<path d="M{m:.2f} {h - m:.2f} Q{m:.2f} {m:.2f} {w / 2:.2f} {m:.2f} Q{w - m:.2f} {m:.2f} '
                f'{w - m:.2f} {h - m:.2f} Z" fill="{c}" stroke="{ln}" stroke-width="{sw}"/>')
        cuts = "".join(f'<path d="M{w * (0.3 + 0.2 * i):.2f} {h * 0.22:.2f} L{w * (0.2 + 0.2 * i):.2f} {h * 0.62:.2f}" '
                       f'stroke="{a}" stroke-width="3" stroke-linecap="round"/>' for i in range(3))
    elif v == "long":
        body = (f'<path d="M{m + h * 0.2:.2f} {h - m:.2f} Q{m:.2f} {h - m:.2f} {m + 2:.2f} {h * 0.6:.2f} '
                f'Q{w * 0.15:.2f} {m:.2f} {w / 2:.2f} {h * 0.2:.2f} Q{w * 0.9:.2f} {m:.2f} {w - m - 2:.2f} '
                f'{h * 0.5:.2f} Q{w - m:.2f} {h - m:.2f} {w - m - h * 0.2:.2f} {h - m:.2f} Z" fill="{c}" '
                f'stroke="{ln}" stroke-width="{sw}"/>')
        cuts = "".join(f'<path d="M{w * (0.18 + 0.16 * i):.2f} {h * 0.55:.2f} Q{w * (0.24 + 0.16 * i):.2f} '
                       f'{h * 0.3:.2f} {w * (0.3 + 0.16 * i):.2f} {h * 0.32:.2f}" fill="none" stroke="{a}" '
                       f'stroke-width="3" stroke-linecap="round"/>' for i in range(4))
    else:
        body = (f'<path d="M{m:.2f} {h - m:.2f} V{h * 0.4:.2f} Q{m:.2f} {m:.2f} {w * 0.25:.2f} {m + 1:.2f} '
                f'H{w * 0.75:.2f} Q{w - m:.2f} {m:.2f} {w - m:.2f} {h * 0.4:.2f} V{h - m:.2f} Z" fill="{c}" '
                f'stroke="{ln}" stroke-width="{sw}"/>')
        cuts = "".join(f'<path d="M{w * (0.22 + 0.2 * i):.2f} {h * 0.18:.2f} Q{w * (0.28 + 0.2 * i):.2f} '
                       f'{h * 0.28:.2f} {w * (0.3 + 0.2 * i):.2f} {h * 0.42:.2f}" fill="none" stroke="{a}" '
                       f'stroke-width="3" stroke-linecap="round"/>' for i in range(3))
    crust = f'<path d="M{w * 0.1:.2f} {h - m - 3:.2f} H{w * 0.9:.2f}" stroke="{shade(c, 0.8)}" stroke-width="2.5"/>'
    return body + cuts + crust


def fruit(p, w, h, c, a, ln, sw):
    v = p["v"]
    m = sw / 2
    out = ""
    if v == "grapes":
        r = min(w, h) * 0.14
        rows = [(0.5, 3), (0.66, 4), (0.82, 3)]
        out += f'<path d="M{w / 2:.2f} {h * 0.3:.2f} Q{w * 0.52:.2f} {m + 2:.2f} {w * 0.62:.2f} {m + 1:.2f}" fill="none" stroke="#7a5a22" stroke-width="2.5"/>'
        out += (f'<path d="M{w * 0.5:.2f} {h * 0.22:.2f} Q{w * 0.2:.2f} {h * 0.05:.2f} {w * 0.12:.2f} {h * 0.28:.2f} '
                f'Q{w * 0.35:.2f} {h * 0.36:.2f} {w * 0.5:.2f} {h * 0.22:.2f} Z" fill="{a}" stroke="{shade(a, 0.55)}" stroke-width="{sw}"/>')
        for yy, n in [(0.4, 4)] + rows:
            for i in range(n):
                cx = w / 2 + (i - (n - 1) / 2) * r * 1.7
                cy = h * yy + (r if yy == 0.82 else 0)
                cy = min(cy, h - m - r)
                out += (f'<circle cx="{cx:.2f}" cy="{cy:.2f}" r="{r:.2f}" fill="{c}" stroke="{line_of(c)}" '
                        f'stroke-width="{sw * 0.8:.2f}"/><circle cx="{cx - r * 0.35:.2f}" cy="{cy - r * 0.35:.2f}" '
                        f'r="{r * 0.25:.2f}" fill="#ffffff" opacity="0.6"/>')
        return out
    if v == "bananas":
        for i in range(3):
            dy = i * h * 0.14
            out += (f'<path d="M{w * 0.1:.2f} {h * 0.2 + dy:.2f} Q{w * 0.2:.2f} {h * 0.75 + dy * 0.3:.2f} '
                    f'{w * 0.92:.2f} {h * 0.62 + dy * 0.5:.2f} Q{w * 0.45:.2f} {h * 0.58 + dy * 0.3:.2f} '
                    f'{w * 0.2:.2f} {h * 0.12 + dy:.2f} Z" fill="{shade(c, 1 - i * 0.06)}" stroke="{line_of(c)}" '
                    f'stroke-width="{sw}"/>')
        out += (f'<rect x="{w * 0.06:.2f}" y="{m:.2f}" width="{w * 0.18:.2f}" height="{h * 0.2:.2f}" rx="2" '
                f'fill="{a}" stroke="{shade(a, 0.6)}" stroke-width="{sw}"/>')
        return out
    if v == "melon":
        out = (f'<ellipse cx="{w / 2:.2f}" cy="{h / 2:.2f}" rx="{w / 2 - m:.2f}" ry="{h / 2 - m:.2f}" fill="{c}" '
               f'stroke="{a}" stroke-width="{sw}"/>')
        for i in range(5):
            x = w * (0.18 + 0.16 * i)
            out += (f'<path d="M{x:.2f} {h * 0.12:.2f} Q{x + w * 0.05:.2f} {h / 2:.2f} {x:.2f} {h * 0.88:.2f}" '
                    f'fill="none" stroke="{a}" stroke-width="3"/>')
        return out + highlight(w * 0.2, h * 0.3, w * 0.35, h * 0.2)
    if v == "cherries":
        r = min(w, h) * 0.22
        out = (f'<path d="M{w * 0.3:.2f} {h - r * 1.2:.2f} Q{w * 0.4:.2f} {h * 0.3:.2f} {w * 0.55:.2f} {m + 2:.2f} '
               f'M{w * 0.72:.2f} {h - r * 1.1:.2f} Q{w * 0.65:.2f} {h * 0.3:.2f} {w * 0.55:.2f} {m + 2:.2f}" '
               f'fill="none" stroke="#5a7a22" stroke-width="2"/>')
        out += (f'<path d="M{w * 0.55:.2f} {m + 2:.2f} Q{w * 0.8:.2f} {m - 2:.2f} {w * 0.9:.2f} {h * 0.2:.2f} '
                f'Q{w * 0.7:.2f} {h * 0.25:.2f} {w * 0.55:.2f} {m + 2:.2f} Z" fill="{a}" stroke="{shade(a, 0.55)}" stroke-width="1.5"/>')
        for cx in (w * 0.3, w * 0.72):
            out += (f'<circle cx="{cx:.2f}" cy="{h - m - r:.2f}" r="{r:.2f}" fill="{c}" stroke="{line_of(c)}" '
                    f'stroke-width="{sw}"/><circle cx="{cx - r * 0.4:.2f}" cy="{h - m - r * 1.4:.2f}" r="{r * 0.22:.2f}" '
                    f'fill="#ffffff" opacity="0.7"/>')
        return out
    # a pile of round fruit: one (apple) or three (oranges, tomatoes, pears)
    def one(cx, cy, rx, ry):
        shape = (f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}" fill="{c}" '
                 f'stroke="{line_of(c)}" stroke-width="{sw}"/>')
        if v == "pears":
            shape = (f'<path d="M{cx:.2f} {cy - ry:.2f} Q{cx + rx * 0.5:.2f} {cy - ry:.2f} {cx + rx * 0.45:.2f} '
                     f'{cy - ry * 0.2:.2f} Q{cx + rx:.2f} {cy + ry * 0.3:.2f} {cx + rx * 0.8:.2f} {cy + ry * 0.8:.2f} '
                     f'Q{cx:.2f} {cy + ry * 1.15:.2f} {cx - rx * 0.8:.2f} {cy + ry * 0.8:.2f} Q{cx - rx:.2f} '
                     f'{cy + ry * 0.3:.2f} {cx - rx * 0.45:.2f} {cy - ry * 0.2:.2f} Q{cx - rx * 0.5:.2f} {cy - ry:.2f} '
                     f'{cx:.2f} {cy - ry:.2f} Z" fill="{c}" stroke="{line_of(c)}" stroke-width="{sw}"/>')
        stem = (f'<path d="M{cx:.2f} {cy - ry * 0.85:.2f} Q{cx + rx * 0.1:.2f} {cy - ry * 1.1:.2f} {cx + rx * 0.25:.2f} '
                f'{cy - ry * 1.15:.2f}" fill="none" stroke="#7a5a22" stroke-width="2"/>')
        leaf = (f'<path d="M{cx + rx * 0.05:.2f} {cy - ry * 0.9:.2f} Q{cx + rx * 0.5:.2f} {cy - ry * 1.25:.2f} '
                f'{cx + rx * 0.7:.2f} {cy - ry * 0.85:.2f} Q{cx + rx * 0.35:.2f} {cy - ry * 0.65:.2f} '
                f'{cx + rx * 0.05:.2f} {cy - ry * 0.9:.2f} Z" fill="{a}" stroke="{shade(a, 0.6)}" stroke-width="1.2"/>')
        shine = (f'<ellipse cx="{cx - rx * 0.4:.2f}" cy="{cy - ry * 0.35:.2f}" rx="{rx * 0.18:.2f}" '
                 f'ry="{ry * 0.25:.2f}" fill="#ffffff" opacity="0.6"/>')
        return shape + stem + leaf + shine
    if v == "apple":
        return one(w / 2, h * 0.56, w / 2 - m - 1, h * 0.42 - m)
    rx = (w - sw) / 4.2
    ry = min(rx * (1.25 if v == "pears" else 1), h * 0.3)
    out = one(w * 0.27, h - m - ry, rx, ry) + one(w * 0.73, h - m - ry, rx, ry)
    out += one(w / 2, h - m - ry * 2.0 - 1, rx, ry)
    return out


def cheese(p, w, h, c, a, ln, sw):
    v = p["v"]
    m = sw / 2
    if v == "wheel":
        top_h = h * 0.36
        body = (f'<path d="M{m:.2f} {top_h / 2 + m:.2f} V{h - m - top_h / 2:.2f} A{w / 2 - m:.2f} {top_h / 2:.2f} 0 0 0 '
                f'{w - m:.2f} {h - m - top_h / 2:.2f} V{top_h / 2 + m:.2f} Z" fill="{a if c != "#d8342a" else c}" '
                f'stroke="{ln}" stroke-width="{sw}"/>')
        top = (f'<ellipse cx="{w / 2:.2f}" cy="{top_h / 2 + m:.2f}" rx="{w / 2 - m:.2f}" ry="{top_h / 2:.2f}" '
               f'fill="{c if c != "#d8342a" else shade(c, 1.2)}" stroke="{ln}" stroke-width="{sw}"/>')
        cut = (f'<path d="M{w / 2:.2f} {top_h / 2 + m:.2f} L{w * 0.82:.2f} {top_h * 0.85:.2f} A{w / 2 - m:.2f} '
               f'{top_h / 2:.2f} 0 0 1 {w * 0.6:.2f} {top_h + m:.2f} Z" fill="{"#ffe07a" if c == "#d8342a" else shade(c, 0.9)}" '
               f'stroke="{ln}" stroke-width="{sw * 0.8:.2f}"/>')
        band = f'<rect x="{w * 0.3:.2f}" y="{h * 0.5:.2f}" width="{w * 0.4:.2f}" height="{h * 0.24:.2f}" rx="3" fill="#ffffff"/>'
        mark = emblem(p["id"], w / 2, h * 0.62, h * 0.2, ln)
        return body + top + cut + band + mark
    body = (f'<path d="M{m:.2f} {h * 0.42:.2f} L{w - m:.2f} {m + 2:.2f} V{h * 0.62:.2f} L{m + w * 0.02:.2f} '
            f'{h - m:.2f} Z" fill="{c}" stroke="{ln}" stroke-width="{sw}" stroke-linejoin="round"/>')
    top = (f'<path d="M{m:.2f} {h * 0.42:.2f} L{w - m:.2f} {m + 2:.2f} L{w * 0.74:.2f} {m + 1:.2f} Z" '
           f'fill="{shade(c, 1.25)}" stroke="{ln}" stroke-width="{sw}"/>')
    holes = "".join(f'<ellipse cx="{w * x:.2f}" cy="{h * y:.2f}" rx="{min(w, h) * r:.2f}" ry="{min(w, h) * r * 0.8:.2f}" '
                    f'fill="{a}"/>' for x, y, r in ((0.3, 0.65, 0.07), (0.6, 0.45, 0.09), (0.8, 0.62, 0.06),
                                                   (0.5, 0.72, 0.05)))
    return body + top + holes


def jug(p, w, h, c, a, ln, sw):
    m = sw / 2
    bx1 = w * 0.78
    handle = (f'<path d="M{bx1 - 2:.2f} {h * 0.3:.2f} Q{w - m:.2f} {h * 0.3:.2f} {w - m:.2f} {h * 0.5:.2f} '
              f'Q{w - m:.2f} {h * 0.7:.2f} {bx1 - 2:.2f} {h * 0.7:.2f}" fill="none" stroke="{ln}" stroke-width="{sw + 3:.2f}"/>'
              f'<path d="M{bx1 - 2:.2f} {h * 0.3:.2f} Q{w - m:.2f} {h * 0.3:.2f} {w - m:.2f} {h * 0.5:.2f} '
              f'Q{w - m:.2f} {h * 0.7:.2f} {bx1 - 2:.2f} {h * 0.7:.2f}" fill="none" stroke="{c}" stroke-width="3"/>')
    cap = (f'<rect x="{bx1 * 0.3:.2f}" y="{m:.2f}" width="{bx1 * 0.4:.2f}" height="{h * 0.12:.2f}" rx="2" '
           f'fill="{a}" stroke="{ln}" stroke-width="{sw}"/>')
    body = (f'<path d="M{bx1 * 0.3:.2f} {h * 0.12:.2f} Q{m:.2f} {h * 0.2:.2f} {m:.2f} {h * 0.4:.2f} V{h - m - 3:.2f} '
            f'Q{m:.2f} {h - m:.2f} {m + 3:.2f} {h - m:.2f} H{bx1 - 3:.2f} Q{bx1:.2f} {h - m:.2f} {bx1:.2f} '
            f'{h - m - 3:.2f} V{h * 0.4:.2f} Q{bx1:.2f} {h * 0.2:.2f} {bx1 * 0.7:.2f} {h * 0.12:.2f} Z" fill="{c}" '
            f'stroke="{ln}" stroke-width="{sw}"/>')
    lh = h * 0.34
    label = (f'<rect x="{m + bx1 * 0.1:.2f}" y="{h * 0.48:.2f}" width="{bx1 * 0.8 - m:.2f}" height="{lh:.2f}" '
             f'rx="3" fill="{a}"/>')
    mark = emblem(p["id"], bx1 / 2, h * 0.48 + lh / 2, min(bx1 * 0.5, lh * 0.8), c)
    return handle + body + cap + label + mark + highlight(m + 3, h * 0.42, m + 3, h * 0.8)


SHAPES = {f.__name__: f for f in (bottle, can, carton, box, jar, bag, tube, tray, bread, fruit, cheese, jug)}


def product_svg(p):
    import math
    w, h = p["w"], p["h"]
    W, H = math.ceil(w), math.ceil(h)
    c, a = p["c"], p["a"]
    sw = 2
    shape = SHAPES.get(p["shape"])
    if not shape:
        raise pipeline.Failure("gen_products", TABLE, f"product {p['id']}: no shape {p['shape']!r}")
    body = shape(p, w, h, c, a, line_of(c), sw)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            f'<g stroke-linejoin="round">{body}</g></svg>')


def file_of(p):
    return f"images/mng_hidden/items/items_{p.get('file', p['id']):02d}.png"


def main(args):
    table = args.src / TABLE
    if not table.exists():  # a tree without the shelf goods
        return
    try:
        rows = json.loads(table.read_text())
    except (OSError, ValueError) as e:
        raise pipeline.Failure("gen_products", table, f"unreadable table: {e}")
    inputs = [table, Path(__file__), HERE / "pipeline.py"]
    jobs = [(p, args.out / file_of(p)) for p in rows]
    stale = [j for j in jobs if pipeline.is_stale([j[1], pipeline.hd_name(j[1])], inputs)]
    if stale:
        pipeline.tool("rsvg-convert", table)
    pipeline.parallel_map(lambda j: pipeline.render_svg_text(product_svg(j[0]), j[1],
                                                             f"{TABLE} product {j[0]['id']}"),
                          stale, args.jobs)
    if stale:
        print(f"gen_products: {len(stale)} of {len(jobs)} products rendered")


if __name__ == "__main__":
    pipeline.run(main)
