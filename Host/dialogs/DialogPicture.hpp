// SVG pictures of dialog states, drawn from the dialog's resource layout.
#pragma once

#include <string>

namespace HostSim {

struct OpenDialog;
class DialogManager;

// Writes the picture of the dialog as it is now; false with a message when it cannot.
bool WriteDialogPicture(const OpenDialog& dialog, DialogManager& manager, const std::string& path,
                        std::string* error);
// The SVG text of the same picture.
std::string DialogPictureSvg(const OpenDialog& dialog, DialogManager& manager);

} // namespace HostSim
