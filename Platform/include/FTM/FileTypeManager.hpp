// FTM: the host's file types. Types are registered in groups of one process-wide store;
// a manager names the add-on that registers them.
#pragma once

#include "GS/UniString.hpp"

#include <string>

namespace FTM {

using TypeID = Int32;
using GroupID = Int32;

constexpr TypeID UnknownType = -1;
constexpr GroupID RootGroup = 0;

// Looks into a file's contents to tell whether it is of a type; unused by the stand-in.
class ContentChecker;

class PLATFORM_EXPORT FileType {
public:
    FileType(const char* description, const char* extension, UInt32 macType, UInt32 macCreator, Int32 iconId,
             const ContentChecker* checker = nullptr, const char* furtherText = nullptr,
             bool lastFlag = true);
    const std::string& Description() const { return description_; }
    const std::string& Extension() const { return extension_; }
    UInt32 MacType() const { return macType_; }
    UInt32 MacCreator() const { return macCreator_; }
    Int32 IconId() const { return iconId_; }
    const std::string& FurtherText() const { return further_; }
    bool LastFlag() const { return lastFlag_; }

private:
    std::string description_;
    std::string extension_;
    UInt32 macType_;
    UInt32 macCreator_;
    Int32 iconId_;
    std::string further_;
    bool lastFlag_;
};

class PLATFORM_EXPORT FileTypeManager {
public:
    explicit FileTypeManager(const char* name);
    ~FileTypeManager();
    FileTypeManager(const FileTypeManager&) = delete;
    FileTypeManager& operator=(const FileTypeManager&) = delete;

    // The type of the same extension (case-insensitive) in the group, or UnknownType.
    TypeID SearchForType(const FileType& type, GroupID group = RootGroup) const;
    TypeID AddType(const FileType& type, GroupID group = RootGroup);
    const std::string& Name() const { return name_; }

    // The extension and the registering manager of a type id; false for an unknown id.
    static bool Describe(TypeID id, std::string* extension, std::string* manager);

private:
    std::string name_;
};

} // namespace FTM
