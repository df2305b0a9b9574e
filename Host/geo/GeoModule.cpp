/*
 * Keeps the project's geographic location as a JSON object in its "geo" area and answers the GGEO
 * and SGEO calls that read and write it. Two tables pair each JSON key with a record member, and
 * the conversions, the finite check and the printout loop over them. Reads go through FromJson,
 * which tolerates bad values, while writes through Set refuse them before anything is stored.
 * GeoModule hands the calls, settings and hooks to the host.
 */
#include "GeoModule.hpp"

#include "core/Host.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"

#include <cmath>
#include <cstdio>

namespace HostSim {

namespace {

// The record's numbers and texts by their names in the project file, in the record's order.
struct NumberField {
    const char* name;
    double API::GeoLocationRecord::*member;
};
struct TextField {
    const char* name;
    GS::UniString API::GeoLocationRecord::*member;
};

// A row added here is at once read, written, checked by Set and printed by Show. Longitude and
// latitude must stay the first two rows, because Show prints them in its heading and starts its
// loop after them.
const NumberField kNumbers[] = {
    {"longitude", &API::GeoLocationRecord::longitude},
    {"latitude", &API::GeoLocationRecord::latitude},
    {"offsetEast", &API::GeoLocationRecord::offsetEast},
    {"offsetNorth", &API::GeoLocationRecord::offsetNorth},
    {"surveyEast", &API::GeoLocationRecord::surveyEast},
    {"surveyNorth", &API::GeoLocationRecord::surveyNorth},
    {"surveyElevation", &API::GeoLocationRecord::surveyElevation},
    {"altitude", &API::GeoLocationRecord::altitude},
    {"northAngle", &API::GeoLocationRecord::northAngle},
    {"scaleFactor", &API::GeoLocationRecord::scaleFactor},
};
const TextField kTexts[] = {
    {"gridName", &API::GeoLocationRecord::gridName},
    {"gridDescription", &API::GeoLocationRecord::gridDescription},
    {"geodeticDatum", &API::GeoLocationRecord::geodeticDatum},
    {"verticalDatum", &API::GeoLocationRecord::verticalDatum},
    {"mapProjection", &API::GeoLocationRecord::mapProjection},
    {"zone", &API::GeoLocationRecord::zone},
};

// Returns a reference into the project, so assignments through it change the project itself.
// Anything other than an object is replaced by an empty one, which means that even a reading
// caller can alter a malformed area.
nlohmann::json& Area(Host& host) {
    auto& area = host.TheProject().Area("geo");
    if (!area.is_object())
        area = nlohmann::json::object();
    return area;
}

// A hand-edited project may hold anything; what is not a finite number or a text counts as unset.
API::GeoLocationRecord FromJson(const nlohmann::json& area) {
    // Members whose key is absent or unusable keep the record's own default, so one bad entry does
    // not spoil the others.
    API::GeoLocationRecord r;
    for (const NumberField& f : kNumbers) {
        const auto it = area.find(f.name);
        if (it != area.end() && it->is_number() && std::isfinite(it->get<double>()))
            r.*f.member = it->get<double>();
    }
    for (const TextField& f : kTexts) {
        const auto it = area.find(f.name);
        if (it != area.end() && it->is_string())
            r.*f.member = GS::UniString::FromUtf8(it->get<std::string>());
    }
    return r;
}

// Writes every key of both tables and leaves other keys in the area as they are. A null written
// here is not a number to FromJson, so it reads back as unset.
void ToJson(const API::GeoLocationRecord& r, nlohmann::json& area) {
    for (const NumberField& f : kNumbers) {
        const double v = r.*f.member;
        area[f.name] = std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(); // null for NaN or infinite
    }
    for (const TextField& f : kTexts)
        area[f.name] = (r.*f.member).ToUtf8();
}

// For logs and printouts only: twelve significant digits, while the JSON keeps the full double.
std::string Number(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
}

GSErrCode Get(void* p1) {
    Host& host = TheHost();
    auto* record = static_cast<API::GeoLocationRecord*>(p1);
    if (record == nullptr)
        return API::APIERR_BADPARS;
    *record = FromJson(Area(host));
    host.Log("host", "GGEO latitude " + Number(record->latitude) + " longitude " + Number(record->longitude));
    return NoError;
}

GSErrCode Set(void* p1) {
    Host& host = TheHost();
    const auto* record = static_cast<const API::GeoLocationRecord*>(p1);
    if (record == nullptr)
        return API::APIERR_BADPARS;
    if (InUndoableCommand(host))
        host.Log("host", "SGEO inside the undoable command \"" + CurrentUndoTitle(host) + "\"");
    // All numbers are checked before ToJson runs, so a refused record leaves the stored location
    // untouched. The log names the first bad field in table order.
    for (const NumberField& f : kNumbers)
        if (!std::isfinite(record->*f.member)) {
            host.Log("host", std::string("SGEO refused: ") + f.name + " is not a finite number");
            return API::APIERR_BADPARS;
        }
    ToJson(*record, Area(host));
    host.Log("host", "SGEO latitude " + Number(record->latitude) + " longitude " + Number(record->longitude) +
                         " zone \"" + record->zone.ToUtf8() + "\"");
    return NoError;
}

bool IsDegrees(const std::string& text) {
    const auto v = ParseNumber(text);
    return v && std::isfinite(*v);
}

GSErrCode GetEntry(void* p1, void*, void*) {
    return Get(p1);
}
GSErrCode SetEntry(void* p1, void*, void*) {
    return Set(p1);
}

// The switches that give the project its latitude and longitude.
void Install(Host& host) {
    // Each switch overwrites just its own key in the project, so giving only geo.latitude keeps
    // the stored longitude and all other fields.
    for (const char* key : {"latitude", "longitude"})
        if (auto text = host.Setting(std::string("geo.") + key))
            if (auto v = ParseNumber(*text); v && std::isfinite(*v))
                Area(host)[key] = *v;
}

void Show(Host& host, std::FILE* out) {
    // Leaves before Area is called, so showing a project without a location prints nothing and
    // does not touch it.
    if (!host.TheProject().Has("geo"))
        return;
    const API::GeoLocationRecord r = FromJson(Area(host));
    std::fprintf(out, "geo location: latitude %s longitude %s\n", Number(r.latitude).c_str(),
                 Number(r.longitude).c_str());
    // Starts at 2 because rows 0 and 1, longitude and latitude, are already in the heading line.
    for (std::size_t i = 2; i < std::size(kNumbers); ++i)
        std::fprintf(out, "  %s %s\n", kNumbers[i].name, Number(r.*kNumbers[i].member).c_str());
    for (const TextField& f : kTexts)
        std::fprintf(out, "  %s \"%s\"\n", f.name, (r.*f.member).ToUtf8().c_str());
}

// The import summary's line of the geographic location, as the project keeps it.
void Summary(Host& host, const nlohmann::json& before, std::FILE* out) {
    // Reads the document directly instead of through Area, so the summary changes nothing. It
    // prints the raw JSON, including entries that FromJson would pass over, and compares it whole
    // with the earlier state.
    const auto& g = Member(host.TheProject().Doc(), "geo");
    if (g.is_object())
        std::fprintf(out, "geographic location: %s%s\n", g.dump().c_str(),
                     Member(before, "geo") == g ? " (unchanged)" : "");
}

} // namespace

API::GeoLocationRecord GeoLocationOf(Host& host) {
    return FromJson(Area(host));
}

ModuleDef GeoModule() {
    ModuleDef m;
    m.name = "geo";
    // Declared here, not installed by hand, so that --fail-call knows their names.
    m.environment = {{"GGEO", &GetEntry}, {"SGEO", &SetEntry}};
    m.settings = {
        {"geo.latitude", "a number of degrees", &IsDegrees},
        {"geo.longitude", "a number of degrees", &IsDegrees},
    };
    m.install = &Install;
    m.show = &Show;
    m.summary = &Summary;
    return m;
}

} // namespace HostSim
