// The host's split of an irregular polygon into regular pieces, as the split slot answers it.
#pragma once

#include "API/ElementRecords.hpp"

#include <string>

namespace HostSim {

class Host;

// Fills the piece count and a handle of polygon records, each with its own coordinate, contour-end,
// arc, identifier and (when asked) vertex-origin handles; mesh.split can force the pieces.
GSErrCode SplitPolygonRecord(Host& host, const API::PolygonRecord& polygon, Int32* pieceCount,
                             API::PolygonRecord*** pieces, std::string* problem);

} // namespace HostSim
