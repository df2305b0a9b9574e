/*
 * Builds a 3DS file in memory and writes it to disk in one go. The data is put together from the
 * inside out, because each chunk header states the length of its finished body: vertices and faces
 * first, then the mesh, the object, the editor chunk and the main chunk around them all.
 */
#include "Writer3ds.hpp"

#include <cstdio>
#include <cstring>

namespace PlacementTest {

namespace {

// Low byte first, whatever the byte order of the machine; Put32 does the same.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<std::uint8_t>& b, float f) {
    // Copies the bits of the float unchanged; a cast would convert the value to a whole number.
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}

std::vector<std::uint8_t> Chunk(std::uint16_t id, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> b;
    Put16(b, id);
    // The length counts the 6 header bytes too: the version chunk, with a body of 4 bytes, states
    // 10.
    Put32(b, static_cast<std::uint32_t>(body.size() + 6));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

} // namespace

std::vector<std::uint8_t> Write3ds(const std::vector<TestMesh>& meshes) {
    std::vector<std::uint8_t> editor;
    for (const TestMesh& m : meshes) {
        std::vector<std::uint8_t> vertices;
        // The count has 16 bits, so a mesh may hold at most 65535 vertices; the same limit goes
        // for its faces.
        Put16(vertices, static_cast<std::uint16_t>(m.vertices.size()));
        for (const TestVertex& v : m.vertices) {
            PutFloat(vertices, v.x);
            PutFloat(vertices, v.y);
            PutFloat(vertices, v.z);
        }
        std::vector<std::uint8_t> faces;
        Put16(faces, static_cast<std::uint16_t>(m.faces.size()));
        for (const TestFace& f : m.faces) {
            Put16(faces, f.a);
            Put16(faces, f.b);
            Put16(faces, f.c);
            Put16(faces, 7);
        }
        std::vector<std::uint8_t> trimesh = Chunk(0x4110, vertices);
        Append(trimesh, Chunk(0x4120, faces));
        std::vector<std::uint8_t> object(m.name.begin(), m.name.end());
        // The zero ends the name; the mesh chunk starts right after it.
        object.push_back(0);
        Append(object, Chunk(0x4100, trimesh));
        Append(editor, Chunk(0x4000, object));
    }
    std::vector<std::uint8_t> version;
    Put32(version, 3);
    std::vector<std::uint8_t> main = Chunk(0x0002, version);
    Append(main, Chunk(0x3D3D, editor));
    return Chunk(0x4D4D, main);
}

bool Write3dsFile(const std::string& path, const std::vector<TestMesh>& meshes) {
    const std::vector<std::uint8_t> bytes = Write3ds(meshes);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing close also gives false, since
    // buffered bytes may be lost only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace PlacementTest
