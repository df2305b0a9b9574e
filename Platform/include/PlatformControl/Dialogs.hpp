// The dialog manager's driver: the host program installs one, and every DG call of the
// add-on is handed to it. Without a driver, no dialog opens and the item calls do nothing.
// The add-on never includes this header.
#pragma once

#include "DG/DG.hpp"

#include <string>
#include <vector>

namespace PlatformControl {

// What the user answered in a system file dialog.
struct FileDialogAnswer {
    bool chosen = false;
    std::string folder;             // absolute path; may be empty
    std::vector<std::string> files; // absolute paths
};

struct FileDialogRequest {
    int type = 0; // DG::FileDialog::Type
    struct Filter {
        std::string extension; // of the filter's file type, empty when unknown
        std::string manager;   // the file type manager that registered it
        Int32 extensionOption = 0;
        std::string text;
    };
    std::vector<Filter> filters;
};

// One tab field of a list box, as the add-on sets it.
struct ListTabField {
    Int16 begin = 0;
    Int16 end = 0;
    Int16 justification = 0;
    Int16 truncation = 0;
    bool separator = false;
    bool status = false;
};

class PLATFORM_EXPORT DialogDriver {
public:
    virtual ~DialogDriver();
    virtual Int16 ModalDialog(GSResModule module, Int16 resId, DGDialCallBack callback,
                              DGUserData userData) = 0;
    virtual void SetItemValue(Int16 dialId, Int16 item, Int32 value) = 0;
    virtual Int32 GetItemValue(Int16 dialId, Int16 item) = 0;
    virtual void SetItemText(Int16 dialId, Int16 item, const std::string& utf8) = 0;
    virtual std::string GetItemText(Int16 dialId, Int16 item) = 0;
    virtual void SetItemEnabled(Int16 dialId, Int16 item, bool enabled) = 0;
    virtual void SetItemVisible(Int16 dialId, Int16 item, bool visible) = 0;
    virtual void SetItemImage(Int16 dialId, Int16 item, GSResModule module, Int16 imageId) = 0;
    virtual FileDialogAnswer FileDialog(const FileDialogRequest& request) = 0;
    // List boxes; a driver without lists ignores them. Rows and fields count from 1.
    virtual void ListSetTabFieldCount(Int16 dialId, Int16 item, Int16 count);
    virtual void ListSetTabFieldData(Int16 dialId, Int16 item, Int16 field, const ListTabField& data);
    virtual bool ListInsertItem(Int16 dialId, Int16 item, Int16 position);
    virtual void ListSetTabItemText(Int16 dialId, Int16 item, Int16 row, Int16 field,
                                    const std::string& utf8);
    virtual void ListSetTabItemIcon(Int16 dialId, Int16 item, Int16 row, Int16 field, GSResModule module,
                                    Int16 iconId);
    virtual void ListSelectItem(Int16 dialId, Int16 item, Int16 row, bool selected);
};

// Installs the driver (nullptr removes it); the caller keeps it alive while installed.
PLATFORM_EXPORT void SetDialogDriver(DialogDriver* driver);
PLATFORM_EXPORT DialogDriver* GetDialogDriver();

} // namespace PlatformControl
