// The placement box of one import: the extent of the selected 3DS models and of the area outline,
// the placement origin and angle, and the placement written into every selected item.
#pragma once

#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "import/ImportItems.hpp"

#include <limits>
#include <string_view>

struct PlacementPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Minimum x, y, z, then maximum x, y, z. An empty box has every minimum at the largest finite
// number and every maximum at its negative, so that the first point sets both.
struct PlacementBox {
    double min_x = std::numeric_limits<double>::max();
    double min_y = std::numeric_limits<double>::max();
    double min_z = std::numeric_limits<double>::max();
    double max_x = -std::numeric_limits<double>::max();
    double max_y = -std::numeric_limits<double>::max();
    double max_z = -std::numeric_limits<double>::max();
};

// Set on every import, before anything reads them; (0, 0, 0) and 0 before the first.
extern PlacementPoint placement_origin;
extern double placement_angle; // radians

class ImportModels;

// Widens the box over every vertex of the selected models (the 2D drawing adds nothing). 0, or the
// loader's error for a model that cannot be read (reported here). A model that cannot be parsed is
// reported, marked unreadable in its item and skipped. With `models`, each model read and parsed
// is kept there with its parse's trace.
GSErrCode GetModelExtent(import_file_item** items, UInt32 count, PlacementBox& box,
                         ImportModels* models = nullptr);

// Replaces the box's x and y extent by the outline's when it holds a point; always 0.
GSErrCode GetPolygonExtent(GS::Array<API_Coord> outline, PlacementBox& box);

// Writes box minimum, position, angle and sizes into every item. An axis on which the box is empty
// gets minimum 0 and size 0.
void ApplyPlacement(import_file_item** items, UInt32 count, const PlacementBox& box,
                    const PlacementPoint& origin, double angle);

// The area outline "Area.json": the positions of the first ring of its member "coordinates".
// The outline stays empty when the file cannot be read or is not of that form.
void ReadAreaPolygon(GS::Array<API_Coord>& outline, IO::Location location);
// The same from the file's text; false (and the outline left empty) when the text is unusable.
bool ParseAreaPolygon(std::string_view text, GS::Array<API_Coord>& outline);
