/*
 * Collects shapes in plan coordinates and writes them as one SVG. Drawing only appends to a list,
 * because the scale is not known until the bounds of all shapes are; the writer goes over the list
 * once for the bounds and once for the output. List order is paint order, so later shapes cover
 * earlier ones: first the mesh outlines, then what the element kinds draw, then what the modules
 * add.
 */
#include "PlanPicture.hpp"

#include "ElementKinds.hpp"
#include "ElementMesh.hpp"
#include "FixedNumber.hpp"
#include "core/Host.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

namespace HostSim {

namespace {

// Width of the picture's longer side in pixels.
constexpr double PictureSize = 1000.0;
// Pixels between labels that share a place.
constexpr double LabelStep = 14.0;

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters are dropped, since XML 1.0 forbids most of them. The cast matters
            // where char is signed: the bytes of a UTF-8 letter would be negative there and be
            // dropped too.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
    }
    return out;
}

// Appends what printf writes; for the few lines that are not lists of points.
template <typename... Args> void Appendf(std::string& out, const char* format, Args... args) {
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n < 0)
        return;
    // snprintf returns the full length without the terminator, so 511 characters fit the buffer
    // and 512 need the second pass.
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, args...);
    out.append(big.data(), static_cast<std::size_t>(n));
}

} // namespace

void PlanPicture::Polygon(std::vector<PlanePoint> points, const std::string& stroke,
                          const std::string& fill) {
    shapes_.push_back({Shape::PolygonShape, std::move(points), 0.0, stroke, fill, {}});
}

// The fill "none" is stored because SVG would otherwise fill the area of an open line in black.
void PlanPicture::Polyline(std::vector<PlanePoint> points, const std::string& stroke) {
    shapes_.push_back({Shape::PolylineShape, std::move(points), 0.0, stroke, "none", {}});
}

void PlanPicture::Circle(PlanePoint centre, double radius, const std::string& stroke) {
    shapes_.push_back({Shape::CircleShape, {centre}, radius, stroke, "none", {}});
}

void PlanPicture::Text(PlanePoint at, const std::string& text, const std::string& colour) {
    shapes_.push_back({Shape::TextShape, {at}, 0.0, colour, colour, text});
}

bool PlanPicture::Write(const std::string& path, std::string* error) const {
    // The bounds start inverted, so that the first point replaces them. If they are still inverted
    // after the loop, no shape gave a usable point, and the result is false with *error left alone
    // and no file opened.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const Shape& s : shapes_)
        for (const PlanePoint& p : s.points) {
            minX = std::min(minX, p.x - s.radius);
            maxX = std::max(maxX, p.x + s.radius);
            minY = std::min(minY, p.y - s.radius);
            maxY = std::max(maxY, p.y + s.radius);
        }
    if (shapes_.empty())
        minX = maxX = minY = maxY = 0.0; // a project without elements has an empty plan
    else if (!(minX <= maxX))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    // The floor of 1e-9 keeps the division finite when the plan is empty or a single point. A plan
    // of 50 by 20 gets scale 20 and a picture of 1040 by 440 pixels, with a margin of 20 on each
    // side.
    const double span = std::max({maxX - minX, maxY - minY, 1e-9});
    const double scale = PictureSize / span;
    auto px = [&](double x) { return (x - minX) * scale + 20.0; };
    // SVG counts y downwards, so the plan's top edge maps to 20 and lower points to larger values.
    auto py = [&](double y) { return (maxY - y) * scale + 20.0; };
    // The text goes out in blocks; the points, most of it, without a printf per number.
    std::string out;
    auto spill = [&] {
        // Tested after each shape, so memory holds about 64 KiB plus one shape, however many
        // shapes there are.
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    };
    Appendf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\">\n",
            (maxX - minX) * scale + 40.0, (maxY - minY) * scale + 40.0);
    std::map<std::pair<long, long>, int> labelsAt;
    for (const Shape& s : shapes_) {
        switch (s.kind) {
        case Shape::PolygonShape:
        case Shape::PolylineShape:
            out += s.kind == Shape::PolygonShape ? "<polygon fill=\"" : "<polyline fill=\"";
            out += s.fill.c_str();
            out += "\" stroke=\"";
            out += s.stroke.c_str();
            out += "\" stroke-width=\"1.5\" points=\"";
            for (const PlanePoint& p : s.points) {
                AppendFixed(out, px(p.x), 2);
                out += ',';
                AppendFixed(out, py(p.y), 2);
                out += ' ';
            }
            out += "\"/>\n";
            break;
        case Shape::CircleShape:
            // A radius that scales to less than 2 pixels is drawn as 2, so a marker stays visible
            // on a large plan.
            Appendf(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"none\" stroke=\"%s\"/>\n",
                    px(s.points[0].x), py(s.points[0].y), std::max(2.0, s.radius * scale), s.stroke.c_str());
            break;
        case Shape::TextShape: {
            // Labels of the same place (the parts of one import share their box) go one under another.
            const double x = px(s.points[0].x), y = py(s.points[0].y);
            // Places are compared as whole pixels. The post-increment gives 0 for the first label,
            // then 1 and 2, which move the next ones down by 14 and 28 pixels.
            const int before = labelsAt[{std::lround(x), std::lround(y)}]++;
            Appendf(out, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"12\" fill=\"%s\">", x,
                    y + LabelStep * before, s.fill.c_str());
            out += Escaped(s.text);
            out += "</text>\n";
            break;
        }
        }
        spill();
    }
    out += "</svg>\n";
    std::fwrite(out.data(), 1, out.size(), f);
    // fclose writes out what is still buffered, so a full disk may show up only here.
    const bool ok = std::fclose(f) == 0;
    if (!ok)
        *error = "cannot write " + path;
    return ok;
}

void DrawProject(Host& host, PlanPicture& plan) {
    const auto& doc = host.TheProject().Doc();
    if (!doc.contains("elements") || !doc.at("elements").is_array())
        return;
    // The filled meshes first, so that the objects and drawings on the terrain stay in sight.
    for (const auto& e : doc.at("elements")) {
        if (static_cast<API::ElementType>(e.value("type", 0)) != API::ElementType::Mesh)
            continue;
        const MeshData mesh = MeshFromJson(e);
        std::vector<PlanePoint> ring;
        for (const SurfacePoint& p : mesh.outline)
            ring.push_back({p.x, p.y});
        plan.Polygon(ring, "#2a5a1a", "#eef5e8");
    }
    // Meshes come by again here; a kind without a row or without a draw hook adds nothing.
    for (const auto& e : doc.at("elements"))
        if (const ElementKind* kind = FindElementKind(static_cast<API::ElementType>(e.value("type", 0)));
            kind != nullptr && kind->draw != nullptr)
            kind->draw(e, plan);
}

bool WritePlanPicture(Host& host) {
    const auto folder = host.Setting("plan.picture");
    if (!folder || folder->empty()) // an empty folder switches the picture off
        return false;
    PlanPicture plan;
    DrawProject(host, plan);
    for (const ModuleDef& m : host.Modules())
        if (m.drawPlan != nullptr)
            m.drawPlan(host, plan);
    std::string error;
    const bool written = plan.Write(*folder + "/plan.svg", &error);
    if (!error.empty())
        host.Log("host", error);
    return written;
}

} // namespace HostSim
