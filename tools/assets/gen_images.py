"""Renders the families of images: one SVG template and one table per family.

Each assets-src/families/NAME.json holds
    {"template": "NAME.svg.in",                  # beside the table; ${field} marks the holes
     "out": "images/folder/file_${field}.png",   # the product of each row
     "axes": [[{...}, ...], "other_table.json"]}  # rows: every combination of one entry per axis
An axis is a list of field sets, or the name of a JSON file (beside the table) holding such a
list, so that two families can share one list (the station glyphs of icons and medals), or
{"file": "other_table.json", "take": N} for its first N rows. Later axes win on a field both set;
${index} is the row's place, from 0. A row's field may itself use ${other} fields; they are filled in
until nothing changes.

A family with "sheet": {"width": W, "height": H} is one image instead: every row's template (an
SVG fragment drawn in a frame's own space) is placed at the row's x, y on a W x H sheet, so the
frames lie exactly at the rectangles the code cuts the sheet into.

Each row is rendered to its PNG at the template's size and to "-hd" at twice it, only when the
template, a table, this generator or the shared helpers changed since.
"""

import itertools
import json
import string
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the build lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import pipeline  # noqa: E402

HERE = Path(__file__).resolve().parent


def fill(text, fields, where):
    for _ in range(8):
        try:
            new = string.Template(text).substitute(fields)
        except KeyError as e:
            raise pipeline.Failure("gen_images", where, f"no field {e} in the row")
        except ValueError as e:
            raise pipeline.Failure("gen_images", where, f"bad template: {e}")
        if new == text:
            return new
        text = new
    return text


def load_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise pipeline.Failure("gen_images", path, f"unreadable table: {e}")


def family_jobs(table_path, out_root):
    """The rows of one family as (svg text, output png, source name, inputs)."""
    table = load_json(table_path)
    folder = table_path.parent
    template_path = folder / table["template"]
    try:
        template = template_path.read_text()
    except OSError as e:
        raise pipeline.Failure("gen_images", template_path, f"unreadable template: {e}")
    inputs = [table_path, template_path, Path(__file__), HERE / "pipeline.py"]
    axes = []
    for axis in table["axes"]:
        take = None
        if isinstance(axis, dict):
            axis, take = axis["file"], axis.get("take")
        if isinstance(axis, str):
            inputs.append(folder / axis)
            axis = load_json(folder / axis)
        axes.append(axis[:take])
    rows = []
    for index, combo in enumerate(itertools.product(*axes)):
        fields = {"index": index}
        for part in combo:
            fields.update(part)
        rows.append({k: str(v) for k, v in fields.items()})
    if "sheet" in table:
        w, h = table["sheet"]["width"], table["sheet"]["height"]

        def sheet():
            frames = "".join(f'<g transform="translate({r["x"]} {r["y"]})">'
                             + fill(template, r, f"{table_path.name} frame {i + 1}") + "</g>"
                             for i, r in enumerate(rows))
            return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                    f'viewBox="0 0 {w} {h}">{frames}</svg>')

        return [(sheet, out_root / table["out"], table_path.name, inputs)]
    jobs = []
    for fields in rows:
        rel = fill(table["out"], fields, table_path)
        where = f"{table_path.name} row {rel}"
        jobs.append((lambda f=fields, w=where: fill(template, f, w), out_root / rel, where, inputs))
    return jobs


def main(args):
    families = sorted((args.src / "assets-src" / "families").glob("*.json"))
    jobs = []
    for table in families:
        data = load_json(table)
        if isinstance(data, dict) and data.get("template"):  # else a shared list of rows
            jobs.extend(family_jobs(table, args.out))
    stale = [j for j in jobs if pipeline.is_stale([j[1], pipeline.hd_name(j[1])], j[3])]
    if stale:
        pipeline.tool("rsvg-convert", stale[0][2])

    def build(job):
        make_svg, png, where, _ = job
        pipeline.render_svg_text(make_svg(), png, where)

    pipeline.parallel_map(build, stale, args.jobs)
    if stale:
        print(f"gen_images: {len(stale)} of {len(jobs)} family images rendered")


if __name__ == "__main__":
    pipeline.run(main)
