// What the Import command calls of the placement: the placement box of a selection, then the
// placement of everything it selected.
#pragma once

#include "GS/Types.hpp"
#include "import/ImportItems.hpp"

class ImportModels;

// Reads the extent of the selected 3DS models and of the area outline and writes the placement
// box, position, angle and sizes into every item. 0, or the error of the model that could not be
// loaded (reported here); then no item is written and the import must not be placed. With
// `models`, the models read are kept there for PlaceImportedElements.
GSErrCode SetPlacementOrigin(import_file_item** items, UInt32 count, ImportPackageLocations package,
                             ImportModels* models = nullptr);

// Places the selection into the open project: the geocoordinate object, the library parts of the
// 3DS categories as objects, the terrain mesh and the 2D drawing, each in an undoable command.
// The result of the last undoable command that ran; failures are reported and skipped inside.
// With `models`, each library part takes its model from there when it is kept.
GSErrCode PlaceImportedElements(import_file_item** items, UInt32 count, ImportPackageLocations package,
                                ImportModels* models = nullptr);
