// Reads the generated 3D script back into triangles and compares them with the model's faces:
// positions, orientation, every face once, normals; on models made here and on real 3DS files
// written by other programs (Debian packages gl-117-data and glmark2-data).
#include "LibraryFixture.hpp"
#include "Models.hpp"
#include "Writer3ds.hpp"
#include "library/Script3dReader.hpp"

#include "gdl/GdlObjectBuilder.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using namespace gdltest;
using fixture3ds::write_model_file;
using namespace HostSim;

ScriptPoint at(const Mesh3ds& m, UInt16 i) {
    return {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z};
}

// Single-precision coordinates survive the script within one part in a million of their size.
bool close(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}
bool close(const ScriptPoint& p, const ScriptPoint& q) {
    return close(p.x, q.x) && close(p.y, q.y) && close(p.z, q.z);
}

// A face that cannot be drawn: a vertex the mesh lacks, or corners (scaled to millimetres) that
// coincide or lie on one line. Loose on purpose: the writer's own test is stricter.
bool undrawable(const Mesh3ds& m, const Face3ds& f) {
    const std::size_t n = m.vertices.size();
    if (f.a >= n || f.b >= n || f.c >= n)
        return true;
    const ScriptPoint a = at(m, f.a), b = at(m, f.b), c = at(m, f.c);
    const double ux = (b.x - a.x) * 1000, uy = (b.y - a.y) * 1000, uz = (b.z - a.z) * 1000;
    const double vx = (c.x - a.x) * 1000, vy = (c.y - a.y) * 1000, vz = (c.z - a.z) * 1000;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) < 1e-3;
}

// Compares the script's bodies with the model: per mesh, N + 1 bodies; each body holds the faces
// of its material in mesh order, corners in the face's order; faces left out are undrawable and
// their number is the count on the last line.
void compare(const Model3ds& model, const std::string& script_text) {
    const Script3dContent script = Read3dScript(script_text);
    for (const auto& p : script.problems)
        ADD_FAILURE() << p;
    const std::size_t n = model.materials.size();
    ASSERT_EQ(script.bodies.size(), model.meshes.size() * (n + 1));
    int skipped = 0;
    std::size_t body_index = 0;
    for (const Mesh3ds& m : model.meshes) {
        std::size_t placed = 0;
        for (Int32 material = -1; material < static_cast<Int32>(n); ++material) {
            const ScriptBody& body = script.bodies[body_index++];
            EXPECT_EQ(body.material, material == -1 ? "M_" : "uMat[" + std::to_string(material + 1) + "]");
            std::size_t t = 0;
            for (const Face3ds& f : m.faces) {
                const Int32 fm = f.material == NoMaterial3ds ? -1 : f.material;
                if (fm != material)
                    continue;
                const std::size_t nv = m.vertices.size();
                if (t < body.triangles.size() && f.a < nv && f.b < nv && f.c < nv) {
                    const ScriptTriangle& tri = body.triangles[t];
                    if (close(tri.corners[0], at(m, f.a)) && close(tri.corners[1], at(m, f.b)) &&
                        close(tri.corners[2], at(m, f.c))) {
                        ++t;
                        continue;
                    }
                }
                if (!undrawable(m, f))
                    ADD_FAILURE() << "a drawable face is missing or out of order in body " << body_index;
                ++skipped;
            }
            EXPECT_EQ(t, body.triangles.size())
                << "body " << body_index << " holds triangles the model lacks";
            placed += t;
            for (const ScriptTriangle& tri : body.triangles) {
                // The normal follows the corners' order (counter-clockwise seen from its side).
                const ScriptPoint &a = tri.corners[0], &b = tri.corners[1], &c = tri.corners[2];
                const double cx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
                const double cy = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
                const double cz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                const double len = std::sqrt(cx * cx + cy * cy + cz * cz);
                const double dot = (cx * tri.normal.x + cy * tri.normal.y + cz * tri.normal.z) / len;
                if (len > 1e-9) {
                    EXPECT_GT(dot, 0.999) << "body " << body_index;
                }
            }
        }
        EXPECT_LE(placed, m.faces.size());
    }
    EXPECT_EQ(script.invalid_faces, skipped);
}

std::string build_script(LibraryFixture& f, const std::string& file) {
    API::LibPartRecord record = named_record(u"RoundTrip");
    const PartBox box = {0, 0, 0, 1, 1, 1};
    const Int32 result = gdl_object_builder::instance().create_libpart(
        IO::Location(GS::UniString(file.c_str())), record, box, 1, 2, 3, 4, 5);
    EXPECT_EQ(result, 0) << file;
    const auto part = f.part("RoundTrip");
    const auto* s = part.Find(0x33445343u);
    return s == nullptr ? std::string() : s->bytes;
}

TEST(RoundTrip, ModelsMadeInTheTest) {
    std::vector<Model3ds> models;
    {
        Model3ds m; // a closed tetrahedron with two materials and a face without material
        m.materials = {material("a"), material("b", "tex.png")};
        m.meshes.push_back(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)},
                                {F(0, 2, 1, 0), F(0, 1, 3, 1), F(1, 2, 3), F(0, 3, 2, 0)},
                                {{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
        models.push_back(m);
    }
    {
        Model3ds m; // a fan with degenerate faces between good ones, in two meshes
        m.materials = {material("only")};
        std::vector<Vertex3ds> v = {V(0, 0, 0)};
        std::vector<Face3ds> faces;
        for (int i = 0; i < 12; ++i) {
            const double r = i * 3.141592653589793 / 6;
            v.push_back(V(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)),
                          0.1f * static_cast<float>(i)));
        }
        for (UInt16 i = 1; i < 12; ++i)
            faces.push_back(
                F(0, i, static_cast<UInt16>(i + 1), static_cast<UInt16>(i % 2 == 0 ? 0 : NoMaterial3ds)));
        faces.push_back(F(0, 0, 3));
        faces.push_back(F(1, 2, 2, 0));
        m.meshes.push_back(mesh(v, faces));
        m.meshes.push_back(
            mesh({V(5, 5, 5), V(6, 5, 5), V(5, 6, 5), V(7, 5, 5)}, {F(0, 1, 3), F(0, 1, 2, 0)}));
        models.push_back(m);
    }
    {
        Model3ds m; // a bent strip whose edges are shared at several angles, large coordinates
        m.materials = {material("x"), material("y"), material("z")};
        std::vector<Vertex3ds> v;
        for (int i = 0; i < 8; ++i) {
            v.push_back(V(1000.5f + static_cast<float>(i), 2000.25f, static_cast<float>(i * i) * 0.3f));
            v.push_back(V(1000.5f + static_cast<float>(i), 2001.25f, static_cast<float>(i * i) * 0.3f));
        }
        std::vector<Face3ds> faces;
        for (UInt16 i = 0; i + 3 < 16; i += 2) {
            faces.push_back(
                F(i, static_cast<UInt16>(i + 2), static_cast<UInt16>(i + 1), static_cast<UInt16>(i % 3)));
            faces.push_back(F(static_cast<UInt16>(i + 1), static_cast<UInt16>(i + 2),
                              static_cast<UInt16>(i + 3), static_cast<UInt16>((i + 1) % 3)));
        }
        m.meshes.push_back(mesh(v, faces));
        models.push_back(m);
    }
    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE("model " + std::to_string(i));
        LibraryFixture f;
        const std::string file = (f.home() / "m.3ds").string();
        write_model_file(file, models[i]);
        // The file as the reader sees it, so that the comparison starts from the same model.
        std::vector<UInt8> bytes;
        ASSERT_EQ(load_3ds_file(bytes, IO::Location(GS::UniString(file.c_str()))), 0);
        Model3ds read;
        ASSERT_TRUE(parse_3ds(read, bytes, nullptr));
        ASSERT_EQ(read.meshes.size(), models[i].meshes.size());
        compare(read, build_script(f, file));
    }
}

TEST(RoundTrip, RealFilesFromOtherPrograms) {
    std::vector<std::filesystem::path> files;
    for (const char* dir : {"/usr/share/games/gl-117/models", "/usr/share/glmark2/models"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".3ds")
                files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty())
        GTEST_SKIP() << "the packages gl-117-data and glmark2-data are not installed";
    std::size_t faces = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::vector<UInt8> bytes;
        ASSERT_EQ(load_3ds_file(bytes, IO::Location(GS::UniString(file.c_str()))), 0);
        Model3ds model;
        // A file that the reader refuses is the reader's business; the rest must round-trip.
        if (!parse_3ds(model, bytes, nullptr) || model.meshes.empty())
            continue;
        for (const auto& m : model.meshes)
            faces += m.faces.size();
        LibraryFixture f;
        compare(model, build_script(f, file.string()));
    }
    EXPECT_GT(faces, 10000u);
}

} // namespace
