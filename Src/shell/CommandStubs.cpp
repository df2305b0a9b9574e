// Commands whose subsystems are not part of the add-on yet do nothing.
#include "CommandSet.hpp"

void CommandSet::MenuImportMap() {}
