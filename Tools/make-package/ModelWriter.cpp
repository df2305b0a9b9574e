/*
 * Serialises materials and meshes into the bytes of one 3DS file. The nested lambdas mirror the
 * nesting of the chunks, and write puts the materials ahead of the meshes that refer to them by
 * name. measure works separately on the same meshes and gives totals and bounds without writing
 * anything.
 */
#include "ModelWriter.hpp"

#include "Chunks3ds.hpp"

#include <algorithm>

namespace package {
namespace {

using writers::Chunks3ds;

void write_material(Chunks3ds& w, const Material& m) {
    w.chunk(0xAFFF, [&] {
        w.chunk(0xA000, [&] { w.str(m.name); });
        // Ambient a darker form of the colour, diffuse the colour, specular a grey.
        const std::uint16_t colour_ids[] = {0xA010, 0xA020, 0xA030};
        // For the colour {118, 140, 84} this writes ambient {59, 70, 42}, diffuse unchanged and
        // specular {40, 40, 40}.
        for (int k = 0; k < 3; ++k) {
            w.chunk(colour_ids[k], [&] {
                w.chunk(0x0011, [&] {
                    for (std::uint8_t c : m.colour)
                        w.u8(k == 0   ? static_cast<std::uint8_t>(c / 2)
                             : k == 1 ? c
                                      : static_cast<std::uint8_t>(40));
                });
            });
        }
        w.chunk(0xA040, [&] { w.chunk(0x0030, [&] { w.u16(10); }); }); // shininess
        w.chunk(0xA050, [&] {                                          // transparency
            w.chunk(0x0030, [&] { w.u16(static_cast<std::uint16_t>(m.transparency_percent)); });
        });
        if (!m.texture.empty()) {
            w.chunk(0xA200, [&] {
                w.chunk(0x0030, [&] { w.u16(100); });
                w.chunk(0xA300, [&] { w.str(m.texture); });
            });
        }
    });
}

void write_mesh(Chunks3ds& w, const Mesh& m, const std::vector<Material>& materials) {
    w.chunk(0x4000, [&] {
        w.str(m.name());
        w.chunk(0x4100, [&] {
            w.chunk(0x4110, [&] {
                // Counts and indices are 16 bits wide in this format. A mesh beyond the limit that
                // Mesh::has_room tests would have its count cut off by the cast.
                w.u16(static_cast<std::uint16_t>(m.vertex_count()));
                for (float v : m.vertices())
                    w.f32(v);
            });
            if (!m.tex_coords().empty()) {
                w.chunk(0x4140, [&] {
                    w.u16(static_cast<std::uint16_t>(m.tex_coords().size() / 2));
                    for (float v : m.tex_coords())
                        w.f32(v);
                });
            }
            w.chunk(0x4160, [&] { // local axes: identity, origin at zero
                // Four rows of three floats: 0, 4 and 8 are the diagonal of the axes, the last
                // three the origin.
                for (int i = 0; i < 12; ++i)
                    w.f32(i == 0 || i == 4 || i == 8 ? 1.0f : 0.0f);
            });
            w.chunk(0x4120, [&] {
                w.u16(static_cast<std::uint16_t>(m.face_count()));
                // The fourth entry of a face, its material index, is not written here; it only
                // sorts the faces into the lists below.
                for (const auto& f : m.faces())
                    w.u16(f[0]).u16(f[1]).u16(f[2]).u16(7); // all three edges visible
                // One list of face numbers per material: faces with materials 0, 1, 0 give {0, 2}
                // and {1}. A material without faces gets no list, and a face whose index is past
                // the materials lands in none.
                for (std::size_t k = 0; k < materials.size(); ++k) {
                    std::vector<std::uint16_t> list;
                    for (std::size_t i = 0; i < m.faces().size(); ++i)
                        if (m.faces()[i][3] == k)
                            list.push_back(static_cast<std::uint16_t>(i));
                    if (list.empty())
                        continue;
                    w.chunk(0x4130, [&] {
                        w.str(materials[k].name).u16(static_cast<std::uint16_t>(list.size()));
                        for (std::uint16_t f : list)
                            w.u16(f);
                    });
                }
            });
        });
    });
}

} // namespace

void ModelWriter::measure(const std::vector<Mesh>& meshes, std::size_t& vertices, std::size_t& faces,
                          std::array<double, 6>& box) {
    // The results are reset first, so earlier values do not leak in. With no vertices the box
    // stays inverted, its minima at 1e300 and its maxima at -1e300.
    vertices = faces = 0;
    box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const Mesh& m : meshes) {
        vertices += m.vertex_count();
        faces += m.face_count();
        for (std::size_t i = 0; i < m.vertices().size(); ++i) {
            const std::size_t axis = i % 3;
            box[axis] = std::min(box[axis], static_cast<double>(m.vertices()[i]));
            box[axis + 3] = std::max(box[axis + 3], static_cast<double>(m.vertices()[i]));
        }
    }
}

std::vector<std::uint8_t> ModelWriter::write(const std::vector<Material>& materials,
                                             const std::vector<Mesh>& meshes) {
    Chunks3ds w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x0002, [&] { w.u32(3); });
        w.chunk(0x3D3D, [&] {
            w.chunk(0x3D3E, [&] { w.u32(3); });
            for (const Material& m : materials)
                write_material(w, m);
            w.chunk(0x0100, [&] { w.f32(1.0f); }); // one unit is one metre
            for (const Mesh& m : meshes)
                write_mesh(w, m, materials);
        });
    });
    // bytes is a member of the local writer, so without the move the return would copy it.
    return std::move(w.bytes);
}

} // namespace package
