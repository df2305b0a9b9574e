// The file-type store: every type registered by any manager, by group.
#include "FTM/FileTypeManager.hpp"

#include "PlatformControl/Control.hpp"

#include <algorithm>
#include <vector>

namespace FTM {

namespace {

// One registered type. Its position in the store is its TypeID, so entries must not be removed or
// reordered once an id has been handed out.
struct Registered {
    std::string extension; // lower case
    std::string manager;
    GroupID group;
};

std::vector<Registered>& Store() {
    static std::vector<Registered> store;
    return store;
}

// Changes only the ASCII letters A to Z, whatever the locale, and leaves the bytes of multi-byte
// UTF-8 characters as they are.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

} // namespace

// Null texts become empty strings, because building a std::string from a null pointer is
// undefined.
FileType::FileType(const char* description, const char* extension, UInt32 macType, UInt32 macCreator,
                   Int32 iconId, const ContentChecker*, const char* furtherText, bool lastFlag)
    : description_(description == nullptr ? "" : description),
      extension_(extension == nullptr ? "" : extension), macType_(macType), macCreator_(macCreator),
      iconId_(iconId), further_(furtherText == nullptr ? "" : furtherText), lastFlag_(lastFlag) {}

FileTypeManager::FileTypeManager(const char* name) : name_(name == nullptr ? "" : name) {}
FileTypeManager::~FileTypeManager() = default;

// Compares extension and group but not the manager, so a type added by another manager is found
// too. "PLN" matches a stored "pln", and the lowest id wins if several entries match.
TypeID FileTypeManager::SearchForType(const FileType& type, GroupID group) const {
    const std::string ext = Lower(type.Extension());
    const auto& store = Store();
    for (std::size_t i = 0; i < store.size(); ++i)
        if (store[i].extension == ext && store[i].group == group)
            return static_cast<TypeID>(i);
    return UnknownType;
}

// Each call with a non-empty extension appends an entry, even if an equal one exists; a caller
// that wants no duplicates asks SearchForType first. The third entry in the store gets id 2.
TypeID FileTypeManager::AddType(const FileType& type, GroupID group) {
    if (type.Extension().empty())
        return UnknownType;
    Store().push_back({Lower(type.Extension()), name_, group});
    const auto id = static_cast<TypeID>(Store().size() - 1);
    PlatformControl::Log("io", "file type " + std::to_string(id) + " \"" + type.Extension() +
                                   "\" added by \"" + name_ + "\"");
    return id;
}

// Both output strings must be non-null, and they are left unchanged when the id is out of range.
bool FileTypeManager::Describe(TypeID id, std::string* extension, std::string* manager) {
    const auto& store = Store();
    if (id < 0 || static_cast<std::size_t>(id) >= store.size())
        return false;
    *extension = store[static_cast<std::size_t>(id)].extension;
    *manager = store[static_cast<std::size_t>(id)].manager;
    return true;
}

} // namespace FTM
