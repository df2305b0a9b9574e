// The open project, kept on disk as one JSON document between hostsim runs.
// Each host module keeps its own area of it ("undo", "elements", "attributes", "libraries", ...).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace HostSim {

class Project {
public:
    // Reads the file; a missing file gives an empty project.
    bool Load(const std::string& path, std::string* error);
    bool Save(std::string* error) const;
    // The area of a module; created empty (null) when missing.
    nlohmann::json& Area(const std::string& name) { return doc_[name]; }
    bool Has(const std::string& name) const { return doc_.contains(name); }
    const nlohmann::json& Doc() const { return doc_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    nlohmann::json doc_ = nlohmann::json::object();
};

// Reading an area that may hold anything (a project file edited by hand): the member of an
// object, or null; the number of entries of an array or an object, 0 for anything else; the value
// of a member, or `fallback` when there is no such member of that kind.
const nlohmann::json& Member(const nlohmann::json& j, const char* key);
std::size_t EntryCount(const nlohmann::json& j);
template <class T> T MemberOr(const nlohmann::json& j, const char* key, T fallback) {
    if (!j.is_object() || !j.contains(key))
        return fallback;
    try {
        return j.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

} // namespace HostSim
