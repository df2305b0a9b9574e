#!/usr/bin/env python3
"""Checks dumpdxf against ezdxf, an independent DXF reader.

    compare_ezdxf.py DUMPDXF files DIR_OR_FILE...   drawings written by other programs
    compare_ezdxf.py DUMPDXF written WORKDIR        drawings that ezdxf writes (R12, R2000)

For each drawing: the load succeeds; the entities of the ENTITIES section of the eight kinds
are the same (kind, layer name, coordinates) as ezdxf's model-space and paper-space entities;
the layer and block names agree; every block holds the same entities; and the --summary line
agrees with one computed from ezdxf. Exit status 0 when every drawing agrees.
"""

import json
import math
import os
import subprocess
import sys
from collections import Counter

try:
    import ezdxf
except ImportError:  # reported as a skipped test (exit status 77)
    print("SKIP: python3-ezdxf is not installed")
    sys.exit(77)

KINDS = ["LINE", "CIRCLE", "ARC", "POINT", "TEXT", "INSERT", "POLYLINE", "LWPOLYLINE"]
# Names ezdxf gives the two layout blocks of every drawing, whatever the file called them.
LAYOUT_BLOCKS = {"*model_space", "*paper_space", "$model_space", "$paper_space"}


def rounded(v):
    """A coordinate as a comparable key: 9 significant digits (files write at most ~16)."""
    if v == 0 or not math.isfinite(v):
        return 0.0 if v == 0 else v
    return float(f"{v:.9g}")


def pt(p, dims=3):
    vals = list(p)[:dims] + [0.0] * (3 - min(dims, len(list(p))))
    return tuple(rounded(float(c)) for c in vals[:3])


# ---- ezdxf side -----------------------------------------------------------------------------

def ez_points(e):
    """Kind, and the points with a radius the summary sums, of one ezdxf entity."""
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return [d.start, d.end], 0.0
    if t in ("CIRCLE", "ARC"):
        return [d.center], float(d.radius)
    if t == "POINT":
        return [d.location], 0.0
    if t in ("TEXT", "INSERT"):
        return [d.insert], 0.0
    if t == "POLYLINE":
        locations = [v.dxf.location for v in e.vertices]
        m, n = d.get("m_count", 0), d.get("n_count", 0)
        if m >= 0 and n >= 0 and m + n > 0:
            # The reader keeps M + N mesh slots, each holding the last VERTEX read into it; a
            # polygon mesh's M x N vertices fill them round after round.
            slots = [None] * (m + n)
            for k, p in enumerate(locations):
                slots[k % (m + n)] = p
            return [p for p in slots if p is not None], 0.0
        return locations, 0.0
    if t == "LWPOLYLINE":
        return [(x, y, 0.0) for x, y in e.get_points("xy")], 0.0
    return None, 0.0


def ez_signature(e):
    points, radius = ez_points(e)
    return (e.dxftype(), e.dxf.get("layer", ""), tuple(pt(p) for p in points), rounded(radius))


def ez_entities(doc):
    out = []
    for layout in [doc.modelspace()] + [doc.layouts.get(n) for n in doc.layouts.names_in_taborder()
                                        if n != "Model"]:
        for e in layout:
            if e.dxftype() in KINDS:
                out.append(e)
    return out


# ---- dumpdxf side ---------------------------------------------------------------------------

def dd_points(e):
    k = e["entity"]
    if k == "LINE":
        return [e["start"], e["end"]], 0.0
    if k in ("CIRCLE", "ARC"):
        return [e["center"]], e["radius"]
    if k in ("POINT", "TEXT", "INSERT"):
        return [e["position"]], 0.0
    vs = list(e["vertices"])
    vs += e["mesh_m_vertices"] or []
    vs += e["mesh_n_vertices"] or []
    return [v["position"] for v in vs], 0.0


def dd_signature(e):
    points, radius = dd_points(e)
    return (e["entity"], e["layer_name"], tuple(pt(p) for p in points), rounded(radius))


def short(items):
    text = repr(items[:2])
    return text if len(text) < 300 else text[:300] + "..."


def run_dump(dumpdxf, path, summary=False):
    args = [dumpdxf] + (["--summary"] if summary else []) + [path]
    r = subprocess.run(args, capture_output=True, timeout=120)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def summary_fields(line):
    return dict(item.split("=", 1) for item in line.split())


# ---- comparison -----------------------------------------------------------------------------

def compare(dumpdxf, path):
    """List of differences between dumpdxf and ezdxf for one drawing (empty when they agree)."""
    problems = []
    rc, out = run_dump(dumpdxf, path)
    if rc != 0:
        return [f"dumpdxf failed with {rc}: {out[:200]}"]
    dd = json.loads(out)
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFStructureError as ex:
        # ezdxf refuses some structures other readers accept; nothing to compare with.
        raise Skip(f"ezdxf cannot read it ({ex})")

    ez = ez_entities(doc)
    ez_sigs = Counter(ez_signature(e) for e in ez)
    dd_sigs = Counter(dd_signature(e) for e in dd["entities"])
    if ez_sigs != dd_sigs:
        only_ez = list((ez_sigs - dd_sigs).elements())
        only_dd = list((dd_sigs - ez_sigs).elements())
        problems.append(f"entities differ: {len(only_ez)} only ezdxf {short(only_ez)}, "
                        f"{len(only_dd)} only dumpdxf {short(only_dd)}")

    dd_layers = {l["name"] for l in dd["tables"]["layers"]["entries"]}
    ez_layers = {l.dxf.name for l in doc.layers}
    # ezdxf adds the layer "0" (and "Defpoints") when a file lacks them, and files names
    # case-insensitively.
    missing = {n.lower() for n in ez_layers} - {n.lower() for n in dd_layers} - {"0", "defpoints"}
    extra = {n.lower() for n in dd_layers} - {n.lower() for n in ez_layers}
    if missing or extra:
        problems.append(f"layers differ: only ezdxf {sorted(missing)} only dumpdxf {sorted(extra)}")

    dd_blocks = {b["name"]: b for b in dd["blocks"]}
    ez_blocks = {b.name: b for b in doc.blocks}
    dd_names = {n.lower() for n in dd_blocks if n.lower() not in LAYOUT_BLOCKS}
    ez_names = {n.lower() for n in ez_blocks if n.lower() not in LAYOUT_BLOCKS}
    # ezdxf creates a block for every BLOCK_RECORD; a record without a BLOCK is no block here.
    if dd_names - ez_names or any(ez_blocks[n].block_record is None for n in ez_blocks if n.lower() in ez_names - dd_names):
        problems.append(f"blocks differ: only ezdxf {sorted(ez_names - dd_names)} only dumpdxf {sorted(dd_names - ez_names)}")
    ez_by_lower = {n.lower(): b for n, b in ez_blocks.items()}
    for name, b in dd_blocks.items():
        if name.lower() in LAYOUT_BLOCKS or name.lower() not in ez_by_lower:
            continue
        ez_b = Counter(ez_signature(e) for e in ez_by_lower[name.lower()] if e.dxftype() in KINDS)
        dd_b = Counter(dd_signature(e) for e in b["entities"])
        if ez_b != dd_b:
            problems.append(f"block {name!r} entities differ: only ezdxf {short(list((ez_b - dd_b).elements()))}"
                            f" only dumpdxf {short(list((dd_b - ez_b).elements()))}")

    rc, line = run_dump(dumpdxf, path, summary=True)
    s = summary_fields(line)
    counts = Counter(e.dxftype() for e in ez)
    for k in KINDS:
        if int(s[k]) != counts.get(k, 0):
            problems.append(f"summary {k}={s[k]}, ezdxf {counts.get(k, 0)}")
    if int(s["entities"]) != len(ez):
        problems.append(f"summary entities={s['entities']}, ezdxf {len(ez)}")
    csum = 0.0
    scale = 0.0
    for e in ez:
        points, radius = ez_points(e)
        csum += sum(float(c) for p in points for c in list(p)[:3]) + radius
        scale += sum(abs(float(c)) for p in points for c in list(p)[:3]) + abs(radius)
    if abs(float(s["csum"]) - csum) > 1e-9 * max(1.0, scale):
        problems.append(f"summary csum={s['csum']}, ezdxf {csum!r}")
    return problems


class Skip(Exception):
    pass


def drawings(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in sorted(os.walk(p)):
                for n in sorted(names):
                    if n.lower().endswith(".dxf"):
                        yield os.path.join(root, n)
        else:
            yield p


def main():
    dumpdxf, mode, *rest = sys.argv[1:]
    if mode == "written":
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import write_ezdxf
        paths = write_ezdxf.write_all(rest[0])
    else:
        present = [p for p in rest if os.path.exists(p)]
        if not present:
            print(f"SKIP: none of {rest} exists; install the Debian package that ships them")
            return 77
        paths = list(drawings(present))
    failed = 0
    skipped = 0
    for path in paths:
        try:
            problems = compare(dumpdxf, path)
        except Skip as ex:
            skipped += 1
            print(f"SKIP {path}: {ex}")
            continue
        except Exception as ex:
            problems = [f"exception {type(ex).__name__}: {ex}"]
        if problems:
            failed += 1
            print(f"DIFF {path}")
            for p in problems:
                print(f"    {p}")
    compared = len(paths) - skipped
    print(f"{compared - failed} of {compared} drawings agree ({skipped} skipped)")
    return 1 if failed or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
