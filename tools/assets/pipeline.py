"""Shared helpers of the asset generators: the command line, atomic writes, the staleness check,
a parallel map, and rendering an SVG to NAME.png and NAME-hd.png with rsvg-convert.

Standard library only. A generator reads like this:

    import pipeline
    def main(args):
        jobs = [...]                       # one entry per output
        pipeline.parallel_map(build_one, jobs, args.jobs)
    pipeline.run(main)

Failures are raised as pipeline.Failure; run() prints its one line and exits non-zero.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# Debian packages that provide the tools the generators call.
PACKAGES = {"rsvg-convert": "librsvg2-bin", "sox": "sox", "espeak-ng": "espeak-ng"}


class Failure(Exception):
    """One clear line: the tool (or step) and the file it failed on."""

    def __init__(self, tool, file, detail):
        super().__init__(f"{tool}: {file}: {detail}")
        self.tool, self.file, self.detail = tool, file, detail


def parse_args(argv=None):
    p = argparse.ArgumentParser(description=sys.modules["__main__"].__doc__)
    p.add_argument("--src", required=True, type=Path, help="the repository root")
    p.add_argument("--out", required=True, type=Path, help="the resource folder to write into")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="parallel jobs")
    args = p.parse_args(argv)
    args.src = args.src.resolve()
    args.out = args.out.resolve()
    args.jobs = max(1, args.jobs)
    return args


def run(main, argv=None):
    """Parses the command line, runs main(args) and turns a Failure into one line and exit 1."""
    args = parse_args(argv)
    try:
        main(args)
    except Failure as f:
        print(f"asset build failed: {f}", file=sys.stderr)
        sys.exit(1)


def tool(name, file="-"):
    """The path of a command-line tool; a Failure naming the file it was needed for and its Debian
    package when it is missing."""
    path = shutil.which(name)
    if not path:
        pkg = PACKAGES.get(name)
        hint = f" (install the Debian package {pkg}, or run tools/setup.sh)" if pkg else ""
        raise Failure(name, file, "not found on PATH" + hint)
    return path


def _temp_beside(path):
    """A temporary file in the final file's folder (so the rename stays on one file system), with
    a name no reader of the resource folder takes for an asset."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix="." + path.name + ".", suffix=".part", dir=path.parent)
    os.close(fd)
    return Path(tmp)


def atomic_write(path, data):
    """Writes bytes (or text as UTF-8) whole: a temporary file, then a rename over path."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    tmp = _temp_beside(path)
    try:
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        tmp.unlink(missing_ok=True)
        raise


def produce(path, make):
    """Calls make(tmp) to write the file at a temporary path, then renames it over path; on any
    failure the temporary file goes and path keeps what it had."""
    tmp = _temp_beside(path)
    try:
        make(tmp)
        if not tmp.exists() or tmp.stat().st_size == 0:
            raise Failure("produce", path, "nothing was written")
        os.replace(tmp, path)
    except BaseException:
        tmp.unlink(missing_ok=True)
        raise


def mtime(path):
    try:
        return os.stat(path).st_mtime_ns
    except FileNotFoundError:
        return None


def is_stale(outputs, inputs):
    """True when an output is missing or older than any input (a missing input counts as new)."""
    out_times = [mtime(o) for o in outputs]
    if not out_times or None in out_times:
        return True
    newest_in = 0
    for i in inputs:
        t = mtime(i)
        if t is None:
            return True
        newest_in = max(newest_in, t)
    return min(out_times) < newest_in


def parallel_map(fn, items, jobs):
    """fn over items on jobs threads (the work is in subprocesses); results in the items' order.
    The first Failure (or other error) is raised after the running jobs end."""
    items = list(items)
    if jobs <= 1 or len(items) <= 1:
        return [fn(i) for i in items]
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(fn, i) for i in items]
        results, error = [], None
        for f in futures:
            try:
                results.append(f.result())
            except BaseException as e:  # keep the first, let the others finish
                error = error or e
                results.append(None)
    if error:
        raise error
    return results


def call(cmd, file, stdin=None):
    """Runs a tool; a Failure naming the tool and the file when it fails."""
    try:
        r = subprocess.run(cmd, input=stdin, capture_output=True)
    except FileNotFoundError:
        tool(cmd[0], file)  # raises the not-installed failure
        raise
    if r.returncode != 0:
        msg = (r.stderr or r.stdout or b"").decode("utf-8", "replace").strip().splitlines()
        raise Failure(Path(cmd[0]).name, file, msg[0] if msg else f"exit status {r.returncode}")
    return r


def hd_name(png):
    """images/a/b.png -> images/a/b-hd.png"""
    png = Path(png)
    return png.with_name(png.stem + "-hd" + png.suffix)


# The widest texture many phone GPUs take. A "-hd" render that would be wider is made this wide
# (its height still doubled): the engine draws an image at the size the code gives, whatever its
# pixels, so only that image's horizontal detail is a little coarser.
MAX_TEXTURE = 4096

_SVG_SIZE = re.compile(r"<svg\b[^>]*?\swidth=\"([0-9.]+)\"[^>]*?\sheight=\"([0-9.]+)\"", re.S)


def svg_size(text):
    """(width, height) of the root element's plain width and height attributes, or None."""
    m = _SVG_SIZE.search(text)
    return (float(m.group(1)), float(m.group(2))) if m else None


def _scales(text):
    """The rsvg-convert size options of the 1x and the "-hd" render of an SVG."""
    size = svg_size(text)
    hd = ["-z", "2"]
    if size and 2 * size[0] > MAX_TEXTURE:
        hd = ["-w", str(MAX_TEXTURE), "-h", str(round(2 * size[1]))]
    return (["-z", "1"], hd)


def render_svg_file(svg, png):
    """Renders an SVG file to png at its width and height, and to png's "-hd" twin at twice that
    (no wider than MAX_TEXTURE)."""
    rsvg = tool("rsvg-convert", svg)
    try:
        text = Path(svg).read_text(errors="replace")
    except OSError as e:
        raise Failure("rsvg-convert", svg, f"unreadable: {e}")
    for target, size in zip((Path(png), hd_name(png)), _scales(text)):
        produce(target, lambda tmp: call([rsvg, "-f", "png", *size, "-o", str(tmp), str(svg)],
                                         svg))


def render_svg_text(text, png, source):
    """Renders SVG text (a generator's product) like render_svg_file; source names it in failures."""
    rsvg = tool("rsvg-convert", source)
    data = text.encode("utf-8")
    for target, size in zip((Path(png), hd_name(png)), _scales(text)):
        produce(target, lambda tmp: call([rsvg, "-f", "png", *size, "-o", str(tmp)], source,
                                         stdin=data))

