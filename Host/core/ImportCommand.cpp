// hostsim ... import ZIP: the Import command with the answers a user usually gives, and what it made.
#include "Host.hpp"
#include "Text.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace HostSim {

namespace {

namespace fs = std::filesystem;

// A word of the dialog script: quoted, with \" and \\ inside.
std::string ScriptWord(const std::string& text) {
    // Quoting keeps a path with spaces together as one word. The text a"b\c is written as
    // "a\"b\\c".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Returns a shared null value when the member is missing or `j` is not an object, so lookups can
// be chained and looped over without checks. A found member is returned by reference into `j`,
// which must therefore outlive the result.
const nlohmann::json& Sub(const nlohmann::json& j, const char* key) {
    static const nlohmann::json none;
    return j.is_object() && j.contains(key) ? j.at(key) : none;
}

// Scalars count as 0 here, whereas the JSON library's own size() gives 1 for them.
std::size_t Count(const nlohmann::json& j) {
    return j.is_array() || j.is_object() ? j.size() : 0;
}

// A member of an object, or `fallback` when there is no such member of that kind.
template <class T> T Get(const nlohmann::json& j, const char* key, T fallback) {
    // T comes from the fallback, so callers pass std::string() or Int64{0} to choose the type. A
    // value of an unsuitable type, such as text where a number is wanted, also gives the fallback.
    if (!j.is_object() || !j.contains(key))
        return fallback;
    try {
        return j.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

// Types not listed share the name "element", so the summary adds them up under one heading.
const char* KindName(int type) {
    switch (type) {
    case 1:
        return "object";
    case 2:
        return "line";
    case 3:
        return "polyline";
    case 4:
        return "arc";
    case 5:
        return "circle";
    case 6:
        return "text";
    case 10:
        return "mesh";
    default:
        return "element";
    }
}

// Always prints the given number of decimals: 2.5 becomes "2.500". A number too long for the
// buffer is cut off, not overrun.
std::string Fixed(double v, int digits = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

} // namespace

// Only the last extension goes: "/maps/town.v2.zip" gives "town.v2". A name without a dot is kept
// whole.
std::string ImportProjectName(const std::string& zipPath) {
    const std::string name = fs::path(zipPath).filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The steps follow the order in which the dialogs appear; those marked optional depend on the
// project's state. For Oslo.zip the row to tick is written as "@Oslo", so the name from
// ImportProjectName must agree with the one the add-on shows in its list.
std::string ImportScript(const std::string& zipPath) {
    const std::string project = ImportProjectName(zipPath);
    return "# The answers a user usually gives to the Import command (hostsim import).\n"
           "# Import Map: Import, then the package in the file chooser.\n"
           "dialog 32501/32521\n"
           "click 15\n"
           "chooser file " +
           ScriptWord(zipPath) +
           "\n"
           "# A project of that name exists already: its Import Error, then that project is imported.\n"
           "dialog 32509/32529 optional\n"
           "click 1\n"
           "# Import Map again: the new project's row, with the ticks the settings give, and OK.\n"
           "dialog 32501/32521\n"
           "click 14 " +
           ScriptWord("@" + project) +
           " 1\n"
           "click 1\n"
           "# Project Import Settings as they are.\n"
           "dialog 32508/32528\n"
           "click 1\n"
           "# Yes when the project's geographic location is to be overwritten.\n"
           "dialog 32510/32530 optional\n"
           "click 1\n";
}

// Fills in what an import needs by changing options_ itself, so later readers of the settings and
// the script path see these values as if the user had given them.
bool Host::PrepareImport(std::string* error) {
    if (options_.args.size() != 1) {
        *error = "import needs the map package's ZIP file";
        return false;
    }
    // Made absolute because the path is written into the script and has to hold regardless of the
    // folder it is later read from.
    importZip_ = fs::absolute(options_.args[0]).lexically_normal().string();
    if (!fs::is_regular_file(importZip_)) {
        *error = "no such file: " + importZip_;
        return false;
    }
    // The pictures of the result, unless the user chose their folders.
    picturesDir_ = options_.home + "/pictures";
    std::error_code ec;
    fs::create_directories(picturesDir_, ec);
    // Each key is checked by itself: if the user set only "scene", "plan.picture" still gets the
    // default folder.
    for (const char* key : {"plan.picture", "scene"})
        if (!Setting(key))
            options_.sets.push_back(std::string(key) + "=" + picturesDir_);
    // A user's own script answers instead of the usual answers.
    if (options_.script.empty()) {
        fs::create_directories(options_.home);
        options_.script = options_.home + "/import-script.txt";
        // Truncating replaces the script of an earlier run in the same home folder, so its package
        // path cannot be used again.
        std::ofstream out(options_.script, std::ios::binary | std::ios::trunc);
        out << ImportScript(importZip_);
        if (!out) {
            *error = "cannot write " + options_.script;
            return false;
        }
    }
    return true;
}

int Host::RunImport() {
    // A full copy, since the command changes the live document and the summary needs the old state
    // to compare with.
    const nlohmann::json before = project_.Doc();
    // The menu command by the language the host reports, as the user would choose it.
    const bool norwegian = !options_.languages.empty() && options_.languages.front() == "NOR";
    const int rc = RunMenuCommand(norwegian ? 32522 : 32502);
    // Printed whatever the command returned, so a failed import still shows what it left in the
    // project.
    PrintImportSummary(before, Out());
    return rc;
}

// Finds what is new by comparing two states of the document. Undo records and elements are
// compared by position, library parts by file, and materials and layers by index. Missing sections
// read as empty, thanks to Sub and Count.
void Host::PrintImportSummary(const nlohmann::json& before, std::FILE* out) {
    const nlohmann::json& after = project_.Doc();
    std::fprintf(out, "import: %s (project \"%s\")\n", importZip_.c_str(),
                 ImportProjectName(importZip_).c_str());
    // Undoable commands of this run, in order.
    const auto& undo = Sub(after, "undo");
    const std::size_t undoBefore = Count(Sub(before, "undo"));
    // The minimum keeps the unsigned subtraction from wrapping: 2 records before and 5 after give
    // 3, while 5 before and 3 after give 0.
    std::fprintf(out, "undoable commands: %zu\n", Count(undo) - std::min(Count(undo), undoBefore));
    for (std::size_t i = undoBefore; i < Count(undo); ++i)
        std::fprintf(out, "  \"%s\" result %d\n", Get(undo[i], "title", std::string()).c_str(),
                     Get(undo[i], "result", 0));
    // Elements made: objects by part, meshes, 2D elements by layer and kind.
    std::map<Int64, std::string> layerNames;
    for (const auto& l : Sub(Sub(after, "attributes"), "layers"))
        layerNames[Get(l, "index", Int64{0})] = Get(l, "name", std::string());
    const auto& elements = Sub(after, "elements");
    const std::size_t elementsBefore = Count(Sub(before, "elements"));
    std::map<std::string, std::map<std::string, int>> twoD;
    int objects = 0, meshes = 0, twoDTotal = 0;
    std::string objectLines, meshLines;
    // Starts at the old element count, which is right as long as new elements are appended and old
    // ones are not removed.
    for (std::size_t i = elementsBefore; i < Count(elements); ++i) {
        const auto& e = elements[i];
        const int type = Get(e, "type", 0);
        // The count check avoids adding an empty name to the map through operator[]. A layer that
        // the project does not list is shown by number, for example "layer 7".
        const std::string layer = layerNames.count(Get(e, "layer", Int64{0}))
                                      ? layerNames[Get(e, "layer", Int64{0})]
                                      : "layer " + std::to_string(Get(e, "layer", 0));
        if (type == 1) {
            ++objects;
            const auto& o = Sub(e, "object");
            objectLines += "  " + Get(e, "part", std::string()) + " level " + Fixed(Get(o, "level", 0.0)) +
                           " angle " + Fixed(Get(o, "angle", 0.0)) + " layer \"" + layer + "\"\n";
        } else if (type == 10) {
            ++meshes;
            const auto& part = Sub(e, "mesh");
            // A mesh without a material reads as 0, while a surface without an index reads as -1,
            // so the two gaps do not match each other by accident.
            const Int64 material = Get(part, "material", Int64{0});
            std::string materialName;
            for (const auto& a : Sub(Sub(after, "attributes"), "surfaces"))
                if (Get(a, "index", Int64{-1}) == material)
                    materialName = " \"" + Get(a, "name", std::string()) + "\"";
            meshLines += "  mesh " + std::to_string(Get(e, "serial", 0)) + ": " +
                         std::to_string(Count(Sub(part, "outline"))) + " outline points, " +
                         std::to_string(Count(Sub(part, "levelVertices"))) + " level points, material " +
                         std::to_string(material) + materialName + ", layer \"" + layer + "\"\n";
        } else {
            ++twoDTotal;
            // Grouping is by layer name, so two layers with the same name share one row. The maps
            // also sort the output by layer and then by kind.
            ++twoD[layer][KindName(type)];
        }
    }
    std::fprintf(out, "objects: %d\n%s", objects, objectLines.c_str());
    std::fprintf(out, "meshes: %d\n%s", meshes, meshLines.c_str());
    std::fprintf(out, "2D elements: %d\n", twoDTotal);
    for (const auto& [layer, kinds] : twoD) {
        std::string list;
        for (const auto& [kind, n] : kinds)
            list += " " + kind + " " + std::to_string(n);
        std::fprintf(out, "  \"%s\":%s\n", layer.c_str(), list.c_str());
    }
    // Library parts, materials and layers that are new.
    std::set<std::string> partsBefore;
    // Parts are recognised by file, so one that only changed its name is not reported as new; the
    // name is used just for display.
    for (const auto& p : Sub(Sub(before, "libraries"), "parts"))
        partsBefore.insert(Get(p, "file", std::string()));
    std::string parts;
    int partCount = 0;
    for (const auto& p : Sub(Sub(after, "libraries"), "parts"))
        if (!partsBefore.count(Get(p, "file", std::string()))) {
            ++partCount;
            parts += " \"" + Get(p, "name", std::string()) + "\"";
        }
    std::fprintf(out, "library parts: %d%s\n", partCount, parts.c_str());
    for (const char* table : {"surfaces", "layers"}) {
        // The same steps serve both tables. An attribute is new when its index was absent before,
        // so renaming an existing one does not list it.
        std::set<Int64> known;
        for (const auto& a : Sub(Sub(before, "attributes"), table))
            known.insert(Get(a, "index", Int64{0}));
        std::string names;
        int n = 0;
        for (const auto& a : Sub(Sub(after, "attributes"), table)) {
            if (known.count(Get(a, "index", Int64{0})))
                continue;
            ++n;
            names += " \"" + Get(a, "name", std::string()) + "\"";
            const auto& t = Sub(a, "texture");
            // Texture details are added only when a file is named, so a surface with an empty
            // texture record shows just its name.
            if (t.is_object() && !Get(t, "file", std::string()).empty())
                names += " (texture " + Get(t, "file", std::string()) + ", " + Fixed(Get(t, "xSize", 0.0)) +
                         " x " + Fixed(Get(t, "ySize", 0.0)) + " m)";
        }
        std::fprintf(out, "%s: %d new%s\n", std::string(table) == "surfaces" ? "materials" : "layers", n,
                     names.c_str());
    }
    // The geographic location, as the project keeps it.
    for (const char* area : {"geo"}) {
        // Nothing is printed when the project has no location. The comparison covers the whole
        // object, so a change in one value is enough to drop the "(unchanged)" mark.
        const auto& g = Sub(after, area);
        if (g.is_object()) {
            std::fprintf(out, "geographic location: %s%s\n", g.dump().c_str(),
                         Sub(before, area) == g ? " (unchanged)" : "");
            break;
        }
    }
    // This is the count so far: the summary is printed before Run unloads the add-on, so faults
    // during release appear only in the total that Run logs.
    std::fprintf(out, "add-on faults: %d\n", faults_);
    // Lists only files that exist in the default folder. Pictures sent elsewhere by the user's own
    // settings are not looked for.
    if (!picturesDir_.empty()) {
        std::fprintf(out, "pictures:\n");
        for (const char* file : {"plan.svg", "scene.obj", "scene.mtl"})
            if (fs::exists(picturesDir_ + "/" + file))
                std::fprintf(out, "  %s/%s\n", picturesDir_.c_str(), file);
    }
}

} // namespace HostSim
