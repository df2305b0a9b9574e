/*
 * Ties the project's attribute tables to the host session through one module record. Its install
 * hook fills in missing tables while the function table is built, its show hook prints the tables,
 * and its summary hook compares the project with an earlier document to name what a command added.
 * The hooks keep no state of their own: they work on the project's "attributes" area, through
 * AttributeTables or straight from the document. A separate lookup turns an index into a name
 * without changing the project.
 */
#include "AttributesModule.hpp"

#include "AttributeSlots.hpp"
#include "core/Host.hpp"

#include <set>
#include <string>

namespace HostSim {

namespace {

void Install(Host& host) {
    AttributeTables(host.TheProject()).EnsureDefaults();
}

void Show(Host& host, std::FILE* out) {
    AttributeTables t(host.TheProject());
    std::fprintf(out, "attributes: %zu pens, %zu fill types, %zu surfaces, %zu layers\n",
                 t.PopupList(0).size(), t.PopupList(2).size(), t.PopupList(17).size(),
                 t.PopupList(18).size());
    // What an import adds: materials with their textures and every layer by name.
    for (const auto& e : t.Entries("surfaces")) {
        if (!e.contains("texture"))
            continue;
        const auto& tx = e.at("texture");
        // value() returns a copy, and the const reference keeps that copy alive for the rest of
        // the loop body. A surface without a colour prints as 0 0 0.
        const auto& c = e.value("surfaceColour", nlohmann::json::array({0, 0, 0}));
        const auto& p = e.value("percents", nlohmann::json::array());
        std::fprintf(
            out,
            "material %d \"%s\": percents %s colour %.6f %.6f %.6f cut fill %d pen %d texture \"%s\" "
            "status 0x%04X size %.6f x %.6f rotation %.6f file \"%s\"\n",
            e.value("index", 0), e.value("name", std::string()).c_str(), p.dump().c_str(), c[0].get<double>(),
            c[1].get<double>(), c[2].get<double>(), e.value("cutFill", 0), e.value("cutFillPen", 0),
            tx.value("name", std::string()).c_str(), tx.value("status", 0u), tx.value("xSize", 0.0),
            tx.value("ySize", 0.0), tx.value("rotation", 0.0), tx.value("file", std::string()).c_str());
    }
    std::string layers;
    for (const auto& e : t.Entries("layers"))
        layers += " " + std::to_string(e.value("index", 0)) + ":\"" + e.value("name", std::string()) + "\"";
    std::fprintf(out, "layers:%s\n", layers.c_str());
}

// The import summary's lines of the materials and layers that the command added, by name, a
// material with its texture.
void Summary(Host& host, const nlohmann::json& before, std::FILE* out) {
    const auto& after = Member(host.TheProject().Doc(), "attributes");
    for (const char* table : {"surfaces", "layers"}) {
        // Rebuilt for each table, since a surface and a layer may share an index.
        std::set<Int64> known;
        for (const auto& a : Member(Member(before, "attributes"), table))
            known.insert(MemberOr(a, "index", Int64{0}));
        std::string names;
        int n = 0;
        for (const auto& a : Member(after, table)) {
            // The index decides, not the name: with 1 and 2 before and 1, 2 and 3 after, 3 alone
            // is counted, and a renamed entry 2 is passed over.
            if (known.count(MemberOr(a, "index", Int64{0})))
                continue;
            ++n;
            names += " \"" + MemberOr(a, "name", std::string()) + "\"";
            const auto& t = Member(a, "texture");
            if (t.is_object() && !MemberOr(t, "file", std::string()).empty())
                names += " (texture " + MemberOr(t, "file", std::string()) + ", " +
                         FixedText(MemberOr(t, "xSize", 0.0)) + " x " + FixedText(MemberOr(t, "ySize", 0.0)) +
                         " m)";
        }
        // The std::string makes this a comparison of characters; == on two char pointers would
        // compare addresses.
        std::fprintf(out, "%s: %d new%s\n", std::string(table) == "surfaces" ? "materials" : "layers", n,
                     names.c_str());
    }
}

} // namespace

ModuleDef AttributesModule() {
    ModuleDef m;
    m.name = "attributes";
    m.slots = {MakeSlot(API::Slot::AttrGetByName, &AttrGetByName, "AttrGetByName"),
               MakeSlot(API::Slot::AttrCreate, &AttrCreate, "AttrCreate"),
               MakeSlot(API::Slot::AttrDefsRelease, &AttrDefsRelease, "AttrDefsRelease"),
               MakeSlot(API::Slot::PenGet, &PenGet, "PenGet")};
    m.install = &Install;
    m.show = &Show;
    m.summary = &Summary;
    return m;
}

std::optional<std::string> AttributeName(const Project& project, const char* table, Int64 index) {
    std::optional<std::string> name;
    // The loop runs to the end, so the last of several entries with the same index gives the name.
    // An entry without a name yields an empty string, not none.
    for (const auto& a : Member(Member(project.Doc(), "attributes"), table))
        if (MemberOr(a, "index", Int64{-1}) == index)
            name = MemberOr(a, "name", std::string());
    return name;
}

} // namespace HostSim
