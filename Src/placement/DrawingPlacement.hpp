// The 2D base map: every model-space entity of a DXF drawing as a 2D element of the open project.
#pragma once

#include "GS/Types.hpp"
#include "IO/Location.hpp"

// Loads the drawing and places its entities in one undoable command; entities that name no layer
// go on `layer`. Failures are reported; nothing is thrown.
void PlaceDxfDrawing(IO::Location location, UInt16 layer);
