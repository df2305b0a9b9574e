#include "Project.hpp"

#include <filesystem>
#include <fstream>
#include <iomanip>

namespace HostSim {

bool Project::Load(const std::string& path, std::string* error) {
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        doc_ = nlohmann::json::object();
        return true;
    }
    try {
        doc_ = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        *error = "project file " + path + " is not readable: " + e.what();
        return false;
    }
    if (!doc_.is_object()) {
        *error = "project file " + path + " does not hold a project";
        return false;
    }
    return true;
}

// Written to a temporary file first, so a failed write keeps the old project.
bool Project::Save(std::string* error) const {
    if (path_.empty())
        return true;
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = "cannot write project file " + temp;
            return false;
        }
        // Streamed as it is serialised (the same text as dump(1)), never held whole in memory.
        out << std::setw(1) << doc_ << "\n";
        if (!out) {
            *error = "cannot write project file " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path_, ec);
    if (ec) {
        *error = "cannot replace project file " + path_ + ": " + ec.message();
        return false;
    }
    return true;
}

const nlohmann::json& Member(const nlohmann::json& j, const char* key) {
    static const nlohmann::json none;
    return j.is_object() && j.contains(key) ? j.at(key) : none;
}

std::size_t EntryCount(const nlohmann::json& j) {
    return j.is_array() || j.is_object() ? j.size() : 0;
}

} // namespace HostSim
