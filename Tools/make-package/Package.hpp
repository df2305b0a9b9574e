// A whole map package: its files in the package's folder layout, written as a ZIP archive, and the
// damaged forms of it that the import must survive.
#pragma once

#include "Scene.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct PackageFile {
    std::string path; // inside the archive, e.g. "3D-modell/3ds/Terreng.3ds"
    std::vector<std::uint8_t> bytes;
};

// Every file of the package, in archive order. `manifest`, when given, receives a JSON text of what the
// files hold: per model its meshes, vertices, faces, materials and box; the base map's model-space
// entities and the 2D elements an import makes of them, by layer; the outline; the local origin's
// values; the orthophoto's name, pixel size and the ground it covers.
std::vector<PackageFile> package_files(const Scene& scene, std::string* manifest = nullptr);

// "Lokalt nullpunkt.txt" and "Area.json" on their own.
std::vector<std::uint8_t> local_origin_file(const Scene& scene);
std::vector<std::uint8_t> area_file(const Scene& scene);

// Writes the files as a ZIP archive (deflated, with fixed times, so the same files give the same
// bytes) and the folders' own entries; false with `error` set when the archive cannot be written.
bool write_zip(const std::string& path, const std::vector<PackageFile>& files, std::string& error);

// The damaged packages, by name: "not-zip", "truncated-zip", "empty-zip", "no-top-folder",
// "missing-3ds", "garbage-terrain", "truncated-terrain", "truncated-houses", "garbage-area",
// "garbage-basemap", "garbage-orthophoto", "garbage-origin".
const std::vector<std::string>& broken_kinds();
bool write_broken(const Scene& scene, const std::string& kind, const std::string& path, std::string& error);

// Writes the complete package of `scene`.
bool write_package(const Scene& scene, const std::string& path, std::string& error);
// The same with the manifest written to `manifest_path` as well.
bool write_package(const Scene& scene, const std::string& path, const std::string& manifest_path,
                   std::string& error);

} // namespace package
