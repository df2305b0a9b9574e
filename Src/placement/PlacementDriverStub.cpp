// Stand-in until the placement driver is built: nothing is placed.
#include "placement/Placement.hpp"

GSErrCode SetPlacementOrigin(import_file_item**, UInt32, ImportPackageLocations) { return NoError; }

GSErrCode PlaceImportedElements(import_file_item**, UInt32, ImportPackageLocations) { return NoError; }
