#!/usr/bin/env python3
"""Makes every sound of the game from the recipe table assets-src/sfx/sounds.json.

- effects: layers of sox synth tones and noise, mixed and shaped, into sfx/<name>.ogg (mono);
- voice lines: espeak-ng through sox (pitch, small room, trimmed) into sfx/animation/<name>.ogg;
- music: notes of a few synthesised instruments, played by sox and laid end to end, into a stereo
  loop sfx/<name>.ogg.

Every file is levelled the same way: the loudest 50 ms reach the table's loudness, or the peak
reaches the peak ceiling, whichever comes first (music sits the table's distance below effects).
Loops are seamless: effects are made a little longer and their tail is cross-faded into their
head; music is played twice through its reverb and the second pass is kept.

The table:
- "levels": the peak ceiling, the effects' loudness and how far below it the music sits (dB);
- "templates": named recipes that effects "use", with default values for their {fields};
- "effects": name -> recipe: "len" (s), "layers", optional "fx" (applied to the mix), "loop"
  (with "xfade", s), "like" (what it should sound like). A layer is "[LEN:] SYNTH [| EFFECTS]":
  the arguments of sox's synth after its length, then sox effects; {field} is a value of the
  recipe, and "A*B" of two numbers becomes their product. A name with {i} and "rows" is a
  family: one sound per row, the row's values over the recipe's, numbered from 1;
- "voices": "speakers" (espeak-ng voice, speed, pitch; sox pitch shift in cents) by the name's
  first part, and "lines": name -> the words;
- "music": name -> tempo, chords, a progression of bars, instruments (a layer text with {f} the
  note's frequency and {d} its length) with gain and pan, and per instrument a "line" of
  "NOTE[+NOTE]:BEATS" ("r" rests) or a "pattern" per bar of chord parts or notes.

Only what is stale is made: a file is remade when it is missing or when its recipe or this script
changed (the keys of what was made are kept in <out>/.gen_sounds.json).

    python3 tools/assets/gen_sounds.py --src <repo root> --out <build>/resources --jobs N
"""

import array
import concurrent.futures
import hashlib
import itertools
import json
import math
import os
import re
import shlex
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import pipeline  # noqa: E402
from pipeline import Failure  # noqa: E402

RATE = 44100
TABLE = Path("assets-src/sfx/sounds.json")
MANIFEST = ".gen_sounds.json"
# The raw sample form of every intermediate file: 32-bit float, native order.
RAW = ["-t", "raw", "-e", "floating-point", "-b", "32", "-r", str(RATE)]
# Recipe fields that are not parameters of the layer texts.
RESERVED = {"like", "use", "rows", "layers", "fx", "loop", "xfade"}


def run(tool, args, target):
    """Runs sox or espeak-ng; a Failure naming the tool, the file and the cause when it fails."""
    try:
        done = subprocess.run([tool] + args, capture_output=True, text=True)
    except FileNotFoundError:
        pipeline.tool(tool, target)  # raises the not-installed failure
        raise
    if done.returncode != 0:
        # The first failure named is the cause (a layer's own sox speaks before the mixer's).
        lines = [l.strip() for l in done.stderr.splitlines() if l.strip()] or ["no message"]
        cause = next((l for l in lines if "FAIL" in l), lines[-1])
        raise Failure(tool, target, f"failed: {cause}")
    return done.stderr


# ---- the table ---------------------------------------------------------------------------------

def expand_effects(table):
    """Name -> resolved recipe for every effect; a name with a {i} field and rows is a family."""
    templates = table.get("templates", {})
    out = {}
    for pattern, recipe in table.get("effects", {}).items():
        rows = recipe.get("rows", [{}])
        for n, row in enumerate(rows, start=1):
            merged = dict(templates[recipe["use"]]) if "use" in recipe else {}
            merged.update({k: v for k, v in recipe.items() if k not in ("rows", "use")})
            merged.update(row)
            i = merged.pop("i", n)
            out[pattern.format(i=i)] = merged
    return out


def note_hz(note):
    m = re.fullmatch(r"([A-G])(#|b)?(-?\d)", note)
    if not m:
        raise ValueError(f"not a note: {note}")
    semis = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}[m.group(1)]
    semis += {"#": 1, "b": -1, None: 0}[m.group(2)] + 12 * (int(m.group(3)) - 4)
    return 440.0 * 2 ** (semis / 12)


def jobs_of(table):
    """Every file to make: (relative path, kind, recipe)."""
    jobs = []
    for name, r in sorted(expand_effects(table).items()):
        jobs.append((f"sfx/{name}.ogg", "effect", r))
    voices = table.get("voices", {})
    for name, text in sorted(voices.get("lines", {}).items()):
        speaker = dict(voices["speakers"][name.split("_")[0]])
        speaker["text"] = text
        jobs.append((f"sfx/animation/{name}.ogg", "voice", speaker))
    for name, r in sorted(table.get("music", {}).items()):
        jobs.append((f"sfx/{name}.ogg", "music", r))
    return jobs


# ---- samples -----------------------------------------------------------------------------------

def read_raw(path):
    a = array.array("f")
    a.frombytes(Path(path).read_bytes())
    return a


def seed_of(*parts):
    return zlib.crc32("/".join(map(str, parts)).encode())


def crossfade_loop(samples, length, fade):
    """The first `length` samples, the `fade` samples after them faded into the head (equal
    power), so that the end runs on into the start without a seam."""
    out = samples[:length]
    for i in range(fade):
        w = (i + 0.5) / fade * math.pi / 2
        out[i] = samples[i] * math.sin(w) + samples[length + i] * math.cos(w)
    return out


# ---- levels ------------------------------------------------------------------------------------

PEAK = re.compile(r"^Pk lev dB\s+(\S+)", re.M)


def peak_db(src, target):
    """The peak of a sound file as sox decodes it."""
    m = PEAK.search(run("sox", src + ["-n", "stats"], target))
    if not m or math.isinf(float(m.group(1))):
        raise Failure("sox", target, "made a silent sound")
    return float(m.group(1))


def level_of(samples, channels):
    """(peak dB, loudest 50 ms RMS dB, in steps of 10 ms) of interleaved samples."""
    frames = len(samples) // channels
    peak = max(max(samples, default=0.0), -min(samples, default=0.0))
    if frames == 0 or peak == 0:
        return -math.inf, -math.inf
    if channels == 1:
        power = (x * x for x in samples)
    else:
        power = ((a * a + b * b) / 2 for a, b in zip(samples[0::2], samples[1::2]))
    energy = [0.0] + list(itertools.accumulate(power))
    win, hop = min(frames, RATE // 20), RATE // 100
    loudest = max(energy[i + win] - energy[i] for i in range(0, frames - win + 1, hop))
    return 20 * math.log10(peak), 10 * math.log10(max(loudest / win, 1e-20))


def encode(raw, channels, out_tmp, target, level, fx=()):
    """Levels raw samples and writes them (after fx) as Ogg Vorbis; a codec overshoot of the
    ceiling is taken back by another pass."""
    peak, loud = level_of(read_raw(raw), channels)
    if math.isinf(peak):
        raise Failure("sox", target, "made a silent sound")
    gain = min(level["peak_db"] - 0.1 - peak, level["loud_db"] - loud)
    src = RAW + ["-c", str(channels), str(raw)]
    for _ in range(3):
        run("sox", ["-R"] + src + ["-C", "5", "-t", "ogg", str(out_tmp)] + list(fx) +
            ["gain", f"{gain:.3f}"], target)
        got = peak_db(["-t", "ogg", str(out_tmp)], target)
        if got <= level["peak_db"] - 0.02:
            return
        gain -= got - level["peak_db"] + 0.1
    raise Failure("sox", target, "cannot keep the peak under the ceiling")


# ---- effects -----------------------------------------------------------------------------------

LAYER = re.compile(r"^\s*(?:([0-9.]+)\s*:)?\s*([^|]*?)\s*(?:\|\s*(.*))?$")
FADE_TYPES = {"q", "h", "t", "l", "p"}
# Effects after which the layer's length is no longer the synthesised one.
RESIZING = {"pad", "trim", "speed", "tempo", "repeat", "reverse"}


def seconds(n):
    # sox keeps the length of a stream for the effects after it only when given in seconds.
    return f"{n / RATE:.6f}"


def pin_fades(fx, n):
    """Fades that end at "0" (the end) end at sample n: sox no longer knows the length of a
    stream it trimmed."""
    fx = list(fx)
    for i, token in enumerate(fx):
        if token in RESIZING:
            break
        if token == "fade":
            j = i + 1 + (i + 1 < len(fx) and fx[i + 1] in FADE_TYPES) + 1
            if j < len(fx) and fx[j] == "0":
                fx[j] = seconds(n)
    return fx


def layer_command(text, length, seed):
    """One layer "[LEN:] SYNTH [| EFFECTS]" as a sox pipe. Noise starts at a point of the noise
    stream chosen by the seed, so that every sound has noise of its own and stays reproducible."""
    m = LAYER.match(text)
    if not m or not m.group(2):
        raise ValueError(f"bad layer: {text}")
    n = round(float(m.group(1) or length) * RATE)
    synth, fx = m.group(2), shlex.split(m.group(3) or "")
    if "noise" in synth:
        skip = seed % RATE
        head = ["synth", seconds(n + skip)] + shlex.split(synth) + ["trim", f"{skip}s"]
        fx = pin_fades(fx, n)
    else:
        head = ["synth", seconds(n)] + shlex.split(synth)
    return "|" + shlex.join(["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-p"] + head + fx)


PRODUCT = re.compile(r"(?<![\w.])(\d+(?:\.\d+)?)\*(\d+(?:\.\d+)?)(?![\w.])")


def fmt(text, params, target):
    """A recipe text with its parameters filled in; "A*B" of two numbers becomes their product
    (an overtone, the second of two delays)."""
    try:
        text = text.format(**params)
    except (KeyError, IndexError, ValueError) as e:
        raise Failure("gen_sounds", target, f"recipe field missing or wrong: {e}")
    return PRODUCT.sub(lambda m: f"{float(m.group(1)) * float(m.group(2)):g}", text)


def make_effect(rel, r, tmp, out_tmp, level):
    params = {k: v for k, v in r.items() if k not in RESERVED}
    length = float(r["len"])
    fade = min(0.5, length / 4) if r.get("loop") else 0
    if r.get("loop"):
        fade = float(r.get("xfade", fade))
        params["len"] = length + fade
    layers = [fmt(t, params, rel) for t in r["layers"]]
    inputs = [layer_command(t, params["len"], seed_of(rel, k)) for k, t in enumerate(layers)]
    # Nothing harsh above 11 kHz, whatever the layers hold.
    fx = shlex.split(fmt(r.get("fx", ""), params, rel)) + ["sinc", "-11000"]
    # Never a click at either end of a sound that does not loop.
    edges = [] if r.get("loop") else ["fade", "q", "0.002", "0", "0.01"]
    raw = tmp / "mix.raw"
    mix = ["-m"] if len(inputs) > 1 else []
    run("sox", ["-R"] + mix + inputs + RAW + ["-c", "1", str(raw)] + fx, rel)
    if r.get("loop"):
        s = read_raw(raw)
        n, x = round(length * RATE), round(fade * RATE)
        if len(s) < n + x:
            raise Failure("sox", rel, f"made {len(s)} samples for a loop of {n} + {x}")
        raw.write_bytes(crossfade_loop(s, n, x).tobytes())
    encode(raw, 1, out_tmp, rel, level, edges)


# ---- voice lines -------------------------------------------------------------------------------

def make_voice(rel, r, tmp, out_tmp, level):
    wav = tmp / "say.wav"
    run("espeak-ng", ["-v", r["voice"], "-s", str(r["speed"]), "-p", str(r["pitch"]),
                      "-w", str(wav), r["text"]], rel)
    raw = tmp / "say.raw"
    trim = ["silence", "1", "0.01", "-45d", "reverse", "silence", "1", "0.01", "-45d", "reverse"]
    run("sox", ["-R", str(wav)] + RAW + ["-c", "1", str(raw)] +
        ["highpass", "120", "pitch", str(r["cents"]), "rate", str(RATE)] + trim +
        ["pad", "0", "0.15", "reverb", "15", "50", "20", "100", "0", "0"] +
        shlex.split(r.get("fx", "")), rel)
    encode(raw, 1, out_tmp, rel, level, ["fade", "q", "0.005", "0", "0.04"])


# ---- music -------------------------------------------------------------------------------------

def parse_line(text):
    """"C5:1 r:0.5 C4+E4+G4:4" -> [(notes, beats)]."""
    out = []
    for token in text.split():
        notes, beats = token.rsplit(":", 1)
        out.append(([] if notes == "r" else notes.split("+"), float(beats)))
    return out


def music_tracks(r):
    """Track name -> [(notes, beats)], the bass and pad from the chords, the rest as written."""
    chords = [r["chords"][c] for c in r["progression"].split()]
    tracks = {}
    for name, t in r["tracks"].items():
        if "line" in t:
            line = parse_line(" ".join(t["line"]))
        else:  # a pattern per bar of chord parts or notes: "root:1 fifth:1", "r:0.5 A4:0.5"
            line = []
            for chord in chords:
                for token in t["pattern"].split():
                    part, beats = token.rsplit(":", 1)
                    notes = [] if part == "r" else chord.get(part, part).split("+")
                    line.append((notes, float(beats)))
        tracks[name] = line
    return tracks


def make_music(rel, r, tmp, out_tmp, level):
    beat = round(60 / r["bpm"] * RATE)  # whole samples, so that the bars never drift
    bar_beats = r["beats_per_bar"]
    bars = len(r["progression"].split())
    length = bars * bar_beats * beat
    cache = {}
    tracks = []
    for name, line in music_tracks(r).items():
        inst = r["instruments"][name]
        total = sum(b for _, b in line)
        if abs(total - bars * bar_beats) > 1e-6:
            raise Failure("gen_sounds", rel, f"track {name} has {total} beats, not "
                                             f"{bars * bar_beats}")
        parts = []
        for notes, beats in line:
            n = round(beats * beat)
            key = (name, tuple(notes), n)
            if key not in cache:
                seg = tmp / f"seg{len(cache)}.raw"
                if notes:
                    layers = [layer_command(fmt(inst["synth"], {"f": f"{note_hz(x):.3f}",
                                                                "d": n / RATE}, rel),
                                            n / RATE, seed_of(rel, name, x, n)) for x in notes]
                    mix = ["-m"] if len(layers) > 1 else []
                    run("sox", ["-R"] + mix + layers + RAW + ["-c", "1", str(seg)] +
                        ["pad", "0", f"{n}s", "trim", "0", f"{n}s",
                         "fade", "q", "0.002", seconds(n), "0.004"], rel)
                else:
                    seg.write_bytes(bytes(4 * n))
                cache[key] = seg.read_bytes()
            parts.append(cache[key])
        raw = tmp / f"track_{name}.raw"
        raw.write_bytes(b"".join(parts) * 2)  # twice: the reverb of the end runs into the start
        tracks.append((raw, inst))
    left = ",".join(f"{k + 1}v{t['gain'] * (1 - t['pan']) / 2:.3f}" for k, (_, t) in
                    enumerate(tracks))
    right = ",".join(f"{k + 1}v{t['gain'] * (1 + t['pan']) / 2:.3f}" for k, (_, t) in
                     enumerate(tracks))
    ins = []
    for raw, _ in tracks:
        ins += RAW + ["-c", "1", str(raw)]
    mixed = tmp / "music.raw"
    run("sox", ["-R", "-M"] + ins + RAW + ["-c", "2", str(mixed), "remix", left, right] +
        shlex.split(r.get("fx", "")) + ["trim", f"{length}s", f"{length}s"], rel)
    encode(mixed, 2, out_tmp, rel, level)


# ---- the run -----------------------------------------------------------------------------------

MAKERS = {"effect": make_effect, "voice": make_voice, "music": make_music}


def produce(out, rel, kind, recipe, level):
    """Makes one sound (in a worker process); the failure as (tool, file, detail), else None."""
    try:
        with tempfile.TemporaryDirectory(prefix="gen_sounds-") as tmp:
            pipeline.produce(out / rel, lambda part: MAKERS[kind](rel, recipe, Path(tmp), part,
                                                                   level))
    except Failure as f:
        return f.tool, str(f.file), f.detail
    except (ValueError, KeyError, TypeError) as e:
        return "gen_sounds", rel, f"found a bad recipe: {e!r}"
    return None


def load_manifest(out):
    try:
        data = json.loads((out / MANIFEST).read_text())
        return data if isinstance(data, dict) else {}
    except (OSError, ValueError):
        return {}


def read_table(path):
    """The table, its jobs and the levels of each kind of sound."""
    try:
        table = json.loads(path.read_text())
        lv = table["levels"]
        effects = {"peak_db": lv["peak_db"], "loud_db": lv["effects_db"]}
        levels = {"effect": effects, "voice": effects,
                  "music": {"peak_db": lv["peak_db"],
                            "loud_db": lv["effects_db"] - lv["music_below_db"]}}
        return jobs_of(table), levels
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise Failure("gen_sounds", path, f"unreadable table: {e!r}")


def main(args):
    if not (args.src / TABLE).exists():  # a source tree without sounds
        print(f"gen_sounds: no {TABLE}, no sounds to make")
        return
    jobs, levels = read_table(args.src / TABLE)
    own = Path(__file__).read_bytes()
    args.out.mkdir(parents=True, exist_ok=True)
    before = load_manifest(args.out)
    # Sounds the table no longer names leave the folder.
    for rel in set(before) - {rel for rel, _, _ in jobs}:
        (args.out / rel).unlink(missing_ok=True)
    now, stale = {}, []
    for rel, kind, recipe in jobs:
        blob = json.dumps([kind, recipe, levels[kind]], sort_keys=True).encode()
        key = hashlib.sha256(own + blob).hexdigest()[:20]
        if before.get(rel) == key and (args.out / rel).is_file():
            now[rel] = key
        else:
            stale.append((rel, kind, recipe, key))
    for tool, kinds in (("sox", {"effect", "voice", "music"}), ("espeak-ng", {"voice"})):
        first = next((rel for rel, kind, _, _ in stale if kind in kinds), None)
        if first:
            pipeline.tool(tool, first)
    # The long music first, so that it runs beside the many short effects. Processes, not
    # threads: levelling and cross-fading are Python's own work.
    stale.sort(key=lambda j: j[1] != "music")
    failure = None
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(produce, args.out, rel, kind, recipe, levels[kind]): (rel, key)
                   for rel, kind, recipe, key in stale}
        for f in concurrent.futures.as_completed(futures):
            if f.cancelled():
                continue
            rel, key = futures[f]
            failed = f.result()
            if failed is None:
                now[rel] = key
            elif failure is None:
                failure = Failure(*failed)
                for other in futures:
                    other.cancel()
    if now != before:
        pipeline.atomic_write(args.out / MANIFEST, json.dumps(now, indent=1, sort_keys=True))
    if failure:
        raise failure
    print(f"gen_sounds: {len(stale)} of {len(jobs)} sounds made")


if __name__ == "__main__":
    pipeline.run(main)
