// The placement box, origin and angle of one import.
#include "placement/PlacementOrigin.hpp"
#include "placement/ImportModels.hpp"
#include "placement/Placement.hpp"

#include "API/Codes.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "shell/Report.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

// Shared by the whole program and rewritten by SetPlacementOrigin once the models are measured;
// ApplyPlacement gets them as arguments and does not read them itself.
PlacementPoint placement_origin;
double placement_angle = 0.0;

namespace {

// Both ends are tested for every point, with no "else" between them: the first point of an empty
// box has to set the minimum and the maximum.
void Widen(PlacementBox& box, double x, double y, double z) {
    box.min_x = std::min(box.min_x, x);
    box.min_y = std::min(box.min_y, y);
    box.min_z = std::min(box.min_z, z);
    box.max_x = std::max(box.max_x, x);
    box.max_y = std::max(box.max_y, y);
    box.max_z = std::max(box.max_z, z);
}

// Minimum and size of one axis; an empty axis (no point widened it) gives 0 and 0.
void AxisPlacement(double min, double max, double* placedMin, double* size) {
    // The negated test also catches NaN. Without this branch an untouched axis would give minus
    // infinity as its size, the largest finite number taken from its own negative. A single point
    // passes the test and keeps its true minimum with size 0.
    if (!(min <= max)) {
        *placedMin = 0.0;
        *size = 0.0;
        return;
    }
    *placedMin = min;
    *size = max - min;
}

} // namespace

// The box is widened and never reset here, so the caller hands in an empty one. A load error ends
// the loop at once, leaving the box with the models before it, while a parse error costs only its
// own item.
GSErrCode GetModelExtent(import_file_item** items, UInt32 count, PlacementBox& box, ImportModels* models) {
    for (UInt32 i = 0; i < count; ++i) {
        import_file_item* item = items[i];
        if (item == nullptr || item->category == kCategoryDrawing2d)
            continue;
        std::vector<UInt8> bytes;
        const GSErrCode loaded = load_3ds_file(bytes, item->location);
        const GS::CStr path = item->location.ToDisplayText().ToCStr();
        if (loaded != NoError) {
            ReportMessage("Error: 3DS File (%s) not found!", path.Get());
            return loaded;
        }
        // Kept for the model's library part, which then needs not read and parse the file again.
        auto kept = models != nullptr ? std::make_unique<ParsedModel3ds>() : nullptr;
        // `model` refers to the kept copy or to the local one, so the code below measures both the
        // same way.
        Model3ds own;
        Model3ds& model = kept != nullptr ? kept->model : own;
        bool parsed = false;
        if (kept != nullptr) {
            // The trace is recorded beside the model because LoadModel of the terrain generator
            // writes it out again in place of a second parse.
            StreamTraceSink3ds standard_output(stdout);
            RecordingTraceSink3ds trace(&standard_output, kept->trace);
            parsed = kept->parsed = parse_3ds(model, bytes, &trace);
        } else {
            parsed = parse_3ds(model, bytes);
        }
        bytes = {};
        // Cleared on every run, so a mark left by an earlier measurement does not stay on a model
        // that now parses.
        item->model_unreadable = 0;
        if (!parsed) {
            item->model_unreadable = 1;
            // The models before it and after it still give the box.
            ReportMessage("Error while parsing 3DS File (%s)!", path.Get());
            continue; // no part is made of it: nothing is kept
        }
        // A file that is no 3DS model at all parses as an empty one: the user is told which.
        if (model.meshes.empty())
            ReportMessage("Error: 3DS File (%s) holds no meshes!", path.Get());
        for (const Mesh3ds& mesh : model.meshes)
            for (const Vertex3ds& v : mesh.vertices) {
                // A coordinate of the file that is no finite number is no point of the model.
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                    continue;
                Widen(box, v.x, v.y, v.z);
            }
        // Ownership goes to `models` here, so this comes after the last use of `model`, which may
        // refer into `kept`.
        if (kept != nullptr)
            models->Keep(item, std::move(kept));
    }
    return NoError;
}

// The outline replaces the extent and does not join it: with models from -50 to 300 in x and an
// outline from 0 to 100, the box ends as 0 to 100. The z extent stays that of the models, and an
// empty outline leaves the box as it was.
GSErrCode GetPolygonExtent(GS::Array<API_Coord> outline, PlacementBox& box) {
    if (outline.IsEmpty())
        return NoError;
    box.min_x = box.min_y = std::numeric_limits<double>::max();
    box.max_x = box.max_y = -std::numeric_limits<double>::max();
    for (const API_Coord& c : outline) {
        box.min_x = std::min(box.min_x, c.x);
        box.min_y = std::min(box.min_y, c.y);
        box.max_x = std::max(box.max_x, c.x);
        box.max_y = std::max(box.max_y, c.y);
    }
    return NoError;
}

// Every item that is not null gets the same values, the 2D drawing included. A box from 100 to 160
// in x gives box_min_x 100 and size_x 60. The axes are worked out one by one because an outline
// without models fills x and y but leaves z empty.
void ApplyPlacement(import_file_item** items, UInt32 count, const PlacementBox& box,
                    const PlacementPoint& origin, double angle) {
    double minX = 0, minY = 0, minZ = 0, sizeX = 0, sizeY = 0, sizeZ = 0;
    AxisPlacement(box.min_x, box.max_x, &minX, &sizeX);
    AxisPlacement(box.min_y, box.max_y, &minY, &sizeY);
    AxisPlacement(box.min_z, box.max_z, &minZ, &sizeZ);
    for (UInt32 i = 0; i < count; ++i) {
        import_file_item* item = items[i];
        if (item == nullptr)
            continue;
        item->box_min_x = minX;
        item->box_min_y = minY;
        item->box_min_z = minZ;
        item->position_x = origin.x;
        item->position_y = origin.y;
        item->angle = angle;
        item->size_x = sizeX;
        item->size_y = sizeY;
        item->size_z = sizeZ;
    }
}

GSErrCode SetPlacementOrigin(import_file_item** items, UInt32 count, ImportPackageLocations package,
                             ImportModels* models) {
    try {
        PlacementBox box;
        // A model that cannot be loaded ends the import's placement here, before the origin, the
        // angle or any item's position is written.
        if (const GSErrCode err = GetModelExtent(items, count, box, models); err != NoError)
            return err;
        GS::Array<API_Coord> outline;
        // This has to follow the models, since measuring them afterwards would widen the box
        // beyond the outline again. An unreadable outline file leaves `outline` empty, and the
        // models' extent then stands.
        ReadAreaPolygon(outline, package.area_location);
        GetPolygonExtent(outline, box);
        placement_origin = PlacementPoint{};
        placement_angle = 0.0;
        ApplyPlacement(items, count, box, placement_origin, placement_angle);
        return NoError;
    } catch (const std::bad_alloc&) {
        ReportMessage("Error while measuring the TIBROVA models: %s", "out of memory");
        return API::APIERR_MEMFULL;
    } catch (...) {
        ReportMessage("Error while measuring the TIBROVA models: %s", "unexpected failure");
        return API::APIERR_GENERAL;
    }
}
