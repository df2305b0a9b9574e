// The body writer against its first form, kept in reference/: for the models of the sample package
// and for meshes that reach every rule of the edge records (shared and re-paired edges, edges of
// three or more faces, textures, materials, invalid faces, smoothing angles), both write the same
// bytes.
#include "Models.hpp"
#include "SectionCapture.hpp"
#include "reference/ReferenceBody3d.hpp"

#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/Script3dParts.hpp"
#include "reader3ds/Parser3ds.hpp"

#include "API/LibraryClient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#ifdef GDL_HAVE_PACKAGE_MAKER
#include "Package.hpp"
#endif

namespace {

using namespace gdltest;

// The bytes one writer gives for every body of every mesh of `model`.
template <class Writer> std::string bodies(const Model3ds& model, double smoothing, Writer write) {
    // The capture is made before the section opens and is read after the section closes, so it has
    // to live through both calls. Each run of this function makes its own, which keeps the bytes
    // of the two writers apart.
    SectionCapture capture;
    open_script_section(API::SectionScript3D);
    // One counter runs on over all meshes of the model. It is not compared; only the bytes that
    // the writer puts into the section are.
    Int32 invalid = 0;
    const auto n = static_cast<Int32>(model.materials.size());
    for (const Mesh3ds& mesh : model.meshes) {
        const gdl3d::PreparedMesh pm = gdl3d::prepare_mesh(mesh, &invalid);
        // The pass with -1 comes before the real material indices, so a model without materials
        // still gets one write for each mesh. With two materials a mesh is written for -1, 0 and
        // 1, in that order, and both writers see the same calls.
        for (Int32 m = -1; m < n; ++m)
            write(mesh, pm, smoothing, m);
    }
    HostApi::CloseSection();
    return capture.sections().empty() ? std::string() : capture.sections().back().bytes;
}

// Both writers on one model, with each smoothing angle; the first differing line is shown.
void expect_same_bodies(const Model3ds& model, const std::string& name) {
    // The angles include both ends, 0 and 180, and the exact fold of the box case, 90, where a
    // comparison that differs only in its treatment of equality would show.
    for (double smoothing : {0.0, 1.0, 30.0, 45.0, 90.0, 180.0}) {
        const std::string now = bodies(model, smoothing, gdl3d::write_body);
        const std::string before = bodies(model, smoothing, gdlref::write_body_reference);
        if (now == before)
            continue;
        // Both lengths bound the scan: when one text is the beginning of the other, it stops at
        // the end of the shorter one, and that position is reported as the difference.
        std::size_t at = 0;
        while (at < now.size() && at < before.size() && now[at] == before[at])
            ++at;
        // The texts are equal up to the difference, so a line start found before it in one text is
        // a line start in the other too, and one offset serves both excerpts.
        const std::size_t start =
            before.rfind('\n', at) == std::string::npos ? 0 : before.rfind('\n', at) + 1;
        // Without a '\r' after the start, find gives npos; npos minus start is still larger than
        // the rest of the text, and substr then takes everything to the end.
        ADD_FAILURE() << name << ", smoothing " << smoothing << ": first difference at byte " << at
                      << "\n  before: " << before.substr(start, before.find('\r', start) - start)
                      << "\n  now:    " << now.substr(start, now.find('\r', start) - start);
        // One failure for each model is enough: the remaining angles would mostly repeat it.
        return;
    }
}

// Wraps a mesh in a model with materials mat0, mat1 and so on. Their number sets the upper end of
// the material loop in bodies(), so a mesh whose faces name material 1 needs a count of 2 here.
Model3ds one_mesh(Mesh3ds m, int materials = 0) {
    Model3ds model;
    model.meshes.push_back(std::move(m));
    for (int i = 0; i < materials; ++i)
        model.materials.push_back(material("mat" + std::to_string(i)));
    return model;
}

// Faces drawn at random from a few vertices: edges shared by many faces in both directions, and
// degenerate faces among them.
Model3ds crowded(std::uint32_t seed, int vertices, int faces, int materials, bool textured) {
    // A small linear congruential generator with unsigned wrap-around. The lowest bits of such a
    // generator repeat after short periods, so the lowest eight are dropped before the remainder
    // is taken. The bound must not be zero. Adding or removing a draw changes everything drawn
    // after it, and so the mesh of that seed.
    std::uint32_t s = seed;
    auto next = [&s](std::uint32_t below) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % below;
    };
    Mesh3ds m;
    for (int i = 0; i < vertices; ++i)
        m.vertices.push_back(V(static_cast<float>(next(1000)) / 97.0f, static_cast<float>(next(1000)) / 89.0f,
                               static_cast<float>(next(100)) / 7.0f));
    for (int i = 0; i < faces; ++i) {
        // The three corners are drawn independently, so they may coincide. With 4 vertices only 3
        // faces in 8 are expected to have three different corners, and 200 faces share at most 6
        // vertex pairs.
        const auto a = static_cast<UInt16>(next(static_cast<std::uint32_t>(vertices)));
        const auto b = static_cast<UInt16>(next(static_cast<std::uint32_t>(vertices)));
        const auto c = static_cast<UInt16>(next(static_cast<std::uint32_t>(vertices)));
        // The test for zero materials comes first and ends the expression, so the last draw never
        // divides by zero. Otherwise about one face in four gets no material.
        const UInt16 mat = materials == 0 || next(4) == 0
                               ? NoMaterial3ds
                               : static_cast<UInt16>(next(static_cast<std::uint32_t>(materials)));
        m.faces.push_back(F(a, b, c, mat));
    }
    // With 30 vertices this makes 27 pairs. The divisor -3 gives negative v values, and for the
    // first vertex a negative zero.
    if (textured) // shorter than the vertex list: the last vertices take u = v = 0
        for (int i = 0; i + 3 < vertices; ++i)
            m.tex_coords.push_back({static_cast<float>(i) / 7.0f, static_cast<float>(i) / -3.0f});
    return one_mesh(std::move(m), materials);
}

// A folded grid: a regular surface whose heights make smooth and sharp edges side by side.
Model3ds grid(int n, bool textured) {
    // Vertices are stored row by row, so row r, column c has index r * n + c. The indices are cast
    // to 16 bits, which limits n to 256. The first height term jumps between 0 and 1.6 in steps of
    // 0.4, the sine adds a gentle wave.
    Mesh3ds m;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            m.vertices.push_back(V(static_cast<float>(c), static_cast<float>(r),
                                   static_cast<float>(((r * 7 + c * 3) % 5) * 0.4 + std::sin(c * 0.5))));
            if (textured)
                m.tex_coords.push_back({static_cast<float>(c) / static_cast<float>(n),
                                        static_cast<float>(r) / static_cast<float>(n)});
        }
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            // j is the vertex in the next row above i. For n = 30 the first cell has i = 0 and j =
            // 30 and gives the faces (0, 1, 31) and (0, 31, 30), which run along their shared
            // diagonal in opposite directions.
            const auto i = static_cast<UInt16>(r * n + c), j = static_cast<UInt16>(i + n);
            // Where (r + c) is a multiple of 3 the two triangles of a cell have different
            // materials, so the diagonal is also a border between materials.
            m.faces.push_back(
                F(i, static_cast<UInt16>(i + 1), static_cast<UInt16>(j + 1), (r + c) % 3 == 0 ? 1 : 0));
            m.faces.push_back(F(i, static_cast<UInt16>(j + 1), j, 0));
        }
    return one_mesh(std::move(m), 2);
}

TEST(BodyWriter, WritesTheBytesOfItsFirstFormOnMadeMeshes) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Model3ds model;
    };
    // In "invalid faces", (0, 0, 1) repeats a corner, (0, 1, 9) points past the four vertices, (0,
    // 1, 3) uses the vertex with a NaN, and (2, 1, 0) is the first face turned over. In "box", the
    // edge between vertices 5 and 6 borders three faces: (4, 5, 6), (1, 6, 5) and (5, 9, 6).
    const Case cases[] = {
        {"square", one_mesh(square())},
        {"square of two materials", one_mesh(square(0, 1), 2)},
        {"edge of three faces", one_mesh(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, -1, 0), V(0, 0, 1)},
                                              {F(0, 1, 2), F(1, 0, 3), F(0, 1, 4)}))},
        {"edge of four faces, both ways twice",
         one_mesh(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, -1, 0), V(0, 0, 1), V(0, 0, -1)},
                       {F(0, 1, 2), F(1, 0, 3), F(0, 1, 4), F(1, 0, 5)}))},
        {"twice the same face",
         one_mesh(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {F(0, 1, 2), F(0, 1, 2)}))},
        {"invalid faces", one_mesh(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(nan, 0, 0)},
                                        {F(0, 1, 2), F(0, 0, 1), F(0, 1, 9), F(0, 1, 3), F(2, 1, 0)}))},
        {"textured, short coordinate list",
         one_mesh(mesh({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0.5f), V(0, 1, 0)}, {F(0, 1, 2), F(0, 2, 3)},
                       {{0.25f, 0.5f}, {1e30f, -1e-7f}}))},
        {"large and small coordinates",
         one_mesh(mesh({V(3e30f, 0, 0), V(-1e-9f, 1e20f, 0), V(0, 0, -7e25f), V(123456.789f, -0.0f, 1)},
                       {F(0, 1, 2), F(0, 2, 3), F(3, 2, 1)}))},
        {"crowded", crowded(1, 12, 400, 0, false)},
        {"crowded, materials", crowded(2, 9, 300, 3, false)},
        {"crowded, textured", crowded(3, 30, 500, 2, true)},
        {"crowded, few vertices", crowded(4, 4, 200, 1, false)},
        // Folds of exactly 90 degrees (one of the smoothing angles) and a flat one beside them.
        {"box", one_mesh(mesh({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 1),
                               V(1, 1, 1), V(0, 1, 1), V(2, 0, 1), V(2, 1, 1)},
                              {F(0, 2, 1), F(0, 3, 2), F(4, 5, 6), F(4, 6, 7), F(0, 1, 5), F(0, 5, 4),
                               F(1, 2, 6), F(1, 6, 5), F(2, 3, 7), F(2, 7, 6), F(3, 0, 4), F(3, 4, 7),
                               F(5, 8, 9), F(5, 9, 6)}))},
        {"folded grid", grid(30, false)},
        {"folded grid, textured", grid(17, true)},
    };
    for (const Case& c : cases)
        expect_same_bodies(c.model, c.name);
}

#ifdef GDL_HAVE_PACKAGE_MAKER
TEST(BodyWriter, WritesTheBytesOfItsFirstFormOnTheSamplePackage) {
    package::SizeSpec spec;
    ASSERT_TRUE(package::size_by_name("sample", spec));
    const package::Scene scene(spec, 1);
    int models = 0;
    for (const package::PackageFile& file : package::package_files(scene)) {
        // The length is tested first because size() - 4 would wrap around for a shorter path and
        // compare would throw.
        if (file.path.size() < 4 || file.path.compare(file.path.size() - 4, 4, ".3ds") != 0)
            continue;
        ++models;
        Model3ds model;
        ASSERT_TRUE(parse_3ds(model, file.bytes, nullptr)) << file.path;
        expect_same_bodies(model, file.path);
    }
    // The fixed count keeps the test from passing when the package yields no .3ds file and the
    // loop compares nothing.
    EXPECT_EQ(models, 7);
}
#endif

} // namespace
