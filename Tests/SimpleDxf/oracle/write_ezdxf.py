"""Drawings written by ezdxf, an independent DXF writer: R12 and R2000 files with every entity
kind the reader keeps, nested blocks, layers, XDATA and kinds it passes over."""

import math
import os

import ezdxf


def add_content(doc, lwpolylines):
    doc.appids.new("TIBROVA_TEST")
    for i, name in enumerate(["Roads", "Water", "Buildings", "bygg", "BYGG"]):
        if name not in doc.layers:
            doc.layers.add(name, color=i + 1)
    inner = doc.blocks.new("Inner", base_point=(1, 2, 0))
    inner.add_line((0, 0), (1, 1), dxfattribs={"layer": "Roads"})
    inner.add_circle((0.5, 0.5), 0.25, dxfattribs={"layer": "Water"})
    outer = doc.blocks.new("Outer")
    outer.add_blockref("Inner", (10, 10), dxfattribs={"xscale": 2, "yscale": 3})
    outer.add_arc((5, 5), 2, 10, 350)
    outer.add_text("in block", dxfattribs={"insert": (1, 1)})
    tree = doc.blocks.new("Tree")
    tree.add_point((0, 0, 3))
    tree.add_polyline3d([(0, 0, 0), (0, 0, 5), (1, 1, 6)])
    tree.add_attdef("HEIGHT", (0, 0), dxfattribs={"height": 0.5})

    msp = doc.modelspace()
    xdata = [(1000, "road centre"), (1040, 12.5), (1070, 3)]
    for i in range(20):
        x = i * 10.0 + 0.125
        line = msp.add_line((x, 0, 0), (x + 5, 5, 0 if i % 2 else 2.5), dxfattribs={"layer": "Roads"})
        line.set_xdata("TIBROVA_TEST", xdata)
        msp.add_circle((x, 20), 1 + i / 7, dxfattribs={"layer": "Water"})
        msp.add_arc((x, 40, 1.5), 2.25, 30 + i, 300 - i, dxfattribs={"layer": "bygg"})
        msp.add_point((x, 60, -1e-3 * i), dxfattribs={"layer": "BYGG"})
        msp.add_text(f"label {i}", dxfattribs={"insert": (x, 80), "height": 1.5, "rotation": 15})
        msp.add_polyline2d([(x, 100), (x + 3, 103), (x + 1, 107)], close=bool(i % 2),
                           dxfattribs={"layer": "Buildings"})
        msp.add_polyline3d([(x, 120, 0), (x + 1, 121, 4), (x + 2, 120, -3.75)])
        if lwpolylines:
            # widths and bulges between the vertex coordinates
            msp.add_lwpolyline([(x, 140, 0.5, 0.25, 0.0), (x + 2, 141, 0, 0, 0.4), (x + 4, 140, 0, 0, -1)],
                               format="xyseb", close=True, dxfattribs={"layer": "Roads"})
            msp.add_lwpolyline([(x, 160), (x + 1, 161), (x + 2, 160), (x + 3, 162)])
        ref = msp.add_blockref("Outer" if i % 3 else "Tree", (x, 180, 0.5), dxfattribs={"layer": "Buildings"})
        if i % 3 == 0:
            ref.add_auto_attribs({"HEIGHT": str(i)})
    face = msp.add_polyface()
    face.append_faces([[(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], [(0, 0, 0), (0, 0, 1), (1, 0, 1)]])
    # An 8 x 9 polygon mesh (72 vertices, not a multiple of 8 + 9) and two polylines after it.
    grid = msp.add_polymesh(size=(8, 9), dxfattribs={"layer": "Water"})
    for m in range(8):
        for n in range(9):
            grid.set_mesh_vertex((m, n), (m * 2.0, n * 3.0, (m * n) % 5 * 0.5))
    msp.add_polyline2d([(0, 200), (5, 205), (9, 201)], dxfattribs={"layer": "Roads"})
    msp.add_polyline3d([(1, 210, 1), (2, 212, 3)], dxfattribs={"layer": "Roads"})
    # kinds that are passed over
    if lwpolylines:
        msp.add_mtext("passed over\nLINE\nTEXT")
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10)], is_closed=True)
        msp.add_ellipse((0, 0), major_axis=(3, 1), ratio=0.5)
        msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
    doc.layout("Layout1").add_line((0, 0), (math.pi, math.e))


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    paths = []
    for version, lw in (("R12", False), ("R2000", True), ("R2018", True)):
        doc = ezdxf.new(version, setup=True)
        add_content(doc, lw)
        path = os.path.join(folder, f"ezdxf_{version}.dxf")
        doc.saveas(path)
        paths.append(path)
    return paths
