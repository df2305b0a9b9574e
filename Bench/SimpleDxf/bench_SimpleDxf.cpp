// bench_SimpleDxf [--runs N] [--large] [--no-peers] [--dir DIR]
// Generates base maps (about 58000 entities / 21 MB, and with --large ten times that), then
// reports medians of the plain read of the file, of SimpleDxf::Reader::load and of the peer
// readers, their ratios, and the peak memory of a process that reads and loads the file.

#include "BaseMap.hpp"
#include "Peers.hpp"

#include "SimpleDxf/Reader.hpp"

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
long long child_peak(const char* self, const std::string& what, const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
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
    if (!peers)
        return;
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
    if (large) {
        const std::string large_path = dir + "/bench_SimpleDxf_basemap_x10.dxf";
        std::printf("generated %zu entities\n", bench::write_base_map(large_path, 10));
        // Peers are measured on the first drawing only; ezdxf alone would take minutes here.
        bench_file(argv[0], large_path, std::max(1, runs / 2), false);
        std::remove(large_path.c_str());
    }
    return 0;
}
