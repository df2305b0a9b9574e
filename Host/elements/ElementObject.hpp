// An object element as the host keeps it: its record fields, the library part it places (its name
// and the footprint of its box), and the parameters of its memo, stored in the project as JSON,
// printed by `show` and drawn into the plan picture. An object of a library index that names no
// part, or names a registered picture, is refused with APIERR_BADINDEX.
#pragma once

#include "API/ElementRecords.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace HostSim {

class Host;
class PlanPicture;

void SetObjectDefaults(API::ElementRecord& element, API::ElementMemo& memo);
// The object's fields, part and parameters into the entry (the handles checked against their
// sizes); false with the reason and the refusal when they cannot be taken.
bool ReadObject(Host& host, const API::ElementRecord& element, const API::ElementMemo& memo,
                nlohmann::json& entry, std::string* problem, GSErrCode* refusal);
void PrintObject(const nlohmann::json& entry, std::FILE* out);
void DrawObject(const nlohmann::json& entry, PlanPicture& plan);
// Frees the parameter records of a memo with the array handles they own.
void ReleaseParams(GSHandle* params);

} // namespace HostSim
