/*
 * Builds the package's files in memory and writes them as a ZIP archive, whole or deliberately
 * damaged. package_files() makes the list and gathers the manifest's figures from the same calls
 * that produce the bytes, so the two agree. write_package() passes that list straight to
 * write_zip(), while write_broken() first alters the list, or cuts the finished archive. Writing
 * failures come back as false with a text in `error`; a failed orthophoto throws instead.
 */
#include "Package.hpp"

#include "BaseMap.hpp"
#include "Models.hpp"
#include "Orthophoto.hpp"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace package {
namespace {

const std::string top = "3D-modell/";

// to_chars ignores the locale, so the decimal sign is a point everywhere. The buffer is sized for
// coordinates: 59.9127 with 6 digits becomes "59.912700".
std::string fixed(double v, int digits) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    return std::string(buf, r.ptr);
}

std::vector<std::uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// The fixed seed makes the noise the same on every run.
std::vector<std::uint8_t> garbage(std::uint64_t seed, std::size_t size) {
    Random r(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(r.bits() >> 56);
    return out;
}

// The pointer goes into the vector, so it is void once files are added or erased; null when no
// path matches exactly.
PackageFile* find(std::vector<PackageFile>& files, const std::string& path) {
    for (PackageFile& f : files)
        if (f.path == path)
            return &f;
    return nullptr;
}

bool write_raw(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in error through write(), so this one test covers both.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

struct Origin {
    double east, north, lat, lon;
};

Origin origin_of(const Scene& s) {
    // A local origin in a Norwegian UTM grid near Oslo; the seed moves it by whole kilometres.
    Origin o{};
    // Seed 9 gives 2 steps east and 4 north: east 600000, north 6647800. Latitude and longitude
    // follow by dividing the shift by metres per degree, giving about 59.955865 and 10.799902.
    o.east = 597000.0 + static_cast<double>(s.seed() % 7) * 1500.0;
    o.north = 6643000.0 + static_cast<double>(s.seed() % 5) * 1200.0;
    o.lat = 59.9127 + (o.north - 6643000.0) / 111200.0;
    o.lon = 10.7461 + (o.east - 597000.0) / 55760.0;
    return o;
}

const char* const coordinate_system = "EUREF89 UTM sone 32";
const char* const vertical_datum = "NN2000";
const char* const projection = "UTM";
const char* const zone = "32";

} // namespace

std::vector<std::uint8_t> local_origin_file(const Scene& s) {
    const Origin o = origin_of(s);
    // The UTF-8 byte order mark tells readers how to decode the ø in the labels.
    std::string t = "\xEF\xBB\xBF";
    t += "Global lat: " + fixed(o.lat, 6) + "\r\n";
    t += "Global lon: " + fixed(o.lon, 6) + "\r\n";
    t += "Globalt nullpunkt nord: " + fixed(o.north, 3) + "\r\n";
    t += "Globalt nullpunkt øst: " + fixed(o.east, 3) + "\r\n";
    t += std::string("Koordinatsystem: ") + coordinate_system + "\r\n";
    t += std::string("Høydesystem: ") + vertical_datum + "\r\n";
    t += std::string("Kartprojeksjon: ") + projection + "\r\n";
    t += std::string("Sone: ") + zone + "\r\n";
    return bytes_of(t);
}

std::vector<std::uint8_t> area_file(const Scene& s) {
    std::string t = "{\"type\":\"Polygon\",\"coordinates\":[[";
    bool first = true;
    // Points are written in outline order with millimetre precision; no closing point is added
    // here.
    for (const Point2& p : s.outline()) {
        if (!first)
            t += ",";
        first = false;
        t += "[" + fixed(p.x, 3) + "," + fixed(p.y, 3) + "]";
    }
    t += "]]}\n";
    return bytes_of(t);
}

std::vector<PackageFile> package_files(const Scene& scene, std::string* manifest) {
    const std::string ortho = orthophoto_name(scene);
    nlohmann::json m;
    std::vector<PackageFile> files;
    for (int c = 0; c < category_count; ++c) {
        const auto category = static_cast<Category>(c);
        ModelStats stats;
        // model_file() fills `stats` during this call, so the manifest entry has to come after it.
        // The cast above relies on the categories being numbered from 0 without gaps.
        files.push_back(
            {top + "3ds/" + model_file_name(category), model_file(scene, category, ortho, &stats)});
        m["models"][model_file_name(category)] = {{"meshes", stats.meshes},
                                                  {"vertices", stats.vertices},
                                                  {"faces", stats.faces},
                                                  {"materials", stats.materials},
                                                  {"box", stats.box}};
    }
    BaseMapCounts counts;
    files.push_back({top + "Basiskart/Alle data.dxf", base_map(scene, &counts)});
    m["basemap"] = {{"written", counts.written}, {"placed", counts.placed}};
    files.push_back({top + "Area.json", area_file(scene)});
    for (const Point2& p : scene.outline())
        m["area"].push_back({p.x, p.y});
    files.push_back({top + "Lokalt nullpunkt.txt", local_origin_file(scene)});
    const Origin o = origin_of(scene);
    // Rounded through the same six-decimal text as the origin file, so a comparison with the
    // values read from that file can be exact.
    m["origin"] = {{"lat", std::stod(fixed(o.lat, 6))},
                   {"lon", std::stod(fixed(o.lon, 6))},
                   {"east", o.east},
                   {"north", o.north},
                   {"coordinate_system", coordinate_system},
                   {"vertical_datum", vertical_datum},
                   {"projection", projection},
                   {"zone", zone}};
    Orthophoto photo = orthophoto(scene);
    m["orthophoto"] = {{"name", ortho},
                       {"width_px", photo.width},
                       {"height_px", photo.height},
                       {"ground_x", scene.width()},
                       {"ground_y", scene.depth()}};
    files.push_back({top + "Ortofoto/" + ortho, std::move(photo.jpeg)});
    m["seed"] = scene.seed();
    m["size"] = scene.spec().name;
    m["counts"] = {{"houses", scene.buildings().size()},
                   {"trees", scene.trees().size()},
                   {"lakes", scene.lakes().size()},
                   {"road_runs", scene.roads().size()},
                   {"lamps", scene.lamps().size()}};
    for (const PackageFile& f : files)
        m["files"].push_back(f.path);
    // The dump is skipped without a receiver, though the figures are gathered either way.
    if (manifest)
        *manifest = m.dump(1) + "\n";
    return files;
}

bool write_zip(const std::string& path, const std::vector<PackageFile>& files, std::string& error) {
    std::remove(path.c_str());
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // There is no archive handle to ask for the error yet, so the message is made from the code.
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = path + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    // 1 May 2024, 12:00, in the archive's DOS form: the same bytes on every run.
    const zip_uint16_t dos_time = 12 << 11, dos_date = ((2024 - 1980) << 9) | (5 << 5) | 1;
    // Every entry gets the fixed time, as libzip would otherwise record the current one and change
    // the bytes between runs.
    auto stamp = [&](zip_int64_t index) {
        zip_file_set_dostime(za, static_cast<zip_uint64_t>(index), dos_time, dos_date, 0);
    };
    // Collects each parent of each path once: "3D-modell/3ds/Terreng.3ds" yields "3D-modell" and
    // "3D-modell/3ds". The set's sorting puts a parent before its children.
    std::set<std::string> folders;
    for (const PackageFile& f : files)
        for (std::size_t at = f.path.find('/'); at != std::string::npos; at = f.path.find('/', at + 1))
            folders.insert(f.path.substr(0, at));
    bool ok = true;
    for (const std::string& folder : folders) {
        const zip_int64_t index = zip_dir_add(za, folder.c_str(), ZIP_FL_ENC_UTF_8);
        ok = ok && index >= 0;
        if (index >= 0)
            stamp(index);
    }
    for (const PackageFile& f : files) {
        // The last argument 0 leaves the bytes owned by `files`. libzip reads them as late as
        // zip_close(), so `files` must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, f.bytes.data(), f.bytes.size(), 0);
        const zip_int64_t index =
            src ? zip_file_add(za, f.path.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free.
        if (index < 0) {
            if (src)
                zip_source_free(src);
            ok = false;
            continue;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
        stamp(index);
    }
    // The text is taken before zip_close(), which frees the handle. The archive is still closed
    // with the entries that were added, but the result stays false.
    if (!ok)
        error = path + ": " + zip_strerror(za);
    // A failed close leaves the handle alive, so its message is read first and then it is
    // discarded.
    if (zip_close(za) != 0) {
        error = path + ": " + zip_strerror(za);
        zip_discard(za);
        return false;
    }
    return ok;
}

bool write_package(const Scene& scene, const std::string& path, std::string& error) {
    return write_zip(path, package_files(scene), error);
}

bool write_package(const Scene& scene, const std::string& path, const std::string& manifest_path,
                   std::string& error) {
    std::string manifest;
    const std::vector<PackageFile> files = package_files(scene, &manifest);
    // The manifest is written after the archive succeeds; if it fails itself, the archive remains
    // on disk.
    return write_zip(path, files, error) && write_raw(manifest_path, bytes_of(manifest), error);
}

// Each name here needs its branch in write_broken(), which rejects unknown ones.
const std::vector<std::string>& broken_kinds() {
    static const std::vector<std::string> kinds{"not-zip",           "truncated-zip",      "empty-zip",
                                                "no-top-folder",     "missing-3ds",        "garbage-terrain",
                                                "truncated-terrain", "truncated-houses",   "garbage-area",
                                                "garbage-basemap",   "garbage-orthophoto", "garbage-origin"};
    return kinds;
}

// Two kinds are plain bytes and need no scene files. "truncated-zip" damages a finished archive,
// and the others alter the file list and then zip it normally, so the archive itself stays
// readable and the damage lies in its contents or layout.
bool write_broken(const Scene& scene, const std::string& kind, const std::string& path, std::string& error) {
    if (kind == "not-zip")
        return write_raw(path, bytes_of("Dette er ingen ZIP-fil, bare tekst.\n"), error);
    if (kind == "empty-zip") {
        // The end-of-archive record alone: an archive without entries.
        std::vector<std::uint8_t> eocd(22, 0);
        // The record's signature; the zeros after it mean no entries, an empty directory and no
        // comment.
        eocd[0] = 'P', eocd[1] = 'K', eocd[2] = 5, eocd[3] = 6;
        return write_raw(path, eocd, error);
    }
    std::vector<PackageFile> files = package_files(scene);
    if (kind == "truncated-zip") {
        if (!write_zip(path, files, error))
            return false;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Keeps the first three fifths, 600 of 1000 bytes. A ZIP's directory stands at the end, so
        // it is lost with the rest.
        all.resize(all.size() * 3 / 5);
        return write_raw(path, all, error);
    }
    // Keeps the first `keep_of_ten` tenths: 4 leaves 4000 of 10000 bytes. The name must be in the
    // package, because the result of find() is used directly.
    auto cut = [&](const std::string& name, std::size_t keep_of_ten) {
        PackageFile* f = find(files, top + name);
        f->bytes.resize(f->bytes.size() * keep_of_ten / 10);
    };
    // Matches by prefix, so "Ortofoto/" reaches the picture although its name varies with the
    // scene's size.
    auto replace = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        for (PackageFile& f : files)
            if (f.path.starts_with(top + name))
                f.bytes = bytes;
    };
    if (kind == "no-top-folder") {
        // Moves everything one level down, to "Kartdata/3D-modell/...", so the expected folder is
        // no longer at the top.
        for (PackageFile& f : files)
            f.path = "Kartdata/" + f.path;
    } else if (kind == "missing-3ds") {
        // write_zip() derives folders from paths, so the "3ds" folder entry disappears along with
        // the models.
        std::erase_if(files, [](const PackageFile& f) { return f.path.starts_with(top + "3ds/"); });
    } else if (kind == "garbage-terrain") {
        replace("3ds/Terreng.3ds", garbage(1, 4096));
    } else if (kind == "truncated-terrain") {
        cut("3ds/Terreng.3ds", 4);
    } else if (kind == "truncated-houses") {
        cut("3ds/Bygning.3ds", 4);
    } else if (kind == "garbage-area") {
        // Invalid JSON in two ways, a comma before a closing bracket and brackets left open, with
        // a text in place of a coordinate.
        replace("Area.json", bytes_of("{\"type\": \"Polygon\", \"coordinates\": [[[0, 0], [\"nord\", ]]\n"));
    } else if (kind == "garbage-basemap") {
        replace("Basiskart/Alle data.dxf", garbage(2, 8192));
    } else if (kind == "garbage-orthophoto") {
        replace("Ortofoto/", garbage(3, 8192));
    } else if (kind == "garbage-origin") {
        replace("Lokalt nullpunkt.txt", garbage(4, 600));
    } else {
        error = "unknown kind of damaged package: " + kind;
        return false;
    }
    return write_zip(path, files, error);
}

} // namespace package
