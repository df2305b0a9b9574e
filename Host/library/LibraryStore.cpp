/*
 * Reads, repairs and edits a JSON area that the caller owns, holding the library list, the known
 * parts and a history. EnsureDefaults has to run first: it gives the members the expected shape,
 * and the accessors then read them without checking again. PartFor hands out indices from a
 * counter kept in the area, so the numbering lives with the JSON and not with this object. The
 * part lookups return pointers into the area itself, so a caller edits the entry in place.
 */
#include "LibraryStore.hpp"

#include <algorithm>
#include <filesystem>

namespace HostSim {

namespace {

const char* const DefaultFolder = "ProjectLibrary";
constexpr int ProjectKind = 4;

// Keeps the members of an entry that have the expected kind of value, so that a project file
// edited by hand cannot make a later read throw; an entry without its key member is dropped.
nlohmann::json Cleaned(const nlohmann::json& in, const char* key, bool keyIsText,
                       std::initializer_list<std::pair<const char*, nlohmann::json::value_t>> members) {
    // Members that the list does not name are dropped too, so a new member of an entry has to be
    // added at the call in EnsureDefaults or it vanishes there.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : in) {
        if (!e.is_object() || !e.contains(key) ||
            (keyIsText ? !e[key].is_string() : !e[key].is_number_integer()))
            continue;
        nlohmann::json kept = nlohmann::json::object();
        kept[key] = e[key];
        for (const auto& [name, type] : members) {
            if (!e.contains(name))
                continue;
            const auto& v = e[name];
            // Integers are tested by is_number_integer and not by type: nlohmann::json parses a
            // plain 4 as number_unsigned, which differs from number_integer and would lose the
            // member. An array passes only when its elements are all strings; an empty one passes.
            const bool ok = type == nlohmann::json::value_t::number_integer ? v.is_number_integer()
                            : type == nlohmann::json::value_t::array
                                ? v.is_array() && std::all_of(v.begin(), v.end(),
                                                              [](const auto& s) { return s.is_string(); })
                                : v.type() == type;
            if (ok)
                kept[name] = v;
        }
        out.push_back(kept);
    }
    return out;
}

} // namespace

void LibraryArea::EnsureDefaults(const std::string& home) {
    if (!area_.is_object())
        area_ = nlohmann::json::object();
    if (!area_.contains("list") || !area_["list"].is_array()) {
        // An empty home means the current directory. The path is made absolute so that the stored
        // location does not depend on where the host is started later.
        const std::filesystem::path folder =
            std::filesystem::absolute(std::filesystem::path(home.empty() ? "." : home) / DefaultFolder)
                .lexically_normal();
        // The error code keeps a failed creation from throwing; the library is listed all the
        // same.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        area_["list"] = nlohmann::json::array({{{"location", folder.string()}, {"kind", ProjectKind}}});
        area_["reported"] = 0;
    }
    if (!area_.contains("reported") || !area_["reported"].is_number_integer())
        area_["reported"] = 0;
    if (!area_.contains("nextIndex") || !area_["nextIndex"].is_number_integer())
        area_["nextIndex"] = 1;
    if (!area_.contains("parts") || !area_["parts"].is_array())
        area_["parts"] = nlohmann::json::array();
    if (!area_.contains("history") || !area_["history"].is_array())
        area_["history"] = nlohmann::json::array();
    using T = nlohmann::json::value_t;
    // Only a changed array is replaced, so that references into the area stay valid.
    if (auto list = Cleaned(area_["list"], "location", true, {{"kind", T::number_integer}});
        list != area_["list"])
        area_["list"] = std::move(list);
    auto parts = Cleaned(area_["parts"], "index", false,
                         {{"file", T::string},
                          {"name", T::string},
                          {"type", T::number_integer},
                          {"finished", T::boolean},
                          {"registered", T::boolean},
                          {"parameters", T::number_integer},
                          {"sections", T::array}});
    if (parts != area_["parts"])
        area_["parts"] = std::move(parts);
}

std::vector<LibraryEntry> LibraryArea::List() const {
    std::vector<LibraryEntry> list;
    for (const auto& e : area_.at("list"))
        list.push_back({e.value("location", std::string()), e.value("kind", 0)});
    return list;
}

void LibraryArea::SetList(const std::vector<LibraryEntry>& list) {
    auto array = nlohmann::json::array();
    for (const auto& e : list)
        array.push_back({{"location", e.location}, {"kind", e.kind}});
    area_["list"] = array;
}

int LibraryArea::Reported() const {
    return area_.value("reported", 0);
}

void LibraryArea::History(const std::string& line) {
    area_["history"].push_back(line);
}

// Paths are compared as plain text, so the same file spelled in another way counts as another
// part.
nlohmann::json* LibraryArea::PartByFile(const std::string& file) {
    for (auto& p : area_["parts"])
        if (p.value("file", std::string()) == file)
            return &p;
    return nullptr;
}

nlohmann::json* LibraryArea::PartByIndex(int index) {
    // Below, 0 also stands for an entry without an index, so it must not reach the search.
    if (index <= 0)
        return nullptr;
    for (auto& p : area_["parts"])
        if (p.value("index", 0) == index)
            return &p;
    return nullptr;
}

// The reference points into the parts array. A later call that appends an entry may move the
// array's storage, which leaves earlier references and pointers dangling.
nlohmann::json& LibraryArea::PartFor(const std::string& file) {
    if (nlohmann::json* p = PartByFile(file))
        return *p;
    // With nextIndex 4 the new part gets 4 and the counter becomes 5. The number is not derived
    // from the size of the array, so removing an entry cannot free its index.
    const int index = area_.value("nextIndex", 1);
    area_["nextIndex"] = index + 1;
    area_["parts"].push_back({{"index", index}, {"file", file}});
    return area_["parts"].back();
}

const nlohmann::json& LibraryArea::Parts() const {
    return area_.at("parts");
}

} // namespace HostSim
