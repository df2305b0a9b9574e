// The placement's undoable commands: each body runs inside the host's undoable command and no
// exception leaves it. One that escapes the body is reported and answered with APIERR_MEMFULL for
// memory exhaustion, APIERR_GENERAL for anything else.
#pragma once

#include "GS/Types.hpp"

#include <functional>

// Runs body and turns an exception out of it into a report and an error code.
GSErrCode RunGuarded(const char* title, const std::function<GSErrCode()>& body);

// Runs body, guarded, as one undoable command of the given title; the body's result.
GSErrCode RunUndoableStep(const char* title, const std::function<GSErrCode()>& body);
