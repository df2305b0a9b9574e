/*
 * Turns an object element from the API's records into the project's JSON, and from there into
 * print and plan. A create starts from zeroed defaults; then the library part is looked up, its
 * plan box worked out and the memo's parameters copied out of their handles. Printing and drawing
 * work from that JSON alone and do not go back to the library or the memo. The entry is written
 * after the last check, so a refused object leaves it as it was. Freeing the parameter memory is a
 * separate call, which reading does not make.
 */
#include "ElementObject.hpp"

#include "PlanPicture.hpp"
#include "core/Host.hpp"
#include "library/LibraryModule.hpp"

#include "API/Codes.hpp"
#include "API/LibraryRecords.hpp"
#include "GS/Memory.hpp"
#include "GS/UniString.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace HostSim {

namespace {

// Whole entries that fit in the handle; a null or empty one holds 0. The division drops a partial
// entry at the end, so 20 bytes of 8-byte numbers count as 2 and a loop up to the count stays
// inside the block.
std::size_t Count(GSConstHandle h, std::size_t entry) {
    if (h == nullptr)
        return 0;
    const GSSize size = BMGetHandleSize(h);
    // The size is signed: zero and below are caught before the cast, which would turn -1 into a
    // huge count.
    return size <= 0 ? 0 : static_cast<std::size_t>(size) / entry;
}

// A number of the project file: what is not one (a null written for NaN) reads as NaN; a missing
// one as `otherwise`.
double Real(const nlohmann::json& j) {
    return j.is_number() ? j.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

double RealAt(const nlohmann::json& object, const char* key, double otherwise = 0.0) {
    return object.is_object() && object.contains(key) ? Real(object.at(key)) : otherwise;
}

// Stops at the first zero unit or at the capacity, so a text that fills its field without a
// terminator is not read past the end.
std::string Utf8(const char16_t* units, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && units[n] != 0)
        ++n;
    return GS::Utf16ToUtf8(std::u16string_view(units, n));
}

// One parameter record; false when its array handle does not hold its dimensions.
bool ReadParam(const API::ParamRecord& p, nlohmann::json* out, std::string* problem) {
    nlohmann::json j;
    j["name"] = std::string(p.name, strnlen(p.name, sizeof p.name));
    j["type"] = p.typeCode;
    j["kind"] = p.kind;
    j["flags"] = p.flags;
    if (p.kind == API::ParamKindArray) {
        // Checked before the casts below, where -1 would become a huge unsigned count.
        if (p.rows < 0 || p.columns < 0) {
            *problem = "parameter " + j["name"].get<std::string>() + " has negative dimensions";
            return false;
        }
        const std::size_t n = static_cast<std::size_t>(p.rows) * static_cast<std::size_t>(p.columns);
        j["dims"] = {p.rows, p.columns};
        if (p.typeCode == API::ParamText) {
            // A text array is packed: zero-terminated texts one after another in one handle. For
            // 2x1 texts "A" and "BC" that is 5 units; the first text ends at unit 1, the next
            // starts at 2 and ends at 4. If a third were declared, its scan would start at 5, find
            // no terminator and refuse the record.
            const std::size_t units = Count(p.value.array, sizeof(char16_t));
            const auto* text =
                p.value.array == nullptr ? nullptr : reinterpret_cast<const char16_t*>(*p.value.array);
            nlohmann::json texts = nlohmann::json::array();
            std::size_t at = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t end = at;
                while (end < units && text[end] != 0)
                    ++end;
                if (end >= units) {
                    *problem =
                        "parameter " + j["name"].get<std::string>() + " has fewer texts than its dimensions";
                    return false;
                }
                texts.push_back(GS::Utf16ToUtf8(std::u16string_view(text + at, end - at)));
                at = end + 1;
            }
            j["texts"] = texts;
        } else {
            // Surplus values are ignored, too few refuse the record. With 0 rows or columns n is
            // 0, so even a null handle passes and the loop does not dereference it.
            if (Count(p.value.array, sizeof(double)) < n) {
                *problem =
                    "parameter " + j["name"].get<std::string>() + " has fewer values than its dimensions";
                return false;
            }
            nlohmann::json values = nlohmann::json::array();
            for (std::size_t i = 0; i < n; ++i)
                values.push_back(reinterpret_cast<const double*>(*p.value.array)[i]);
            j["values"] = values;
        }
    } else if (p.typeCode == API::ParamText) {
        j["text"] = Utf8(p.value.text, API::ParamTextUnits);
    } else {
        j["value"] = p.value.number;
    }
    *out = std::move(j);
    return true;
}

// Goes by the key that ReadParam stored: a text is quoted, a number gets up to 15 significant
// digits, and an array, of numbers or of texts, shows only its dimensions, such as [2x3].
std::string ParamText(const nlohmann::json& p) {
    if (p.contains("text"))
        return "\"" + p.at("text").get<std::string>() + "\"";
    if (p.contains("value")) {
        char b[64];
        std::snprintf(b, sizeof b, "%.15g", Real(p.at("value")));
        return b;
    }
    const auto& dims = p.value("dims", nlohmann::json::array({0, 0}));
    return "[" + std::to_string(dims[0].get<int>()) + "x" + std::to_string(dims[1].get<int>()) + "]";
}

// Text of blanks alone gives an empty string; without the early return npos would go into substr,
// which throws.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The stored part of a library index; false for none and for a registered picture.
bool FindPart(Host& host, Int32 index, StoredPart* part, std::string* problem) {
    const auto entry = index > 0 ? Library::PartOfIndex(host, index) : std::nullopt;
    if (!entry || entry->picture) {
        *problem = "no library part of index " + std::to_string(index);
        return false;
    }
    // Placing needs the record, the parameters and the 2D script; the other sections (the 3D
    // script above all) are passed over unread.
    std::FILE* in = std::fopen(entry->file.c_str(), "rb");
    const auto only2d = [](UInt32 type) { return type == API::SectionScript2D; };
    const bool read = in != nullptr && ReadPartFile(in, part, problem, only2d);
    // Closed before the result is looked at, so a failed read does not leave the file open.
    if (in != nullptr)
        std::fclose(in);
    if (!read) {
        *problem = "library part of index " + std::to_string(index) + " unreadable: " + *problem;
        return false;
    }
    return true;
}

// The part's box in plan, in its own coordinates: A by B from the corner that its 2D script moves
// to the origin ("ADD2 x, y" gives the corner (-x, -y)), or from the origin.
nlohmann::json Footprint(const StoredPart& part) {
    // For a part of 10 by 5 with the line "ADD2 2, 3" the box runs from (-2, -3) to (8, 2);
    // without such a line, from (0, 0) to (10, 5).
    double x0 = 0.0, y0 = 0.0;
    if (const StoredSection* script = part.Find(API::SectionScript2D)) {
        std::istringstream lines(script->bytes);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("ADD2 ", 0) != 0)
                continue;
            const auto comma = line.find(',');
            const auto x = ParseNumber(Trimmed(line.substr(5, comma == std::string::npos ? 0 : comma - 5)));
            const auto y =
                comma == std::string::npos ? std::nullopt : ParseNumber(Trimmed(line.substr(comma + 1)));
            if (x && y) {
                x0 = -*x;
                y0 = -*y;
            }
            // Only the first ADD2 line counts, even when its numbers do not parse; the corner then
            // stays at the origin.
            break;
        }
    }
    return {x0, y0, x0 + part.params.a, y0 + part.params.b};
}

} // namespace

void SetObjectDefaults(API::ElementRecord& element, API::ElementMemo&) {
    // The type is saved across the memset, which clears the header with the rest of the record.
    const API::ElementType type = element.header.type;
    std::memset(&element, 0, sizeof element);
    element.header.type = type;
    element.header.layer = 1;
    API::ObjectPart& o = element.object;
    o.pen = 1;
    o.xSize = 1.0;
    o.ySize = 1.0;
}

// *refusal is set ahead of each stage, so that a plain return false carries the right code:
// APIERR_BADINDEX for the part, APIERR_BADPARS for the parameters. After success it still holds
// the latter, so read it only when the result is false.
bool ReadObject(Host& host, const API::ElementRecord& element, const API::ElementMemo& memo,
                nlohmann::json& entry, std::string* problem, GSErrCode* refusal) {
    const API::ObjectPart& o = element.object;
    *refusal = API::APIERR_BADINDEX;
    StoredPart part;
    if (!FindPart(host, o.libIndex, &part, problem))
        return false;
    *refusal = API::APIERR_BADPARS;
    nlohmann::json params = nlohmann::json::array();
    const std::size_t n = Count(memo.params, sizeof(API::ParamRecord));
    for (std::size_t i = 0; i < n; ++i) {
        nlohmann::json p;
        if (!ReadParam(reinterpret_cast<const API::ParamRecord*>(*memo.params)[i], &p, problem))
            return false;
        params.push_back(std::move(p));
    }
    entry["part"] = part.name;
    entry["footprint"] = Footprint(part);
    entry["object"] = {{"libIndex", o.libIndex},
                       {"pen", o.pen},
                       {"x", o.x},
                       {"y", o.y},
                       {"level", o.level},
                       {"angle", o.angle},
                       {"xSize", o.xSize},
                       {"ySize", o.ySize},
                       {"useOwnPens", o.useOwnPens},
                       {"useOwnMaterials", o.useOwnMaterials},
                       {"mirrored", o.mirrored},
                       {"params", params}};
    return true;
}

void PrintObject(const nlohmann::json& e, std::FILE* out) {
    if (!e.contains("object") || !e.at("object").is_object())
        return;
    const nlohmann::json& o = e.at("object");
    std::fprintf(out,
                 "object %d in \"%s\": part \"%s\" (index %d) layer %d at (%.6f, %.6f) level %.6f angle %.6f "
                 "own pens %d own materials %d\n",
                 e.value("serial", 0), e.value("command", std::string()).c_str(),
                 e.value("part", std::string()).c_str(), o.value("libIndex", 0), e.value("layer", 0),
                 RealAt(o, "x"), RealAt(o, "y"), RealAt(o, "level"), RealAt(o, "angle"),
                 o.value("useOwnPens", 0), o.value("useOwnMaterials", 0));
    const auto& params = o.value("params", nlohmann::json::array());
    std::string line = "  parameters " + std::to_string(params.size()) + ":";
    for (const auto& p : params)
        line += " " + p.value("name", std::string()) + "=" + ParamText(p);
    std::fprintf(out, "%s\n", line.c_str());
}

void DrawObject(const nlohmann::json& e, PlanPicture& plan) {
    if (!e.contains("object") || !e.at("object").is_object())
        return;
    const nlohmann::json& o = e.at("object");
    const double x = RealAt(o, "x"), y = RealAt(o, "y"), angle = RealAt(o, "angle");
    // An object without a place of finite numbers is not drawn.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle))
        return;
    const std::string name = e.value("part", std::string());
    // Turns a point about the part's own origin by the angle in radians, then moves it to the
    // object's place. With the object at (10, 0) and a quarter turn, (2, 0) lands on (10, 2).
    const auto place = [&](double px, double py) {
        return PlanePoint{x + px * std::cos(angle) - py * std::sin(angle),
                          y + px * std::sin(angle) + py * std::cos(angle)};
    };
    if (name == "Tibrova_Geocoordinate") {
        // The geocoordinate marks a point: a circled cross at its place.
        plan.Circle(place(0, 0), 1.0, "#b00020");
        plan.Polyline({place(-1.5, 0), place(1.5, 0)}, "#b00020");
        plan.Polyline({place(0, -1.5), place(0, 1.5)}, "#b00020");
        plan.Text(place(2, 2), name, "#b00020");
        return;
    }
    const auto& f = e.value("footprint", nlohmann::json::array({0, 0, 0, 0}));
    if (!f.is_array() || f.size() != 4)
        return;
    const double x0 = Real(f[0]), y0 = Real(f[1]), x1 = Real(f[2]), y1 = Real(f[3]);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // The corners go round the box in order; swapping two would draw a crossed figure. There is no
    // fill, so the terrain drawn earlier shows through.
    plan.Polygon({place(x0, y0), place(x1, y0), place(x1, y1), place(x0, y1)}, "#1a3a8a", "none");
    plan.Text(place((x0 + x1) / 2, (y0 + y1) / 2), name, "#1a3a8a");
}

void ReleaseParams(GSHandle* params) {
    if (params == nullptr || *params == nullptr)
        return;
    const std::size_t n = Count(*params, sizeof(API::ParamRecord));
    auto* records = reinterpret_cast<API::ParamRecord*>(**params);
    // The array handles are stored inside the records, so they must be freed before the block that
    // holds them; the other way round they could no longer be reached. For other kinds the value
    // is the number or text itself, not a handle.
    for (std::size_t i = 0; i < n; ++i)
        if (records[i].kind == API::ParamKindArray)
            BMKillHandle(&records[i].value.array);
    BMKillHandle(params);
}

} // namespace HostSim
