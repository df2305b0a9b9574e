// SVG pictures of dialog states, drawn from the dialog's resource layout. Texts are set in the
// font the picture names and measured in it (DialogFont); a text that does not fit its item is
// drawn cut at the item's edge, as the dialog shows it, and the item is outlined in red.
#pragma once

#include "DialogFont.hpp"
#include "DialogLayout.hpp"

#include <string>
#include <vector>

namespace HostSim {

struct OpenDialog;
class DialogManager;

// How a text is set in an item: the lines drawn, and whether the whole text fits the room the
// item gives it (no line cut off below, no line or label wider than its room). Edits and
// pop-ups show a part of a long value by design; their texts always fit.
struct ItemText {
    std::vector<std::string> lines;
    bool fits = true;
};
ItemText LayOutItemText(const DialogItemDef& item, const std::string& text, const DialogFont& font);
// Whether the title fits the title bar of a dialog of that width.
bool TitleFits(const DialogDef& dialog, const DialogFont& font);

// Writes the picture of the dialog as it is now; false with a message when it cannot.
bool WriteDialogPicture(const OpenDialog& dialog, DialogManager& manager, const DialogFont& font,
                        const std::string& path, std::string* error);
// The SVG text of the same picture.
std::string DialogPictureSvg(const OpenDialog& dialog, DialogManager& manager, const DialogFont& font);

} // namespace HostSim
