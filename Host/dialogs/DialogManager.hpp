// The host's dialog manager: runs the add-on's modal dialogs from its resources, drives them
// with the script's actions, answers the system file dialogs, and lets every step be seen in
// the log (channel "dialog") and, when asked, as an SVG picture per step.
#pragma once

#include "DialogFont.hpp"
#include "DialogLayout.hpp"
#include "DialogScript.hpp"
#include "PlatformControl/Dialogs.hpp"
#include "attributes/AttributesModule.hpp"

#include <functional>
#include <map>
#include <memory>

namespace HostSim {

// One row of a list box: the text and the icon of each tab field that has one.
struct ListRow {
    std::map<Int16, std::string> texts;
    std::map<Int16, Int16> icons;
    bool selected = false;
    bool operator==(const ListRow& o) const {
        return texts == o.texts && icons == o.icons && selected == o.selected;
    }
};

struct ItemState {
    DialogItemDef def;
    Int32 value = 0;
    std::string text;
    bool enabled = true;
    bool visible = true;
    Int16 image = 0;      // icon shown by an icon item
    Int32 popupKind = -1; // attribute kind of a prepared user control
    // A list box: its tab fields (from 1) and rows (from 1).
    Int16 fieldCount = 0;
    std::map<Int16, PlatformControl::ListTabField> fields;
    std::vector<ListRow> rows;
};

struct OpenDialog {
    DialogDef def;
    GSResModule module = InvalidResModule;
    std::map<Int16, ItemState> items;
    DGDialCallBack callback = nullptr;
    DGUserData userData = 0;
    Int16 tipItem = 0; // the item whose help tip shows now (hover), 0 for none
    ItemState* Find(Int16 item);
};

class DialogManager : public PlatformControl::DialogDriver {
public:
    using LogFn = std::function<void(const std::string& text)>;
    using FaultFn = std::function<void()>;
    DialogManager(Script script, AttributeTables attributes, LogFn log, FaultFn fault);
    ~DialogManager() override;
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // Writes an SVG picture of every dialog state into this folder (empty: none).
    void SetPictureFolder(const std::string& folder) { pictures_ = folder; }
    int ScriptErrors() const { return scriptErrors_; }
    // Logs the script lines that no dialog used; they count as script errors.
    void FinishScript();

    Int16 ModalDialog(GSResModule module, Int16 resId, DGDialCallBack callback, DGUserData userData) override;
    void SetItemValue(Int16 dialId, Int16 item, Int32 value) override;
    Int32 GetItemValue(Int16 dialId, Int16 item) override;
    void SetItemText(Int16 dialId, Int16 item, const std::string& utf8) override;
    std::string GetItemText(Int16 dialId, Int16 item) override;
    void SetItemEnabled(Int16 dialId, Int16 item, bool enabled) override;
    void SetItemVisible(Int16 dialId, Int16 item, bool visible) override;
    void SetItemImage(Int16 dialId, Int16 item, GSResModule module, Int16 imageId) override;
    PlatformControl::FileDialogAnswer FileDialog(const PlatformControl::FileDialogRequest& request) override;
    void ListSetTabFieldCount(Int16 dialId, Int16 item, Int16 count) override;
    void ListSetTabFieldData(Int16 dialId, Int16 item, Int16 field,
                             const PlatformControl::ListTabField& data) override;
    bool ListInsertItem(Int16 dialId, Int16 item, Int16 position) override;
    void ListSetTabItemText(Int16 dialId, Int16 item, Int16 row, Int16 field,
                            const std::string& utf8) override;
    void ListSetTabItemIcon(Int16 dialId, Int16 item, Int16 row, Int16 field, GSResModule module,
                            Int16 iconId) override;
    void ListSelectItem(Int16 dialId, Int16 item, Int16 row, bool selected) override;

    // The 'SUCC' call: turns a user control of an open dialog into an attribute pop-up.
    GSErrCode PreparePopup(Int32 kind, Int16 dialId, Int16 item);
    OpenDialog* Open(Int16 dialId);
    std::vector<AttributeEntry> PopupList(Int32 kind) { return attributes_.PopupList(kind); }

private:
    ItemState* Item(Int16 dialId, Int16 item, const char* call);
    // The list box item, and one of its rows (field: one of its tab fields), or nullptr, logged.
    ItemState* List(Int16 dialId, Int16 item, const char* call);
    ListRow* Row(Int16 dialId, Int16 item, Int16 row, Int16 field, const char* call);
    void LogList(const OpenDialog& d, const ItemState& s, bool withFields);
    void SkipOptionalDialogs(Int16 resId);
    void ScriptError(const std::string& text);
    // One user action of the script; false when the dialog is to close (`closedBy` says how).
    using SendFn = std::function<Int16(Int16 message, Int16 item, DGMessageData data)>;
    bool Act(OpenDialog& d, const ScriptLine& line, Int16* closedBy, const SendFn& send);
    // An action being done: its line, and the item it names (for the verbs that name one).
    struct Action {
        OpenDialog& d;
        const ScriptLine& line;
        ItemState* s;
        Int16 item;
        std::string where; // "line N: ", for the script errors
        Int16* closedBy;
        const SendFn& send;
    };
    // One row of the table of script verbs (DialogManager.cpp); nullptr for a word that is none.
    struct Verb {
        const char* name;
        bool onItem;    // its first word is an item of the dialog
        bool reachable; // the item must be shown and enabled
        bool (DialogManager::*act)(Action& a);
    };
    static const Verb* FindVerb(const std::string& name);
    bool Cancel(Action& a);
    bool Expect(Action& a);
    bool Hover(Action& a);
    bool Ask(Action& a);
    bool Click(Action& a);
    bool ClickList(Action& a);
    bool Toggle(Action& a);
    bool Type(Action& a);
    bool Choose(Action& a);
    void LogState(const OpenDialog& d);
    void LogChanges(const OpenDialog& d, const std::map<Int16, ItemState>& before);
    std::string Describe(const ItemState& item);
    void Picture(const OpenDialog& d, const std::string& step);

    Script script_;
    AttributeTables attributes_;
    LogFn log_;
    FaultFn fault_;
    std::vector<std::unique_ptr<OpenDialog>> open_;
    std::string pictures_;
    std::unique_ptr<DialogFont> font_; // the pictures' font, opened for the first one
    int pictureCount_ = 0;
    int scriptErrors_ = 0;
};

} // namespace HostSim
