// The kinds of element other than the mesh, one row each: the host's defaults for the kind, how a
// create is read into the project's entry, how `show` prints it and how the plan picture draws it.
// The mesh keeps its own path (the irregular outline, the split). A new kind is one more row in
// ElementKinds.cpp.
#pragma once

#include "API/ElementRecords.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace HostSim {

class Host;
class PlanPicture;

struct ElementKind {
    API::ElementType type;
    const char* name;
    // Fills a record whose type is set, and the memo, with the defaults of the kind.
    void (*defaults)(API::ElementRecord& element, API::ElementMemo& memo);
    // Adds the kind's fields to the project's entry of a new element; false with the reason when
    // the record or the memo cannot be taken (the create then answers `refusal`).
    bool (*read)(Host& host, const API::ElementRecord& element, const API::ElementMemo& memo,
                 nlohmann::json& entry, std::string* problem, GSErrCode* refusal);
    void (*print)(const nlohmann::json& entry, std::FILE* out);
    void (*draw)(const nlohmann::json& entry, PlanPicture& plan);
};

const std::vector<ElementKind>& ElementKinds();
// The row of a type, nullptr for the mesh and for types the host does not know.
const ElementKind* FindElementKind(API::ElementType type);

} // namespace HostSim
