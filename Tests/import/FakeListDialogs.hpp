// A dialog manager for the callbacks of the import dialogs: it keeps item values, texts,
// enabled and shown states, and the list box (tab fields, rows with their texts and icons, the
// selected rows). It can also throw from one call, to check that no exception leaves a callback.
#pragma once

#include "PlatformControl/Dialogs.hpp"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ImportTest {

class FakeListDialogs : public PlatformControl::DialogDriver {
public:
    struct Row {
        std::map<Int16, std::string> texts;
        std::map<Int16, Int16> icons;
    };

    std::map<Int16, Int32> values;
    std::map<Int16, std::string> texts;
    std::map<Int16, bool> enabled;
    std::map<Int16, bool> visible;
    Int16 fieldCount = 0;
    std::map<Int16, PlatformControl::ListTabField> fields;
    std::vector<Row> rows;
    std::set<Int16> selected;
    std::vector<std::string> calls; // "popup KIND DIALOG ITEM" of the host's pop-up preparation
    std::string throwOn;            // the name of a call that throws ("icon", "text", "value")

    FakeListDialogs() { PlatformControl::SetDialogDriver(this); }
    ~FakeListDialogs() override { PlatformControl::SetDialogDriver(nullptr); }

    void Throw(const char* call) {
        if (throwOn == call)
            throw std::runtime_error(std::string("thrown by ") + call);
    }
    Int16 ModalDialog(GSResModule, Int16, DGDialCallBack, DGUserData) override { return -1; }
    void SetItemValue(Int16, Int16 item, Int32 value) override {
        Throw("value");
        values[item] = value;
    }
    Int32 GetItemValue(Int16, Int16 item) override { return values[item]; }
    void SetItemText(Int16, Int16 item, const std::string& utf8) override {
        Throw("text");
        texts[item] = utf8;
    }
    std::string GetItemText(Int16, Int16 item) override { return texts[item]; }
    void SetItemEnabled(Int16, Int16 item, bool on) override { enabled[item] = on; }
    void SetItemVisible(Int16, Int16 item, bool on) override { visible[item] = on; }
    void SetItemImage(Int16, Int16, GSResModule, Int16) override {}
    PlatformControl::FileDialogAnswer FileDialog(const PlatformControl::FileDialogRequest&) override {
        return {};
    }

    void ListSetTabFieldCount(Int16, Int16, Int16 count) override { fieldCount = count; }
    void ListSetTabFieldData(Int16, Int16, Int16 field, const PlatformControl::ListTabField& data) override {
        fields[field] = data;
    }
    bool ListInsertItem(Int16, Int16, Int16 position) override {
        if (position != DG_LIST_BOTTOM)
            return false;
        rows.emplace_back();
        return true;
    }
    void ListSetTabItemText(Int16, Int16, Int16 row, Int16 field, const std::string& utf8) override {
        At(row).texts[field] = utf8;
    }
    void ListSetTabItemIcon(Int16, Int16, Int16 row, Int16 field, GSResModule, Int16 iconId) override {
        Throw("icon");
        At(row).icons[field] = iconId;
    }
    void ListSelectItem(Int16, Int16, Int16 row, bool on) override {
        At(row);
        if (on)
            selected.insert(row);
        else
            selected.erase(row);
    }

    // The icons of one row's fields 2 to 10, as a text: T ticked, E empty, U unavailable.
    std::string Marks(int row) const {
        std::string out;
        for (Int16 f = 2; f <= 10; ++f) {
            const auto& icons = rows.at(static_cast<std::size_t>(row - 1)).icons;
            const auto it = icons.find(f);
            out += it == icons.end()     ? '?'
                   : it->second == 32728 ? 'T'
                   : it->second == 32729 ? 'E'
                   : it->second == 32730 ? 'U'
                                         : '!';
        }
        return out;
    }

    std::vector<std::string> problems; // calls on rows that do not exist

private:
    Row& At(Int16 row) {
        if (row < 1 || row > static_cast<Int16>(rows.size())) {
            problems.push_back("no row " + std::to_string(row));
            return spare_;
        }
        return rows[static_cast<std::size_t>(row - 1)];
    }
    Row spare_;
};

} // namespace ImportTest
