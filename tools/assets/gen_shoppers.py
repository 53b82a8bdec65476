#!/usr/bin/env python3
"""Writes the shoppers' rig: six skeleton files and one animation file per kind, view and name.

  python3 tools/assets/gen_shoppers.py --src <repo root> --out <resource folder> --jobs N

Output (in the engine's skeleton form, engine/skeleton/FORMAT.md):
  images/characters/{boy,girl}_{front,side,back}.json
  images/characters/animations/anim_<kind>_<view>_<name>.json

Every document is checked against the rules the character code relies on before the files of its
view are written; a file is rewritten only when its content changed, through a temporary name.
Files are read at scale 0.25, so file units are four content units (CU). Positions below are in CU.
"""

import json
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import pipeline  # noqa: E402

KINDS = ("boy", "girl")
VIEWS = ("front", "side", "back")
FILE_UNITS = 4  # file units per content unit

# ---- skeleton layout --------------------------------------------------------------------------

# (bone, parent, x, y) in CU relative to the parent, front view.
BONES = (
    ("root", None, 0, 0),
    ("hip", "root", 0, -66),
    ("leg_l", "hip", -14, 0),
    ("leg_r", "hip", 14, 0),
    ("foot_l", "leg_l", 0, 58),
    ("foot_r", "leg_r", 0, 58),
    ("torso", "hip", 0, -6),
    ("neck", "torso", 0, -60),
    ("head", "neck", 0, -8),
    ("arm_upper_l", "torso", -34, -54),
    ("arm_upper_r", "torso", 34, -54),
    ("arm_lower_l", "arm_upper_l", 0, 30),
    ("arm_lower_r", "arm_upper_r", 0, 30),
    ("hand_l", "arm_lower_l", 0, 28),
    ("hand_r", "arm_lower_r", 0, 28),
    ("basket", "hand_r", 0, 12),
    ("basket_floor", "root", -52, 0),
    ("trolley", "root", 109, 0),
)
BONE_NAMES = tuple(b[0] for b in BONES)
PARENT = {b[0]: b[1] for b in BONES}
LENGTH = {"leg_l": 58, "leg_r": 58, "torso": 60, "neck": 8,
          "arm_upper_l": 30, "arm_upper_r": 30, "arm_lower_l": 28, "arm_lower_r": 28}
# In profile the legs and shoulders sit closer together (_l is the far side).
SIDE_X = {"leg_l": -6, "leg_r": 6, "arm_upper_l": -8, "arm_upper_r": 8}


def bone_setup(view):
    out = {}
    for name, _parent, x, y in BONES:
        if view == "side" and name in SIDE_X:
            x = SIDE_X[name]
        out[name] = (x, y)
    return out


GOODS_SLOTS = ("basket_fill_01", "basket_floor_fill", "trolley_fill")
CARRY_SLOTS = ("basket_back", "basket_front", "basket_floor_back", "basket_floor_front",
               "trolley_back", "trolley_front")
# (slot, bone, setup attachment) bottom to top.
SLOTS = (
    ("trolley_back", "trolley", None),
    ("trolley_fill", "trolley", None),
    ("trolley_front", "trolley", None),
    ("basket_floor_back", "basket_floor", None),
    ("basket_floor_fill", "basket_floor", None),
    ("basket_floor_front", "basket_floor", None),
    ("hair_back", "head", "hair_back"),
    ("arm_upper_l", "arm_upper_l", "arm_upper_l"),
    ("arm_lower_l", "arm_lower_l", "arm_lower_l"),
    ("hand_l", "hand_l", "hand_l"),
    ("leg_l", "leg_l", "leg_l"),
    ("shoe_l", "foot_l", "shoe_l"),
    ("leg_r", "leg_r", "leg_r"),
    ("shoe_r", "foot_r", "shoe_r"),
    ("pelvis", "hip", "pelvis"),
    ("torso", "torso", "torso"),
    ("neck", "neck", "neck"),
    ("head", "head", "head"),
    ("eyes", "head", "eyes"),
    ("mouth", "head", "mouth_neutral"),
    ("hair_front", "head", "hair_front"),
    ("arm_upper_r", "arm_upper_r", "arm_upper_r"),
    ("arm_lower_r", "arm_lower_r", "arm_lower_r"),
    ("basket_back", "basket", None),
    ("basket_fill_01", "basket", None),
    ("basket_front", "basket", None),
    ("hand_r", "hand_r", "hand_r"),
)
FACE_SLOTS = ("eyes", "mouth", "hair_front")  # empty in the back view


def slots_of(view):
    slots = list(SLOTS)
    if view == "back":
        # Seen from behind the hair covers the head.
        hair = next(s for s in slots if s[0] == "hair_back")
        slots.remove(hair)
        slots.insert(next(i for i, s in enumerate(slots) if s[0] == "head") + 1, hair)
        slots = [(n, b, None if n in FACE_SLOTS else a) for n, b, a in slots]
    return slots


# Region placement per slot: (x, y, width, height) in CU in the bone's space; side overrides.
REGIONS = {
    "arm_upper_l": (0, 15, 18, 34), "arm_upper_r": (0, 15, 18, 34),
    "arm_lower_l": (0, 14, 16, 30), "arm_lower_r": (0, 14, 16, 30),
    "hand_l": (0, 6, 18, 18), "hand_r": (0, 6, 18, 18),
    "leg_l": (0, 29, 20, 58), "leg_r": (0, 29, 20, 58),
    "shoe_l": (0, 0, 30, 16), "shoe_r": (0, 0, 30, 16),
    "pelvis": (0, 0, 56, 26), "torso": (0, -30, 64, 64),
    "neck": (0, 0, 18, 14), "head": (0, -28, 84, 80),
    "eyes": (0, -30, 46, 18), "mouth": (0, -10, 22, 12),
    "hair_front": (0, -54, 90, 44),
    "basket_back": (0, 20, 48, 47), "basket_front": (0, 20, 48, 47),
    "basket_fill_01": (0, 4, 44, 28),
    "basket_floor_back": (0, -24, 48, 47), "basket_floor_front": (0, -24, 48, 47),
    "basket_floor_fill": (0, -40, 44, 28),
    "trolley_back": (0, -55, 100, 110), "trolley_front": (0, -55, 100, 110),
    "trolley_fill": (6, -70, 80, 46),
}
SIDE_REGIONS = {
    "shoe_l": (6, 0, 30, 16), "shoe_r": (6, 0, 30, 16),
    "pelvis": (0, 0, 40, 26), "torso": (0, -30, 44, 64), "head": (0, -28, 80, 80),
    "eyes": (18, -30, 14, 18), "mouth": (24, -10, 12, 12), "hair_front": (-6, -54, 90, 44),
}
HAIR_BACK = {"boy": (0, -30, 96, 96), "girl": (0, -20, 104, 118)}


def region(kind, view, slot, image):
    if slot == "hair_back":
        x, y, w, h = HAIR_BACK[kind]
    elif view == "side" and slot in SIDE_REGIONS:
        x, y, w, h = SIDE_REGIONS[slot]
    else:
        x, y, w, h = REGIONS[slot]
    return {"name": image, "x": fu(x), "y": fu(y), "width": fu(w), "height": fu(h)}


MOUTHS = ("mouth_neutral", "mouth_smile", "mouth_open", "mouth_sad", "mouth_o")
BODY_PARTS = ("head", "hair_front", "hair_back", "neck", "arm_lower_l", "arm_lower_r",
              "hand_l", "hand_r")
TOP_PARTS = ("torso", "arm_upper_l", "arm_upper_r")
BOTTOM_PARTS = ("pelvis", "leg_l", "leg_r", "shoe_l", "shoe_r")


def body_skins(kind):
    return ["c_%02d" % i for i in range(1, 7 if kind == "boy" else 6)]


EYES_SKINS = ["eyes_%02d" % i for i in range(1, 5)]
TOP_SKINS = ["top_%02d" % i for i in range(1, 7)]
BOTTOM_SKINS = ["bottom_%02d" % i for i in range(1, 6)]


def skins_of(kind, view):
    R = lambda slot, image: region(kind, view, slot, image)
    default = {}
    if view != "back":
        default["mouth"] = {m: R("mouth", "%s_%s" % (view, m)) for m in MOUTHS}
    for slot in ("basket_back", "basket_floor_back"):
        default[slot] = {"basket_back": R(slot, "basket_02")}
    for slot in ("basket_front", "basket_floor_front"):
        default[slot] = {"basket_front": R(slot, "basket_01")}
    for slot in ("basket_fill_01", "basket_floor_fill"):
        default[slot] = {"basket_fill_%02d" % i: R(slot, "basket_fill_%02d" % i) for i in range(1, 8)}
    default["trolley_fill"] = {"trolley_fill_%02d" % i: R("trolley_fill", "trolley_fill_%02d" % i)
                               for i in range(1, 8)}
    default["trolley_back"] = {"trolley_back": R("trolley_back", "trolley_%s_a" % view)}
    default["trolley_front"] = {"trolley_front": R("trolley_front", "trolley_%s_b" % view)}
    skins = {"default": default}
    for skin in body_skins(kind):
        parts = [p for p in BODY_PARTS if not (view == "back" and p == "hair_front")]
        skins[skin] = {p: {p: R(p, "%s_%s_%s_%s" % (kind, view, skin, p))} for p in parts}
    for skin in EYES_SKINS:
        skins[skin] = {} if view == "back" else {"eyes": {
            "eyes": R("eyes", "%s_%s_eyes" % (view, skin)),
            "eyes_closed": R("eyes", "%s_%s_eyes_closed" % (view, skin))}}
    for skin in TOP_SKINS:
        skins[skin] = {p: {p: R(p, "%s_%s_%s" % (view, skin, p))} for p in TOP_PARTS}
    for skin in BOTTOM_SKINS:
        skins[skin] = {p: {p: R(p, "%s_%s_%s" % (view, skin, p))} for p in BOTTOM_PARTS}
    return skins


VOICE_PREFIX = {"boy": "b", "girl": "g"}


def voice_names(kind):
    k = VOICE_PREFIX[kind]
    names = [k + "_no"] + ["%s_yes_%02d" % (k, i) for i in range(1, 5)]
    names += ["%s_hello_%02d" % (k, i) for i in (1, 2)]
    names += ["%s_random_%02d" % (k, i) for i in (1, 2, 3)]
    names += ["%s_%s_%s_%02d" % (k, c, w, i) for c in "bt" for w in ("winning", "losing")
              for i in (1, 2)]
    return sorted(names)


def skeleton_doc(kind, view):
    setup = bone_setup(view)
    bones = []
    for name, parent, _x, _y in BONES:
        b = {"name": name}
        if parent:
            b["parent"] = parent
        x, y = setup[name]
        if x or y:
            b["x"], b["y"] = fu(x), fu(y)
        if name in LENGTH:
            b["length"] = fu(LENGTH[name])
        bones.append(b)
    slots = []
    for name, bone, att in slots_of(view):
        s = {"name": name, "bone": bone}
        if att:
            s["attachment"] = att
        slots.append(s)
    return {
        "bones": bones,
        "slots": slots,
        "skins": skins_of(kind, view),
        "events": {e: {"int": 0, "float": 0, "string": ""} for e in voice_names(kind)},
        "animations": {},
    }


# ---- numbers ----------------------------------------------------------------------------------


def num(v, places):
    v = round(float(v), places)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def fu(cu):
    """Content units to file units."""
    return num(cu * FILE_UNITS, 2)


# ---- kinematics (CU, degrees clockwise, y down) -----------------------------------------------


def rotate_vec(deg, x, y):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return c * x - s * y, s * x + c * y


def world(view, pose):
    """World (angle, x, y) of every bone for a pose {bone: (angle, dx, dy)}."""
    setup = bone_setup(view)
    out = {}
    for name, parent, _x, _y in BONES:
        a, dx, dy = pose.get(name, (0, 0, 0))
        lx, ly = setup[name][0] + dx, setup[name][1] + dy
        if parent is None:
            out[name] = (a, lx, ly)
        else:
            pa, px, py = out[parent]
            wx, wy = rotate_vec(pa, lx, ly)
            out[name] = (pa + a, px + wx, py + wy)
    return out


def heading(vx, vy):
    """The rotation that turns a bone's rest direction (down) towards (vx, vy)."""
    return math.degrees(math.atan2(-vx, vy))


def wrap(deg):
    deg = math.fmod(deg, 360)
    if deg > 180:
        deg -= 360
    if deg <= -180:
        deg += 360
    return deg


def arm_ik(view, pose, side, target, bend):
    """Local rotations of the upper and lower arm that put the wrist on target (clamped to the
    arm's reach). bend +1 or -1 picks the elbow's side."""
    w = world(view, pose)
    upper, lower = "arm_upper_" + side, "arm_lower_" + side
    parent_angle, sx, sy = w["torso"][0], w[upper][1], w[upper][2]
    l1, l2 = LENGTH[upper], LENGTH[lower]
    vx, vy = target[0] - sx, target[1] - sy
    d = max(abs(l1 - l2) + 0.5, min(l1 + l2 - 0.01, math.hypot(vx, vy)))
    alpha = math.degrees(math.acos(max(-1.0, min(1.0, (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)))))
    w1 = heading(vx, vy) + bend * alpha
    ex, ey = rotate_vec(w1, 0, l1)
    w2 = heading(target[0] - (sx + ex), target[1] - (sy + ey))
    return {upper: wrap(w1 - parent_angle), lower: wrap(w2 - w1)}


# ---- animation building -----------------------------------------------------------------------


def R(a):
    return {"r": a}


def T(x=0, y=0):
    return {"x": x, "y": y}


def RT(a, x=0, y=0):
    return {"r": a, "x": x, "y": y}


# Where the hands hold things, in CU of the view.
HANDLE = {"front": (64, -104), "back": (64, -104), "side": (60, -100)}
RECEIPT = (8, -112)


def carry_of(name, view):
    if name.startswith("b_"):
        return "basket"
    if name.startswith("i_") and view != "side":
        return "floor"
    if name.startswith("t_"):
        return "trolley"
    return "none"


CARRY_ATTACHMENT = {"basket_back": "basket_back", "basket_front": "basket_front",
                    "basket_floor_back": "basket_back", "basket_floor_front": "basket_front",
                    "trolley_back": "trolley_back", "trolley_front": "trolley_front"}
CARRY_SHOWS = {"basket": ("basket_back", "basket_front"),
               "floor": ("basket_floor_back", "basket_floor_front"),
               "trolley": ("trolley_back", "trolley_front")}


def carry_slots(carry):
    """What each carry slot shows for a carry kind (None: empty)."""
    shown = CARRY_SHOWS.get(carry, ())
    return {slot: CARRY_ATTACHMENT[slot] if slot in shown else None for slot in CARRY_SLOTS}


def base_pose(view, carry):
    """The pose a carry kind rests in: the pose its idles start from and its gestures end on."""
    pose = {}
    if carry == "basket":
        pose["arm_upper_r"] = (-4 if view == "side" else -8, 0, 0)
        pose["arm_lower_r"] = (4 if view == "side" else 6, 0, 0)
    elif carry == "trolley":
        if view == "side":
            pose["torso"] = (6, 0, 0)
        for side in ("r", "l") if view == "side" else ("r",):
            for bone, a in arm_ik(view, pose, side, HANDLE[view], 1).items():
                pose[bone] = (a, 0, 0)
    return pose


class Anim:
    def __init__(self, kind, view, name, length, loop, follow_idle=False):
        self.kind, self.view, self.name = kind, view, name
        self.length, self.loop, self.follow_idle = length, loop, follow_idle
        self.carry = carry_of(name, view)
        self.base = base_pose(view, self.carry)
        self.rot = {b: {} for b in BONE_NAMES}
        self.tr = {b: {} for b in BONE_NAMES}
        self.att = {}
        self.events = []
        self.grips = []  # (side, target, bend, follow_trolley)
        self.face = view != "back"
        if self.face:
            self.key_slot("eyes", 0, "eyes")
            self.key_slot("mouth", 0, "mouth_neutral")

    def base_of(self, bone):
        return self.base.get(bone, (0, 0, 0))

    def at(self, t, **pose):
        """Keys bones at time t: at(t, head=RT(5, 0, 2), hip=T(0, -2))."""
        for bone, ch in pose.items():
            b = self.base_of(bone)
            if "r" in ch:
                self.rot[bone][t] = b[0] + ch["r"]
            if "x" in ch or "y" in ch:
                self.tr[bone][t] = (b[1] + ch.get("x", 0), b[2] + ch.get("y", 0))
        return self

    def rest(self, t, *bones):
        """Keys the named bones (every bone when none is named) back to the carry's rest pose."""
        for bone in bones or BONE_NAMES:
            b = self.base_of(bone)
            self.rot[bone][t] = b[0]
            self.tr[bone][t] = (b[1], b[2])
        return self

    def hold(self, t0, t1, **pose):
        """The same pose at both times."""
        self.at(t0, **pose)
        self.at(t1, **pose)
        return self

    def key_slot(self, slot, t, name):
        self.att.setdefault(slot, {})[t] = name

    def mouth(self, t, shape):
        if self.face:
            self.key_slot("mouth", t, "mouth_" + shape)

    def blink(self, t):
        if self.face:
            self.key_slot("eyes", t, "eyes_closed")
            self.key_slot("eyes", round(t + 0.1, 3), "eyes")

    def event(self, suffix, t=0.2):
        self.events.append((t, VOICE_PREFIX[self.kind] + "_" + suffix))

    def grip(self, side, target, bend, follow_trolley=False):
        """Keeps a hand on a point for the whole animation, following the body's keys."""
        self.grips.append((side, target, bend, follow_trolley))

    def reach(self, t, side, target, bend):
        """One key of an arm reaching for a point, from the body's pose at that time."""
        for bone, a in arm_ik(self.view, self.pose_at(t), side, target, bend).items():
            self.rot[bone][t] = a

    def sample(self, keys, t, default):
        if not keys:
            return default
        times = sorted(keys)
        if t <= times[0]:
            return keys[times[0]]
        for a, b in zip(times, times[1:]):
            if a <= t <= b:
                u = (t - a) / (b - a) if b > a else 0
                va, vb = keys[a], keys[b]
                if isinstance(va, tuple):
                    return tuple(x + (y - x) * u for x, y in zip(va, vb))
                return va + (vb - va) * u
        return keys[times[-1]]

    def pose_at(self, t):
        pose = {}
        for bone in BONE_NAMES:
            b = self.base_of(bone)
            a = self.sample(self.rot[bone], t, b[0])
            x, y = self.sample(self.tr[bone], t, (b[1], b[2]))
            pose[bone] = (a, x, y)
        return pose

    def finish(self):
        """Rest keys at 0, closing keys at the end, grips; then the document."""
        L = self.length
        if self.follow_idle and not any(L in self.rot[b] or L in self.tr[b] for b in BONE_NAMES):
            self.rest(L)
        for bone in BONE_NAMES:
            b = self.base_of(bone)
            self.rot[bone].setdefault(0, b[0])
            self.tr[bone].setdefault(0, (b[1], b[2]))
            for keys in (self.rot[bone], self.tr[bone]):
                last = keys[max(keys)]
                keys.setdefault(L, keys[0] if self.loop else last)
        for side, target, bend, follow in self.grips:
            body = ("root", "hip", "torso") + (("trolley",) if follow else ())
            times = sorted({t for bone in body for keys in (self.rot[bone], self.tr[bone])
                            for t in keys} | {0, L})
            for t in times:
                pose = self.pose_at(t)
                tx, ty = target
                if follow:
                    tx, ty = tx + pose["trolley"][1], ty + pose["trolley"][2]
                for bone, a in arm_ik(self.view, pose, side, (tx, ty), bend).items():
                    self.rot[bone][t] = a
        for slot, att in carry_slots(self.carry).items():
            self.key_slot(slot, 0, att)
        if self.loop:
            for keys in self.att.values():
                first = keys[min(keys)]
                if keys[max(keys)] != first:
                    keys[L] = first
        return self.doc()

    def doc(self):
        bones = {}
        for bone in BONE_NAMES:
            bones[bone] = {
                "rotate": [{"time": num(t, 3), "angle": num(a, 2)}
                           for t, a in sorted(self.rot[bone].items())],
                "translate": [{"time": num(t, 3), "x": fu(x), "y": fu(y)}
                              for t, (x, y) in sorted(self.tr[bone].items())],
            }
        slots = {s: {"attachment": [{"time": num(t, 3), "name": n} for t, n in sorted(k.items())]}
                 for s, k in self.att.items()}
        out = {"bones": bones, "slots": slots}
        if self.events:
            out["events"] = [{"time": num(t, 3), "name": n} for t, n in sorted(self.events)]
        return out


# ---- motions ----------------------------------------------------------------------------------


def breathe(a, depth=1.0):
    L = a.length
    a.at(L / 2, torso=T(0, -depth), neck=T(0, depth * 0.3))
    a.at(0, torso=T(), neck=T())


def sway(a, amp):
    L = a.length
    a.at(L * 0.25, torso=R(amp), head=R(-amp / 2))
    a.at(L * 0.75, torso=R(-amp), head=R(amp / 2))
    a.at(0, torso=R(0), head=R(0))


def nods(a, t0, t1, n, depth=3):
    step = (t1 - t0) / (2 * n)
    for i in range(n):
        a.at(round(t0 + (2 * i + 1) * step, 3), head=RT(2, 0, depth))
        a.at(round(t0 + (2 * i + 2) * step, 3), head=RT(0, 0, 0))
    a.at(t0, head=RT(0, 0, 0))


def shake(a, t0, t1, n, amp=3):
    step = (t1 - t0) / (2 * n)
    for i in range(2 * n):
        s = 1 if i % 2 == 0 else -1
        a.at(round(t0 + (i + 0.5) * step, 3), head=RT(2 * amp * s, amp * s, 0))
    a.at(t0, head=RT(0)).at(t1, head=RT(0))


def hop(a, t, height=6, width=0.3):
    a.at(round(t - width / 2, 3), hip=T(0, 1.5))
    a.at(t, hip=T(0, -height), leg_l=R(8), leg_r=R(-8))
    a.at(round(t + width / 2, 3), hip=T(0, 1), leg_l=R(0), leg_r=R(0))
    a.at(round(t + width, 3), hip=T(0, 0))


def tap_foot(a, t0, t1, n, side="r"):
    step = (t1 - t0) / (2 * n)
    foot = "foot_" + side
    for i in range(n):
        a.at(round(t0 + (2 * i + 1) * step, 3), **{foot: R(-14 if side == "r" else 14)})
        a.at(round(t0 + (2 * i + 2) * step, 3), **{foot: R(0)})
    a.at(t0, **{foot: R(0)})


def look(a, t, dx, up=0):
    a.at(t, head=RT(dx * 1.5, dx, -up))


def raise_arm(a, t0, t1, side, up=160, elbow=20):
    """A free arm straight up (the fist of a cheer, a reach to a shelf)."""
    s = 1 if side == "l" else -1
    a.hold(t0, t1, **{"arm_upper_" + side: R(s * up), "arm_lower_" + side: R(s * elbow)})


def wave(a, t0, t1, n, amp=22):
    a.hold(round(t0 - 0.15, 3), t1, arm_upper_r=R(-150))
    step = (t1 - t0) / (2 * n)
    for i in range(2 * n + 1):
        s = -1 if i % 2 else 1
        a.at(round(t0 + i * step, 3), arm_lower_r=R(0 if i in (0, 2 * n) else s * amp))


def cross_arms(a):
    a.grip("r", (-16, -104), -1)
    a.grip("l", (16, -100), 1)


def hands_on_hips(a):
    a.grip("r", (30, -78), 1)
    a.grip("l", (-30, -78), -1)


def hold_handle(a):
    bend = 1
    a.grip("r", HANDLE[a.view], bend, follow_trolley=True)
    if a.view == "side":
        a.grip("l", HANDLE[a.view], bend, follow_trolley=True)


def carry_hands(a):
    """Hands that hold something keep holding it."""
    if a.carry == "trolley":
        hold_handle(a)


# Each builder takes (anim, variant number) and keys the motion; lengths stand in the tables below.

def m_idle(a, n):
    carry_hands(a)
    breathe(a)
    if n % 2:
        sway(a, 1.5)
    else:
        look(a, a.length * 0.35, 2)
        look(a, a.length * 0.7, -2)
        look(a, 0, 0)
    a.blink(round(a.length * (0.4 if n % 2 else 0.2), 2))
    if a.length > 2.6:
        a.blink(round(a.length * 0.8, 2))


def m_idle_happy(a, n):
    carry_hands(a)
    a.mouth(0, "smile")
    bounces = 2 if n == 1 else 3
    step = a.length / bounces
    for i in range(bounces):
        a.at(round(i * step + step / 2, 3), hip=T(0, -3), head=R(2 if i % 2 else -2))
        a.at(round((i + 1) * step, 3), hip=T(0, 0), head=R(0))
    a.at(0, hip=T(), head=R(0))
    a.blink(round(step * 0.9, 2))


def m_idle_sad(a, n):
    carry_hands(a)
    a.mouth(0, "sad")
    L = a.length
    down = dict(head=RT(4 if n == 1 else -4, 0, 4), arm_upper_l=T(0, 2), arm_upper_r=T(0, 2))
    a.hold(0, L, **down)
    a.at(L / 2, torso=T(0, -0.6), head=RT(5 if n == 1 else -5, 0, 5))
    a.at(0, torso=T())
    a.blink(round(L * 0.3, 2))
    a.blink(round(L * 0.75, 2))


def m_idle_impatient(a, n):
    (cross_arms if n == 1 else hands_on_hips)(a)
    L = a.length
    tap_foot(a, 0.2, 1.0, 2)
    look(a, round(L * 0.5, 2), -3)
    look(a, round(L * 0.8, 2), 3)
    look(a, 0, 0)
    a.blink(round(L * 0.65, 2))


def m_random(a, n):
    a.event("random_%02d" % n)
    L = a.length
    if n == 1:  # look around
        look(a, 0.5, -4)
        look(a, 0.9, -4)
        look(a, 1.4, 4)
        a.at(1.8, head=RT(0))
        a.mouth(0.5, "o")
        a.mouth(1.6, "neutral")
    elif n == 2:  # scratch the head
        for t in (0.4, 1.8):
            a.reach(t, "r", (28, -178), -1)
        for i, t in enumerate((0.6, 0.8, 1.0, 1.2, 1.4, 1.6)):
            a.reach(t, "r", (28 + (3 if i % 2 else -3), -178), -1)
        a.hold(0.4, 1.8, head=R(5))
        a.blink(1.0)
    else:  # stretch
        a.hold(0.7, 1.5, arm_upper_l=R(165), arm_upper_r=R(-165), arm_lower_l=R(10),
               arm_lower_r=R(-10), torso=T(0, -3), hip=T(0, -2))
        a.mouth(0.5, "o")
        a.mouth(1.6, "neutral")
    a.rest(L - 0.2 if n != 2 else L)


def m_b_random_nor(a, n):
    a.hold(0.5, 1.4, head=RT(10, 3, 3), arm_upper_r=R(-20), arm_lower_r=R(-40))
    a.mouth(0.8, "smile")
    a.mouth(1.6, "neutral")
    a.rest(a.length)


def m_t_random_nor(a, n):
    hold_handle(a)
    L = a.length
    if n == 1:  # lean on the trolley
        a.hold(0.5, L - 0.5, torso=R(5), head=R(3))
    elif n == 2:  # read the list
        for t in (0.5, L - 0.5):
            a.reach(t, "l", (-8, -112), 1)
        a.hold(0.5, L - 0.5, head=RT(-3, 0, 3))
        a.blink(1.2)
    elif n == 3:  # look up at a sign
        a.hold(0.5, L - 0.5, head=RT(-6, -2, -3))
        a.mouth(0.6, "o")
        a.mouth(L - 0.6, "neutral")
    elif n == 4:  # shift the weight
        a.hold(0.5, 1.0, hip=RT(2, 4, 0))
        a.hold(1.4, 1.9, hip=RT(-2, -4, 0))
    elif n == 5:  # look left and right
        look(a, 0.5, -4)
        look(a, 1.1, 4)
    elif n == 6:  # scratch the head with the free hand
        for t in (0.5, L - 0.5):
            a.reach(t, "l", (-28, -178), 1)
        a.hold(0.5, L - 0.5, head=R(-5))
    else:  # a happy look into the trolley
        a.hold(0.5, L - 0.5, head=RT(8, 4, 2))
        a.mouth(0.6, "smile")
        a.mouth(L - 0.6, "neutral")
    a.rest(L, "head", "hip", "torso", "arm_upper_l", "arm_lower_l")


def m_i_random(a, n):
    L = a.length
    if n == 1:  # look at the wrist
        for t in (0.4, 1.6):
            a.reach(t, "l", (-6, -112), 1)
        a.hold(0.4, 1.6, head=RT(-6, -2, 2))
    elif n == 2:  # sigh with the shoulders
        a.at(0.5, arm_upper_l=T(0, -4), arm_upper_r=T(0, -4), torso=T(0, -2))
        a.at(1.1, arm_upper_l=T(0, 3), arm_upper_r=T(0, 3), torso=T(0, 1), head=RT(0, 0, 3))
        a.mouth(0.4, "o")
        a.mouth(1.0, "sad")
    elif n == 3:  # tap the foot, hands on the hips
        for t in (0.3, L - 0.3):
            a.reach(t, "r", (30, -78), 1)
            a.reach(t, "l", (-30, -78), -1)
        tap_foot(a, 0.3, L - 0.3, 4)
    elif n == 4:  # "come on"
        for t0 in (0.3, 0.9):
            a.at(t0, arm_upper_l=R(70), arm_upper_r=R(-70), arm_lower_l=R(30), arm_lower_r=R(-30))
            a.at(round(t0 + 0.3, 3), arm_upper_l=R(50), arm_upper_r=R(-50), arm_lower_l=R(60),
                 arm_lower_r=R(-60))
        a.mouth(0.3, "open")
        a.mouth(1.4, "neutral")
    else:  # arms crossed, looking about
        for t in (0.4, L - 0.4):
            a.reach(t, "r", (-16, -104), -1)
            a.reach(t, "l", (16, -100), 1)
        look(a, 0.8, -3)
        look(a, 1.5, 3)
        a.at(L - 0.4, head=RT(0))
    a.rest(L)


def m_t_random_imp(a, n):
    hold_handle(a)
    L = a.length
    if n == 1:  # rattle the trolley
        for i in range(6):
            a.at(round(0.3 + i * 0.15, 3), trolley=T(2 if i % 2 == 0 else -2, 0))
        a.at(1.25, trolley=T())
        a.mouth(0.3, "sad")
    elif n == 2:  # drum the fingers
        for i in range(8):
            a.at(round(0.3 + i * 0.12, 3), hand_r=R(12 if i % 2 == 0 else -4))
        a.at(1.35, hand_r=R(0))
    elif n == 3:
        tap_foot(a, 0.3, L - 0.3, 4)
    else:  # a sigh
        a.at(0.5, arm_upper_l=T(0, -4), torso=T(0, -2), head=RT(0, 0, -1))
        a.at(1.1, arm_upper_l=T(0, 3), torso=T(0, 1), head=RT(3, 0, 3))
        a.mouth(0.4, "o")
        a.mouth(1.0, "sad")
    a.rest(L)


YES_LENGTH = {1: 0.8, 2: 1.0, 3: 1.2, 4: 1.0}


def m_yes(a, n):
    carry_hands(a)
    a.event("yes_%02d" % n)
    L = a.length
    nods(a, 0.1, L - 0.2, 2 if n in (1, 3) else 3)
    a.mouth(0, "smile")
    a.mouth(0.3, "open")
    a.mouth(L - 0.3, "smile")
    if n in (1, 4):
        hop(a, round(L / 2, 2), 5)
    if n == 3:
        raise_arm(a, 0.3, 0.8, "l", 150, -30)
        a.rest(1.05, "arm_upper_l", "arm_lower_l")
    a.rest(L)


def m_no(a, n):
    a.event("no")
    shake(a, 0.15, 0.85, 3)
    a.mouth(0.1, "o")
    a.mouth(0.9, "neutral")
    a.rest(a.length)


def m_hello(a, n):
    a.event("hello_%02d" % n)
    wave(a, 0.3, 1.1, 3, 22 if n == 1 else 30)
    a.mouth(0.2, "smile")
    if n == 2:
        a.hold(0.3, 1.1, head=R(6))
    a.rest(1.4)
    a.rest(a.length)


def m_winning(a, n):
    carry_hands(a)
    a.event("%s_winning_%02d" % (a.name[0], n))
    L = a.length
    hop(a, 0.5, 16, 0.5)
    if n == 2:
        hop(a, 1.2, 8, 0.4)
    raise_arm(a, 0.35, L - 0.4, "l", 160, 15)
    if a.carry == "basket" and n == 2:
        a.hold(0.4, L - 0.4, arm_upper_r=R(-30), arm_lower_r=R(-20))
    a.mouth(0.25, "open")
    a.mouth(L - 0.3, "smile")
    a.rest(L)


def m_losing(a, n):
    carry_hands(a)
    a.event("%s_losing_%02d" % (a.name[0], n))
    L = a.length
    a.mouth(0.2, "sad")
    down = dict(arm_upper_l=T(0, 3), arm_upper_r=T(0, 3), torso=T(0, 2), head=RT(5, 0, 5))
    a.at(0.6, **down)
    if n == 2:
        a.at(0.9, head=RT(-5, 0, 5))
        a.at(1.2, head=RT(5, 0, 5))
    a.at(L, **down)  # the shopper holds the pose
    a.blink(round(L - 0.4, 2))


def m_bill_start(a, n):
    a.reach(0.35, "r", (14, -84), -1)
    a.reach(0.5, "r", (14, -84), -1)
    a.reach(0.8, "r", RECEIPT, -1)
    a.at(0.8, head=RT(0, 0, 2))


def m_bill_idle(a, n):
    a.grip("r", RECEIPT, -1)
    if n == 2:
        a.grip("l", (RECEIPT[0] - 14, RECEIPT[1] + 2), 1)
    L = a.length
    a.at(0, head=RT(0, 0, 2))
    a.at(L / 2, head=RT(-2 if n == 1 else 2, 0, 3))
    a.blink(1.4 if n == 1 else 0.5)
    if n == 2:
        a.blink(1.5)


def m_bill_end(a, n):
    a.reach(0, "r", RECEIPT, -1)
    a.at(0, head=RT(0, 0, 2))
    a.rest(a.length)


def m_bill_pay(a, n):
    for t in (0.4, 0.6):
        a.reach(t, "r", (10, -96), -1)
        a.reach(t, "l", (-10, -96), 1)
    a.at(0.5, torso=R(0), head=RT(0, 0, 2))
    a.mouth(0.3, "smile")
    a.rest(a.length)


def m_back_random(a, n):
    carry_hands(a)
    L = a.length
    what = a.name.split("_")[0], n
    if what in (("b", 1), ("t", 1)):  # look up at the shelves
        a.hold(0.4, L - 0.4, head=T(0, -4), neck=T(0, -1))
    elif what in (("b", 2), ("t", 2)):  # reach up with the free arm
        raise_arm(a, 0.6, 1.4, "l", 165, 10)
        a.hold(0.6, 1.4, hip=T(0, -2), torso=R(-3))
    elif what in (("b", 3), ("t", 3)):  # turn the head
        look(a, 0.5, -4)
        look(a, 1.3, 4)
        a.at(L - 0.3, head=RT(0))
    elif what == ("b", 4):  # lift the basket
        a.hold(0.5, 1.2, arm_upper_r=R(-28), arm_lower_r=R(-30))
    elif what == ("i", 1):  # arms crossed
        for t in (0.4, L - 0.4):
            a.reach(t, "r", (-16, -104), -1)
            a.reach(t, "l", (16, -100), 1)
    else:  # foot tap, hands on the hips
        for t in (0.3, L - 0.3):
            a.reach(t, "r", (30, -78), 1)
            a.reach(t, "l", (-30, -78), -1)
        tap_foot(a, 0.3, L - 0.3, 4)
    a.rest(L)


def m_back_idle(a, n):
    if a.carry == "floor":
        hands_on_hips(a)
    carry_hands(a)
    breathe(a)
    sway(a, 1.2)


def m_side_idle(a, n):
    carry_hands(a)
    breathe(a)
    L = a.length
    a.at(L * 0.5, head=R(2 if n != 2 else -2))
    a.at(0, head=R(0))
    a.blink(round(L * 0.45, 2))


def m_side_random(a, n):
    carry_hands(a)
    L = a.length
    if n == 1:  # look back over the shoulder
        a.hold(0.5, 1.4, head=RT(-12, -3, 0), torso=R(-3))
        a.blink(0.9)
    elif n == 2 and a.carry == "basket":  # lift the basket to look in
        a.hold(0.5, 1.2, arm_upper_r=R(-30), arm_lower_r=R(-60), head=RT(6, 1, 2))
        a.mouth(0.6, "smile")
        a.mouth(1.3, "neutral")
    elif n == 2:  # lean into the trolley
        a.hold(0.5, 1.3, torso=R(14), trolley=T(4, 0))
    elif a.carry == "basket":  # swing the basket
        a.at(0.5, basket=R(14)).at(0.9, basket=R(-12)).at(1.3, basket=R(8)).at(1.6, basket=R(0))
        a.hold(0.5, 1.3, head=R(4))
    else:  # push the trolley a little and pull it back
        a.at(0.6, trolley=T(8, 0), torso=R(4)).at(1.2, trolley=T(0, 0), torso=R(0))
    a.rest(L)


def m_walk(a, n, stride=25, bob=2, period=0.8):
    q = period / 4
    for i, t in enumerate((0, q, 2 * q, 3 * q, 4 * q)):
        s = (1, 0, -1, 0, 1)[i]
        a.at(round(t, 3), leg_r=R(-stride * s), leg_l=R(stride * s),
             foot_r=R(stride * s), foot_l=R(-stride * s),
             hip=T(0, bob if s else 0), torso=R(2 if a.carry != "trolley" else 0))
        if a.carry == "none":
            a.at(round(t, 3), arm_upper_r=R(20 * s), arm_upper_l=R(-20 * s),
                 arm_lower_r=R(-10 + 10 * abs(s)), arm_lower_l=R(-10 + 10 * abs(s)))
        elif a.carry == "basket":
            a.at(round(t, 3), arm_upper_r=R(6 * s), arm_upper_l=R(-20 * s), basket=R(-4 * s))
    if a.carry == "trolley":
        hold_handle(a)


def m_run(a, n):
    q = a.length / 4
    for i, t in enumerate((0, q, 2 * q, 3 * q, 4 * q)):
        s = (1, 0, -1, 0, 1)[i]
        a.at(round(t, 3), leg_r=R(-40 * s), leg_l=R(40 * s), foot_r=R(30 * s), foot_l=R(-30 * s),
             hip=T(0, 3 if s else -1), torso=R(10), head=R(-4),
             arm_upper_r=R(35 * s), arm_upper_l=R(-35 * s),
             arm_lower_r=R(-70), arm_lower_l=R(-70))


def m_stop(a, n):
    a.at(0, torso=R(10), arm_lower_r=R(-70), arm_lower_l=R(-70))
    a.at(0.25, leg_r=R(-35), leg_l=R(18), foot_r=R(20), foot_l=R(-10), hip=T(0, 5), torso=R(-14),
         head=R(-6), arm_upper_r=R(-120), arm_upper_l=R(-100), arm_lower_r=R(-20),
         arm_lower_l=R(-20))
    a.at(0.8, leg_r=R(-30), leg_l=R(15), foot_r=R(18), foot_l=R(-8), hip=T(0, 4), torso=R(-12),
         head=R(-5), arm_upper_r=R(-165), arm_upper_l=R(-160), arm_lower_r=R(-10),
         arm_lower_l=R(-10))
    a.mouth(0.1, "o")
    a.blink(0.5)


# ---- the animation table ----------------------------------------------------------------------
# (view, name, length s, loop, followed by "idle", builder, variant)


def animation_table():
    rows = []
    add = lambda view, name, length, loop, idle, fn, n=1: rows.append(
        (view, name, length, loop, idle, fn, n))
    # front, no carry and the moods of each carry
    add("front", "idle_01", 2.4, True, False, m_idle, 1)
    add("front", "idle_02", 3.0, True, False, m_idle, 2)
    for n, length in ((1, 2.4), (2, 3.0)):
        add("front", "b_idle_normal_%02d" % n, length, True, False, m_idle, n)
        add("front", "t_idle_%02d" % n, length, True, False, m_idle, n)
    for n, length in ((1, 1.2), (2, 1.8)):
        add("front", "b_idle_happy_%02d" % n, length, True, False, m_idle_happy, n)
        add("front", "t_idle_happy_%02d" % n, length, True, False, m_idle_happy, n)
    for n, length in ((1, 3.0), (2, 2.6)):
        add("front", "b_idle_sad_%02d" % n, length, True, False, m_idle_sad, n)
        add("front", "t_idle_sad_%02d" % n, length, True, False, m_idle_sad, n)
    add("front", "i_idle_01", 2.6, True, False, m_idle_impatient, 1)
    add("front", "i_idle_02", 2.4, True, False, m_idle_impatient, 2)
    for n, length in ((1, 2.0), (2, 2.4), (3, 2.6)):
        add("front", "random_%02d" % n, length, False, True, m_random, n)
    add("front", "b_random_nor_01", 2.0, False, True, m_b_random_nor)
    for n in range(1, 8):
        add("front", "t_random_nor_%02d" % n, (2.0, 2.4, 2.2, 2.4, 1.8, 2.4, 2.0)[n - 1],
            False, True, m_t_random_nor, n)
    for n in range(1, 6):
        add("front", "i_random_%02d" % n, (2.0, 1.8, 2.0, 1.8, 2.4)[n - 1], False, True,
            m_i_random, n)
    for n in range(1, 5):
        add("front", "t_random_imp_%02d" % n, (1.6, 1.6, 2.0, 1.8)[n - 1], False, True,
            m_t_random_imp, n)
    for prefix in ("", "b_", "t_", "i_"):
        for n in range(1, 5):
            add("front", "%syes_%02d" % (prefix, n), YES_LENGTH[n], False, True, m_yes, n)
    add("front", "no", 1.0, False, True, m_no)
    add("front", "hello_01", 1.5, False, True, m_hello, 1)
    add("front", "hello_02", 1.5, False, True, m_hello, 2)
    for c in "bt":
        add("front", "%s_winning_01" % c, 1.6, False, False, m_winning, 1)
        add("front", "%s_winning_02" % c, 1.9, False, False, m_winning, 2)
        add("front", "%s_losing_01" % c, 1.6, False, False, m_losing, 1)
        add("front", "%s_losing_02" % c, 1.9, False, False, m_losing, 2)
    add("front", "bill_start", 0.8, False, False, m_bill_start)
    add("front", "bill_idle_01", 2.0, True, False, m_bill_idle, 1)
    add("front", "bill_idle_02", 2.0, True, False, m_bill_idle, 2)
    add("front", "bill_end", 0.6, False, False, m_bill_end)
    add("front", "bill_pay", 1.0, False, True, m_bill_pay)
    # back
    for c in ("b", "t", "i"):
        add("back", c + "_idle", 2.6, True, False, m_back_idle)
    for n in range(1, 5):
        add("back", "b_random_%02d" % n, (2.0, 2.0, 1.8, 1.8)[n - 1], False, True, m_back_random, n)
    for n in range(1, 4):
        add("back", "t_random_%02d" % n, (2.0, 2.0, 1.8)[n - 1], False, True, m_back_random, n)
    for n in range(1, 3):
        add("back", "i_random_%02d" % n, (2.2, 2.0)[n - 1], False, True, m_back_random, n)
    # side
    add("side", "idle", 2.4, True, False, m_side_idle, 1)
    for c in "bt":
        add("side", c + "_idle_01", 2.4, True, False, m_side_idle, 1)
        add("side", c + "_idle_02", 3.0, True, False, m_side_idle, 2)
    for c in "bt":
        for n in range(1, 4):
            add("side", "%s_random_%02d" % (c, n), (2.0, 1.8, 2.0)[n - 1], False, True,
                m_side_random, n)
    for name in ("walk", "b_walk", "t_walk"):
        add("side", name, 0.8, True, False, m_walk)
    add("side", "r_run_01", 0.5, True, False, m_run)
    add("side", "r_stop_start", 0.8, False, False, m_stop)
    return rows


# Expected counts per view (a change of the table shows here first).
COUNTS = {"front": 68, "back": 12, "side": 16}


def expected_events(kind, view, name):
    """The voice events of an animation: only in the front view, where a group of that name
    exists, the carry variants of "yes" saying the plain "yes" line."""
    if view != "front":
        return []
    k = VOICE_PREFIX[kind]
    base = name[2:] if name[:2] in ("b_", "t_", "i_") and "yes_" in name else name
    if base == "no" or (base.startswith(("yes_", "hello_", "random_")) and base[-3] == "_"):
        return [k + "_" + base]
    if name[:2] in ("b_", "t_") and name[2:].startswith(("winning_", "losing_")):
        return [k + "_" + name]
    return []


# ---- checks -----------------------------------------------------------------------------------


def is_safe_name(name):
    return bool(name) and name not in (".", "..") and not any(c in name for c in "/\\\0")


def is_safe_relative_path(rel):
    return bool(rel) and not rel.startswith("/") and all(is_safe_name(p) for p in rel.split("/"))


class RigError(pipeline.Failure):
    """A document that breaks a rule of the rig: the file and what is wrong."""

    def __init__(self, file, detail):
        super().__init__("gen_shoppers", file, detail)


def check_skeleton(kind, view, doc):
    where = SKELETON_PATH % (kind, view)
    bones = [b["name"] for b in doc["bones"]]
    slots = [s["name"] for s in doc["slots"]]
    if len(bones) != 18 or len(slots) != 27:
        raise RigError(where, "%d bones and %d slots, want 18 and 27" % (len(bones), len(slots)))
    for s in doc["slots"]:
        if s["name"] in GOODS_SLOTS + CARRY_SLOTS and "attachment" in s:
            raise RigError(where, "slot %s must have no setup attachment" % (s["name"]))
        att = s.get("attachment")
        if att and not any(att in skin.get(s["name"], {}) for skin in doc["skins"].values()):
            raise RigError(where, "no skin holds the setup attachment %s of slot %s"
                           % (att, s["name"]))
    if (slots.index("hair_back") > slots.index("head")) != (view == "back"):
        raise RigError(where, "hair_back is drawn on the wrong side of head")
    for skin, by_slot in doc["skins"].items():
        for slot, atts in by_slot.items():
            if slot not in slots:
                raise RigError(where, "skin %s names the missing slot %s" % (skin, slot))
            for att, reg in atts.items():
                if not is_safe_name(reg["name"] + ".png"):
                    raise RigError(where, "image name %r is not a safe file name" % (reg["name"]))
    if doc["animations"] != {} or len(doc["events"]) != 18:
        raise RigError(where, "want no animations and 18 events")


def _values(tl_kind, key):
    if tl_kind == "rotate":
        return (key["angle"],)
    if tl_kind == "attachment":
        return (key["name"],)
    return (key["x"], key["y"])


def check_animation(kind, view, name, loop, follow_idle, doc, skeleton):
    where = ANIMATION_PATH % (kind, view, name)
    bones = [b["name"] for b in skeleton["bones"]]
    children = {b["parent"] for b in skeleton["bones"] if "parent" in b}
    skins = skeleton["skins"]
    length = 0.0
    for bone, tls in doc["bones"].items():
        for tl_kind, keys in tls.items():
            length = max(length, keys[-1]["time"])
    for bone in bones:
        tls = doc["bones"].get(bone, {})
        for tl_kind in ("rotate", "translate"):
            if tl_kind not in tls or tls[tl_kind][0]["time"] != 0:
                raise RigError(where, "bone %s is not keyed (%s) at 0" % (bone, tl_kind))
        for key in tls.get("scale", ()):
            if bone in children and key["x"] != key["y"]:
                raise RigError(where, "non-uniform scale on %s, whose children rotate" % (bone))
    for slot in GOODS_SLOTS:
        if slot in doc["slots"]:
            raise RigError(where, "keys the goods slot %s" % (slot))
    carry = carry_slots(carry_of(name, view))
    for slot, want in carry.items():
        keys = doc["slots"].get(slot, {}).get("attachment", [])
        if not keys or keys[0]["time"] != 0 or keys[0]["name"] != want:
            raise RigError(where, "carry slot %s must show %s at 0" % (slot, want))
    for slot, tls in doc["slots"].items():
        for key in tls["attachment"]:
            n = key["name"]
            if n is not None and not any(n in s.get(slot, {}) for s in skins.values()):
                raise RigError(where, "slot %s keys the unknown attachment %s" % (slot, n))
    if view == "back":
        if any(s in doc["slots"] for s in FACE_SLOTS):
            raise RigError(where, "the back view keys a face slot")
    else:
        for slot, first in (("eyes", "eyes"), ("mouth", None)):
            keys = doc["slots"].get(slot, {}).get("attachment", [])
            if not keys or keys[0]["time"] != 0 or (first and keys[0]["name"] != first):
                raise RigError(where, "%s must be keyed at 0" % (slot))
        eyes = doc["slots"]["eyes"]["attachment"]
        for a, b in zip(eyes, eyes[1:] + [None]):
            if a["name"] == "eyes_closed" and (b is None or b["name"] != "eyes"
                                               or not 0.05 <= b["time"] - a["time"] <= 0.2):
                raise RigError(where, "a blink must open again after about 0.1 s")
    if loop:
        timelines = [(t, k) for tls in doc["bones"].values() for t, k in tls.items()]
        timelines += [(t, k) for tls in doc["slots"].values() for t, k in tls.items()]
        for tl_kind, keys in timelines:
            if _values(tl_kind, keys[0]) != _values(tl_kind, keys[-1]):
                raise RigError(where, "a loop must end on its first key")
    if follow_idle:
        base = base_pose(view, carry_of(name, view))
        for bone, tls in doc["bones"].items():
            b = base.get(bone, (0, 0, 0))
            end_r = tls["rotate"][-1]["angle"]
            end_t = tls["translate"][-1]
            if (abs(wrap(end_r - b[0])) > 3 or abs(end_t["x"] - fu(b[1])) > FILE_UNITS
                    or abs(end_t["y"] - fu(b[2])) > FILE_UNITS):
                raise RigError(where, "ends away from the rest pose on %s" % (bone))
    events = doc.get("events", [])
    want = expected_events(kind, view, name)
    if sorted(e["name"] for e in events) != sorted(want):
        raise RigError(where, "events %s, want %s" % ([e["name"] for e in events], want))
    for e in events:
        if not 0.1 <= e["time"] <= 0.3 or "string" in e or e["name"] not in skeleton["events"]:
            raise RigError(where, "event %s must be declared, at 0.1-0.3 s, without a text"
                           % e["name"])
    if length <= 0:
        raise RigError(where, "has no length")


# ---- output -----------------------------------------------------------------------------------


def encode(doc):
    return (json.dumps(doc, sort_keys=True, separators=(",", ":")) + "\n").encode()


def write_if_changed(out_dir, rel, data):
    """Writes a file whole (through a temporary name); True when its content changed. A file
    that already holds the data is only marked as fresh."""
    if not is_safe_relative_path(rel):
        raise RigError(rel, "not a safe resource path")
    path = out_dir / rel
    try:
        if path.read_bytes() == data:
            path.touch()
            return False
    except OSError:
        pass
    pipeline.atomic_write(path, data)
    return True


SKELETON_PATH = "images/characters/%s_%s.json"
ANIMATION_PATH = "images/characters/animations/anim_%s_%s_%s.json"


def build_kind_view(job):
    """Builds, checks and writes one skeleton and its animations; gives (kind, view, animations,
    files written)."""
    out_dir, kind, view = job
    skeleton = skeleton_doc(kind, view)
    check_skeleton(kind, view, skeleton)
    outputs = [(SKELETON_PATH % (kind, view), encode(skeleton))]
    rows = [r for r in animation_table() if r[0] == view]
    for _view, name, length, loop, idle, fn, n in rows:
        a = Anim(kind, view, name, length, loop, idle)
        fn(a, n)
        doc = a.finish()
        check_animation(kind, view, name, loop, idle, doc, skeleton)
        outputs.append((ANIMATION_PATH % (kind, view, name), encode(doc)))
    written = sum(write_if_changed(out_dir, rel, data) for rel, data in outputs)
    return kind, view, len(rows), written


def main(args):
    rows = animation_table()
    for view, want in COUNTS.items():
        got = sorted(r[1] for r in rows if r[0] == view)
        if len(got) != want or len(set(got)) != want:
            raise RigError(__file__, "the %s view lists %d animations, want %d"
                           % (view, len(got), want))
    outputs = [SKELETON_PATH % (kind, view) for kind in KINDS for view in VIEWS]
    outputs += [ANIMATION_PATH % (kind, r[0], r[1]) for kind in KINDS for r in rows]
    skeletons, animations = len(KINDS) * len(VIEWS), len(outputs) - len(KINDS) * len(VIEWS)
    # The generator is the rig's only source: nothing to do while every file is newer than it.
    sources = [Path(__file__).resolve(), Path(pipeline.__file__).resolve()]
    if not pipeline.is_stale([args.out / rel for rel in outputs], sources):
        print("gen_shoppers: %d skeletons and %d animations up to date" % (skeletons, animations))
        return
    jobs = [(args.out, kind, view) for kind in KINDS for view in VIEWS]
    results = pipeline.parallel_map(build_kind_view, jobs, args.jobs)
    written = sum(r[3] for r in results)
    print("gen_shoppers: %d skeletons and %d animations (%d files written)"
          % (skeletons, animations, written))


if __name__ == "__main__":
    pipeline.run(main)
