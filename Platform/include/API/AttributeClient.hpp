// The add-on's typed calls of the project's attributes.
#pragma once

#include "API/AttributeRecords.hpp"
#include "API/Client.hpp"

namespace HostApi {

// Finds the attribute of the record's kind by its 8-bit name; 0 and its index when found.
GSErrCode GetAttributeByName(API::AttributeRecord* attribute);
// Makes an attribute from the record (definitions may be null); the host writes its index.
GSErrCode CreateAttribute(API::AttributeRecord* attribute, API::AttributeDefs* defs);
// Frees the handles of a definitions record (passes no token).
GSErrCode DisposeAttributeDefs(API::AttributeDefs* defs);
// The colour of the pen whose index the record holds.
GSErrCode GetPen(API::PenRecord* pen);

} // namespace HostApi
