// The 3D scene as a file any viewer opens: Wavefront OBJ with its MTL materials. Surfaces are
// triangles in project coordinates (x east, y north, z up, metres); a surface may carry a texture
// whose picture repeats every `size_x` by `size_y` metres from the project origin.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace HostSim {

struct SceneVertex {
    double x = 0, y = 0, z = 0;
};

struct SceneMaterial {
    std::string name;
    std::array<double, 3> colour{0.7, 0.7, 0.7};
    std::string texture; // a picture file, or empty
    double size_x = 0, size_y = 0;
};

struct SceneSurface {
    std::string name;
    int material = 0; // index into Scene::materials
    std::vector<SceneVertex> vertices;
    std::vector<std::array<int, 3>> triangles;
    // A surface still being made: when set, it gives the vertices and triangles as the surface is
    // written (in place of the two above), and the surfaces before it are written meanwhile.
    std::function<void(std::vector<SceneVertex>&, std::vector<std::array<int, 3>>&)> complete = {};
};

struct Scene {
    std::vector<SceneMaterial> materials;
    std::vector<SceneSurface> surfaces;
};

// Writes DIR/scene.obj and DIR/scene.mtl; a texture is copied into DIR and named from there.
// False with the reason when a file cannot be written.
bool WriteScene(const Scene& scene, const std::string& dir, std::string* error);

} // namespace HostSim
