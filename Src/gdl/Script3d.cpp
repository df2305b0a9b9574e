// The 3D script: header with hotspots, the material manager, and per mesh one body per material
// with its vertices, edges, face normals and polygons.
#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"
#include "gdl/Geometry.hpp"

#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "shell/Report.hpp"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using gdl::fixed6;
using gdl::literal_name;
using gdl::RuleLine;

void line(const std::string& text) {
    write_script_line(text);
}

void write_3d_header() {
    const char* const lines[] = {
        RuleLine,
        "! General Settings",
        RuleLine,
        "if not(bShow3D) then end",
        "unID = 1",
        "pen pen3D",
        "if not(gs_shadow) then shadow off",
        "",
        "",
        RuleLine,
        "! Hotspots",
        RuleLine,
        "hotspot\t0,\t0, 0,\tunID\t: unID = unID + 1",
        "hotspot\tA,\t0, 0,\tunID\t: unID = unID + 1",
        "hotspot\tA,\tB, 0,\tunID\t: unID = unID + 1",
        "hotspot\t0,\tB, 0,\tunID\t: unID = unID + 1",
        "",
        "hotspot\t0,\t0, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\tA,\t0, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\tA,\tB, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\t0,\tB, ZZYZX,\tunID\t: unID = unID + 1",
        "",
        "",
        RuleLine,
        "! Material Manager",
        RuleLine,
        "dim uMat[]",
        "if bUseInternalMaterial then",
    };
    for (const char* text : lines)
        write_script_line(text);
}

// The larger of the value and 0 (NaN gives 0), then the smaller of that and 1.
float limit01(float value) {
    const float low = value > 0.0f ? value : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

std::string f(float value) {
    return fixed6(static_cast<double>(value));
}

// The texture's file name less its extension: at most the last four characters go.
std::string texture_base(const std::string& file_name) {
    return file_name.substr(0, file_name.size() - std::min<std::size_t>(4, file_name.size()));
}

std::string texture_name(const Material3ds& m, std::size_t i) {
    return literal_name(texture_base(m.texture_map.file_name)) + std::to_string(i);
}

std::string material_name(const Material3ds& m, std::size_t i) {
    return literal_name(m.name) + std::to_string(i);
}

void write_textures(const std::vector<Material3ds>& materials) {
    int picture = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const TextureMap3ds& t = materials[i].texture_map;
        if (t.file_name.empty())
            continue;
        ++picture;
        line("\tDEFINE TEXTURE \"" + texture_name(materials[i], i) + "\" " + std::to_string(picture) + ", " +
             f(t.u_scale) + ", " + f(t.v_scale) + ", 0, " + f(t.angle));
    }
    line("");
}

void write_material(const Material3ds& m, std::size_t i) {
    const bool transparent = m.transparency > 0.0f;
    const auto& am = m.ambient;
    const auto& di = m.diffuse;
    const auto& sp = m.specular;
    line("\tDEFINE MATERIAL \"" + material_name(m, i) + "\" 20,");
    line("\t\t" + f(limit01(am[0])) + ", " + f(limit01(am[1])) + ", " + f(limit01(am[2])) + ",");
    line("\t\t" + f(limit01((am[0] + am[1] + am[2]) / 3.0f)) + ", " +
         f(limit01((di[0] + di[1] + di[2]) / 3.0f)) + ", " + f(limit01((sp[1] + sp[0] + sp[2]) / 3.0f)) +
         ", " + f(transparent ? m.transparency : 0.0f) + ",");
    line("\t\t" + f(m.shininess * 100.0f) + ", " + f(transparent ? -m.transparency_falloff * 4.0f : 0.0f) +
         ",");
    line("\t\t" + f(limit01(sp[0])) + ", " + f(limit01(sp[1])) + ", " + f(limit01(sp[2])) + ",");
    const float glow = m.self_illum ? 0.7f : 0.0f;
    line("\t\t" + f(glow) + ", " + f(glow) + ", " + f(glow) + ",");
    line("\t\t" + f(m.self_illum ? 30.0f : 0.0f) + ",");
    line("\t\t0, 1,");
    line(m.texture_map.file_name.empty() ? std::string("\t\t0")
                                         : "\t\tIND(TEXTURE, \"" + texture_name(m, i) + "\")");
    line("");
}

void write_material_manager(const std::vector<Material3ds>& materials) {
    write_textures(materials);
    for (std::size_t i = 0; i < materials.size(); ++i)
        write_material(materials[i], i);
    for (std::size_t j = materials.size(); j >= 1; --j)
        line("\tuMat[" + std::to_string(j) + "] = ind(MATERIAL, \"" + material_name(materials[j - 1], j - 1) +
             "\")");
    line("else");
    for (std::size_t j = materials.size(); j >= 1; --j)
        line("\tuMat[" + std::to_string(j) + "] = mat_" + std::to_string(j));
    const char* const tail[] = {"endif", "", "", RuleLine, "! 3D Datas", RuleLine};
    for (const char* text : tail)
        write_script_line(text);
}

// Working data of one mesh.
struct PreparedMesh {
    std::vector<Vertex3ds> scaled; // coordinates times 1000, in single precision
    std::vector<Vec3d> normals;
    std::vector<UInt8> invalid;
};

Vec3d to_vec(const Vertex3ds& v) {
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

// Whether two points differ by less than 1e-6 in each coordinate.
bool nearly_equal(const Vec3d& p, const Vec3d& q) {
    return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6 && std::fabs(p.z - q.z) < 1e-6;
}

bool degenerate(const Vertex3ds& a, const Vertex3ds& b, const Vertex3ds& c) {
    if (equal_point3f(a, b) || equal_point3f(b, c) || equal_point3f(a, c))
        return true;
    const Vec3d pa = to_vec(a), pb = to_vec(b), pc = to_vec(c);
    if (nearly_equal(pa, pb) || nearly_equal(pa, pc) || nearly_equal(pb, pc))
        return true;
    const Vec3d n = cross_product(subtract_points(pa, pc), subtract_points(pb, pc));
    return std::fabs(n.x) < 1e-6 && std::fabs(n.y) < 1e-6 && std::fabs(n.z) < 1e-6;
}

PreparedMesh prepare_mesh(const Mesh3ds& mesh, Int32* invalid_count) {
    PreparedMesh pm;
    pm.scaled = mesh.vertices;
    for (Vertex3ds& v : pm.scaled) {
        v.x *= 1000.0f;
        v.y *= 1000.0f;
        v.z *= 1000.0f;
    }
    const std::size_t count = pm.scaled.size();
    pm.normals.resize(mesh.faces.size());
    pm.invalid.assign(mesh.faces.size(), 0);
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const Face3ds& face = mesh.faces[i];
        // A face that names a vertex the mesh lacks is invalid like a degenerate one.
        if (face.a >= count || face.b >= count || face.c >= count) {
            pm.invalid[i] = 1;
            ++*invalid_count;
            continue;
        }
        const Vertex3ds& a = pm.scaled[face.a];
        const Vertex3ds& b = pm.scaled[face.b];
        const Vertex3ds& c = pm.scaled[face.c];
        face_normal(pm.normals[i], to_vec(a), to_vec(b), to_vec(c));
        if (degenerate(a, b, c)) {
            pm.invalid[i] = 1;
            ++*invalid_count;
        }
    }
    return pm;
}

struct EdgeRecord {
    Int32 low;
    Int32 high;
    Int32 face1;
    Int32 dir1;
    Int32 face2;  // -1: none
    Int32 dir2;   // 0: none
    Int32 status; // 0, or 2 for a smooth edge
    Int32 number;
};

using EdgeKey = std::pair<Int32, Int32>;

// The edges of one body: the records in the order they were made, and per key the positions of
// its records in that order (which is the index order of equal keys).
struct BodyEdges {
    std::vector<EdgeRecord> list;
    std::map<EdgeKey, std::vector<std::size_t>> index;
};

class BodyWriter {
public:
    BodyWriter(const Mesh3ds& mesh, const PreparedMesh& pm, double smoothing)
        : mesh_(mesh), pm_(pm), smoothing_(smoothing) {}

    void write(Int32 m);

private:
    UInt16 vertex(std::size_t face, int i) const {
        const Face3ds& fc = mesh_.faces[face];
        return i == 0 ? fc.a : i == 1 ? fc.b : fc.c;
    }
    double angle(Int32 f, Int32 g) const {
        return normals_angle(pm_.normals[static_cast<std::size_t>(f)],
                             pm_.normals[static_cast<std::size_t>(g)]);
    }
    Int32 smooth_status(Int32 f, Int32 g) const { return g != -1 && angle(f, g) < smoothing_ ? 2 : 0; }
    void write_vertices();
    void add_edges();
    void repair_key(std::vector<std::size_t>& records);
    Int32 signed_edge(std::size_t face, int i) const;

    const Mesh3ds& mesh_;
    const PreparedMesh& pm_;
    double smoothing_;
    std::vector<std::size_t> faces_;
    std::map<UInt16, Int32> numbers_;
    BodyEdges edges_;
};

void BodyWriter::write_vertices() {
    const bool textured = !mesh_.tex_coords.empty();
    for (std::size_t face : faces_) {
        for (int i = 0; i < 3; ++i) {
            const UInt16 v = vertex(face, i);
            if (numbers_.count(v) != 0)
                continue;
            const Int32 next = static_cast<Int32>(numbers_.size()) + 1;
            numbers_[v] = next;
            const Vertex3ds& p = pm_.scaled[v];
            if (textured) {
                // A coordinate list shorter than the index gives u = v = 0.
                const TexCoord3ds uv = v < mesh_.tex_coords.size() ? mesh_.tex_coords[v] : TexCoord3ds{};
                line("TEVE " + f(p.x / 1000.0f) + "," + f(p.y / 1000.0f) + "," + f(p.z / 1000.0f) + "," +
                     f(uv.u) + "," + f(uv.v));
            } else {
                line("VERT " + fixed6(static_cast<double>(p.x) / 1000.0) + "," +
                     fixed6(static_cast<double>(p.y) / 1000.0) + "," +
                     fixed6(static_cast<double>(p.z) / 1000.0));
            }
        }
    }
}

void BodyWriter::add_edges() {
    for (std::size_t face : faces_) {
        const auto f = static_cast<Int32>(face);
        for (int i = 0; i < 3; ++i) {
            const Int32 from = vertex(face, i);
            const Int32 to = vertex(face, (i + 1) % 3);
            const EdgeKey key{std::min(from, to), std::max(from, to)};
            const Int32 d = from < to ? 1 : -1;
            std::vector<std::size_t>& records = edges_.index[key];
            bool paired = false;
            for (std::size_t r : records) {
                EdgeRecord& e = edges_.list[r];
                if (e.face2 == -1 && e.dir1 == -d) {
                    e.face2 = f;
                    e.dir2 = d;
                    e.status = smooth_status(e.face1, f);
                    paired = true;
                }
            }
            if (!paired) {
                const auto number = static_cast<Int32>(edges_.list.size()) + 1;
                edges_.list.push_back({key.first, key.second, f, d, -1, 0, 0, number});
                records.push_back(edges_.list.size() - 1);
            }
        }
    }
}

// Gives the faces of one key with several records new partners: each face of the smaller
// direction group takes the face of the other group whose normal is closest to its own.
void BodyWriter::repair_key(std::vector<std::size_t>& records) {
    std::vector<Int32> positive, negative;
    for (std::size_t r : records) {
        const EdgeRecord& e = edges_.list[r];
        (e.dir1 > 0 ? positive : negative).push_back(e.face1);
        if (e.face2 != -1 && e.dir2 > 0)
            positive.push_back(e.face2);
        else if (e.face2 != -1 && e.dir2 < 0)
            negative.push_back(e.face2);
    }
    const bool negative_outer = negative.size() <= positive.size();
    std::vector<Int32>& outer = negative_outer ? negative : positive;
    std::vector<Int32>& inner = negative_outer ? positive : negative;
    std::vector<std::pair<Int32, Int32>> pairs;
    while (!outer.empty()) {
        const Int32 o = outer.back();
        outer.pop_back();
        double best = 181.0;
        std::size_t found = inner.size();
        for (std::size_t k = 0; k < inner.size(); ++k) {
            const double a = angle(o, inner[k]);
            if (a < best) {
                best = a;
                found = k;
            }
        }
        if (found == inner.size()) {
            pairs.emplace_back(o, -1);
            continue;
        }
        pairs.emplace_back(o, inner[found]);
        inner[found] = inner.back();
        inner.pop_back();
    }
    while (!inner.empty()) {
        pairs.emplace_back(inner.back(), -1);
        inner.pop_back();
    }
    for (std::size_t j = 0; j < records.size() && j < pairs.size(); ++j) {
        EdgeRecord& e = edges_.list[records[j]];
        e.face1 = pairs[j].first;
        e.face2 = pairs[j].second;
        e.status = smooth_status(e.face1, e.face2);
    }
}

Int32 BodyWriter::signed_edge(std::size_t face, int i) const {
    const Int32 from = vertex(face, i);
    const Int32 to = vertex(face, (i + 1) % 3);
    const auto it = edges_.index.find({std::min(from, to), std::max(from, to)});
    if (it == edges_.index.end())
        return 0;
    const auto f = static_cast<Int32>(face);
    const EdgeRecord* match = nullptr;
    for (std::size_t r : it->second) {
        const EdgeRecord& e = edges_.list[r];
        if (e.face1 != f && e.face2 != f)
            continue;
        match = &e;
        if (from < to)
            break; // the first matching record; otherwise the last
    }
    if (match == nullptr)
        return 0;
    return (from < to ? 1 : -1) * match->number;
}

void BodyWriter::write(Int32 m) {
    for (std::size_t i = 0; i < mesh_.faces.size(); ++i) {
        const UInt16 material = mesh_.faces[i].material;
        const Int32 body = material == NoMaterial3ds ? -1 : static_cast<Int32>(material);
        if (pm_.invalid[i] == 0 && body == m)
            faces_.push_back(i);
    }
    line(m == -1 ? std::string("material M_") : "material uMat[" + std::to_string(m + 1) + "]");
    const char* const head[] = {"TEVE 0,0,0,0,0!#1", "TEVE 1,0,0,0,0!#2",     "TEVE 0,1,0,0,0!#3",
                                "TEVE 0,0,1,0,0!#4", "COOR 1024,-1,-2,-3,-4", "base"};
    for (const char* text : head)
        write_script_line(text);
    write_vertices();
    add_edges();
    for (auto& [key, records] : edges_.index)
        if (records.size() > 1)
            repair_key(records);
    for (const EdgeRecord& e : edges_.list)
        line("EDGE " + std::to_string(numbers_.at(static_cast<UInt16>(e.low))) + "," +
             std::to_string(numbers_.at(static_cast<UInt16>(e.high))) + ",-1,-1," + std::to_string(e.status));
    for (std::size_t face : faces_) {
        const Vec3d& n = pm_.normals[face];
        line("VECT " + fixed6(n.x) + "," + fixed6(n.y) + "," + fixed6(n.z));
    }
    for (std::size_t k = 0; k < faces_.size(); ++k)
        line("PGON 3," + std::to_string(k + 1) + ",0," + std::to_string(signed_edge(faces_[k], 0)) + "," +
             std::to_string(signed_edge(faces_[k], 1)) + "," + std::to_string(signed_edge(faces_[k], 2)));
    line("BODY -1");
}

} // namespace

void gdl_object_builder::write_3d_model(const Model3ds& model, UInt32* material_count) {
    write_material_manager(model.materials);
    const auto n = static_cast<UInt32>(model.materials.size());
    if (material_count != nullptr)
        *material_count = n;
    Int32 invalid = 0;
    for (const Mesh3ds& mesh : model.meshes) {
        const PreparedMesh pm = prepare_mesh(mesh, &invalid);
        for (Int32 m = -1; m < static_cast<Int32>(n); ++m)
            BodyWriter(mesh, pm, static_cast<double>(smoothing_angle_)).write(m);
    }
    line("!! there were " + std::to_string(invalid) + " invalid faces");
}

Int32 gdl_object_builder::write_3d_script(UInt32* material_count) {
    open_section(API::SectionScript3D);
    write_3d_header();
    std::vector<UInt8> bytes;
    const std::string shown = location_.ToDisplayText().ToCStr().Get();
    if (load_3ds_file(bytes, location_) != NoError) {
        ReportMessage("Error: 3DS File (%s) not found!", shown.c_str());
        return GdlFailure;
    }
    Model3ds model;
    if (!parse_3ds(model, bytes)) {
        ReportMessage("Error while parsing 3DS File (%s)!", shown.c_str());
        return GdlFailure;
    }
    write_3d_model(model, material_count);
    close_section();
    return NoError;
}
