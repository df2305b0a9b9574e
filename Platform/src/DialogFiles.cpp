// The system file dialogs: answered by the dialog driver of the host.
#include "DG/FileDialog.hpp"
#include "PlatformControl/Control.hpp"
#include "PlatformControl/Dialogs.hpp"

namespace DG {

SystemDialog::~SystemDialog() = default;

FileDialog::FileDialog(Type type) : type_(type) {}
FileDialog::~FileDialog() = default;

// Describe serves only to reject an unregistered type; the two strings are dropped and looked up
// again in Invoke. The result is the filter's index for SetFilterText: 0 for the first filter, 1
// for the second.
Int32 FileDialog::AddFilter(FTM::TypeID type, Int32 extensionOption) {
    std::string extension, manager;
    if (!FTM::FileTypeManager::Describe(type, &extension, &manager))
        return -1;
    filters_.push_back({type, extensionOption, GS::UniString()});
    return static_cast<Int32>(filters_.size()) - 1;
}

void FileDialog::SetFilterText(Int32 filterIndex, const GS::UniString& text) {
    if (filterIndex >= 0 && static_cast<std::size_t>(filterIndex) < filters_.size())
        filters_[static_cast<std::size_t>(filterIndex)].text = text;
}

bool FileDialog::Invoke() {
    // The old selection is cleared before anything can fail, so a missing driver or a cancelled
    // dialog leaves an empty result and not the previous one.
    folder_ = IO::Location();
    files_.clear();
    auto* driver = PlatformControl::GetDialogDriver();
    if (driver == nullptr) {
        PlatformControl::Log("dialog", "no dialog manager: file dialog not shown");
        return false;
    }
    PlatformControl::FileDialogRequest request;
    request.type = static_cast<int>(type_);
    // The filters stay in the object, so a second Invoke offers the same list in the same order.
    for (const auto& f : filters_) {
        PlatformControl::FileDialogRequest::Filter rf;
        FTM::FileTypeManager::Describe(f.type, &rf.extension, &rf.manager);
        rf.extensionOption = f.extensionOption;
        rf.text = f.text.ToUtf8();
        request.filters.push_back(rf);
    }
    const auto answer = driver->FileDialog(request);
    if (!answer.chosen)
        return false;
    // An empty folder in the answer leaves folder_ as the empty location set above.
    if (!answer.folder.empty())
        folder_ = IO::Location(GS::UniString::FromUtf8(answer.folder));
    for (const auto& f : answer.files)
        files_.push_back(IO::Location(GS::UniString::FromUtf8(f)));
    return true;
}

IO::Location FileDialog::GetSelectedFolder() const {
    return folder_;
}

// An index past the end gives an empty location: with two files chosen, 0 and 1 are valid and 2 is
// not.
IO::Location FileDialog::GetSelectedFile(UInt32 index) const {
    return index < files_.size() ? files_[index] : IO::Location();
}

} // namespace DG
