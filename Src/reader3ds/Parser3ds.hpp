// The 3DS chunk parser: reads materials and triangle meshes out of a whole file's bytes.
// Untrusted input: every value is read through ByteReader's bounded reads, chunk ends are 64-bit so
// the walk over sub-chunks always moves forward and ends, and a damaged file gives false with the
// materials and meshes completed before the damage.
#pragma once

#include "reader3ds/Model3ds.hpp"
#include "reader3ds/Trace3ds.hpp"

#include <vector>

// Appends the file's materials and meshes to the model, tracing to standard output.
// False when a chunk that it reads cannot be read or an exception was raised.
bool parse_3ds(Model3ds& model, const std::vector<UInt8>& bytes);

// The same with the trace going to the given sink; nullptr switches the trace off.
bool parse_3ds(Model3ds& model, const std::vector<UInt8>& bytes, TraceSink3ds* trace);
