// The six menu commands. The handler makes a fresh object for every command; it has no
// data members, and every command builds and releases what it needs itself.
#pragma once

class CommandSet {
public:
    void MenuWebsiteLogin();
    void MenuImportMap();
    void MenuTerrainSettingsOpen();
    void MenuHelpOpen();
    void MenuSupportOpen();
    void MenuAboutOpen();
};
