// bench_reader3ds [--runs N] [--keep FILE]: makes a large model deterministically (a terrain of
// 790 x 790 vertices in tiles, 20000 box buildings, three materials), writes it to a temporary file and
// reports medians over several runs: load + parse with the trace to /dev/null, parse alone with the
// trace off, load alone, a plain read of the file, and lib3ds and assimp loading the same file when
// they were found at build time; then the ratios and the peak heap of load + parse.
#include "Writer3ds.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#ifdef BENCH_HAVE_LIB3DS
#include <lib3ds/file.h>
#endif
#ifdef BENCH_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

// Heap accounting of everything that goes through operator new: live bytes and their peak.
namespace {
// Sum of the sizes asked for and not yet released; the 16 header bytes of each block are left out,
// so the figures reflect what the code requested. Both counters are atomic because operator new
// may run on several threads.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// Puts the requested size in front of the block, so that counted_free can subtract it without
// being told. A request for 100 bytes takes 116 from malloc, counts 100 and returns the address 16
// bytes in. An offset of 16 rather than sizeof(std::size_t) keeps the result aligned to 16
// whenever malloc's own pointer is.
void* counted_alloc(std::size_t n) {
    void* p = std::malloc(n + 16);
    if (p == nullptr)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    // fetch_add returns the value before the addition, so n is added again to get the total
    // including this block.
    const std::size_t live = g_live.fetch_add(n) + n;
    std::size_t peak = g_peak.load();
    // Raises the peak without a lock. A failed exchange reloads peak, so the loop ends either when
    // this total is stored or when another thread has already stored one at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(p) + 16;
}

void counted_free(void* p) {
    if (p == nullptr)
        return;
    // Must step back by the same 16 bytes that counted_alloc added; std::free accepts only the
    // pointer malloc returned.
    char* base = static_cast<char*>(p) - 16;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(base));
    std::free(base);
}
} // namespace

// These replacements hold for the whole program, libraries' use of them included. New and delete
// have to be replaced together, since a pointer from counted_alloc is not one that malloc handed
// out.
void* operator new(std::size_t n) {
    return counted_alloc(n);
}
void* operator new[](std::size_t n) {
    return counted_alloc(n);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
// The sized forms ignore the size argument, because the header already holds it.
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace {

using fixture3ds::GroupSpec;
using fixture3ds::MaterialSpec;
using fixture3ds::MeshSpec;

constexpr int kGrid = 790;      // terrain vertices per side
constexpr int kTileCells = 181; // 2 * 181 * 181 faces stay below the 65535 of one face chunk
constexpr int kBuildings = 20000;

// A pure function of the grid position, so neighbouring tiles get equal heights on their shared
// border and each run builds the same model. Heights lie between 100 and about 113; i = 1, j = 0
// gives 100 + 0.37 + 0.5 = 100.87.
float height_at(int i, int j) {
    return 100.0f + 0.01f * float((i * 37 + j * 91) % 1000) + 0.5f * float(i % 7);
}

MeshSpec terrain_tile(int i0, int j0) {
    MeshSpec m;
    m.name = "T" + std::to_string(i0) + "_" + std::to_string(j0);
    // The cells left in this direction, plus one to turn cells into vertices. A full tile has 182
    // vertices per side; the last one starts at 724, has 789 - 724 = 65 cells left and so 66
    // vertices.
    const int ni = std::min(kTileCells, kGrid - 1 - i0) + 1;
    const int nj = std::min(kTileCells, kGrid - 1 - j0) + 1;
    for (int a = 0; a < ni; ++a) {
        for (int b = 0; b < nj; ++b) {
            const int i = i0 + a;
            const int j = j0 + b;
            m.vertices.push_back({float(i) * 2.0f, float(j) * 2.0f, height_at(i, j)});
            m.tex_coords.push_back({float(i) / float(kGrid - 1), float(j) / float(kGrid - 1)});
        }
    }
    GroupSpec g{"Terrain", {}};
    for (int a = 0; a + 1 < ni; ++a) {
        for (int b = 0; b + 1 < nj; ++b) {
            // Vertices were pushed with b running fastest, so a step in a is worth nj entries.
            // With nj = 182, a = 1 and b = 2, v(1, 1) is 2 * 182 + 3 = 367. The largest index, 182
            // * 182 - 1 = 33123, fits UInt16.
            const auto v = [&](int da, int db) { return static_cast<UInt16>((a + da) * nj + (b + db)); };
            // Both triangles share the diagonal from v(0, 0) to v(1, 1) and run the same way
            // round, so they face the same side.
            m.faces.push_back({v(0, 0), v(1, 0), v(1, 1), 7});
            m.faces.push_back({v(0, 0), v(1, 1), v(0, 1), 7});
        }
    }
    for (std::size_t f = 0; f < m.faces.size(); ++f)
        g.faces.push_back(static_cast<UInt16>(f));
    m.groups.push_back(g);
    return m;
}

std::vector<UInt8> make_model() {
    std::vector<MaterialSpec> materials(3);
    materials[0].name = "Terrain";
    materials[0].texture = "Ortofoto.jpg";
    materials[1].name = "Wall";
    materials[1].diffuse = {0.8f, 0.8f, 0.7f};
    materials[2].name = "Roof";
    materials[2].diffuse = {0.6f, 0.2f, 0.1f};
    std::vector<MeshSpec> meshes;
    // Steps over cells, not vertices: tiles start at 0, 181, 362, 543 and 724, giving 25 in all.
    // Vertices on a border between tiles are stored in each tile that touches it.
    for (int i0 = 0; i0 < kGrid - 1; i0 += kTileCells)
        for (int j0 = 0; j0 < kGrid - 1; j0 += kTileCells)
            meshes.push_back(terrain_tile(i0, j0));
    for (int k = 0; k < kBuildings; ++k) {
        // The multiplications scatter the boxes over 10 to 1509 in x and y without a random
        // generator. The larger product, 19999 * 104729, still fits a 32-bit int, but k above
        // 20505 would overflow it.
        const float x = float((k * 7919) % 1500) + 10.0f;
        const float y = float((k * 104729) % 1500) + 10.0f;
        MeshSpec box = fixture3ds::make_box("B" + std::to_string(k), x, y, 8.0f + float(k % 5),
                                            6.0f + float(k % 11), "Wall");
        // Faces 2 and 3 are the top; they get the roof.
        box.groups[0].faces = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11};
        // With the ten faces left in the first group, each of the indices 0 to 11 belongs to
        // exactly one material.
        box.groups.push_back(GroupSpec{"Roof", {2, 3}});
        meshes.push_back(std::move(box));
    }
    return fixture3ds::make_3ds(materials, meshes);
}

// Counts the trace's lines and drops them: the cost of building the trace without writing it.
class CountingSink : public TraceSink3ds {
public:
    void line(std::string_view text) override {
        ++lines;
        // The extra byte stands for the line break that a written trace would have.
        bytes += text.size() + 1;
    }
    std::size_t lines = 0;
    std::size_t bytes = 0;
};

double seconds(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Needs runs of at least 1, which main ensures. For an even count it takes the upper of the two
// middle times: with 4 runs, the third fastest.
double median_of(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
        times.push_back(seconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void line(const char* what, double s, double megabytes) {
    std::printf("%-36s median %8.4f s  %8.1f MB/s\n", what, s, megabytes / s);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string keep;
    // Stops one short of the end so that argv[i + 1] exists; an option given last without a value
    // is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--keep")
            keep = argv[i + 1];
    }
    const std::vector<UInt8> made = make_model();
    const std::filesystem::path path = keep.empty()
                                           ? std::filesystem::temp_directory_path() / "bench_reader3ds.3ds"
                                           : std::filesystem::path(keep);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(made.data()), static_cast<std::streamsize>(made.size()));
    const double mb = double(made.size()) / 1e6;
    const IO::Location location(GS::UniString(std::filesystem::absolute(path).string().c_str()));
    std::FILE* devnull = std::fopen("/dev/null", "w");
    StreamTraceSink3ds to_devnull(devnull);

    // Checks once that the model reads back completely.
    {
        Model3ds model;
        if (!parse_3ds(model, made, nullptr)) {
            std::fprintf(stderr, "bench_reader3ds: the generated model does not parse\n");
            return 1;
        }
        std::size_t vertices = 0, faces = 0;
        for (const Mesh3ds& m : model.meshes) {
            vertices += m.vertices.size();
            faces += m.faces.size();
        }
        std::printf("model: %.1f MB, %zu meshes, %zu vertices, %zu faces, %zu materials; %d runs each\n", mb,
                    model.meshes.size(), vertices, faces, model.materials.size(), runs);
    }

    // Opening, sizing, allocating and closing are timed along with the read, so this baseline
    // carries the same kind of overhead as a real load.
    const double plain = median_of(runs, [&] {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<UInt8> bytes(std::filesystem::file_size(path));
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (got != bytes.size())
            std::abort();
    });
    const double load = median_of(runs, [&] {
        std::vector<UInt8> bytes;
        if (load_3ds_file(bytes, location) != NoError)
            std::abort();
    });
    // Parses the bytes already in memory, so no file access is timed; destroying the model is.
    const double parse_only = median_of(runs, [&] {
        Model3ds model;
        if (!parse_3ds(model, made, nullptr))
            std::abort();
    });
    CountingSink counter;
    const double parse_formatted = median_of(runs, [&] {
        Model3ds model;
        // Starts from zero in each run, so that after the last one the counter holds the lines and
        // bytes of a single trace.
        counter = CountingSink{};
        if (!parse_3ds(model, made, &counter))
            std::abort();
    });
    std::size_t peak = 0;
    const double load_parse = median_of(runs, [&] {
        // Lowers the peak to the current level, so that earlier phases don't count. Subtracting
        // before then removes what was already live, such as the generated model: 50 MB before and
        // a peak of 150 MB give 100 MB.
        g_peak.store(g_live.load());
        const std::size_t before = g_live.load();
        {
            std::vector<UInt8> bytes;
            Model3ds model;
            if (load_3ds_file(bytes, location) != NoError || !parse_3ds(model, bytes, &to_devnull))
                std::abort();
        }
        // Keeps the highest value over the runs, not a median. The peak outlasts the scope above,
        // although its memory is already released.
        peak = std::max(peak, g_peak.load() - before);
    });
    line("plain read (fread into a vector)", plain, mb);
    line("load_3ds_file alone", load, mb);
    line("parse_3ds alone, trace off", parse_only, mb);
    // The same with every line really written and flushed, to a file.
    const std::filesystem::path trace_path = path.string() + ".trace";
    std::FILE* trace_file = std::fopen(trace_path.c_str(), "w");
    StreamTraceSink3ds to_file(trace_file);
    const double load_parse_file = median_of(runs, [&] {
        // Each run overwrites the trace from the start, so the file doesn't grow with the number
        // of runs.
        std::rewind(trace_file);
        std::vector<UInt8> bytes;
        Model3ds model;
        if (load_3ds_file(bytes, location) != NoError || !parse_3ds(model, bytes, &to_file))
            std::abort();
    });
    std::fclose(trace_file);
    std::filesystem::remove(trace_path);
    line("parse_3ds, trace built, not written", parse_formatted, mb);
    line("load + parse, trace to /dev/null", load_parse, mb);
    line("load + parse, trace to a file", load_parse_file, mb);
    // The cost per line is what remains of the run with the file trace after loading and parsing
    // with trace building are taken off. For example, 0.5 - 0.1 - 0.2 s over 1,000,000 lines is
    // 200 ns.
    std::printf(
        "trace: %zu lines, %.1f MB; /dev/null sink %s; %.0f ns per line written and flushed to a file\n",
        counter.lines, double(counter.bytes) / 1e6, to_devnull.discards() ? "drops the lines" : "writes",
        1e9 * (load_parse_file - load - parse_formatted) / double(counter.lines));
    // Zero means that no other library was measured, and the comparison further down is then left
    // out.
    double fastest_peer = 0.0;
#ifdef BENCH_HAVE_LIB3DS
    const double lib3ds = median_of(runs, [&] {
        Lib3dsFile* f = lib3ds_file_load(path.c_str());
        if (f == nullptr)
            std::abort();
        lib3ds_file_free(f);
    });
    line("lib3ds_file_load", lib3ds, mb);
    fastest_peer = lib3ds;
#endif
#ifdef BENCH_HAVE_ASSIMP
    // The importer owns the scene and frees it when it goes out of scope, so the release is timed
    // too. Flags of 0 ask for no post-processing.
    const double assimp = median_of(runs, [&] {
        Assimp::Importer importer;
        if (importer.ReadFile(path.string(), 0) == nullptr)
            std::abort();
    });
    line("assimp Importer::ReadFile", assimp, mb);
    fastest_peer = fastest_peer == 0.0 ? assimp : std::min(fastest_peer, assimp);
    std::printf("assimp / load + parse with the trace written to a file: %.2f x (target >= 2 x)%s\n",
                assimp / load_parse_file, assimp / load_parse_file >= 2.0 ? "" : "  NOT MET");
    std::printf("  of which the trace's flushed writes alone: %.3f s (%zu lines, one write each)\n",
                load_parse_file - load - parse_formatted, counter.lines);
#endif
    // Both throughputs refer to the same number of bytes, so their ratio is the inverse ratio of
    // the times: 0.01 s against 0.02 s gives 50 %.
    std::printf("parse alone / plain read throughput: %.1f %% (target >= 30 %%)\n",
                100.0 * plain / parse_only);
    if (fastest_peer > 0.0)
        std::printf("faster peer / load + parse: %.1f x (target >= 3 x)\n", fastest_peer / load_parse);
    std::printf("peak heap of load + parse: %.1f MB = %.2f x the file (target <= 2.5 x)\n",
                double(peak) / 1e6, double(peak) / double(made.size()));
    std::fclose(devnull);
    if (keep.empty())
        std::filesystem::remove(path);
    // The targets are only printed; missing one doesn't change the exit code.
    return 0;
}
