// The plan of the whole project as one SVG picture: every mesh's outline, every object's box
// footprint labelled by its part's name, the geocoordinate marker, and whatever further kinds of
// element draw themselves into it (ElementKinds.hpp). Written after each command and on `show`
// when --set plan.picture=DIR is given, as DIR/plan.svg.
#pragma once

#include "PolygonTriangulation.hpp"

#include <string>
#include <vector>

namespace HostSim {

class Host;

class PlanPicture {
public:
    void Polygon(std::vector<PlanePoint> points, const std::string& stroke, const std::string& fill);
    void Polyline(std::vector<PlanePoint> points, const std::string& stroke);
    void Circle(PlanePoint centre, double radius, const std::string& stroke);
    void Text(PlanePoint at, const std::string& text, const std::string& colour);
    bool Empty() const { return shapes_.empty(); }
    bool Write(const std::string& path, std::string* error) const;

private:
    struct Shape {
        enum Kind { PolygonShape, PolylineShape, CircleShape, TextShape } kind;
        std::vector<PlanePoint> points;
        double radius = 0.0;
        std::string stroke;
        std::string fill;
        std::string text;
    };
    std::vector<Shape> shapes_;
};

// Draws the project's elements into a picture.
void DrawProject(Host& host, PlanPicture& plan);
// Writes DIR/plan.svg when plan.picture is set, an empty plan for a project without elements;
// true when a picture was written.
bool WritePlanPicture(Host& host);

} // namespace HostSim
