#include "shell/FileChoosers.hpp"

#include "DG/FileDialog.hpp"

void ChooseFolderDialog(IO::Location& chosen) {
    chosen.Set(GS::UniString());
    DG::FileDialog dialog(DG::FileDialog::OpenFolder);
    if (!dialog.Invoke())
        return;
    chosen = dialog.GetSelectedFolder();
    if (chosen.IsEmpty()) {
        // The user picked a file: its folder is meant.
        IO::Location file = dialog.GetSelectedFile(0);
        // The folder is taken over only when stripping the file name worked; otherwise chosen
        // stays empty.
        if (!file.IsEmpty() && file.DeleteLastLocalName() == NoError)
            chosen = file;
    }
}

void ChooseZipDialog(IO::Location& chosen) {
    chosen.Set(GS::UniString());
    DG::FileDialog dialog(DG::FileDialog::OpenFile);
    FTM::FileTypeManager manager("tibrova_file_manager");
    FTM::FileType zip(nullptr, "zip", 0, 0, 0, nullptr, nullptr, true);
    // The type is added only when the search does not find it.
    FTM::TypeID type = manager.SearchForType(zip, FTM::RootGroup);
    if (type == FTM::UnknownType)
        type = manager.AddType(zip, FTM::RootGroup);
    const Int32 filter = dialog.AddFilter(type, 1);
    dialog.SetFilterText(filter, GS::UniString("*.zip"));
    if (dialog.Invoke())
        chosen = dialog.GetSelectedFile(0);
}
