// dump3ds FILE: loads and parses one 3DS file as the add-on does and prints the model as JSON on
// standard output, with the parser's trace on standard error.
// dump3ds --summary FILE: prints one line of counts and sums instead.
// Exit status: 0 when the file was loaded and parsed, 1 when the parse failed, 2 when it could not
// be loaded or the arguments are wrong.
#include "API/Client.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The host's report call of this tool: the formatted text on standard error.
void report_to_stderr(API::HostToken, const GS::UniString* format, Int32 flag, ...) {
    const std::string fmt = format->ToUtf8();
    va_list args;
    va_start(args, flag);
    std::vfprintf(stderr, fmt.c_str(), args);
    va_end(args);
    std::fputc('\n', stderr);
}

// The f32 as the double of its shortest decimal text, so that 0.45f prints as 0.45 and reads back as
// the same f32 (a NaN or an infinity prints as null).
double num(float value) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    *r.ptr = '\0';
    return std::strtod(text, nullptr);
}

nlohmann::ordered_json colour(const std::array<float, 3>& c) {
    return nlohmann::ordered_json::array({num(c[0]), num(c[1]), num(c[2])});
}

nlohmann::ordered_json to_json(const Model3ds& model, bool parsed) {
    nlohmann::ordered_json out;
    out["result"] = parsed;
    out["materials"] = nlohmann::ordered_json::array();
    for (const Material3ds& m : model.materials) {
        out["materials"].push_back({{"name", m.name},
                                    {"ambient", colour(m.ambient)},
                                    {"diffuse", colour(m.diffuse)},
                                    {"specular", colour(m.specular)},
                                    {"shininess", num(m.shininess)},
                                    {"transparency", num(m.transparency)},
                                    {"self_illum", m.self_illum},
                                    {"transparency_falloff", num(m.transparency_falloff)},
                                    {"texture_map",
                                     {{"file_name", m.texture_map.file_name},
                                      {"u_scale", num(m.texture_map.u_scale)},
                                      {"v_scale", num(m.texture_map.v_scale)},
                                      {"angle", num(m.texture_map.angle)}}}});
    }
    out["meshes"] = nlohmann::ordered_json::array();
    for (const Mesh3ds& mesh : model.meshes) {
        nlohmann::ordered_json vertices = nlohmann::ordered_json::array();
        for (const Vertex3ds& v : mesh.vertices)
            vertices.push_back({num(v.x), num(v.y), num(v.z)});
        nlohmann::ordered_json faces = nlohmann::ordered_json::array();
        for (const Face3ds& f : mesh.faces)
            faces.push_back(
                {{"a", f.a}, {"b", f.b}, {"c", f.c}, {"flags", f.flags}, {"material", f.material}});
        nlohmann::ordered_json tex = nlohmann::ordered_json::array();
        for (const TexCoord3ds& t : mesh.tex_coords)
            tex.push_back({num(t.u), num(t.v)});
        out["meshes"].push_back({{"vertices", vertices}, {"faces", faces}, {"tex_coords", tex}});
    }
    return out;
}

void print_summary(const Model3ds& model) {
    UInt64 points = 0;
    UInt64 faces = 0;
    UInt64 texels = 0;
    double csum = 0.0;
    UInt64 isum = 0;
    for (const Mesh3ds& mesh : model.meshes) {
        points += mesh.vertices.size();
        faces += mesh.faces.size();
        texels += mesh.tex_coords.size();
        for (const Vertex3ds& v : mesh.vertices)
            csum += double(v.x) + double(v.y) + double(v.z);
        for (const Face3ds& f : mesh.faces)
            isum += UInt64(f.a) + f.b + f.c;
    }
    std::printf("meshes=%zu points=%llu faces=%llu texels=%llu materials=%zu csum=%.6f isum=%llu\n",
                model.meshes.size(), static_cast<unsigned long long>(points),
                static_cast<unsigned long long>(faces), static_cast<unsigned long long>(texels),
                model.materials.size(), csum, static_cast<unsigned long long>(isum));
}

} // namespace

int main(int argc, char** argv) {
    const bool summary = argc == 3 && std::string(argv[1]) == "--summary";
    if (!(argc == 2 || summary)) {
        std::fprintf(stderr, "usage: dump3ds [--summary] FILE\n");
        return 2;
    }
    std::vector<API::FuncPtr> table(API::TableSize26, nullptr);
    table[static_cast<std::size_t>(API::Slot::Report)] = reinterpret_cast<API::FuncPtr>(&report_to_stderr);
    HostApi::Bind(table.data(), API::TableSize26);

    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(argv[argc - 1], ec);
    std::vector<UInt8> bytes;
    const GSErrCode loaded = load_3ds_file(bytes, IO::Location(GS::UniString(path.string().c_str())));
    if (loaded != NoError) {
        std::fprintf(stderr, "dump3ds: cannot load %s: %d\n", path.string().c_str(), loaded);
        HostApi::Unbind();
        return 2;
    }
    Model3ds model;
    StreamTraceSink3ds trace(stderr);
    const bool parsed = parse_3ds(model, bytes, &trace);
    if (summary) {
        print_summary(model);
    } else {
        // One line, keys in the order of the records. Names are bytes as stored; text that is not
        // UTF-8 is shown with replacement characters.
        const std::string text =
            to_json(model, parsed).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    HostApi::Unbind();
    return parsed ? 0 : 1;
}
