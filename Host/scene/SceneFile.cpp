/*
 * Writes a Scene as an OBJ file and its MTL file, with the textures copied beside them. Textures
 * go first, because the MTL names only pictures that were copied; then come the materials, then
 * the surfaces in scene order. A vertex number depends on how many vertices stand before it, so
 * the calling thread alone hands out the bases and writes to the file, while worker threads turn
 * surfaces or blocks of lines into strings. Text and Block take the same << calls, so one generic
 * line writer serves both.
 */
#include "SceneFile.hpp"

#include "elements/ElementModule.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace HostSim {

namespace {

namespace fs = std::filesystem;

struct OutFile {
    std::FILE* f;
    explicit OutFile(const fs::path& path) : f(std::fopen(path.c_str(), "w")) {}
    ~OutFile() {
        if (f != nullptr)
            std::fclose(f);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
};

// Numbers without the locale and without a printf per number: the scene of a large import holds
// millions of them. The text gathers in one block that goes out whole.
class Text {
public:
    // The stream is borrowed and must outlive this object, whose destructor writes the last block.
    // WriteScene therefore declares each OutFile before its Text: the flush then comes before the
    // close.
    explicit Text(std::FILE* f) : f_(f), buf_(new char[Size]) {}
    ~Text() { Flush(); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    Text& operator<<(const char* s) { return Put(s, std::strlen(s)); }
    Text& operator<<(const std::string& s) { return Put(s.data(), s.size()); }
    Text& operator<<(char c) {
        Room(1);
        buf_[n_++] = c;
        return *this;
    }
    Text& operator<<(double v) {
        Room(FixedMaxChars);
        n_ = static_cast<std::size_t>(WriteFixed(buf_.get() + n_, v, 4) - buf_.get());
        return *this;
    }
    Text& operator<<(long v) {
        // A 64-bit long needs at most 20 characters with its sign, so 24 are enough for to_chars.
        Room(24);
        n_ = static_cast<std::size_t>(std::to_chars(buf_.get() + n_, buf_.get() + Size, v).ptr - buf_.get());
        return *this;
    }
    void Flush() {
        std::fwrite(buf_.get(), 1, n_, f_);
        n_ = 0;
    }

private:
    static constexpr std::size_t Size = std::size_t{1} << 17;
    // Holds only for k up to Size, since a flush frees no more than the whole block; Put sends
    // long text past the buffer for that reason.
    void Room(std::size_t k) {
        if (n_ + k > Size)
            Flush();
    }
    Text& Put(const char* s, std::size_t k) {
        if (k > Size / 2) {
            Flush();
            std::fwrite(s, 1, k, f_);
            return *this;
        }
        Room(k);
        std::memcpy(buf_.get() + n_, s, k);
        n_ += k;
        return *this;
    }
    std::FILE* f_;
    std::unique_ptr<char[]> buf_;
    std::size_t n_ = 0;
};

// The same text as Text, gathered in a string: a block of lines made on a thread of its own.
class Block {
public:
    Block& operator<<(const char* s) {
        out.append(s);
        return *this;
    }
    Block& operator<<(const std::string& s) {
        out.append(s);
        return *this;
    }
    Block& operator<<(char c) {
        out += c;
        return *this;
    }
    Block& operator<<(double v) {
        AppendFixed(out, v, 4);
        return *this;
    }
    Block& operator<<(long v) {
        char tmp[24];
        out.append(tmp, std::to_chars(tmp, tmp + sizeof tmp, v).ptr);
        return *this;
    }
    std::string out;
};

// Lines 0 to count - 1, each written by line(sink, i). A long list is made in blocks, a few at a
// time on threads of their own, and written in its order: the same text.
template <class Sink, class Line> void Lines(Sink& t, std::size_t count, const Line& line) {
    // Only the file sink splits its list; a Block goes line by line, as it is already filled on a
    // worker thread. From 4 * 32768 = 131072 lines on, the line callback runs on several threads
    // at once and with a Block as its sink, so it must be generic and only read what it shares.
    if constexpr (std::is_same_v<Sink, Text>) {
        constexpr std::size_t BlockLines = std::size_t{1} << 15;
        if (count >= 4 * BlockLines) {
            // Rounded up: 131073 lines make 5 blocks, the last with a single line.
            const std::size_t blocks = (count + BlockLines - 1) / BlockLines;
            const std::size_t threads =
                std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
            for (std::size_t first = 0; first < blocks; first += threads) {
                std::vector<std::future<std::string>> made;
                for (std::size_t b = first; b < std::min(blocks, first + threads); ++b)
                    made.push_back(std::async(std::launch::async, [&line, b, count] {
                        Block block;
                        for (std::size_t i = b * BlockLines; i < std::min(count, (b + 1) * BlockLines); ++i)
                            line(block, i);
                        return std::move(block.out);
                    }));
                // The futures are read in block order, whichever finishes first, and the next
                // group starts only when this one is written, so at most four blocks are held at
                // once.
                for (auto& m : made)
                    t << m.get();
            }
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        line(t, i);
}

// The index keeps names apart when two materials share one, and a blank would split the name: "Red
// brick" at index 3 gives "m3_Red_brick". Both files take the name from here, or a usemtl would
// not find its newmtl.
std::string MaterialName(const SceneMaterial& m, std::size_t i) {
    std::string name = "m" + std::to_string(i) + "_";
    for (char c : m.name)
        name += (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return name;
}

} // namespace

bool WriteScene(const Scene& scene, const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Textures are copied beside the scene, so the folder can be moved or opened anywhere.
    std::map<std::string, std::string> copied;
    for (const SceneMaterial& m : scene.materials) {
        if (m.texture.empty() || copied.count(m.texture))
            continue;
        const std::string name =
            "texture-" + std::to_string(copied.size() + 1) + fs::path(m.texture).extension().string();
        fs::copy_file(m.texture, fs::path(dir) / name, fs::copy_options::overwrite_existing, ec);
        // An empty name records a copy that failed: it is not tried again for the next material
        // with the same picture, and the MTL falls back to the plain colour.
        copied[m.texture] = ec ? std::string() : name;
    }
    {
        OutFile mtl(fs::path(dir) / "scene.mtl");
        if (mtl.f == nullptr) {
            *error = "cannot write " + (fs::path(dir) / "scene.mtl").string();
            return false;
        }
        Text t(mtl.f);
        for (std::size_t i = 0; i < scene.materials.size(); ++i) {
            const SceneMaterial& m = scene.materials[i];
            const bool textured = !m.texture.empty() && !copied[m.texture].empty();
            // A viewer multiplies the picture by the colour: a textured surface shows its picture as it is.
            const std::array<double, 3> kd = textured ? std::array<double, 3>{1.0, 1.0, 1.0} : m.colour;
            t << "newmtl " << MaterialName(m, i) << "\n";
            t << "Kd " << kd[0] << " " << kd[1] << " " << kd[2] << "\n";
            t << "Ka " << m.colour[0] * 0.3 << " " << m.colour[1] * 0.3 << " " << m.colour[2] * 0.3 << "\n";
            if (textured)
                t << "map_Kd " << copied[m.texture] << "\n";
            t << "\n";
        }
    }
    OutFile obj(fs::path(dir) / "scene.obj");
    if (obj.f == nullptr) {
        *error = "cannot write " + (fs::path(dir) / "scene.obj").string();
        return false;
    }
    Text t(obj.f);
    t << "# the project's 3D scene: terrain meshes and placed objects, x east, y north, z up (m)\n";
    t << "mtllib scene.mtl\n";
    // One surface's lines, its vertices numbered from `base`.
    const auto write = [&scene](auto& out, const SceneSurface& s, long base,
                                const std::vector<SceneVertex>& vertices,
                                const std::vector<std::array<int, 3>>& triangles) {
        const SceneMaterial& m = scene.materials[static_cast<std::size_t>(s.material)];
        const bool textured = !m.texture.empty() && m.size_x > 0 && m.size_y > 0;
        out << "o " << s.name << "\n";
        Lines(out, vertices.size(), [&](auto& line, std::size_t i) {
            const SceneVertex& v = vertices[i];
            line << "v " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        });
        if (textured)
            Lines(out, vertices.size(), [&](auto& line, std::size_t i) {
                const SceneVertex& v = vertices[i];
                // Position over picture size counts repeats from the project origin: with size_x
                // 10, x = 25 gives 2.5, the middle of the third repeat.
                line << "vt " << v.x / m.size_x << ' ' << v.y / m.size_y << '\n';
            });
        out << "usemtl " << MaterialName(m, static_cast<std::size_t>(s.material)) << "\n";
        Lines(out, triangles.size(), [&](auto& line, std::size_t i) {
            line << 'f';
            for (int k : triangles[i]) {
                // Triangles count from 0 within their surface, OBJ vertices from 1 through the
                // whole file: after 100 vertices base is 101, and corner 0 becomes 101.
                const long index = base + k;
                line << ' ' << index;
                if (textured)
                    line << '/' << index;
            }
            line << '\n';
        });
    };
    // Runs of short surfaces (the placed objects) are made on a few threads at a time, each run
    // into a block of its own, and written in their order; a long surface, or one still being
    // made, is written on its own after the runs before it.
    constexpr std::size_t RunLines = std::size_t{1} << 16;
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
    std::deque<std::future<std::string>> runs;
    // Writes runs from the front, waiting for each, until only `keep` are left. Anything written
    // to t directly needs drain(0) first, or it would overtake them.
    const auto drain = [&](std::size_t keep) {
        for (; runs.size() > keep; runs.pop_front())
            t << runs.front().get();
    };
    const auto usable = [&scene](const SceneSurface& s) {
        return s.material >= 0 && static_cast<std::size_t>(s.material) < scene.materials.size();
    };
    // Counts two lines per vertex, as if each surface were textured: 100 vertices and 50 triangles
    // give 250. It only shares out the work, so an estimate will do.
    const auto lines = [](const SceneSurface& s) { return 2 * s.vertices.size() + s.triangles.size(); };
    long base = 1;
    for (std::size_t i = 0; i < scene.surfaces.size();) {
        const SceneSurface& s = scene.surfaces[i];
        if (!usable(s)) {
            ++i;
            continue;
        }
        if (s.complete || lines(s) >= RunLines) {
            drain(0);
            std::vector<SceneVertex> madeVertices;
            std::vector<std::array<int, 3>> madeTriangles;
            // Called after the earlier runs are written, so they do not wait for it. The callback
            // that AddMesh sets reads a future, which gives its value once, so it must not be
            // called twice.
            if (s.complete)
                s.complete(madeVertices, madeTriangles);
            const auto& vertices = s.complete ? madeVertices : s.vertices;
            write(t, s, base, vertices, s.complete ? madeTriangles : s.triangles);
            base += static_cast<long>(vertices.size());
            ++i;
            continue;
        }
        // The bases are fixed here, before any text exists, because the vertex counts are already
        // known; this is what lets runs be made independently.
        std::vector<std::pair<std::size_t, long>> run; // surfaces and their bases
        for (std::size_t count = 0; i < scene.surfaces.size() && count < RunLines; ++i) {
            const SceneSurface& r = scene.surfaces[i];
            if (!usable(r))
                continue;
            // Leaves i on this surface, for the outer loop to write it alone. The run is not empty
            // then, as its first surface has already passed these tests.
            if (r.complete || lines(r) >= RunLines)
                break;
            run.emplace_back(i, base);
            base += static_cast<long>(r.vertices.size());
            count += lines(r);
        }
        // The task refers to scene and write. `runs` is declared after `write` and so destroyed
        // before it, and destroying a future of std::async waits for its thread.
        runs.push_back(std::async(std::launch::async, [&scene, &write, run = std::move(run)] {
            Block block;
            for (const auto& [k, first] : run) {
                const SceneSurface& r = scene.surfaces[k];
                write(block, r, first, r.vertices, r.triangles);
            }
            return std::move(block.out);
        }));
        // Bounds the text held in memory: with four threads, a fifth run makes this wait for the
        // first and write it.
        drain(threads);
    }
    drain(0);
    return true;
}

} // namespace HostSim
