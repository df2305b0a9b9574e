// The package's other files of the chosen project: the area outline, the local-origin file and
// the orthophoto, found next to the selected category files.
#pragma once

#include "import/ImportItems.hpp"

// Fills the three locations of `package` from the package folder "3D-modell", which is
// `firstItem` (the location of the selection's first item) less its last two names. A location
// stays empty when the package lacks that file, or when the folder cannot be made.
void FindPackageFiles(const IO::Location& firstItem, ImportPackageLocations& package);
