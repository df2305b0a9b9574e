// The project's area "libraries": the library list, the index reported beside it, and every
// library part that the host knows with its library index.
//
//   "libraries": {
//     "list": [ {"location": "/abs/folder", "kind": 4}, ... ],   in list order
//     "reported": 0,                                              the index reported beside it
//     "nextIndex": 4,                                             next library index to give
//     "parts": [ {"index": 1, "name": "Oslo_Bygning", "type": 4,
//                 "file": "/abs/folder/TIBROVA Library/Oslo_Bygning.libpart",
//                 "finished": true, "sections": ["CSD3", "DRAP", ...], "parameters": 37} ],
//     "history": [ "get", "set unchanged", "add /abs/TibrovaLib", "copy a.jpg -> /abs/folder" ]
//   }
//
// A new project has one library of kind 4, the project's own, in "<home>/ProjectLibrary".
// Library indices are positive, given once per part file and never reused.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace HostSim {

struct LibraryEntry {
    std::string location;
    int kind = 0;
};

class LibraryArea {
public:
    explicit LibraryArea(nlohmann::json& area) : area_(area) {}

    // Fills a missing or empty area with the default project library under `home`.
    void EnsureDefaults(const std::string& home);

    std::vector<LibraryEntry> List() const;
    void SetList(const std::vector<LibraryEntry>& list);
    int Reported() const;
    void History(const std::string& line);

    // The part entry of a file or of an index; nullptr when there is none.
    nlohmann::json* PartByFile(const std::string& file);
    nlohmann::json* PartByIndex(int index);
    // The entry of a file, made with a new index when missing.
    nlohmann::json& PartFor(const std::string& file);
    const nlohmann::json& Parts() const;

private:
    nlohmann::json& area_;
};

} // namespace HostSim
