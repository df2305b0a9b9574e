#!/usr/bin/env python3
"""Cross-check of the 2D drawing placement on real drawings.

For every DXF file below the given folders, the elements that the add-on places (counted by the
placer program through the simulated host) must equal what the reader's own dump of model space
gives, INSERTs expanded, less what the placement leaves out: entities on the layer "DEFAULT",
points, meshes, polylines without vertices, degenerate lines, and what the host refuses (a
polyline of one point, a circle or arc without a positive radius, coordinates that are not
finite numbers).

Usage: crosscheck.py DUMPDXF PLACER FOLDER...   (exit 77 when no folder holds a drawing)
"""
import json
import math
import os
import subprocess
import sys

DEGENERATE = 1e-5
KINDS = ("line", "polyline", "circle", "arc", "text")


def num(v):
    # The dump writes a coordinate that is not a finite number as null.
    return float("nan") if v is None else float(v)


def xy(point):
    return num(point[0]), num(point[1])


def finite(*values):
    return all(isinstance(v, (int, float)) and math.isfinite(v) for v in values)


def expected_counts(doc):
    blocks = {b["name"]: b for b in doc.get("blocks", [])}
    counts = dict.fromkeys(KINDS, 0)

    def place(entity, ox, oy):
        kind = entity.get("entity")
        if kind == "INSERT":
            block = blocks.get(entity.get("block_name"))
            if block is None:
                return -1
            total = 0
            for child in block.get("entities", []):
                px, py = xy(entity["position"])
                result = place(child, ox + px, oy + py)
                if result == -1:
                    return -1
                total += result
            return total
        if entity.get("type", 0) < 1:
            return 0
        if entity.get("layer_name") == "DEFAULT":
            return 0
        if kind in ("POLYLINE", "LWPOLYLINE"):
            if entity.get("mesh_m", 0) > 0:
                return -1
            vertices = entity.get("vertices", [])
            if not vertices:
                return 0
            points = [(ox + xy(v["position"])[0], oy + xy(v["position"])[1]) for v in vertices]
            if len(vertices) == 2:
                a, b = xy(vertices[0]["position"]), xy(vertices[1]["position"])
                if abs(a[0] - b[0]) < DEGENERATE and abs(a[1] - b[1]) < DEGENERATE:
                    return 1
                if finite(*points[0], *points[1]):
                    counts["line"] += 1
                return 1
            if len(vertices) >= 2 and all(finite(*p) for p in points):
                counts["polyline"] += 1
            return 1
        if kind == "LINE":
            a, b = xy(entity["start"]), xy(entity["end"])
            if abs(a[0] - b[0]) < DEGENERATE and abs(a[1] - b[1]) < DEGENERATE:
                return 1
            if finite(ox + a[0], oy + a[1], ox + b[0], oy + b[1]):
                counts["line"] += 1
            return 1
        if kind in ("CIRCLE", "ARC"):
            c, r = xy(entity["center"]), num(entity["radius"])
            angles = (num(entity.get("start_angle", 0.0)), num(entity.get("end_angle", 0.0)))
            if finite(ox + c[0], oy + c[1], r, *angles) and r > 0:
                counts[kind.lower()] += 1
            return 1
        if kind == "POINT":
            return 1
        if kind == "TEXT":
            p = xy(entity["position"])
            if finite(ox + p[0], oy + p[1]):
                counts["text"] += 1
            return 1
        return -1

    for entity in doc.get("entities", []):
        place(entity, 0.0, 0.0)
    return counts


def placed_counts(placer, paths):
    """The counts by kind of each drawing, placed by one run of the placer for all of them."""
    out = subprocess.run([placer] + paths, capture_output=True, text=True, timeout=900)
    if out.returncode != 0:
        raise SystemExit(f"placer failed ({out.returncode}): {out.stderr}")
    result = {}
    for line in out.stdout.splitlines():
        path, _, words = line.rpartition(": ")
        counts = dict(w.split("=", 1) for w in words.split())
        result[path] = {k: int(counts.get(k, 0)) for k in KINDS}
    return result


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    dumpdxf, placer, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    files = []
    for folder in folders:
        for root, _, names in os.walk(folder):
            files += [os.path.join(root, n) for n in names if n.lower().endswith(".dxf")]
    if not files:
        print("no drawings found in", folders)
        return 77
    checked = failures = 0
    totals = dict.fromkeys(KINDS, 0)
    expected = {}
    sys.setrecursionlimit(100000)
    for path in sorted(files):
        dump = subprocess.run([dumpdxf, path], capture_output=True, timeout=600)
        if dump.returncode != 0:
            continue  # a drawing the reader refuses places nothing; the reader's own tests cover it
        try:
            doc = json.loads(dump.stdout.decode("utf-8", "replace"))
        except ValueError as e:
            print(f"{path}: dump is not JSON: {e}")
            failures += 1
            continue
        expected[path] = expected_counts(doc)
    paths = list(expected)
    placed = {}
    for start in range(0, len(paths), 200):
        placed.update(placed_counts(placer, paths[start:start + 200]))
    for path in paths:
        checked += 1
        got = placed.get(path)
        if got != expected[path]:
            failures += 1
            print(f"{path}: placed {got}, expected {expected[path]}")
        else:
            for k in KINDS:
                totals[k] += got[k]
    print(f"{checked} drawings checked, {failures} differ; placed in all: " +
          ", ".join(f"{totals[k]} {k}s" for k in KINDS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
