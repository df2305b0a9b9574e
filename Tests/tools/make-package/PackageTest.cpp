/*
 * Checks a generated map package from the outside: scenes are built from a size and a seed,
 * written as zip archives or as files in memory, and read back with libzip, TurboJPEG, a JSON
 * parser and the 3DS and DXF readers. What the readers find is compared with the scene and with
 * the manifest that comes with the files, so the generator is not judged by its own word alone.
 * The last test writes the damaged variants and looks for the damage that their kind names. Each
 * test has a fresh fixture with its own folder, and its scenes follow from the seeds it gives.
 */
#include "Package.hpp"
#include "Orthophoto.hpp"
#include "SimpleDxf/Reader.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <turbojpeg.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using package::PackageFile;

package::Scene tiny_scene(std::uint64_t seed) {
    package::SizeSpec spec;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a Scene. The failure is still recorded, and the scene is then built
    // from whatever spec holds.
    EXPECT_TRUE(package::size_by_name("tiny", spec));
    return package::Scene(spec, seed);
}

// Gives a test a folder named after itself, so that equal archive names in two tests do not
// collide.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            fs::path(::testing::TempDir()) /
            ("make-package-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown and leaves its folder behind. remove_all
        // clears it, and does nothing when there is none.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A file that cannot be opened reads as an empty vector, so two missing files would compare
    // equal; assert the writes before comparing.
    static std::vector<char> read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The archive's entry names and sizes; false when libzip cannot open it.
    static bool entries(const std::string& p, std::map<std::string, zip_uint64_t>& out) {
        int err = 0;
        // ZIP_CHECKCONS adds consistency checks to the open, so libzip also refuses an archive
        // whose directory disagrees with its entries.
        zip_t* za = zip_open(p.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!za)
            return false;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
            // The size is the uncompressed one. Entries are keyed by name, so of two entries with
            // the same name the later one stays.
            out[st.name] = st.size;
        }
        zip_close(za);
        return true;
    }

    fs::path dir_;
    std::string error_;
};

// The orthophoto is left out because its name depends on the scene; the layout test adds it, which
// makes eleven files.
const std::set<std::string> expected_files{
    "3D-modell/3ds/Terreng.3ds",     "3D-modell/3ds/Bygning.3ds",         "3D-modell/3ds/Veg.3ds",
    "3D-modell/3ds/Gjerder.3ds",     "3D-modell/3ds/Objekter.3ds",        "3D-modell/3ds/Vann.3ds",
    "3D-modell/3ds/Vegetasjon.3ds",  "3D-modell/Basiskart/Alle data.dxf", "3D-modell/Area.json",
    "3D-modell/Lokalt nullpunkt.txt"};

// Finds a file by the end of its path; the first match wins. The result refers into files, so with
// a temporary vector it must be used or copied within the same full expression. The exception for
// a missing file ends the test as a failure.
const PackageFile& file(const std::vector<PackageFile>& files, const std::string& suffix) {
    for (const PackageFile& f : files)
        if (f.path.ends_with(suffix))
            return f;
    throw std::runtime_error("no " + suffix);
}

// The archives are compared byte for byte, so anything that varies between two writes of one
// scene, such as an entry's time, would break the match. The third archive guards against a scene
// that ignores its seed.
TEST_F(PackageTest, SameSeedGivesTheSameArchiveAndAnotherSeedAnotherArea) {
    ASSERT_TRUE(package::write_package(tiny_scene(7), path("a.zip"), error_));
    ASSERT_TRUE(package::write_package(tiny_scene(7), path("b.zip"), error_));
    ASSERT_TRUE(package::write_package(tiny_scene(8), path("c.zip"), error_));
    EXPECT_EQ(read(path("a.zip")), read(path("b.zip")));
    EXPECT_NE(read(path("a.zip")), read(path("c.zip")));
}

TEST_F(PackageTest, ArchiveHoldsThePackageLayoutUnderOneTopFolder) {
    const package::Scene scene = tiny_scene(3);
    ASSERT_TRUE(package::write_package(scene, path("p.zip"), error_)) << error_;
    std::map<std::string, zip_uint64_t> listed;
    ASSERT_TRUE(entries(path("p.zip"), listed));
    std::set<std::string> files, folders;
    for (const auto& [name, size] : listed) {
        // Folders are entries of their own with a trailing slash. They are collected apart, since
        // the size check below makes sense for files alone.
        if (name.ends_with("/")) {
            folders.insert(name);
        } else {
            files.insert(name);
            EXPECT_GT(size, 0u) << name;
        }
    }
    std::set<std::string> want = expected_files;
    want.insert("3D-modell/Ortofoto/" + package::orthophoto_name(scene));
    // Comparing whole sets catches a surplus file as well as a missing one.
    EXPECT_EQ(files, want);
    EXPECT_EQ(folders, (std::set<std::string>{"3D-modell/", "3D-modell/3ds/", "3D-modell/Basiskart/",
                                              "3D-modell/Ortofoto/"}));
}

TEST_F(PackageTest, OrthophotoDecodesToThePixelSizeItsNameGives) {
    for (const char* size : {"tiny", "sample"}) {
        package::SizeSpec spec;
        ASSERT_TRUE(package::size_by_name(size, spec));
        const package::Scene scene(spec, 1);
        const std::string name = package::orthophoto_name(scene);
        long x_mm = 0, y_mm = 0;
        // The result 2 means that both numbers were read. It does not cover the text after the
        // second number, so the file extension is not checked here.
        ASSERT_EQ(std::sscanf(name.c_str(), "Ortofoto_scale_x%ldmm_y%ldmm.jpg", &x_mm, &y_mm), 2) << name;
        const package::Orthophoto photo = package::orthophoto(scene);
        tjhandle tj = tjInitDecompress();
        int w = 0, h = 0, sub = 0, colours = 0;
        // Reads the header alone, which gives the dimensions needed to size the buffer before the
        // full decode.
        ASSERT_EQ(tjDecompressHeader3(tj, photo.jpeg.data(), photo.jpeg.size(), &w, &h, &sub, &colours), 0);
        std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
        // The pitch 0 stands for tightly packed rows of w * 3 bytes, which matches the buffer.
        // Decoding all pixels also finds damage that the header does not show.
        EXPECT_EQ(tjDecompress2(tj, photo.jpeg.data(), photo.jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, 0),
                  0);
        tjDestroy(tj);
        // The name gives the ground the picture covers: the terrain's square, at the size's resolution.
        const long mm_per_px = std::lround(spec.metres_per_pixel * 1000);
        // Name, pixels and scene must agree in millimetres. With 0.25 metres per pixel, for
        // example, a picture 256 pixels wide needs x64000mm in its name and a scene 64 metres
        // wide.
        EXPECT_EQ(x_mm, static_cast<long>(w) * mm_per_px) << size;
        EXPECT_EQ(y_mm, static_cast<long>(h) * mm_per_px) << size;
        EXPECT_DOUBLE_EQ(static_cast<double>(x_mm) / 1000.0, scene.width());
        EXPECT_DOUBLE_EQ(static_cast<double>(y_mm) / 1000.0, scene.depth());
    }
}

// The seed must give a scene with something in every model, water included, because a model
// without meshes fails below. Check this before changing it.
TEST_F(PackageTest, ModelsAndBaseMapReadBackInTheOutlinesCoordinates) {
    const package::Scene scene = tiny_scene(5);
    const std::vector<PackageFile> files = package::package_files(scene);
    // Every model parses, and lies within the terrain's square.
    const std::map<std::string, std::size_t> meshes{{"Terreng.3ds", 4}, {"Vann.3ds", scene.lakes().size()}};
    for (const PackageFile& f : files) {
        if (!f.path.ends_with(".3ds"))
            continue;
        Model3ds model;
        ASSERT_TRUE(parse_3ds(model, f.bytes, nullptr)) << f.path;
        EXPECT_FALSE(model.meshes.empty()) << f.path;
        EXPECT_FALSE(model.materials.empty()) << f.path;
        const std::string name = f.path.substr(f.path.rfind('/') + 1);
        if (meshes.count(name)) {
            EXPECT_EQ(model.meshes.size(), meshes.at(name)) << name;
        }
        for (const Mesh3ds& m : model.meshes)
            for (const Vertex3ds& v : m.vertices) {
                // The thousandth of slack allows for rounding of coordinates stored as floats.
                // Negative values beyond it would mean that a model was not moved to the local
                // origin.
                EXPECT_GE(v.x, -1e-3);
                EXPECT_LE(v.x, scene.width() + 1e-3);
                EXPECT_GE(v.y, -1e-3);
                EXPECT_LE(v.y, scene.depth() + 1e-3);
            }
        if (name == "Terreng.3ds") {
            // The terrain's first material has to name the picture exactly as the package stores
            // it, or the texture could not be found by that name.
            EXPECT_EQ(model.materials[0].texture_map.file_name, package::orthophoto_name(scene));
            std::size_t points = 0;
            for (const Mesh3ds& m : model.meshes)
                points += m.vertices.size();
            // A tile of 12 cells a side has 13 points a side, and neighbouring tiles each keep
            // their own copy of the shared edge: 4 × 169 = 676, where one joined grid would have
            // 25 × 25 = 625.
            EXPECT_EQ(points, 4u * 13u * 13u); // 2 × 2 tiles of 12 × 12 cells
        }
        if (name == "Bygning.3ds") {
            std::size_t faces = 0;
            for (const Mesh3ds& m : model.meshes)
                faces += m.faces.size();
            EXPECT_EQ(faces, scene.buildings().size() * 16); // walls, gables, roof, floor
        }
    }
    // The base map: named layers, symbols as INSERTs of blocks, the exporter's "DEFAULT" entities and one
    // entity that names no layer.
    SimpleDxf::Reader dxf;
    ASSERT_TRUE(dxf.load(file(files, "Alle data.dxf").bytes)) << dxf.failure_text;
    for (const char* layer : {"Bygning", "Veg", "Hoydekurve", "Vann", "Vegetasjon", "DEFAULT", "Mønelinje"})
        EXPECT_TRUE(dxf.tables.layers.entries.count(layer)) << layer;
    EXPECT_TRUE(dxf.blocks.count("TRE"));
    std::map<std::int32_t, int> kinds;
    std::map<std::string, int> layers;
    for (const auto& e : dxf.entities) {
        // Counting with operator[] starts a new key at 0. The checks below use it too, so a kind
        // or layer that never occurred fails as 0 and does not throw.
        ++kinds[e->type];
        ++layers[e->layer_name];
    }
    for (std::int32_t k :
         {SimpleDxf::EntityType::Polyline, SimpleDxf::EntityType::Insert, SimpleDxf::EntityType::Line,
          SimpleDxf::EntityType::Circle, SimpleDxf::EntityType::Arc, SimpleDxf::EntityType::Text})
        EXPECT_GT(kinds[k], 0) << k;
    // Exact counts, so an entity that the writer adds to one of these layers changes the expected
    // number here. The empty key holds the entity without a layer name.
    EXPECT_EQ(layers["DEFAULT"], 4);
    EXPECT_EQ(layers[""], 1);
    EXPECT_EQ(layers["Bygning"], static_cast<int>(scene.buildings().size()));
    EXPECT_EQ(layers["Vegetasjon"], static_cast<int>(scene.trees().size()));
    EXPECT_GT(layers["Hoydekurve"], 0);
}

// The manifest is filled in by the same call that makes the files, then checked against what the
// readers count independently. A key that is missing from it makes at() throw, which fails the
// test.
TEST_F(PackageTest, ManifestTellsWhatTheFilesHold) {
    const package::Scene scene = tiny_scene(6);
    std::string text;
    const std::vector<PackageFile> files = package::package_files(scene, &text);
    const auto manifest = nlohmann::json::parse(text);
    for (const PackageFile& f : files) {
        if (!f.path.ends_with(".3ds"))
            continue;
        const auto& want = manifest.at("models").at(f.path.substr(f.path.rfind('/') + 1));
        Model3ds model;
        ASSERT_TRUE(parse_3ds(model, f.bytes, nullptr));
        std::size_t vertices = 0, faces = 0;
        // Starts above any height a scene would hold, so the first vertex replaces it.
        float min_z = 1e30f;
        for (const Mesh3ds& m : model.meshes) {
            vertices += m.vertices.size();
            faces += m.faces.size();
            for (const Vertex3ds& v : m.vertices)
                min_z = std::min(min_z, v.z);
        }
        EXPECT_EQ(model.meshes.size(), want.at("meshes").get<std::size_t>()) << f.path;
        EXPECT_EQ(vertices, want.at("vertices").get<std::size_t>()) << f.path;
        EXPECT_EQ(faces, want.at("faces").get<std::size_t>()) << f.path;
        EXPECT_EQ(model.materials.size(), want.at("materials").size()) << f.path;
        // The reader's float is widened to double, so the manifest has to hold the height after
        // rounding to float. A height of 12.3 must be listed as about 12.30000019; the plain
        // double 12.3 would not match.
        EXPECT_DOUBLE_EQ(min_z, want.at("box").at(2).get<double>()) << f.path;
    }
    // Model-space entities per layer as the reader finds them.
    SimpleDxf::Reader dxf;
    ASSERT_TRUE(dxf.load(file(files, "Alle data.dxf").bytes));
    std::map<std::string, int> read_per_layer, written_per_layer;
    for (const auto& e : dxf.entities)
        ++read_per_layer[e->layer_name];
    // The manifest counts by layer and then by kind; the kinds are summed because the reader's
    // side counts by layer alone. A layer listed without kinds adds no key. The maps must then
    // match in full, including the empty layer name.
    for (const auto& [layer, kinds] : manifest.at("basemap").at("written").items())
        for (const auto& [kind, n] : kinds.items())
            written_per_layer[layer] += n.get<int>();
    EXPECT_EQ(read_per_layer, written_per_layer);
    // An INSERT places its block's elements on the block's own layer "0"; "DEFAULT" places nothing.
    const auto& placed = manifest.at("basemap").at("placed");
    EXPECT_FALSE(placed.contains("DEFAULT"));
    // One circle is placed for each tree and each lamp, so 10 trees and 4 lamps would give 14.
    // They count under "0" even though the tree symbols themselves stand on "Vegetasjon".
    EXPECT_EQ(placed.at("0").at("circle").get<std::size_t>(), scene.trees().size() + scene.lamps().size());
    EXPECT_EQ(placed.at("Bygning").at("polyline").get<std::size_t>(), scene.buildings().size());
    EXPECT_EQ(manifest.at("orthophoto").at("name"), package::orthophoto_name(scene));
    EXPECT_EQ(manifest.at("files").size(), files.size());
}

TEST_F(PackageTest, OutlineAndLocalOriginAreWhatAMapExportWrites) {
    const package::Scene scene = tiny_scene(5);
    const auto area = nlohmann::json::parse(package::area_file(scene));
    const auto& ring = area.at("coordinates").at(0);
    // A closed ring repeats its first corner at the end, so a rectangle has 5 entries and 6 is the
    // least that shows another corner.
    ASSERT_GE(ring.size(), 6u); // more corners than a rectangle
    EXPECT_EQ(ring.front(), ring.back());
    std::set<double> xs;
    for (const auto& p : ring)
        xs.insert(p.at(0).get<double>());
    // A rectangle along the axes has just two different x values; a third shows that the outline
    // is not one.
    EXPECT_GT(xs.size(), 2u);

    const std::vector<std::uint8_t> origin = package::local_origin_file(scene);
    ASSERT_GE(origin.size(), 3u);
    // The file has to start with the UTF-8 byte order mark, which is cut off before the lines are
    // compared.
    EXPECT_EQ(std::string(origin.begin(), origin.begin() + 3), "\xEF\xBB\xBF");
    const std::string text(origin.begin() + 3, origin.end());
    std::vector<std::string> lines;
    // Collects the text before each CRLF. Text after the last one is dropped, so the count below
    // also fails when the final line lacks its line end.
    for (std::size_t at = 0, next; (next = text.find("\r\n", at)) != std::string::npos; at = next + 2)
        lines.push_back(text.substr(at, next - at));
    const std::vector<std::string> keys{
        "Global lat: ",      "Global lon: ",  "Globalt nullpunkt nord: ", "Globalt nullpunkt øst: ",
        "Koordinatsystem: ", "Høydesystem: ", "Kartprojeksjon: ",         "Sone: "};
    ASSERT_EQ(lines.size(), keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_TRUE(lines[k].starts_with(keys[k])) << lines[k];
    // stod takes the number after the key. The ranges are wide, 59.7 to 60.1 north and 10.5 to
    // 11.1 east, so that the place may vary with the seed within one region.
    EXPECT_NEAR(std::stod(lines[0].substr(keys[0].size())), 59.9, 0.2);
    EXPECT_NEAR(std::stod(lines[1].substr(keys[1].size())), 10.8, 0.3);
}

TEST_F(PackageTest, EachDamagedPackageIsDamagedAsItsNameSays) {
    const package::Scene scene = tiny_scene(2);
    for (const std::string& kind : package::broken_kinds()) {
        SCOPED_TRACE(kind);
        const std::string p = path(kind + ".zip");
        ASSERT_TRUE(package::write_broken(scene, kind, p, error_)) << error_;
        std::map<std::string, zip_uint64_t> listed;
        const bool opens = entries(p, listed);
        // These two must already fail to open, so there are no entries to look at.
        if (kind == "not-zip" || kind == "truncated-zip") {
            EXPECT_FALSE(opens);
            continue;
        }
        ASSERT_TRUE(opens);
        if (kind == "empty-zip") {
            EXPECT_TRUE(listed.empty());
            continue;
        }
        // Every path has moved one folder down, so the ordinary paths checked at the end of the
        // loop would not be found.
        if (kind == "no-top-folder") {
            EXPECT_TRUE(listed.count("Kartdata/3D-modell/3ds/Terreng.3ds"));
            for (const auto& [name, size] : listed)
                EXPECT_TRUE(name.starts_with("Kartdata/")) << name;
            continue;
        }
        // The remaining kinds keep the layout and damage contents at most, apart from the one that
        // leaves the terrain out.
        EXPECT_EQ(listed.count("3D-modell/3ds/Terreng.3ds"), kind == "missing-3ds" ? 0u : 1u);
        EXPECT_EQ(listed.count("3D-modell/Area.json"), 1u);
    }
    // The damaged files themselves: what a reader makes of them.
    auto damaged = [&](const std::string& kind) {
        std::vector<PackageFile> files = package::package_files(scene);
        EXPECT_TRUE(package::write_broken(scene, kind, path("x.zip"), error_));
        int err = 0;
        zip_t* za = zip_open(path("x.zip").c_str(), ZIP_RDONLY, &err);
        for (PackageFile& f : files) {
            zip_stat_t st;
            if (zip_stat(za, f.path.c_str(), 0, &st) != 0) {
                f.bytes.clear();
                continue;
            }
            f.bytes.resize(st.size);
            zip_file_t* zf = zip_fopen(za, f.path.c_str(), 0);
            EXPECT_EQ(zip_fread(zf, f.bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
            zip_fclose(zf);
        }
        zip_close(za);
        return files;
    };
    Model3ds noise;
    // The result is not checked, because what counts for noise is that no mesh or material comes
    // out of it.
    parse_3ds(noise, file(damaged("garbage-terrain"), "Terreng.3ds").bytes, nullptr);
    EXPECT_TRUE(noise.meshes.empty());
    EXPECT_TRUE(noise.materials.empty());
    Model3ds terrain;
    EXPECT_FALSE(parse_3ds(terrain, file(damaged("truncated-terrain"), "Terreng.3ds").bytes, nullptr));
    Model3ds houses;
    EXPECT_FALSE(parse_3ds(houses, file(damaged("truncated-houses"), "Bygning.3ds").bytes, nullptr));
    SimpleDxf::Reader dxf;
    EXPECT_FALSE(dxf.load(file(damaged("garbage-basemap"), "Alle data.dxf").bytes));
    EXPECT_THROW(nlohmann::json::parse(file(damaged("garbage-area"), "Area.json").bytes),
                 nlohmann::json::exception);
    // Copied, because the vector that damaged returns is gone after this statement and a reference
    // into it would dangle.
    const std::vector<std::uint8_t> jpg = file(damaged("garbage-orthophoto"), ".jpg").bytes;
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, colours = 0;
    EXPECT_NE(tjDecompressHeader3(tj, jpg.data(), jpg.size(), &w, &h, &sub, &colours), 0);
    tjDestroy(tj);
    const std::vector<std::uint8_t> origin = file(damaged("garbage-origin"), "Lokalt nullpunkt.txt").bytes;
    // An intact file has "Global" in its first keys, so finding none shows that the text was
    // replaced.
    EXPECT_EQ(std::string(origin.begin(), origin.end()).find("Global"), std::string::npos);
}

} // namespace
