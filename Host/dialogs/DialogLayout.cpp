/*
 * Turns the text of DLG, HELP and ICON resources into dialog and icon definitions, checking the
 * words as it goes. LoadDialogDef splits each item line into words and hands them to ParseItem,
 * then reads the optional help block against the item ids it has just collected. Numbers go
 * through one strict parser, so a malformed word fails the whole load. On failure the loaders
 * return false with a message in error; the output may then be partly filled, so use it only after
 * true.
 */
#include "DialogLayout.hpp"

#include "RS/Resources.hpp"

#include <charconv>
#include <set>

namespace HostSim {

namespace {

// Succeeds only when the whole word is a decimal number that fits an int: "-4" passes, while "",
// "+4" and "12x" fail. On "12x" the 12 has already been stored when false comes back, so test the
// result before using the value.
bool Number(const std::string& w, int* value) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), *value);
    return ec == std::errc() && p == w.data() + w.size();
}

// Fills item from the words of one line; every path that returns false sets error first, which
// LoadDialogDef relies on to tell these failures from its own.
bool ParseItem(const std::vector<std::string>& w, DialogItemDef* item, std::string* error) {
    int id = 0;
    // The size test must come first: it short-circuits before w[0] to w[5] are read. The id range
    // makes the later cast to Int16 lossless and keeps 0 free, which the callback messages use for
    // "no item".
    if (w.size() < 6 || !Number(w[0], &id) || id < 1 || id > 32767 || !Number(w[2], &item->x) ||
        !Number(w[3], &item->y) || !Number(w[4], &item->width) || !Number(w[5], &item->height)) {
        *error = "expected 'ITEM KIND X Y WIDTH HEIGHT ...'";
        return false;
    }
    item->id = static_cast<Int16>(id);
    const std::string& kind = w[1];
    // Cannot wrap, since at least six words are there. For "3 icon 10 10 32 32 500 clickable" it
    // is 8 - 6 = 2, arg(0) is "500" and arg(1) is "clickable".
    const std::size_t extra = w.size() - 6;
    auto arg = [&](std::size_t i) -> const std::string& { return w[6 + i]; };
    if (kind == "button" || kind == "text" || kind == "checkbox") {
        item->kind = kind == "button" ? ItemKind::Button
                     : kind == "text" ? ItemKind::Text
                                      : ItemKind::Checkbox;
        if (extra != 1) {
            *error = kind + " takes one text";
            return false;
        }
        item->text = arg(0);
        return true;
    }
    if (kind == "separator") {
        item->kind = ItemKind::Separator;
        // The comma expression stores the message and yields false, so the return both reports and
        // fails.
        return extra == 0 || (*error = "separator takes nothing more", false);
    }
    if (kind == "intedit") {
        item->kind = ItemKind::IntEdit;
        int lo = 0, hi = 0;
        // Equal limits are allowed, reversed ones are not: DialogManager::Act passes them to
        // std::clamp, which needs min <= max.
        if (extra != 2 || !Number(arg(0), &lo) || !Number(arg(1), &hi) || lo > hi) {
            *error = "intedit takes its limits MIN MAX";
            return false;
        }
        item->min = lo, item->max = hi;
        return true;
    }
    if (kind == "textedit") {
        item->kind = ItemKind::TextEdit;
        if (extra != 1 || !Number(arg(0), &item->maxLength) || item->maxLength < 1) {
            *error = "textedit takes its length limit";
            return false;
        }
        return true;
    }
    if (kind == "icon") {
        item->kind = ItemKind::Icon;
        int icon = 0;
        if (extra < 1 || extra > 2 || !Number(arg(0), &icon) || (extra == 2 && arg(1) != "clickable")) {
            *error = "icon takes an icon id and optionally 'clickable'";
            return false;
        }
        item->icon = static_cast<Int16>(icon);
        item->clickable = extra == 2;
        return true;
    }
    if (kind == "usercontrol") {
        item->kind = ItemKind::UserControl;
        // Two hex digits make a byte, so an odd count is refused. The digits are kept as text and
        // not decoded here.
        if (extra != 1 || arg(0).size() % 2 != 0 ||
            arg(0).find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            *error = "usercontrol takes its resource data in hex";
            return false;
        }
        item->data = arg(0);
        return true;
    }
    if (kind == "listbox") {
        item->kind = ItemKind::ListBox;
        return extra == 0 || (*error = "listbox takes nothing more", false);
    }
    *error = "unknown item kind '" + kind + "'";
    return false;
}

} // namespace

// Gives back the same words that ParseItem accepts as kinds, so logs and script errors read like
// the resource.
const char* ItemKindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Button:
        return "button";
    case ItemKind::Text:
        return "text";
    case ItemKind::Checkbox:
        return "checkbox";
    case ItemKind::Separator:
        return "separator";
    case ItemKind::IntEdit:
        return "intedit";
    case ItemKind::TextEdit:
        return "textedit";
    case ItemKind::Icon:
        return "icon";
    case ItemKind::UserControl:
        return "usercontrol";
    case ItemKind::ListBox:
        return "listbox";
    }
    return "?";
}

bool LoadDialogDef(GSResModule module, Int16 id, DialogDef* dialog, std::string* error) {
    const RS::Resource* res = RS::Find(module, "DLG", id);
    if (res == nullptr) {
        *error = "no dialog resource DLG " + std::to_string(id);
        return false;
    }
    const std::string where = res->file + ":" + std::to_string(res->firstLine) + ": ";
    *dialog = DialogDef{};
    dialog->id = id;
    // The header holds only what follows the id: width, height and title.
    if (res->header.size() != 3 || !Number(res->header[0], &dialog->width) ||
        !Number(res->header[1], &dialog->height)) {
        *error = where + "expected 'DLG ID WIDTH HEIGHT \"TITLE\"'";
        return false;
    }
    dialog->title = res->header[2];
    std::set<Int16> ids;
    for (std::size_t i = 0; i < res->lines.size(); ++i) {
        bool ok = true;
        const auto words = RS::SplitWords(res->lines[i], &ok);
        DialogItemDef item;
        std::string problem;
        // The id is inserted only after the line has parsed. An empty problem therefore means that
        // the quote was unclosed or the id was already in the set, and the message below names
        // those two.
        if (!ok || !ParseItem(words, &item, &problem) || !ids.insert(item.id).second) {
            *error = where + "item line " + std::to_string(i + 1) + ": " +
                     (problem.empty() ? "duplicate item or unclosed quote" : problem);
            return false;
        }
        dialog->items.push_back(item);
    }
    // The item help of the dialog, when it has one: every tip names an item of the dialog.
    if (const RS::Resource* help = RS::Find(module, "HELP", id)) {
        const std::string at = help->file + ":" + std::to_string(help->firstLine) + ": ";
        for (std::size_t i = 0; i < help->lines.size(); ++i) {
            bool ok = true;
            const auto words = RS::SplitWords(help->lines[i], &ok);
            int item = 0;
            // emplace returns false in second when the item already has a tip, so a repeated help
            // line fails instead of replacing the first.
            if (!ok || words.size() != 2 || !Number(words[0], &item) ||
                ids.count(static_cast<Int16>(item)) == 0 ||
                !dialog->tips.emplace(static_cast<Int16>(item), words[1]).second) {
                *error = at + "help line " + std::to_string(i + 1) +
                         ": expected 'ITEM \"TIP\"' of an item of the dialog, once";
                return false;
            }
        }
    }
    return true;
}

bool LoadIconDef(GSResModule module, Int16 id, IconDef* icon, std::string* error) {
    const RS::Resource* res = RS::Find(module, "ICON", id);
    if (res == nullptr) {
        *error = "no icon resource ICON " + std::to_string(id);
        return false;
    }
    *icon = IconDef{};
    icon->id = id;
    if (res->header.size() != 2 || !Number(res->header[0], &icon->width) ||
        !Number(res->header[1], &icon->height)) {
        *error = res->file + ":" + std::to_string(res->firstLine) + ": expected 'ICON ID WIDTH HEIGHT'";
        return false;
    }
    // The SVG lines are taken over as they stand, without parsing.
    icon->svg = res->lines;
    return true;
}

} // namespace HostSim
