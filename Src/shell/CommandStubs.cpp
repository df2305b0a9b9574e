// Commands whose subsystems are not part of the add-on yet do nothing.
#include "CommandSet.hpp"

void CommandSet::MenuWebsiteLogin() {}
void CommandSet::MenuImportMap() {}
void CommandSet::MenuTerrainSettingsOpen() {}
void CommandSet::MenuHelpOpen() {}
void CommandSet::MenuSupportOpen() {}
void CommandSet::MenuAboutOpen() {}
