// A 3DS model as one step of an import read and parsed it, kept for a later step that needs the
// same model: the parse's result, the model and the trace the parse wrote.
#pragma once

#include "reader3ds/Model3ds.hpp"

#include <string>

struct ParsedModel3ds {
    bool parsed = false; // the result of parse_3ds
    Model3ds model;
    std::string trace; // the parse's trace lines, each with its newline
};
