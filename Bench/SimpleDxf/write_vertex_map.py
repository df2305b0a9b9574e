"""Writes a VERTEX-heavy R12 base map with ezdxf, as map exports written by ezdxf look: contour
lines as 3D POLYLINEs, building outlines and roads as 2D POLYLINEs, a few polyface meshes,
lines and texts. Deterministic for one scale.

usage: write_vertex_map.py PATH [SCALE]   (SCALE 1 gives about 18 MB)
"""

import random
import sys

import ezdxf


def main():
    path = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    rng = random.Random(1509)
    doc = ezdxf.new("R12")
    for name in ["Hoydekurve", "Bygning", "Veg", "Vann", "Tekst"]:
        doc.layers.add(name)
    msp = doc.modelspace()
    east, north = 598000.0, 6640000.0
    for _ in range(int(2600 * scale)):
        x, y, z = east + rng.random() * 4000, north + rng.random() * 4000, rng.random() * 400
        points = []
        for _ in range(60):
            x += rng.uniform(-3, 3)
            y += rng.uniform(-3, 3)
            points.append((round(x, 3), round(y, 3), round(z, 1)))
        msp.add_polyline3d(points, dxfattribs={"layer": "Hoydekurve"})
    for _ in range(int(9000 * scale)):
        x, y = east + rng.random() * 4000, north + rng.random() * 4000
        w, d = rng.uniform(5, 20), rng.uniform(5, 20)
        outline = [(x, y), (x + w, y), (x + w, y + d), (x, y + d)]
        msp.add_polyline2d([(round(a, 3), round(b, 3)) for a, b in outline], close=True,
                           dxfattribs={"layer": "Bygning"})
    for _ in range(int(1500 * scale)):
        x, y = east + rng.random() * 4000, north + rng.random() * 4000
        road = []
        for _ in range(20):
            x += rng.uniform(0, 10)
            y += rng.uniform(-5, 5)
            road.append((round(x, 3), round(y, 3)))
        msp.add_polyline2d(road, dxfattribs={"layer": "Veg"})
    for _ in range(int(200 * scale)):
        x, y = east + rng.random() * 4000, north + rng.random() * 4000
        mesh = msp.add_polyface(dxfattribs={"layer": "Vann"})
        for k in range(6):
            a = (x + k, y, 0.0)
            b = (x + k + 1, y, 0.0)
            c = (x + k + 1, y + 1, 0.5)
            mesh.append_face([a, b, c])
    for i in range(int(3000 * scale)):
        x, y = east + rng.random() * 4000, north + rng.random() * 4000
        msp.add_line((x, y), (x + rng.uniform(-9, 9), y + rng.uniform(-9, 9)), dxfattribs={"layer": "Veg"})
        if i % 3 == 0:
            msp.add_text(f"{i}", dxfattribs={"insert": (x, y), "height": 2.0, "layer": "Tekst"})
    doc.saveas(path)


if __name__ == "__main__":
    main()
