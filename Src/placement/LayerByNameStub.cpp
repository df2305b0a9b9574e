// Stand-in until the host's attribute calls are in: every named layer is the drawing's layer 1.
#include "placement/DrawingSteps.hpp"

UInt32 GetLayerByName(const std::string&) {
    return 1;
}
