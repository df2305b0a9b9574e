#include "SceneFile.hpp"

#include "elements/ElementModule.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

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
    long base = 1;
    for (const SceneSurface& s : scene.surfaces) {
        if (s.material < 0 || static_cast<std::size_t>(s.material) >= scene.materials.size())
            continue;
        const SceneMaterial& m = scene.materials[static_cast<std::size_t>(s.material)];
        const bool textured = !m.texture.empty() && m.size_x > 0 && m.size_y > 0;
        t << "o " << s.name << "\n";
        std::vector<SceneVertex> madeVertices;
        std::vector<std::array<int, 3>> madeTriangles;
        if (s.complete)
            s.complete(madeVertices, madeTriangles);
        const auto& vertices = s.complete ? madeVertices : s.vertices;
        const auto& triangles = s.complete ? madeTriangles : s.triangles;
        for (const SceneVertex& v : vertices)
            t << "v " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        if (textured)
            for (const SceneVertex& v : vertices)
                t << "vt " << v.x / m.size_x << ' ' << v.y / m.size_y << '\n';
        t << "usemtl " << MaterialName(m, static_cast<std::size_t>(s.material)) << "\n";
        for (const auto& tri : triangles) {
            t << 'f';
            for (int k : tri) {
                const long index = base + k;
                t << ' ' << index;
                if (textured)
                    t << '/' << index;
            }
            t << '\n';
        }
        base += static_cast<long>(vertices.size());
    }
    return true;
}

} // namespace HostSim
