// Stand-in until the 2D drawing placement is built: nothing is placed.
#include "placement/DrawingPlacement.hpp"

void PlaceDxfDrawing(IO::Location, UInt16) {}
