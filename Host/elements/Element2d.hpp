// The 2D element kinds of the plan: lines, polylines, circles, arcs and texts (rows of
// ElementKinds.cpp). Each is read from the add-on's record and memo, checked against the handle
// sizes, kept in the project's "elements" area, printed by `show` and drawn in the plan picture in
// the colour of its layer's pen (the pen whose number is the layer's index, counted round 1 to 255).
//
// Defaults: pen 1, line type 1 (solid); texts font 1, 2.5 mm high, angle 0; the memo stays empty.
// A create is refused with APIERR_BADPARS (the reason logged) for a coordinate, radius or angle
// that is not a finite number, a radius not above 0, a polyline of fewer than 2 points or whose
// part ends or arc count do not agree with its handles, and a text whose content is not plain
// bytes ended by a zero within its handle; with APIERR_BADINDEX for a layer the project lacks.
#pragma once

#include "API/ElementRecords.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace HostSim {

class Host;
class PlanPicture;

void Set2dDefaults(API::ElementRecord& element, API::ElementMemo& memo);
bool Read2dElement(Host& host, const API::ElementRecord& element, const API::ElementMemo& memo,
                   nlohmann::json& entry, std::string* problem, GSErrCode* refusal);
void Print2dElement(const nlohmann::json& entry, std::FILE* out);
void Draw2dElement(const nlohmann::json& entry, PlanPicture& plan);
// Packs a polyline's points read from a project file (what does not fit stays as it is).
void Pack2dLists(nlohmann::json& entry);

// The counts of the project's 2D elements by kind, then by layer (with the layer's name).
void Show2dCounts(Host& host, std::FILE* out);

} // namespace HostSim
