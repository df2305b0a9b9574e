// Real 3DS files written by other programs (installed from Debian packages as test data) are read
// here and by lib3ds, an independent reader; both must agree on counts, vertices, faces, texture
// coordinates and materials. dump3ds --summary must print what lib3ds's model gives.
#include "reader3ds/Parser3ds.hpp"

#include "CaptureSink.hpp"

#include <gtest/gtest.h>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Folders of the packages listed in .ci/packages-reader3ds.txt.
const char* const kFolders[] = {"/usr/share/games/gl-117/models", "/usr/share/glmark2/models",
                                "/usr/share/assimp/models/3DS"};

std::vector<fs::path> real_files() {
    std::vector<fs::path> files;
    for (const char* folder : kFolders) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (entry.is_regular_file() && ext == ".3ds")
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<UInt8> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Lib3dsFileDeleter {
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};
using Lib3dsPtr = std::unique_ptr<Lib3dsFile, Lib3dsFileDeleter>;

std::vector<Lib3dsMesh*> meshes_of(Lib3dsFile* f) {
    std::vector<Lib3dsMesh*> out;
    for (Lib3dsMesh* m = f->meshes; m != nullptr; m = m->next)
        out.push_back(m);
    return out;
}

std::vector<Lib3dsMaterial*> materials_of(Lib3dsFile* f) {
    std::vector<Lib3dsMaterial*> out;
    for (Lib3dsMaterial* m = f->materials; m != nullptr; m = m->next)
        out.push_back(m);
    return out;
}

void expect_same_colour(const std::array<float, 3>& ours, const Lib3dsRgba& theirs, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ours[i], theirs[i]) << what << " component " << i;
}

// lib3ds keeps its materials and meshes in lists of its own order, so they are matched by name.
const Material3ds* material_named(const Model3ds& model, const std::string& name) {
    const Material3ds* found = nullptr;
    for (const Material3ds& m : model.materials) {
        if (m.name == name)
            found = &m; // the last of the name, as material groups take it
    }
    return found;
}

// A texture scale that lib3ds starts at 1 and the file does not give is 0 here.
void expect_same_scale(float ours, float theirs, const std::string& what) {
    if (!(ours == 0.0f && theirs == 1.0f)) {
        EXPECT_EQ(ours, theirs) << what;
    }
}

void compare_materials(const Model3ds& model, Lib3dsFile* f, const std::string& file) {
    const auto theirs = materials_of(f);
    ASSERT_EQ(model.materials.size(), theirs.size()) << file;
    for (const Lib3dsMaterial* tp : theirs) {
        const Lib3dsMaterial& t = *tp;
        const std::string what = file + " material " + t.name;
        const Material3ds* found = material_named(model, t.name);
        ASSERT_NE(found, nullptr) << what;
        const Material3ds& m = *found;
        expect_same_colour(m.ambient, t.ambient, what + " ambient");
        expect_same_colour(m.diffuse, t.diffuse, what + " diffuse");
        expect_same_colour(m.specular, t.specular, what + " specular");
        EXPECT_EQ(m.shininess, t.shin_strength) << what;
        EXPECT_EQ(m.transparency, t.transparency) << what;
        EXPECT_EQ(m.transparency_falloff, t.falloff) << what;
        EXPECT_EQ(m.self_illum != 0, t.self_illum != 0) << what;
        EXPECT_EQ(m.texture_map.file_name, t.texture1_map.name) << what;
        if (!m.texture_map.file_name.empty()) {
            expect_same_scale(m.texture_map.u_scale, t.texture1_map.scale[0], what + " u scale");
            expect_same_scale(m.texture_map.v_scale, t.texture1_map.scale[1], what + " v scale");
            EXPECT_EQ(m.texture_map.angle, t.texture1_map.rotation) << what;
        }
    }
}

// lib3ds mirrors the vertices of a mesh whose matrix has a negative determinant on the mesh's own
// x axis (p' = T S T^-1 p with S = diag(-1, 1, 1)); the file's raw vertices are the ones kept here.
// This gives the vertex that lib3ds reports for a raw one, in double precision.
Vertex3ds as_lib3ds_reports(const Vertex3ds& v, const Lib3dsMesh& t) {
    Lib3dsMatrix inverse;
    std::memcpy(inverse, t.matrix, sizeof inverse);
    lib3ds_matrix_inv(inverse);
    const double p[3] = {v.x, v.y, v.z};
    double local[3];
    for (int r = 0; r < 3; ++r)
        local[r] = inverse[0][r] * p[0] + inverse[1][r] * p[1] + inverse[2][r] * p[2] + inverse[3][r];
    local[0] = -local[0];
    double out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = t.matrix[0][r] * local[0] + t.matrix[1][r] * local[1] + t.matrix[2][r] * local[2] +
                 t.matrix[3][r];
    return {float(out[0]), float(out[1]), float(out[2])};
}

bool mirrored_by_lib3ds(Lib3dsMesh& t) {
    return lib3ds_matrix_det(t.matrix) < 0.0f;
}

bool near(float a, float b) {
    return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(b));
}

// The summary line of dump3ds, computed from lib3ds's model; the vertices that lib3ds mirrored are
// mirrored back first (the mirror is its own inverse). Sets *mirrored when there were such.
std::string lib3ds_summary(Lib3dsFile* f, bool* mirrored) {
    unsigned long long points = 0, faces = 0, texels = 0, isum = 0;
    double csum = 0.0;
    *mirrored = false;
    const auto meshes = meshes_of(f);
    for (Lib3dsMesh* m : meshes) {
        points += m->points;
        faces += m->faces;
        texels += m->texels;
        const bool flip = mirrored_by_lib3ds(*m);
        *mirrored = *mirrored || flip;
        for (Lib3dsDword i = 0; i < m->points; ++i) {
            Vertex3ds v{m->pointL[i].pos[0], m->pointL[i].pos[1], m->pointL[i].pos[2]};
            if (flip)
                v = as_lib3ds_reports(v, *m);
            csum += double(v.x) + double(v.y) + double(v.z);
        }
        for (Lib3dsDword i = 0; i < m->faces; ++i)
            isum += 0ULL + m->faceL[i].points[0] + m->faceL[i].points[1] + m->faceL[i].points[2];
    }
    char line[512];
    std::snprintf(line, sizeof line,
                  "meshes=%zu points=%llu faces=%llu texels=%llu materials=%zu csum=%.6f isum=%llu",
                  meshes.size(), points, faces, texels, materials_of(f).size(), csum, isum);
    return line;
}

// The summary's fields by key.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string item;
    while (in >> item) {
        const auto eq = item.find('=');
        if (eq != std::string::npos)
            out[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return out;
}

// The name of each mesh's named object, taken from the trace: "Named object name: X" comes before
// the "Mesh[i]:" lines of its meshes.
std::vector<std::string> mesh_names(const std::vector<std::string>& trace) {
    std::vector<std::string> names;
    std::string current;
    const std::string object = "Named object name: ";
    for (const std::string& line : trace) {
        if (line.rfind(object, 0) == 0)
            current = line.substr(object.size());
        else if (line.rfind("Mesh[", 0) == 0)
            names.push_back(current);
    }
    return names;
}

void compare_meshes(const Model3ds& model, const std::vector<std::string>& names, Lib3dsFile* f,
                    const std::string& file) {
    const auto theirs = meshes_of(f);
    ASSERT_EQ(model.meshes.size(), theirs.size()) << file;
    ASSERT_EQ(names.size(), model.meshes.size()) << file;
    for (Lib3dsMesh* tp : theirs) {
        Lib3dsMesh& t = *tp;
        const bool mirrored = mirrored_by_lib3ds(t);
        const std::string what = file + " mesh " + t.name;
        const auto at = std::find(names.begin(), names.end(), std::string(t.name));
        ASSERT_NE(at, names.end()) << what;
        const Mesh3ds& m = model.meshes[static_cast<std::size_t>(at - names.begin())];
        ASSERT_EQ(m.vertices.size(), t.points) << what;
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            const Vertex3ds& v = m.vertices[i];
            const Vertex3ds w{t.pointL[i].pos[0], t.pointL[i].pos[1], t.pointL[i].pos[2]};
            if (mirrored) {
                const Vertex3ds u = as_lib3ds_reports(v, t);
                EXPECT_TRUE(near(u.x, w.x) && near(u.y, w.y) && near(u.z, w.z))
                    << what << " mirrored vertex " << i;
            } else {
                // Bit-equal floats; a NaN of the file is a NaN in both.
                EXPECT_TRUE(equal_point3f(v, w) || std::memcmp(&v, &w, sizeof v) == 0)
                    << what << " vertex " << i;
            }
        }
        ASSERT_EQ(m.faces.size(), t.faces) << what;
        for (std::size_t i = 0; i < m.faces.size(); ++i) {
            const Face3ds& a = m.faces[i];
            const Lib3dsFace& b = t.faceL[i];
            EXPECT_EQ(a.a, b.points[0]) << what << " face " << i;
            EXPECT_EQ(a.b, b.points[1]) << what << " face " << i;
            EXPECT_EQ(a.c, b.points[2]) << what << " face " << i;
            EXPECT_EQ(a.flags, b.flags) << what << " face " << i;
            const std::string material =
                a.material == NoMaterial3ds ? "" : model.materials.at(a.material).name;
            EXPECT_EQ(material, b.material) << what << " face " << i;
        }
        ASSERT_EQ(m.tex_coords.size(), t.texels) << what;
        for (std::size_t i = 0; i < m.tex_coords.size(); ++i) {
            EXPECT_EQ(std::memcmp(&m.tex_coords[i].u, &t.texelL[i][0], sizeof(float)), 0)
                << what << " u " << i;
            EXPECT_EQ(std::memcmp(&m.tex_coords[i].v, &t.texelL[i][1], sizeof(float)), 0)
                << what << " v " << i;
        }
    }
}

TEST(Oracle3ds, RealFilesAgreeWithLib3ds) {
    const auto files = real_files();
    if (files.empty())
        GTEST_SKIP() << "no real 3DS files: install the packages of .ci/packages-reader3ds.txt";
    std::size_t compared = 0;
    for (const fs::path& path : files) {
        Lib3dsPtr theirs(lib3ds_file_load(path.c_str()));
        if (!theirs)
            continue; // lib3ds refuses it; nothing to compare with
        Model3ds model;
        fixture3ds::CaptureSink trace;
        const bool ok = parse_3ds(model, read_bytes(path), &trace);
        EXPECT_TRUE(ok) << path;
        compare_materials(model, theirs.get(), path.string());
        compare_meshes(model, mesh_names(trace.lines), theirs.get(), path.string());
        ++compared;
    }
    // gl-117-data alone holds 55 models; most of them must have been compared.
    EXPECT_GE(compared, 50u);
    RecordProperty("compared", static_cast<int>(compared));
    std::printf("compared with lib3ds: %zu of %zu files\n", compared, files.size());
}

TEST(Oracle3ds, Dump3dsSummaryAgreesWithLib3ds) {
    const auto files = real_files();
    if (files.empty())
        GTEST_SKIP() << "no real 3DS files: install the packages of .ci/packages-reader3ds.txt";
    const std::string tool = std::string(TIBROVA_BIN_DIR) + "/dump3ds";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    for (const fs::path& path : files) {
        Lib3dsPtr theirs(lib3ds_file_load(path.c_str()));
        if (!theirs)
            continue;
        const std::string command = "'" + tool + "' --summary '" + path.string() + "' 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << path;
        bool mirrored = false;
        const std::string expected = lib3ds_summary(theirs.get(), &mirrored);
        if (!mirrored) {
            EXPECT_EQ(out, expected + "\n") << path;
            continue;
        }
        // Mirrored back in double precision, the coordinate sum agrees only closely.
        auto ours = fields(out);
        auto theirs_fields = fields(expected);
        const double a = std::stod(ours["csum"]);
        const double b = std::stod(theirs_fields["csum"]);
        EXPECT_NEAR(a, b, 1e-3 * std::max(1.0, std::fabs(b))) << path;
        ours.erase("csum");
        theirs_fields.erase("csum");
        EXPECT_EQ(ours, theirs_fields) << path;
    }
}

} // namespace
