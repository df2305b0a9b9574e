/*
 * Puts other DXF readers behind one interface so that a caller can time them alike. The
 * BENCH_HAVE_ macros decide at build time which in-process adapters exist, and compiled_peers()
 * lists just those, while ezdxf runs in a separate Python process. Counts differ in meaning
 * between adapters, so they show success rather than allow comparison.
 */
#include "Peers.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef BENCH_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif
#ifdef BENCH_HAVE_DXFLIB
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#endif

namespace bench {
namespace {

#ifdef BENCH_HAVE_ASSIMP
long load_assimp(const std::string&, const std::vector<unsigned char>& bytes) {
    Assimp::Importer importer;
    // The "dxf" hint replaces the file extension, which a memory buffer lacks; the importer owns
    // the scene.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "dxf");
    return scene ? static_cast<long>(scene->mNumMeshes) : -1;
}
#endif

#ifdef BENCH_HAVE_DXFLIB
// Vertices count separately: a polyline with 4 vertices adds 5.
class Counter : public DL_CreationAdapter {
public:
    long count = 0;
    void addPoint(const DL_PointData&) override { ++count; }
    void addLine(const DL_LineData&) override { ++count; }
    void addArc(const DL_ArcData&) override { ++count; }
    void addCircle(const DL_CircleData&) override { ++count; }
    void addPolyline(const DL_PolylineData&) override { ++count; }
    void addVertex(const DL_VertexData&) override { ++count; }
    void addInsert(const DL_InsertData&) override { ++count; }
    void addText(const DL_TextData&) override { ++count; }
};

// Parses from the path, so its time includes reading the file.
long load_dxflib(const std::string& path, const std::vector<unsigned char>&) {
    Counter counter;
    DL_Dxf dxf;
    return dxf.in(path, &counter) ? counter.count : -1;
}
#endif

} // namespace

std::vector<Peer> compiled_peers() {
    std::vector<Peer> peers;
#ifdef BENCH_HAVE_ASSIMP
    peers.push_back({"assimp", &load_assimp});
#endif
#ifdef BENCH_HAVE_DXFLIB
    peers.push_back({"dxflib", &load_dxflib});
#endif
    return peers;
}

double ezdxf_seconds(const std::string& path) {
    // The path is one of the bench's own generated files; it is quoted for the shell.
    const std::string command = "/usr/bin/python3 -c 'import sys, time, ezdxf; t = time.perf_counter(); "
                                "ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t)' '" +
                                path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[128] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    // A missing module or unreadable drawing makes Python exit nonzero, with its error text
    // dropped.
    if (!got || status != 0)
        return -1;
    return std::strtod(line, nullptr);
}

} // namespace bench
