// Reads one whole file into a byte vector, in one read where the data length is right, reporting its own
// failures through the host's report call. Serves the 3DS models and also loads the DXF drawing.
#pragma once

#include "IO/Location.hpp"

#include <vector>

// The add-on's own code for a file that ended before its data length.
constexpr GSErrCode FileEndedEarly3ds = -39;

// Appends the file's bytes to `bytes`; 0 when the whole file was read, otherwise the failing host
// call's code or FileEndedEarly3ds, with the bytes of the reads that had succeeded.
GSErrCode load_3ds_file(std::vector<UInt8>& bytes, IO::Location location);
