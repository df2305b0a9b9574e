// bench_SimpleDxf [--runs N] [--large] [--no-peers] [--dir DIR]
// Generates base maps (about 58000 entities / 21 MB, and with --large ten times that), a
// VERTEX-heavy R12 map as ezdxf writes it (when Debian's python3-ezdxf is there) and drawings of
// one block inserted many times (0.5 to 4 MB), then reports medians of the plain read of the file,
// of SimpleDxf::Reader::load and of the peer readers, in the process and as whole processes, their
// ratios against the targets, and the peak memory of a process that reads and loads the file.

#include "BaseMap.hpp"
#include "Peers.hpp"

#include "SimpleDxf/Reader.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0, std::ios::beg);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

template <class F> double median_seconds(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Peak resident memory (bytes) of a fresh process that runs `what` on the file: nothing
// ("idle"), the plain read ("read"), the read and a load ("load"), or the read and a peer. The
// child reports its own high-water mark (VmHWM), which starts afresh with the new program.
long long child_peak(const char* self, const std::string& what, const std::string& path,
                     double* seconds = nullptr) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        execl(self, self, "--child", what.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char text[64] = {};
    const ssize_t got = read(fds[0], text, sizeof text - 1);
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0)
        return -1;
    if (seconds != nullptr)
        *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return std::atoll(text);
}

long long own_peak_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}

// Median wall time of `runs` fresh processes that each read the file and run `what` on it.
double whole_process_seconds(const char* self, const std::string& what, const std::string& path, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double s = 0;
        if (child_peak(self, what, path, &s) < 0)
            return -1;
        times.push_back(s);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median wall time of `runs` runs of `dumpdxf --summary FILE`, the tool that loads a drawing as
// the add-on does, with its output dropped.
double dumpdxf_seconds(const std::string& path, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execl(BENCH_DUMPDXF, BENCH_DUMPDXF, "--summary", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1;
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double as_mb(long long n) {
    return static_cast<double>(n) / 1e6;
}

int run_child(const std::string& what, const std::string& path) {
    bool ok = true;
    std::vector<unsigned char> bytes;
    if (what != "idle")
        bytes = read_file(path);
    if (what == "load") {
        SimpleDxf::Reader reader;
        ok = reader.load(std::move(bytes));
        std::printf("%lld\n", own_peak_bytes());
        return ok ? 0 : 1;
    }
    for (const auto& peer : bench::compiled_peers()) {
        if (what == peer.name)
            ok = peer.load(path, bytes) >= 0;
    }
    std::printf("%lld\n", own_peak_bytes());
    return ok ? 0 : 1;
}

void bench_file(const char* self, const std::string& path, int runs, bool peers) {
    const std::vector<unsigned char> bytes = read_file(path);
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::size_t entities = 0;
    const double read_s = median_seconds(runs, [&] { entities += read_file(path).size(); });
    bool ok = true;
    // Only the load is timed: the bytes are copied before, the document is destroyed after.
    std::vector<double> load_times;
    for (int i = 0; i < runs; ++i) {
        std::vector<unsigned char> copy = bytes;
        auto reader = std::make_unique<SimpleDxf::Reader>();
        const auto start = Clock::now();
        ok = reader->load(std::move(copy)) && ok;
        load_times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        entities = reader->entities.size();
    }
    std::sort(load_times.begin(), load_times.end());
    const double own_load_s = load_times[load_times.size() / 2];
    std::printf("\n%s: %.1f MB, %zu model-space entities, load %s\n", path.c_str(), mb, entities,
                ok ? "succeeded" : "FAILED");
    std::printf("  %-22s %9.4f s  %8.0f MB/s\n", "plain read", read_s, mb / read_s);
    std::printf("  %-22s %9.4f s  %8.0f MB/s  (%.0f%% of the plain read's throughput)\n", "SimpleDxf load",
                own_load_s, mb / own_load_s, 100.0 * read_s / own_load_s);

    const long long idle = child_peak(self, "idle", path);
    const long long read_peak = child_peak(self, "read", path);
    const long long load_peak = child_peak(self, "load", path);
    const double size = static_cast<double>(bytes.size());
    std::printf("  peak memory: idle process %.1f MB, read %.1f MB, read + load %.1f MB = %.2f x file size "
                "(%.2f x without the idle process)\n",
                as_mb(idle), as_mb(read_peak), as_mb(load_peak), static_cast<double>(load_peak) / size,
                static_cast<double>(load_peak - idle) / size);
    std::printf("  load against the plain read: %.0f%% of its throughput (target >= 50%%)%s\n",
                100.0 * read_s / own_load_s, read_s / own_load_s >= 0.5 ? "" : "  NOT MET");
    if (!peers)
        return;
    const double own_process = dumpdxf_seconds(path, runs);
    std::printf("  %-22s %9.4f s  whole process: start, read the file, load, summary\n", "dumpdxf --summary",
                own_process);
    for (const auto& peer : bench::compiled_peers()) {
        if (std::strcmp(peer.name, "assimp") != 0)
            continue;
        const double peer_process = whole_process_seconds(self, peer.name, path, std::max(1, runs / 2));
        if (peer_process <= 0)
            continue;
        std::printf("  %-22s %9.4f s  whole process: start, read the file, load\n", peer.name, peer_process);
        std::printf("  assimp's whole process / SimpleDxf load: %.1f x (target >= 3 x)%s; whole process / "
                    "dumpdxf's whole process: %.1f x\n",
                    peer_process / own_load_s, peer_process / own_load_s >= 3.0 ? "" : "  NOT MET",
                    peer_process / own_process);
    }
    double fastest = 0;
    for (const auto& peer : bench::compiled_peers()) {
        long seen = 0;
        const int peer_runs = std::max(1, runs / 2);
        const double s = median_seconds(peer_runs, [&] { seen = peer.load(path, bytes); });
        const long long peak = child_peak(self, peer.name, path);
        std::printf("  %-22s %9.4f s  %8.0f MB/s  SimpleDxf is %.1f x as fast; peak %.1f MB%s\n", peer.name,
                    s, mb / s, s / own_load_s, as_mb(peak), seen < 0 ? "  (failed)" : "");
        if (seen >= 0 && (fastest == 0 || s < fastest))
            fastest = s;
    }
    const double ez = bench::ezdxf_seconds(path);
    if (ez > 0) {
        std::printf(
            "  %-22s %9.4f s  %8.1f MB/s  SimpleDxf is %.1f x as fast (one run, timed inside Python)\n",
            "ezdxf", ez, mb / ez, ez / own_load_s);
        if (fastest == 0 || ez < fastest)
            fastest = ez;
    } else {
        std::printf("  ezdxf: not available\n");
    }
    if (fastest > 0)
        std::printf("  SimpleDxf against the fastest peer: %.1f x as fast\n", fastest / own_load_s);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return run_child(argv[2], argv[3]);
    int runs = 7;
    bool large = false;
    bool peers = true;
    std::string dir = "/tmp";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else if (std::strcmp(argv[i], "--no-peers") == 0)
            peers = false;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_SimpleDxf [--runs N] [--large] [--no-peers] [--dir DIR]\n");
            return 2;
        }
    }
    const std::string small_path = dir + "/bench_SimpleDxf_basemap.dxf";
    std::printf("generated %zu entities\n", bench::write_base_map(small_path, 1));
    bench_file(argv[0], small_path, runs, peers);
    std::remove(small_path.c_str());

    // The VERTEX-heavy map: ezdxf takes some seconds to write it, so a copy made before is kept.
    const std::string vertex_path = dir + "/bench_SimpleDxf_vertexmap_v1.dxf";
    if (!std::ifstream(vertex_path).good()) {
        const std::string command =
            "/usr/bin/python3 '" BENCH_VERTEX_MAP_SCRIPT "' '" + vertex_path + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            std::remove(vertex_path.c_str());
    }
    if (std::ifstream(vertex_path).good()) {
        std::printf("\nVERTEX-heavy R12 map written by ezdxf (kept for later runs)\n");
        bench_file(argv[0], vertex_path, runs, peers);
    } else {
        std::printf("\nVERTEX-heavy map: not written (python3-ezdxf missing)\n");
    }

    // One block inserted many times: the resolution must stay linear in the drawing's size.
    std::printf("\none block of LINEs inserted many times (resolution linear in size):\n");
    double first_per_mb = 0, last_s = 0, last_per_mb = 0;
    for (const std::size_t bytes : {500000u, 1000000u, 2000000u, 4000000u}) {
        const std::string path = dir + "/bench_SimpleDxf_blocks.dxf";
        const std::size_t inserts = bench::write_block_map(path, bytes);
        const std::vector<unsigned char> data = read_file(path);
        bool ok = true;
        const double s = median_seconds(runs, [&] {
            SimpleDxf::Reader reader;
            ok = reader.load(data) && ok;
        });
        std::remove(path.c_str());
        const double mb = static_cast<double>(data.size()) / 1e6;
        std::printf("  %4.1f MB, %6zu INSERTs: load %8.4f s, %.4f s per MB%s\n", mb, inserts, s, s / mb,
                    ok ? "" : "  (FAILED)");
        if (first_per_mb == 0)
            first_per_mb = s / mb;
        last_s = s;
        last_per_mb = s / mb;
    }
    std::printf(
        "  4 MB drawing: %.4f s (target < 0.1 s)%s; time per MB at 4 MB / at 0.5 MB: %.2f (linear: 1)\n",
        last_s, last_s < 0.1 ? "" : "  NOT MET", last_per_mb / first_per_mb);
    if (large) {
        const std::string large_path = dir + "/bench_SimpleDxf_basemap_x10.dxf";
        std::printf("generated %zu entities\n", bench::write_base_map(large_path, 10));
        // Peers are measured on the first drawing only; ezdxf alone would take minutes here.
        bench_file(argv[0], large_path, std::max(1, runs / 2), false);
        std::remove(large_path.c_str());
    }
    return 0;
}
