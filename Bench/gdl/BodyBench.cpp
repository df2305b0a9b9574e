// bench_body [--runs N] [SIZE]
// Makes the terrain model "Terreng.3ds" of a package size (default "large": 790 x 790 vertices) as
// make-package writes it, reads it, and writes every body of its 3D script (smoothing 45 degrees,
// as the import does) with the body writer's first form and with today's, alternating, into a
// host call that only keeps the bytes. Reports the median time of each, the ratio against the
// target of 2.5, and whether both scripts are the same bytes (exit status 1 when they are not).
#include "Models.hpp"
#include "ReferenceBody3d.hpp"
#include "Scene.hpp"

#include "gdl/Script3dParts.hpp"
#include "reader3ds/Parser3ds.hpp"

#include "API/Client.hpp"
#include "API/LibraryClient.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the host call keeps: every byte written.
std::string sink;

GSErrCode open_section(const API::SectionHeader*) {
    return NoError;
}
GSErrCode write_section(Int32 length, const char* text) {
    sink.append(text, static_cast<std::size_t>(length));
    return NoError;
}
GSErrCode close_section(API::HostToken) {
    return NoError;
}

using Writer = void (*)(const Mesh3ds&, const gdl3d::PreparedMesh&, double, Int32);

double run(const Model3ds& model, const std::vector<gdl3d::PreparedMesh>& prepared, Writer write) {
    sink.clear();
    const auto n = static_cast<Int32>(model.materials.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < model.meshes.size(); ++i)
        for (Int32 m = -1; m < n; ++m)
            write(model.meshes[i], prepared[i], 45.0, m);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string size = "large";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            size = a;
    }
    package::SizeSpec spec;
    if (!package::size_by_name(size, spec)) {
        std::fprintf(stderr, "usage: bench_body [--runs N] [sample|large|tiny]\n");
        return 2;
    }
    const package::Scene scene(spec, 1);
    Model3ds model;
    if (!parse_3ds(model, package::model_file(scene, package::Category::terrain, "Ortofoto.jpg"), nullptr)) {
        std::fprintf(stderr, "bench_body: the terrain model does not read back\n");
        return 1;
    }
    std::vector<gdl3d::PreparedMesh> prepared;
    Int32 invalid = 0;
    std::size_t faces = 0, vertices = 0;
    for (const Mesh3ds& mesh : model.meshes) {
        prepared.push_back(gdl3d::prepare_mesh(mesh, &invalid));
        faces += mesh.faces.size();
        vertices += mesh.vertices.size();
    }

    std::vector<API::FuncPtr> table(API::TableSize26, nullptr);
    table[static_cast<std::size_t>(API::Slot::SectionOpen)] = reinterpret_cast<API::FuncPtr>(&open_section);
    table[static_cast<std::size_t>(API::Slot::SectionWrite)] = reinterpret_cast<API::FuncPtr>(&write_section);
    table[static_cast<std::size_t>(API::Slot::SectionClose)] = reinterpret_cast<API::FuncPtr>(&close_section);
    HostApi::Bind(table.data(), API::TableSize26);

    std::vector<double> before, now;
    std::string script_before, script_now;
    for (int r = 0; r < runs; ++r) {
        before.push_back(run(model, prepared, gdlref::write_body_reference));
        if (r == 0)
            script_before = sink;
        now.push_back(run(model, prepared, gdl3d::write_body));
        if (r == 0)
            script_now = sink;
    }
    HostApi::Unbind();

    const std::size_t lines =
        static_cast<std::size_t>(std::count(script_now.begin(), script_now.end(), '\n'));
    const double b = median(before), a = median(now);
    const bool same = script_before == script_now;
    std::printf("body writer on %s Terreng.3ds: %zu meshes, %zu vertices, %zu faces; %zu lines, %.1f MB of "
                "script; median of %d runs\n",
                size.c_str(), model.meshes.size(), vertices, faces, lines,
                static_cast<double>(script_now.size()) / 1e6, runs);
    std::printf("  first form  %8.3f s\n", b);
    std::printf("  today       %8.3f s\n", a);
    std::printf("  %.2f times as fast (target: at least 2.5): %s\n", b / a, b / a >= 2.5 ? "met" : "NOT met");
    std::printf("  scripts byte-identical: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
