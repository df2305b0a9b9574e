// Parameter records in host handles: decoding the add-on's records, the content handle of a
// parameter section (a text: "TIBROVA PARAMETER CONTENT" and the parameter block of a part
// file), and the records that the parameters call gives back.
#pragma once

#include "LibraryPartFile.hpp"

#include <string>

namespace HostSim {

// Reads a handle of parameter records; false when the handle cannot hold records. Arrays whose
// handles hold fewer values than their dimensions keep what is there; `problem` says so.
bool DecodeParamRecords(GSConstHandle records, StoredParams* params, std::string* problem);
// A new handle of parameter records; every array gets a handle of its own.
GSErrCode EncodeParamRecords(const StoredParams& params, GSHandle* records);

GSErrCode ContentHandle(const StoredParams& params, GSHandle* content);
bool ReadContent(GSConstHandle content, StoredParams* params);
GSErrCode RewriteContent(const StoredParams& params, GSHandle content);

} // namespace HostSim
