// RS: string lists and other resources of a resource module.
#pragma once

#include "GS/UniString.hpp"

#include <string>
#include <vector>

// Item `index` (from 1) of string list `listId`; false when it does not exist.
PLATFORM_EXPORT bool RSGetIndString(GS::UniString* text, Int32 listId, Int32 index, GSResModule module);
// The same into an 8-bit buffer of 512 bytes (the host's default code); an empty text on failure.
PLATFORM_EXPORT bool RSGetIndString_ParamAdapter(char* buffer512, Int32 listId, Int32 index,
                                                 GSResModule module);

namespace RS {

// One resource block of a module: its type (e.g. "STR#", "DLG"), id, header words and body lines.
struct Resource {
    std::string type;
    Int32 id = 0;
    std::vector<std::string> header; // words after the id on the block's first line
    std::vector<std::string> lines;  // body lines, as written
    std::string file;                // the resource file it came from
    int firstLine = 0;               // line number of its header in that file
};

// Loads a resource file and gives it a module number; InvalidResModule and a message on failure.
PLATFORM_EXPORT GSResModule LoadModule(const std::string& path, std::string* error);
PLATFORM_EXPORT void UnloadModule(GSResModule module);
// The block of a type and id, or nullptr.
PLATFORM_EXPORT const Resource* Find(GSResModule module, const std::string& type, Int32 id);
PLATFORM_EXPORT std::vector<const Resource*> All(GSResModule module, const std::string& type);
// The folder of the resource file, for resources that name other files (images).
PLATFORM_EXPORT std::string ModuleFolder(GSResModule module);

// Splits a body line into words; "quoted texts" are one word with \" \\ \n \t escapes undone.
PLATFORM_EXPORT std::vector<std::string> SplitWords(const std::string& line, bool* ok = nullptr);

} // namespace RS
