// Names and descriptions of the host's error codes, and the debug report of a failed host call.
#pragma once

#include "GS/Types.hpp"

const char* ErrorName(Int32 code);
const char* ErrorDescription(Int32 code);
// The smaller table of API codes alone; "???" for every other code.
const char* ApiErrorName(Int32 code);
// Writes "what: name" to the host's debug output, then beeps.
void ReportApiError(const char* what, Int32 code);
