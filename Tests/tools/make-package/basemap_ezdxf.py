#!/usr/bin/env python3
"""The base map of a package read by ezdxf's strict reader (python3-ezdxf).

usage: basemap_ezdxf.py PACKAGE.zip MANIFEST.json

The drawing must load without recovery and pass ezdxf's audit for the version it declares, and its
model space must hold, layer by layer and kind by kind, what make-package says it wrote (the
manifest's basemap.written). Exits 77 (skipped) when ezdxf is not installed.
"""
import collections
import json
import os
import sys
import tempfile
import zipfile

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed (python3-ezdxf)")
    sys.exit(77)


def main():
    package, manifest_path = sys.argv[1:3]
    with zipfile.ZipFile(package) as archive:
        names = [n for n in archive.namelist() if n.endswith("Basiskart/Alle data.dxf")]
        if len(names) != 1:
            print(f"{package}: no single base map, found {names}")
            return 1
        data = archive.read(names[0])
    with open(manifest_path, encoding="utf-8") as f:
        written = json.load(f)["basemap"]["written"]

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "Alle data.dxf")
        with open(path, "wb") as f:
            f.write(data)
        # The exporter writes its texts (layer names with Norwegian letters) in UTF-8 and names no
        # code page, so ezdxf is told the encoding instead of guessing the R12 default.
        try:
            doc = ezdxf.readfile(path, encoding="utf-8")
        except (ezdxf.DXFStructureError, ezdxf.DXFVersionError) as e:
            print(f"ezdxf refuses the base map: {e}")
            return 1

    failures = []
    declared = data.split(b"$ACADVER", 1)[1].split(b"\n")[2].strip().decode()
    if doc.dxfversion != declared:
        failures.append(f"declares {declared}, ezdxf reads it as {doc.dxfversion}")
    auditor = doc.audit()
    for error in auditor.errors:
        failures.append(f"audit: {error.message}")

    # An entity that names no layer is on layer "0".
    want = {layer or "0": kinds for layer, kinds in written.items()}
    got = collections.defaultdict(dict)
    for entity in doc.modelspace():
        kinds = got[entity.dxf.layer]
        kinds[entity.dxftype()] = kinds.get(entity.dxftype(), 0) + 1
    if dict(got) != want:
        for layer in sorted(set(got) | set(want)):
            if got.get(layer) != want.get(layer):
                failures.append(f"layer {layer!r}: ezdxf reads {got.get(layer)}, the manifest says {want.get(layer)}")

    for failure in failures:
        print(failure)
    if not failures:
        entities = sum(sum(k.values()) for k in want.values())
        print(f"ezdxf {ezdxf.__version__} reads the {doc.dxfversion} base map: {entities} entities as written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
