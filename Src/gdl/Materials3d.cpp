// The material manager of the 3D script: textures, materials and the array uMat.
#include "gdl/Script3dParts.hpp"

#include <algorithm>

namespace gdl3d {

namespace {

using gdl::fixed6;
using gdl::literal_name;
using gdl::RuleLine;

// The larger of the value and 0 (NaN gives 0), then the smaller of that and 1.
float limit01(float value) {
    const float low = value > 0.0f ? value : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

// The texture's file name less its extension: at most the last four characters go.
std::string texture_base(const std::string& file_name) {
    // The cut goes by length, not by a search for the dot: "wood.jpg" gives "wood", and a name of
    // four characters or fewer gives an empty base.
    return file_name.substr(0, file_name.size() - std::min<std::size_t>(4, file_name.size()));
}

// The number goes on after literal_name has cut the name, so a long name keeps it.
std::string texture_name(const Material3ds& m, std::size_t i) {
    return literal_name(texture_base(m.texture_map.file_name)) + std::to_string(i);
}

std::string material_name(const Material3ds& m, std::size_t i) {
    return literal_name(m.name) + std::to_string(i);
}

// The picture number rises only for materials with a texture, while the name carries the
// material's own index: textures on materials 0 and 2 get names ending in 0 and 2 but pictures 1
// and 2.
void write_textures(const std::vector<Material3ds>& materials) {
    int picture = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const TextureMap3ds& t = materials[i].texture_map;
        if (t.file_name.empty())
            continue;
        ++picture;
        line("\tDEFINE TEXTURE \"" + texture_name(materials[i], i) + "\" " + std::to_string(picture) + ", " +
             f(t.u_scale) + ", " + f(t.v_scale) + ", 0, " + f(t.angle));
    }
    line("");
}

void write_material(const Material3ds& m, std::size_t i) {
    // A transparency of 0 or less, or NaN, writes 0 for both the transparency and its falloff.
    const bool transparent = m.transparency > 0.0f;
    const auto& am = m.ambient;
    const auto& di = m.diffuse;
    const auto& sp = m.specular;
    line("\tDEFINE MATERIAL \"" + material_name(m, i) + "\" 20,");
    line("\t\t" + f(limit01(am[0])) + ", " + f(limit01(am[1])) + ", " + f(limit01(am[2])) + ",");
    // The mean is taken before limiting, so channels 1.5, 0.9 and 0 give 0.8 and not 0.633333.
    line("\t\t" + f(limit01((am[0] + am[1] + am[2]) / 3.0f)) + ", " +
         f(limit01((di[0] + di[1] + di[2]) / 3.0f)) + ", " + f(limit01((sp[1] + sp[0] + sp[2]) / 3.0f)) +
         ", " + f(transparent ? m.transparency : 0.0f) + ",");
    // A shininess of 0.25 is written as 25, and a falloff of 0.5 as -2.
    line("\t\t" + f(m.shininess * 100.0f) + ", " + f(transparent ? -m.transparency_falloff * 4.0f : 0.0f) +
         ",");
    line("\t\t" + f(limit01(sp[0])) + ", " + f(limit01(sp[1])) + ", " + f(limit01(sp[2])) + ",");
    const float glow = m.self_illum ? 0.7f : 0.0f;
    line("\t\t" + f(glow) + ", " + f(glow) + ", " + f(glow) + ",");
    line("\t\t" + f(m.self_illum ? 30.0f : 0.0f) + ",");
    line("\t\t0, 1,");
    // This uses the same emptiness test and name helper as write_textures, so a reference is
    // written only where a definition exists.
    line(m.texture_map.file_name.empty() ? std::string("\t\t0")
                                         : "\t\tIND(TEXTURE, \"" + texture_name(m, i) + "\")");
    line("");
}

} // namespace

void write_material_manager(const std::vector<Material3ds>& materials) {
    write_textures(materials);
    for (std::size_t i = 0; i < materials.size(); ++i)
        write_material(materials[i], i);
    // Counting down from size() to 1 keeps the unsigned index from wrapping on an empty list.
    // Script indices start at 1 and names at 0: uMat[3] refers to the material whose name ends in
    // 2.
    for (std::size_t j = materials.size(); j >= 1; --j)
        line("\tuMat[" + std::to_string(j) + "] = ind(MATERIAL, \"" + material_name(materials[j - 1], j - 1) +
             "\")");
    line("else");
    // The mat_ names must match the parameters that write_parameters adds, one for each material
    // from 1 up.
    for (std::size_t j = materials.size(); j >= 1; --j)
        line("\tuMat[" + std::to_string(j) + "] = mat_" + std::to_string(j));
    const char* const tail[] = {"endif", "", "", RuleLine, "! 3D Datas", RuleLine};
    for (const char* text : tail)
        write_script_line(text);
}

} // namespace gdl3d
