"""Builds the resource folder the game and the tests read.

1. runs every generator tools/assets/gen_*.py (families of images, sounds, skeletons) with the
   same --src, --out and --jobs;
2. renders every assets-src/**/*.svg to <out>/<same path>.png at its size and -hd.png at twice it;
3. copies assets/ over the result: a file a person puts there under the same name wins.

Each step writes only what is stale, so a build where nothing changed takes well under a second.
"""

import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the build lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import pipeline  # noqa: E402

HERE = Path(__file__).resolve().parent
# What the last run copied from assets/ (so that a file taken out of assets/ gets its generated
# version back).
OVERRIDES = ".overrides.json"


def run_generators(args):
    """Starts every generator at once; each runs its own work on --jobs threads."""
    procs = []
    for gen in sorted(HERE.glob("gen_*.py")):
        cmd = [sys.executable, str(gen), "--src", str(args.src), "--out", str(args.out),
               "--jobs", str(args.jobs)]
        procs.append((gen.name, subprocess.Popen(cmd, stdout=subprocess.PIPE,
                                                 stderr=subprocess.STDOUT)))
    return procs


def finish_generators(procs):
    failed = []
    for name, p in procs:
        out, _ = p.communicate()
        text = out.decode("utf-8", "replace").strip()
        if text:
            print(text)
        if p.returncode != 0:
            failed.append(f"{name} exited with status {p.returncode}")
    return failed


def render_svgs(args):
    """Renders the stale SVGs; returns how many were rendered."""
    src_root = args.src / "assets-src"
    helpers = [HERE / "pipeline.py"]
    work = []
    for svg in sorted(src_root.rglob("*.svg")):
        png = args.out / svg.relative_to(src_root).with_suffix(".png")
        if pipeline.is_stale([png, pipeline.hd_name(png)], [svg] + helpers):
            work.append((svg, png))
    if work:
        pipeline.tool("rsvg-convert", work[0][0])
    pipeline.parallel_map(lambda w: pipeline.render_svg_file(*w), work, args.jobs)
    return len(work)


def signature(path):
    st = os.stat(path)
    return [st.st_size, st.st_mtime_ns]


def load_overrides(out):
    try:
        with open(out / OVERRIDES) as f:
            data = json.load(f)
        return data if isinstance(data, dict) else {}
    except (OSError, ValueError):
        return {}


def drop_withdrawn_overrides(args, previous):
    """Removes from the output the files that were copied from assets/ and are no longer there,
    before the other steps run, so that they make their own version again."""
    for rel in previous:
        if not (args.src / "assets" / rel).is_file():
            (args.out / rel).unlink(missing_ok=True)


def merge_overrides(args, previous):
    """Copies assets/ over the output where the person's file or the copy of it changed."""
    root = args.src / "assets"
    now = {}
    copied = 0
    if root.is_dir():
        for f in sorted(p for p in root.rglob("*") if p.is_file()):
            rel = f.relative_to(root).as_posix()
            dest = args.out / rel
            src_sig = signature(f)
            old = previous.get(rel)
            if old and old[0] == src_sig and dest.is_file() and signature(dest) == old[1]:
                now[rel] = old
                continue
            pipeline.produce(dest, lambda tmp: shutil.copyfile(f, tmp))
            now[rel] = [src_sig, signature(dest)]
            copied += 1
    if now != previous:
        pipeline.atomic_write(args.out / OVERRIDES, json.dumps(now, indent=1, sort_keys=True))
    return copied, len(now)


def main(args):
    start = time.monotonic()
    args.out.mkdir(parents=True, exist_ok=True)
    previous = load_overrides(args.out)
    drop_withdrawn_overrides(args, previous)
    procs = run_generators(args)
    failures = []
    rendered = 0
    try:
        rendered = render_svgs(args)
    except pipeline.Failure as f:
        failures.append(str(f))
    failures += finish_generators(procs)
    if failures:
        for line in failures:
            print(f"asset build failed: {line}", file=sys.stderr)
        sys.exit(1)
    copied, overrides = merge_overrides(args, previous)
    took = time.monotonic() - start
    print(f"assets: {rendered} SVG rendered, {len(procs)} generators run, "
          f"{copied} of {overrides} files from assets/ copied ({took:.2f} s)")


if __name__ == "__main__":
    pipeline.run(main)
