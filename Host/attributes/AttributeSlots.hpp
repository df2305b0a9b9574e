// The attribute calls of the table: an attribute of any kind by name (layers, materials, fill
// types), a new attribute with every field of its kind, the release of a definitions record and
// a pen's colour.
//
// Answers: get by name 0 and the index (materials and layers also give their fields), or
// APIERR_BADNAME when there is none; create 0 and the new index, APIERR_ATTREXIST with the
// existing index when the name is taken, APIERR_BADPARS for an unknown kind or an empty or too
// long name; the pen call APIERR_BADINDEX for a pen outside 1 to 255.
#pragma once

#include "API/AttributeRecords.hpp"

namespace HostSim {

GSErrCode AttrGetByName(API::HostToken token, API::AttributeRecord* attribute);
GSErrCode AttrCreate(API::HostToken token, API::AttributeRecord* attribute, API::AttributeDefs* defs);
GSErrCode AttrDefsRelease(API::AttributeDefs* defs);
GSErrCode PenGet(API::HostToken token, API::PenRecord* pen);

} // namespace HostSim
