// The choosers of the import folder and of a map package (a ".zip" file). Both leave the
// location empty when the user cancels or the host's dialog fails; neither reports anything.
#pragma once

#include "IO/Location.hpp"

void ChooseFolderDialog(IO::Location& chosen);
void ChooseZipDialog(IO::Location& chosen);
