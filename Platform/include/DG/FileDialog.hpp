// The host's system dialogs: choosers of files and folders.
#pragma once

#include "FTM/FileTypeManager.hpp"
#include "IO/Location.hpp"

#include <vector>

namespace DG {

class PLATFORM_EXPORT SystemDialog {
public:
    virtual ~SystemDialog();
    // Shows the dialog; true when the user chose, false when cancelled or failed.
    virtual bool Invoke() = 0;
};

class PLATFORM_EXPORT FileDialog : public SystemDialog {
public:
    enum Type { OpenFile = 0, OpenMultiFile = 1, OpenFolder = 2, Save = 3 };
    struct Filter {
        FTM::TypeID type = FTM::UnknownType;
        Int32 extensionOption = 0;
        GS::UniString text;
    };

    explicit FileDialog(Type type);
    ~FileDialog() override;
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    bool Invoke() override;
    // Adds a filter of a file type; answers its index (from 0), or -1 for an unknown type.
    Int32 AddFilter(FTM::TypeID type, Int32 extensionOption);
    void SetFilterText(Int32 filterIndex, const GS::UniString& text);
    // What the user chose: the folder (may be empty) and the files (by index from 0).
    IO::Location GetSelectedFolder() const;
    IO::Location GetSelectedFile(UInt32 index) const;
    UInt32 GetSelectionCount() const { return static_cast<UInt32>(files_.size()); }

    Type GetType() const { return type_; }
    const std::vector<Filter>& Filters() const { return filters_; }

private:
    Type type_;
    std::vector<Filter> filters_;
    IO::Location folder_;
    std::vector<IO::Location> files_;
};

} // namespace DG
