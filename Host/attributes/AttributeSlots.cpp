// The attribute calls: an attribute of any kind by name, a new attribute (layers and materials
// with every field), the release of a definitions record and a pen's colour.
#include "AttributeSlots.hpp"

#include "AttributesModule.hpp"
#include "core/Host.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"
#include "GS/UniString.hpp"

#include <cstring>
#include <string>

namespace HostSim {

namespace {

// Names the project list that holds a kind; materials live in the one called "surfaces". A kind
// without a list gives null, which both callers must turn into APIERR_BADPARS before they search
// or build a log text with it.
const char* TableOf(API::AttributeKind kind) {
    switch (kind) {
    case API::AttributeKind::Layer:
        return "layers";
    case API::AttributeKind::Material:
        return "surfaces";
    case API::AttributeKind::FillType:
        return "fills";
    default:
        return nullptr;
    }
}

// The record's name: bytes up to the first NUL within the field.
std::string RecordName(const API::AttributeRecord& r) {
    // The length is bounded by the field, so a name that fills it with no NUL is taken whole and
    // nothing behind it is read.
    return std::string(r.header.name, strnlen(r.header.name, sizeof r.header.name));
}

// Stops at the first zero unit or at capacity, whichever comes first, so a full field needs no
// terminator.
std::string Units(const char16_t* units, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && units[n] != 0)
        ++n;
    return GS::Utf16ToUtf8(std::u16string_view(units, n));
}

nlohmann::json Colour(const API::RgbColour& c) {
    return nlohmann::json::array({c.red, c.green, c.blue});
}

// Anything but an array of three numbers gives black. That covers a missing colour too, since
// MaterialFromJson passes null for it. The numbers are taken as they stand, with no clamping to a
// range.
API::RgbColour ColourFrom(const nlohmann::json& j) {
    API::RgbColour c{0, 0, 0};
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
        c = {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
    return c;
}

void MaterialToJson(const API::MaterialPart& m, nlohmann::json& e) {
    // MaterialFromJson reads these seven by position, so the order here and the positions there
    // must change together; shininess, for example, is item 4 in both.
    e["percents"] = {m.ambientPercent, m.diffusePercent,          m.specularPercent,    m.transparencyPercent,
                     m.shininess,      m.transparencyAttenuation, m.emissionAttenuation};
    e["surfaceColour"] = Colour(m.surfaceColour);
    e["specularColour"] = Colour(m.specularColour);
    e["emissionColour"] = Colour(m.emissionColour);
    e["cutFill"] = m.cutFill;
    e["cutFillPen"] = m.cutFillPen;
    nlohmann::json t;
    t["status"] = m.texture.status;
    t["xSize"] = m.texture.xSize;
    t["ySize"] = m.texture.ySize;
    t["rotation"] = m.texture.rotation;
    t["name"] = Units(m.texture.name, API::TextureNameUnits);
    // A null location is stored as an empty text, which AttrGetByName turns back into an empty
    // location.
    t["file"] = m.texture.file == nullptr ? std::string() : m.texture.file->NativePath();
    e["texture"] = t;
}

// An item that is absent or no integer gives 0, so a percents list of only five items leaves both
// attenuations at 0.
Int16 Small(const nlohmann::json& j, std::size_t i) {
    return j.is_array() && i < j.size() && j[i].is_number_integer() ? static_cast<Int16>(j[i].get<int>()) : 0;
}

void MaterialFromJson(const nlohmann::json& e, API::MaterialPart& m) {
    // Choosing between the stored list and a new null value yields a copy, whose life the
    // reference extends to the end of the function. From null, Small gives 0 for all seven fields.
    const auto& p = e.contains("percents") ? e.at("percents") : nlohmann::json();
    m.ambientPercent = Small(p, 0);
    m.diffusePercent = Small(p, 1);
    m.specularPercent = Small(p, 2);
    m.transparencyPercent = Small(p, 3);
    m.shininess = Small(p, 4);
    m.transparencyAttenuation = Small(p, 5);
    m.emissionAttenuation = Small(p, 6);
    m.surfaceColour = ColourFrom(e.value("surfaceColour", nlohmann::json()));
    m.specularColour = ColourFrom(e.value("specularColour", nlohmann::json()));
    m.emissionColour = ColourFrom(e.value("emissionColour", nlohmann::json()));
    m.cutFill = e.value("cutFill", 0);
    m.cutFillPen = static_cast<Int16>(e.value("cutFillPen", 0));
    // The texture's file stays with the caller: the record only points to a location, which the
    // call by name fills.
    if (e.contains("texture") && e.at("texture").is_object()) {
        const auto& t = e.at("texture");
        m.texture.status = static_cast<UInt16>(t.value("status", 0));
        m.texture.xSize = t.value("xSize", 0.0);
        m.texture.ySize = t.value("ySize", 0.0);
        m.texture.rotation = t.value("rotation", 0.0);
        const std::u16string name = GS::Utf8ToUtf16(t.value("name", std::string()));
        const std::size_t n = std::min<std::size_t>(name.size(), API::TextureNameUnits - 1);
        std::memcpy(m.texture.name, name.data(), n * sizeof(char16_t));
    }
}

} // namespace

// The kind and name in the record are the question; the index and fields are written only once an
// entry is found. FindByName first fills in missing default lists, so "Asphalt" in an empty
// project is found with index 2. Default entries hold just an index and a name, so its percents
// come out as 0 and its colours as black.
GSErrCode AttrGetByName(API::HostToken token, API::AttributeRecord* attribute) {
    Host& host = TheHost();
    host.CheckToken(token, "AttrGetByName");
    // An injected failure comes before the checks of the arguments, so it is answered even for a
    // null record. AttrCreate and PenGet keep the same order.
    if (auto f = host.InjectedFailure("AttrGetByName"))
        return *f;
    if (attribute == nullptr)
        return API::APIERR_BADPARS;
    const char* table = TableOf(attribute->header.kind);
    if (table == nullptr)
        return API::APIERR_BADPARS;
    const std::string name = RecordName(*attribute);
    AttributeTables tables(host.TheProject());
    const nlohmann::json* e = tables.FindByName(table, name);
    if (e == nullptr) {
        host.Log("attributes", std::string(table) + " \"" + name + "\" not found");
        return API::APIERR_BADNAME;
    }
    attribute->header.index = e->value("index", 0);
    if (attribute->header.kind == API::AttributeKind::Material) {
        MaterialFromJson(*e, attribute->material);
        // The location is the caller's, and a null pointer skips the path. Otherwise it is set in
        // either case, so an entry without a file clears what the location held before.
        if (IO::Location* file = attribute->material.texture.file) {
            const std::string path = e->contains("texture") && e->at("texture").is_object()
                                         ? e->at("texture").value("file", std::string())
                                         : std::string();
            *file = path.empty() ? IO::Location() : IO::Location(GS::UniString::FromUtf8(path));
        }
    } else if (attribute->header.kind == API::AttributeKind::Layer) {
        attribute->layer.hidden = static_cast<UInt8>(e->value("hidden", 0));
        attribute->layer.locked = static_cast<UInt8>(e->value("locked", 0));
    }
    // Built in one piece: this call comes once for each element placed.
    const std::string index = std::to_string(attribute->header.index);
    std::string line;
    // The fixed text takes 11 characters, 2 before the name and 9 after it, so 12 extra are
    // enough. For layer "Roads" with index 4 that reserves 6 + 5 + 1 + 12 = 24 for a line of 23.
    line.reserve(std::strlen(table) + name.size() + index.size() + 12);
    line.append(table).append(" \"").append(name).append("\" found: ").append(index);
    host.Log("attributes", line);
    return NoError;
}

GSErrCode AttrCreate(API::HostToken token, API::AttributeRecord* attribute, API::AttributeDefs* defs) {
    Host& host = TheHost();
    host.CheckToken(token, "AttrCreate");
    if (auto f = host.InjectedFailure("AttrCreate"))
        return *f;
    if (attribute == nullptr)
        return API::APIERR_BADPARS;
    const char* table = TableOf(attribute->header.kind);
    const std::string name = RecordName(*attribute);
    if (table == nullptr || name.empty() || name.size() > API::AttributeNameLimit)
        return API::APIERR_BADPARS;
    AttributeTables tables(host.TheProject());
    // A stored entry keeps its own fields; nothing of the record is merged into it. This search is
    // also what keeps names unique here, because AddEntry does not look for duplicates.
    if (const nlohmann::json* e = tables.FindByName(table, name)) {
        attribute->header.index = e->value("index", 0);
        host.Log("attributes",
                 std::string(table) + " \"" + name + "\" exists: " + std::to_string(attribute->header.index));
        return API::APIERR_ATTREXIST;
    }
    // The reference points into the project's list, where a further entry could move it, so the
    // fields are filled in before anything else is added.
    nlohmann::json& e = tables.AddEntry(table, name);
    if (attribute->header.kind == API::AttributeKind::Material)
        MaterialToJson(attribute->material, e);
    else if (attribute->header.kind == API::AttributeKind::Layer) {
        e["hidden"] = attribute->layer.hidden;
        e["locked"] = attribute->layer.locked;
    }
    // Records only whether definitions were passed, not what they hold.
    e["definitions"] = defs != nullptr;
    attribute->header.index = e.value("index", 0);
    host.Log("attributes",
             std::string(table) + " \"" + name + "\" created: " + std::to_string(attribute->header.index));
    return NoError;
}

// Releases the handles inside the record; the record itself stays with the caller. It takes no
// token and has no injected failure, unlike the other calls here.
GSErrCode AttrDefsRelease(API::AttributeDefs* defs) {
    if (defs == nullptr)
        return API::APIERR_BADPARS;
    for (GSHandle& h : defs->handles)
        BMKillHandle(&h);
    return NoError;
}

GSErrCode PenGet(API::HostToken token, API::PenRecord* pen) {
    Host& host = TheHost();
    host.CheckToken(token, "PenGet");
    if (auto f = host.InjectedFailure("PenGet"))
        return *f;
    if (pen == nullptr)
        return API::APIERR_BADPARS;
    double r = 0, g = 0, b = 0;
    // False means that no entry has this index or that its stored colour is not readable; both
    // give APIERR_BADINDEX and leave the record's colour as it was.
    if (!AttributeTables(host.TheProject()).PenColour(pen->index, &r, &g, &b))
        return API::APIERR_BADINDEX;
    pen->colour = {r, g, b};
    return NoError;
}

} // namespace HostSim
