/*
 * Turns an add-on's 2D element record and memo into a JSON entry, and prints, draws and counts
 * such entries. Read2dElement looks up the layer, stores kind and colour, then checks the part of
 * the record its type selects; polylines and texts also take data from memo handles. Printing and
 * drawing work from the entry alone and branch on its "kind" string, so the keys written on
 * reading must stay the same as those looked up there. Records with bad values are refused with a
 * reason, while a key missing from an entry falls back to a default.
 */
#include "Element2d.hpp"

#include "PlanPicture.hpp"
#include "attributes/AttributesModule.hpp"
#include "core/Host.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"
#include "GS/UniString.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string_view>
#include <utility>

namespace HostSim {

namespace {

// The order here is the order of the columns in Show2dCounts. Its tallies are keyed by the strings
// of KindName, so the two lists must agree: a kind known only to KindName would add to the total
// but get no column.
constexpr const char* kKinds[] = {"line", "polyline", "circle", "arc", "text"};

// nullptr marks a type that is not a 2D kind; Show2dCounts uses that to pass over other elements.
const char* KindName(API::ElementType type) {
    switch (type) {
    case API::ElementType::Line:
        return "line";
    case API::ElementType::Polyline:
        return "polyline";
    case API::ElementType::Circle:
        return "circle";
    case API::ElementType::Arc:
        return "arc";
    case API::ElementType::Text:
        return "text";
    default:
        return nullptr;
    }
}

// JSON has no NaN or infinity, and nlohmann writes them as null, so such a coordinate would no
// longer be a number after saving and loading.
bool Finite(const API::PlanCoord& c) {
    return std::isfinite(c.x) && std::isfinite(c.y);
}

// A handle points to the pointer to its data, so one dereference gives the first entry. Nothing is
// checked here: callers compare HandleEntries with the count they need first.
template <class T> const T* Entries(GSConstHandle h) {
    return reinterpret_cast<const T*>(*h);
}

// Sets a member of an entry in place (no null made first and then overwritten).
template <class T> void Put(nlohmann::json& entry, const char* key, T&& value) {
    // get_ref throws when the entry is not already an object; unlike operator[], it does not turn
    // a null into one. Callers must pass an object.
    entry.get_ref<nlohmann::json::object_t&>().insert_or_assign(key, std::forward<T>(value));
}

bool Refuse(std::string* problem, const std::string& why) {
    *problem = why;
    return false;
}

nlohmann::json Point(double x, double y) {
    return nlohmann::json::array({x, y});
}
nlohmann::json Point(const API::PlanCoord& c) {
    return Point(c.x, c.y);
}

// Anything but an array of exactly two numbers gives a default PlanePoint, so printing and drawing
// go on with an incomplete entry.
PlanePoint PointOf(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it != entry.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
        (*it)[1].is_number())
        return {(*it)[0].get<double>(), (*it)[1].get<double>()};
    return {};
}

// A polyline's points: packed [x, y] rows, or as a project file holds them (entries that are not
// two numbers left out).
constexpr RowLayout PointLayout{2, 0};

std::vector<PlanePoint> PointsOf(const nlohmann::json& entry) {
    std::vector<PlanePoint> points;
    const auto it = entry.find("points");
    if (it == entry.end())
        return points;
    if (const auto rows = PackedRows::Of(*it, PointLayout)) {
        points.reserve(rows->Rows());
        for (std::size_t r = 0; r < rows->Rows(); ++r)
            points.push_back({rows->Real(r, 0), rows->Real(r, 1)});
    } else if (it->is_array()) {
        for (const auto& p : *it)
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                points.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    return points;
}

double NumberOf(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::string Coord(const PlanePoint& p) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.6f, %.6f)", p.x, p.y);
    return b;
}

std::string Fixed(double v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

// The entry of a table's attribute by its index, nullptr when there is none.
const nlohmann::json* EntryIn(const nlohmann::json& entries, Int32 index) {
    if (!entries.is_array())
        return nullptr;
    // Tables are kept in index order from 1, so the entry is mostly at its index's place.
    if (index >= 1 && static_cast<std::size_t>(index) <= entries.size()) {
        // Index 3 is looked for at position 2. The stored index is compared as well, because a
        // table with a gap has its later entries at other places; those are found by the full
        // search below.
        const nlohmann::json& e = entries[static_cast<std::size_t>(index - 1)];
        if (e.is_object() && e.value("index", 0) == index)
            return &e;
    }
    for (const auto& e : entries)
        if (e.is_object() && e.value("index", 0) == index)
            return &e;
    return nullptr;
}

const nlohmann::json* EntryOf(Host& host, const char* table, Int32 index) {
    return EntryIn(AttributeTables(host.TheProject()).Entries(table), index);
}

// The layer's pen colour as "#rrggbb", from the pen table.
std::string LayerColour(const nlohmann::json& pens, Int32 layer) {
    // Layers 1 to 255 use the pen of the same number and then the count starts again: layer 256
    // gives 255 % 255 + 1 = 1. The test for layer >= 1 keeps a zero or negative layer from giving
    // a pen number below 1.
    const Int32 pen = layer >= 1 ? (layer - 1) % 255 + 1 : 1;
    const nlohmann::json* e = EntryIn(pens, pen);
    const std::string colour = e != nullptr ? e->value("colour", std::string()) : std::string();
    return colour.size() == 7 && colour[0] == '#' ? colour : "#000000";
}

// Every check comes before the first Put of this function, so a refused polyline leaves none of
// its own keys in the entry. The counts come from the record and the lists from the memo, so each
// list's size is compared with its count before the list is read.
bool ReadPolyline(const API::PolylinePart& p, const API::ElementMemo& memo, nlohmann::json& entry,
                  std::string* problem) {
    if (p.pointCount < 2)
        return Refuse(problem, "a polyline needs 2 points or more, it has " + std::to_string(p.pointCount));
    if (p.partCount < 1 || p.arcCount < 0)
        return Refuse(problem, "part count below 1 or negative arc count");
    // Coordinates are numbered from 1 and slot 0 is not used, hence one entry more than the point
    // count: 5 points need 6 entries. The cast comes before the + 1, so the largest Int32 count
    // does not overflow.
    if (HandleEntries(memo.coords, sizeof(API_Coord)) < static_cast<std::size_t>(p.pointCount) + 1)
        return Refuse(problem, "coordinate list shorter than the point count");
    if (HandleEntries(memo.contourEnds, sizeof(Int32)) < static_cast<std::size_t>(p.partCount) + 1)
        return Refuse(problem, "part-end list shorter than the part count");
    if (HandleEntries(memo.arcs, 16) < static_cast<std::size_t>(p.arcCount))
        return Refuse(problem, "arc list shorter than the arc count");
    const Int32* ends = Entries<Int32>(memo.contourEnds);
    // Each value is the number of a part's last point, after a leading 0. With 5 points in two
    // parts the list is 0, 3, 5: points 1 to 3, then 4 to 5. Fixed ends together with strict
    // growth keep every value within the point count and give each part at least one point.
    if (ends[0] != 0 || ends[p.partCount] != p.pointCount)
        return Refuse(problem, "part ends do not run from 0 to the point count");
    for (Int32 k = 1; k <= p.partCount; ++k)
        if (ends[k] <= ends[k - 1])
            return Refuse(problem, "part ends do not grow");
    const API_Coord* c = Entries<API_Coord>(memo.coords);
    RowPacker points(PointLayout, static_cast<std::size_t>(p.pointCount));
    // The loop skips the unused slot 0, so point 1 becomes row 0 of the packed list. The part ends
    // are stored unchanged and still count from 1: an end of 3 means row 2.
    for (Int32 i = 1; i <= p.pointCount; ++i) {
        if (!std::isfinite(c[i].x) || !std::isfinite(c[i].y))
            return Refuse(problem, "point " + std::to_string(i) + " is not finite");
        points.Real(c[i].x);
        points.Real(c[i].y);
    }
    Put(entry, "pen", p.pen);
    Put(entry, "lineType", p.lineType);
    Put(entry, "points", points.Take());
    Put(entry, "partEnds", std::vector<Int32>(ends, ends + p.partCount + 1));
    return true;
}

bool ReadText(const API::TextPart& t, const API::ElementMemo& memo, nlohmann::json& entry,
              std::string* problem) {
    if (t.plainContent != 1)
        return Refuse(problem, "the text's content is not plain bytes");
    // An empty handle leaves bytes null, and the same refusal then covers both no content and no
    // terminator. memchr is limited to the handle's size, so a text without a zero is noticed
    // without reading past its end.
    const std::size_t size = HandleEntries(memo.textContent, 1);
    const char* bytes = size == 0 ? nullptr : *memo.textContent;
    const void* zero = bytes == nullptr ? nullptr : std::memchr(bytes, 0, size);
    if (zero == nullptr)
        return Refuse(problem, "the text's content has no terminating zero");
    if (!Finite(t.anchor) || !std::isfinite(t.height) || !std::isfinite(t.angle) || t.height <= 0.0)
        return Refuse(problem, "the text's anchor, height or angle is not usable");
    // Character code 1 is the host's own 8-bit code, UTF-8 here; what is not valid becomes U+FFFD.
    const std::string_view content(bytes, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes));
    Put(entry, "pen", t.pen);
    Put(entry, "font", t.font);
    Put(entry, "anchor", Point(t.anchor));
    Put(entry, "height", t.height);
    Put(entry, "angle", t.angle);
    Put(entry, "charCode", t.contentCharCode);
    // Passing through UniString makes the stored text valid UTF-8, which nlohmann needs: by
    // default its dump throws on invalid bytes. The text ends before the first zero, so the bytes
    // A, B, 0, C give "AB".
    Put(entry, "text", GS::UniString::FromUtf8(content).ToUtf8());
    return true;
}

} // namespace

void Set2dDefaults(API::ElementRecord& element, API::ElementMemo&) {
    // The memset below clears the header too, so it is copied first. Only the type is put back;
    // the other header fields, the layer among them, end up 0.
    const API::ElementHeader header = element.header;
    std::memset(&element, 0, sizeof element);
    element.header.type = header.type;
    switch (header.type) {
    case API::ElementType::Line:
        element.line.pen = 1;
        element.line.lineType = 1;
        break;
    case API::ElementType::Polyline:
        element.polyline.pen = 1;
        element.polyline.lineType = 1;
        break;
    case API::ElementType::Circle:
        element.circle.pen = 1;
        element.circle.lineType = 1;
        break;
    case API::ElementType::Arc:
        element.arc.pen = 1;
        element.arc.lineType = 1;
        break;
    case API::ElementType::Text:
        element.text.pen = 1;
        element.text.font = 1;
        element.text.height = 2.5;
        break;
    default:
        break;
    }
}

// The refusal code is set to APIERR_BADPARS at the start, so the later checks need only give their
// reason, and it still holds that code after success: go by the return value. After the layer
// check the entry receives its kind and colour before the shape is checked, so on false it may be
// partly filled.
bool Read2dElement(Host& host, const API::ElementRecord& element, const API::ElementMemo& memo,
                   nlohmann::json& entry, std::string* problem, GSErrCode* refusal) {
    *refusal = API::APIERR_BADPARS;
    const Int32 layer = element.header.layer;
    if (EntryOf(host, "layers", layer) == nullptr) {
        *refusal = API::APIERR_BADINDEX;
        return Refuse(problem, "no layer " + std::to_string(layer));
    }
    Put(entry, "kind", KindName(element.header.type));
    // The layers' read above made the default tables where they were missing: the pens are read
    // where they stand.
    Put(entry, "colour", LayerColour(Member(Member(host.TheProject().Doc(), "attributes"), "pens"), layer));
    switch (element.header.type) {
    case API::ElementType::Line: {
        const API::LinePart& l = element.line;
        if (!Finite(l.begin) || !Finite(l.end))
            return Refuse(problem, "a line end is not finite");
        Put(entry, "pen", l.pen);
        Put(entry, "lineType", l.lineType);
        Put(entry, "begin", Point(l.begin));
        Put(entry, "end", Point(l.end));
        return true;
    }
    case API::ElementType::Polyline:
        return ReadPolyline(element.polyline, memo, entry, problem);
    case API::ElementType::Circle: {
        const API::CirclePart& c = element.circle;
        if (!Finite(c.centre) || !std::isfinite(c.radius) || c.radius <= 0.0)
            return Refuse(problem, "the circle's centre or radius is not usable");
        Put(entry, "pen", c.pen);
        Put(entry, "lineType", c.lineType);
        Put(entry, "centre", Point(c.centre));
        Put(entry, "radius", c.radius);
        return true;
    }
    case API::ElementType::Arc: {
        const API::ArcPart& a = element.arc;
        // The angles need only be finite. They are stored as given, in any order or range;
        // Draw2dElement brings them into one turn.
        if (!Finite(a.centre) || !std::isfinite(a.radius) || a.radius <= 0.0 ||
            !std::isfinite(a.beginAngle) || !std::isfinite(a.endAngle))
            return Refuse(problem, "the arc's centre, radius or angles are not usable");
        Put(entry, "pen", a.pen);
        Put(entry, "lineType", a.lineType);
        Put(entry, "centre", Point(a.centre));
        Put(entry, "radius", a.radius);
        Put(entry, "beginAngle", a.beginAngle);
        Put(entry, "endAngle", a.endAngle);
        return true;
    }
    case API::ElementType::Text:
        return ReadText(element.text, memo, entry, problem);
    default:
        return Refuse(problem, "not a 2D element");
    }
}

void Print2dElement(const nlohmann::json& entry, std::FILE* out) {
    const std::string kind = entry.value("kind", std::string("2D element"));
    // Read2dElement does not set serial, layer or command. Where they are absent the line shows 0
    // or an empty name, but a value of the wrong type makes value() throw.
    std::string line = kind + " " + std::to_string(entry.value("serial", 0)) + " layer " +
                       std::to_string(entry.value("layer", 0)) + " pen " +
                       std::to_string(entry.value("pen", 0)) + " in \"" +
                       entry.value("command", std::string()) + "\":";
    if (kind == "line") {
        line += " " + Coord(PointOf(entry, "begin")) + " to " + Coord(PointOf(entry, "end"));
    } else if (kind == "polyline") {
        const std::vector<PlanePoint> points = PointsOf(entry);
        // The comparison is exact, so ends that differ only by rounding count as open. The
        // repeated last point is counted: (0,0), (1,0), (1,1), (0,0) prints as closed with 4
        // points.
        const bool closed =
            points.size() > 2 && points.front().x == points.back().x && points.front().y == points.back().y;
        line += std::string(closed ? " closed, " : " open, ") + std::to_string(points.size()) + " points";
        for (const PlanePoint& p : points)
            line += " " + Coord(p);
    } else if (kind == "circle") {
        line += " centre " + Coord(PointOf(entry, "centre")) + " radius " + Fixed(NumberOf(entry, "radius"));
    } else if (kind == "arc") {
        line += " centre " + Coord(PointOf(entry, "centre")) + " radius " + Fixed(NumberOf(entry, "radius")) +
                " angles " + Fixed(NumberOf(entry, "beginAngle")) + " to " +
                Fixed(NumberOf(entry, "endAngle"));
    } else if (kind == "text") {
        line += " at " + Coord(PointOf(entry, "anchor")) + " \"" + entry.value("text", std::string()) + "\"";
    }
    std::fprintf(out, "%s\n", line.c_str());
}

void Draw2dElement(const nlohmann::json& entry, PlanPicture& plan) {
    const std::string kind = entry.value("kind", std::string());
    // The colour was fixed when the element was read; the pen table is not consulted here.
    const std::string colour = entry.value("colour", std::string("#000000"));
    if (kind == "line") {
        plan.Polyline({PointOf(entry, "begin"), PointOf(entry, "end")}, colour);
    } else if (kind == "polyline") {
        const std::vector<PlanePoint> points = PointsOf(entry);
        plan.Polyline(points, colour);
    } else if (kind == "circle") {
        plan.Circle(PointOf(entry, "centre"), NumberOf(entry, "radius"), colour);
    } else if (kind == "arc") {
        // Counter-clockwise from the begin angle to the end angle, in steps of at most 5 degrees.
        const PlanePoint c = PointOf(entry, "centre");
        const double r = NumberOf(entry, "radius");
        const double begin = NumberOf(entry, "beginAngle");
        // fmod keeps the sign of the difference, so the result lies between minus and plus one
        // turn, and adding a turn to what is not positive makes the sweep run counter-clockwise.
        // From 350 to 10 degrees: -340 becomes 20. Equal angles give a full circle.
        double sweep = std::fmod(NumberOf(entry, "endAngle") - begin, 2 * std::numbers::pi);
        if (sweep <= 0.0)
            sweep += 2 * std::numbers::pi;
        // A sweep of 12 degrees gives ceil(12 / 5) = 3 steps of 4 degrees. The minimum of 2 keeps
        // a middle point, so even a very short arc is not reduced to its chord.
        const int steps = std::max(2, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 36))));
        std::vector<PlanePoint> points;
        // Both ends are included, which makes steps + 1 points, the last one at the end angle.
        for (int i = 0; i <= steps; ++i) {
            const double a = begin + sweep * i / steps;
            points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        plan.Polyline(points, colour);
    } else if (kind == "text") {
        plan.Text(PointOf(entry, "anchor"), entry.value("text", std::string()), colour);
    }
}

// An entry without points is left alone. Points that stay unpacked can still be used, since
// PointsOf reads both forms.
void Pack2dLists(nlohmann::json& entry) {
    if (entry.is_object() && entry.contains("points"))
        PackRows(entry.at("points"), PointLayout);
}

void Show2dCounts(Host& host, std::FILE* out) {
    const auto& doc = host.TheProject().Doc();
    const auto it = doc.find("elements");
    if (it == doc.end() || !it->is_array())
        return;
    std::map<std::string, int> byKind;
    std::map<Int32, std::map<std::string, int>> byLayer;
    int total = 0;
    for (const auto& e : *it) {
        // The kind is taken from the numeric "type" here, not from the "kind" string that printing
        // and drawing use.
        const char* kind =
            e.is_object() ? KindName(static_cast<API::ElementType>(e.value("type", 0))) : nullptr;
        if (kind == nullptr)
            continue;
        ++total;
        ++byKind[kind];
        ++byLayer[e.value("layer", 0)][kind];
    }
    if (total == 0)
        return;
    std::string line = "2D elements " + std::to_string(total) + ":";
    for (const char* k : kKinds)
        line += " " + std::string(k) + "s " + std::to_string(byKind[k]);
    std::fprintf(out, "%s\n", line.c_str());
    // The map is sorted, so layers appear in rising order. A layer no longer in the table still
    // gets its row, with an empty name, and a row names only the kinds found on that layer.
    for (const auto& [layer, kinds] : byLayer) {
        const nlohmann::json* entry = EntryOf(host, "layers", layer);
        const std::string name = entry != nullptr ? entry->value("name", std::string()) : std::string();
        std::string row = "  layer " + std::to_string(layer) + " \"" + name + "\":";
        for (const char* k : kKinds)
            if (kinds.count(k) != 0)
                row += " " + std::string(k) + "s " + std::to_string(kinds.at(k));
        std::fprintf(out, "%s\n", row.c_str());
    }
}

} // namespace HostSim
