/*
 * Serialises materials and meshes into one byte buffer as nested 3DS chunks, each with a 16-bit id
 * and a 32-bit size. A size is not known until the content is written, so begin() leaves a zero
 * and returns the chunk's offset, and end() fills the size in. Each begin() therefore needs its
 * end() after the last byte of the content and before anything that belongs outside it. write()
 * drives the private methods on a local writer, while measure() works on the meshes alone.
 */
#include "Writer3ds.hpp"

#include <algorithm>
#include <cstring>

namespace package {

std::size_t Writer3ds::begin(std::uint16_t id) {
    const std::size_t at = bytes_.size();
    u16(id);
    u32(0);
    return at;
}

void Writer3ds::end(std::size_t at) {
    // The size includes the 6-byte header and all nested chunks: a chunk holding one u32 has size
    // 10. It is patched in after the two id bytes.
    const auto size = static_cast<std::uint32_t>(bytes_.size() - at);
    for (int i = 0; i < 4; ++i)
        bytes_[at + 2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
}

// 3DS is little-endian; splitting by shifts gives the same bytes on every host.
void Writer3ds::u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v & 0xFF));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void Writer3ds::u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
}

void Writer3ds::f32(float v) {
    std::uint32_t raw = 0;
    // Copies the bit pattern of the float; a cast would convert the value instead.
    std::memcpy(&raw, &v, sizeof raw);
    u32(raw);
}

void Writer3ds::str(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    u8(0);
}

void Writer3ds::material(const Material& m) {
    const std::size_t entry = begin(0xAFFF);
    std::size_t at = begin(0xA000);
    str(m.name);
    end(at);
    // Ambient a darker form of the colour, diffuse the colour, specular a grey.
    const std::uint16_t colour_ids[] = {0xA010, 0xA020, 0xA030};
    for (int k = 0; k < 3; ++k) {
        at = begin(colour_ids[k]);
        const std::size_t rgb = begin(0x0011);
        // A component of 200 is written as 100 for ambient, 200 for diffuse and a fixed 40 for
        // specular.
        for (std::uint8_t c : m.colour)
            u8(k == 0 ? static_cast<std::uint8_t>(c / 2) : k == 1 ? c : static_cast<std::uint8_t>(40));
        end(rgb);
        end(at);
    }
    at = begin(0xA040); // shininess
    std::size_t pct = begin(0x0030);
    u16(10);
    end(pct);
    end(at);
    at = begin(0xA050); // transparency
    pct = begin(0x0030);
    u16(static_cast<std::uint16_t>(m.transparency_percent));
    end(pct);
    end(at);
    // Without a texture the whole map chunk is left out, so no empty file name is written.
    if (!m.texture.empty()) {
        at = begin(0xA200);
        pct = begin(0x0030);
        u16(100);
        end(pct);
        const std::size_t name = begin(0xA300);
        str(m.texture);
        end(name);
        end(at);
    }
    end(entry);
}

// Counts and indices are 16-bit and would wrap silently above 65535, so the mesh must have been
// kept within has_room().
void Writer3ds::mesh(const Mesh& m, const std::vector<Material>& materials) {
    const std::size_t object = begin(0x4000);
    str(m.name_);
    const std::size_t tri = begin(0x4100);
    std::size_t at = begin(0x4110);
    u16(static_cast<std::uint16_t>(m.vertex_count()));
    for (float v : m.vertices_)
        f32(v);
    end(at);
    if (!m.tex_.empty()) {
        at = begin(0x4140);
        // Texture pairs belong to vertices by position, so a textured mesh needs one tex() call
        // per vertex, in the same order.
        u16(static_cast<std::uint16_t>(m.tex_.size() / 2));
        for (float v : m.tex_)
            f32(v);
        end(at);
    }
    at = begin(0x4160); // local axes: identity, origin at zero
    for (int i = 0; i < 12; ++i)
        f32(i == 0 || i == 4 || i == 8 ? 1.0f : 0.0f);
    end(at);
    const std::size_t faces = begin(0x4120);
    u16(static_cast<std::uint16_t>(m.face_count()));
    for (const auto& f : m.faces_) {
        u16(f[0]);
        u16(f[1]);
        u16(f[2]);
        u16(7); // all three edges visible
    }
    // Faces are grouped by material, as the format stores a face list per material name. These
    // chunks nest inside the face chunk, so it must stay open until here. A face whose index is
    // outside materials appears in no list.
    for (std::size_t k = 0; k < materials.size(); ++k) {
        std::vector<std::uint16_t> list;
        for (std::size_t i = 0; i < m.faces_.size(); ++i)
            if (m.faces_[i][3] == k)
                list.push_back(static_cast<std::uint16_t>(i));
        if (list.empty())
            continue;
        at = begin(0x4130);
        str(materials[k].name);
        u16(static_cast<std::uint16_t>(list.size()));
        for (std::uint16_t f : list)
            u16(f);
        end(at);
    }
    end(faces);
    end(tri);
    end(object);
}

void Writer3ds::measure(const std::vector<Mesh>& meshes, std::size_t& vertices, std::size_t& faces,
                        std::array<double, 6>& box) {
    vertices = faces = 0;
    // Minima sit in 0 to 2 and maxima in 3 to 5. Without vertices the box stays inverted, with
    // minima above maxima.
    box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const Mesh& m : meshes) {
        vertices += m.vertex_count();
        faces += m.face_count();
        for (std::size_t i = 0; i < m.vertices_.size(); ++i) {
            const std::size_t axis = i % 3;
            box[axis] = std::min(box[axis], static_cast<double>(m.vertices_[i]));
            box[axis + 3] = std::max(box[axis + 3], static_cast<double>(m.vertices_[i]));
        }
    }
}

std::vector<std::uint8_t> Writer3ds::write(const std::vector<Material>& materials,
                                           const std::vector<Mesh>& meshes) {
    Writer3ds w;
    const std::size_t main = w.begin(0x4D4D);
    std::size_t at = w.begin(0x0002);
    w.u32(3);
    w.end(at);
    const std::size_t editor = w.begin(0x3D3D);
    at = w.begin(0x3D3E);
    w.u32(3);
    w.end(at);
    // Materials come before the meshes that refer to them by name.
    for (const Material& m : materials)
        w.material(m);
    at = w.begin(0x0100); // one unit is one metre
    w.f32(1.0f);
    w.end(at);
    for (const Mesh& m : meshes)
        w.mesh(m, materials);
    w.end(editor);
    w.end(main);
    // A member of a local object is not moved implicitly, so without std::move the whole buffer
    // would be copied.
    return std::move(w.bytes_);
}

} // namespace package
