// Dialogs and icons of an add-on's resources, as the dialog manager reads them.
//
// A dialog block:  DLG ID WIDTH HEIGHT "TITLE"
// then one item a line:  ITEM KIND X Y WIDTH HEIGHT [ARGS]
//   button "TEXT" | text "TEXT" | checkbox "TEXT" | separator
//   intedit MIN MAX             an integer edit with its limits
//   textedit MAXLENGTH          a text edit with its length limit (UTF-16 units)
//   icon ICONID [clickable]     an icon; a clickable one sends clicks
//   usercontrol HEX             an attribute user control with its resource data (hex bytes)
//   listbox                     a list box; the add-on sets its tab fields and rows
// An item help block:  HELP ID (the dialog's id), then ITEM "TIP" a line: the tips of its items.
// An icon block:  ICON ID WIDTH HEIGHT, then SVG elements drawn in a WIDTH x HEIGHT box.
#pragma once

#include "GS/Types.hpp"

#include <map>
#include <string>
#include <vector>

namespace HostSim {

enum class ItemKind { Button, Text, Checkbox, Separator, IntEdit, TextEdit, Icon, UserControl, ListBox };

struct DialogItemDef {
    Int16 id = 0;
    ItemKind kind = ItemKind::Text;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    Int32 min = 0, max = 0;
    int maxLength = 0;
    Int16 icon = 0;
    bool clickable = false;
    std::string data; // user-control resource data, hex
};

struct DialogDef {
    Int16 id = 0;
    int width = 0, height = 0;
    std::string title;
    std::vector<DialogItemDef> items;
    std::map<Int16, std::string> tips; // item help, by item
};

struct IconDef {
    Int16 id = 0;
    int width = 0, height = 0;
    std::vector<std::string> svg;
};

const char* ItemKindName(ItemKind kind);
bool LoadDialogDef(GSResModule module, Int16 id, DialogDef* dialog, std::string* error);
bool LoadIconDef(GSResModule module, Int16 id, IconDef* icon, std::string* error);

} // namespace HostSim
