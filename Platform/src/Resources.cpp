/*
 * Loads text resource files into numbered modules and looks up their resources by type and id.
 * LoadModule parses a file into a local Module and adds it to the table behind Modules() only when
 * the whole file has been read without error; the number it returns is what the lookups take.
 * Pointers from RS::Find and RS::All lead into that table, so they dangle once UnloadModule drops
 * the module. Both RSGetIndString functions go through StringItem, which picks one line of a
 * "STR#" resource and takes its first word.
 */
#include "RS/Resources.hpp"

#include "PlatformControl/Control.hpp"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace RS {

namespace {

struct Module {
    std::string path;
    std::map<std::pair<std::string, Int32>, Resource> resources;
};

std::map<GSResModule, Module>& Modules() {
    static std::map<GSResModule, Module> modules;
    return modules;
}

std::string TrimCopy(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::vector<std::string> SplitWords(const std::string& line, bool* ok) {
    std::vector<std::string> words;
    if (ok != nullptr)
        *ok = true;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    // Only n and t are translated. Another escaped character stands for itself,
                    // which is how a quote or a backslash gets into a quoted word.
                    word.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                } else {
                    word.push_back(c);
                }
            }
            if (!closed && ok != nullptr)
                *ok = false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word.push_back(line[i++]);
        }
        words.push_back(word);
    }
    return words;
}

// On failure *error is written, so error must not be null, and the table of modules stays as it
// was.
GSResModule LoadModule(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open resource file " + path;
        return InvalidResModule;
    }
    Module module;
    module.path = path;
    std::string line;
    int lineNo = 0;
    // Either null or the address of current: it tells whether the loop is between a "TYPE ID" line
    // and its END.
    Resource* open = nullptr;
    Resource current;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = TrimCopy(line);
        // This also applies inside a resource, so blank and # lines take up no index in its lines.
        if (t.empty() || t[0] == '#')
            continue;
        if (open == nullptr) {
            bool ok = true;
            auto words = SplitWords(t, &ok);
            if (!ok || words.size() < 2) {
                *error = path + ":" + std::to_string(lineNo) + ": expected 'TYPE ID ...'";
                return InvalidResModule;
            }
            current = Resource{};
            current.type = words[0];
            try {
                current.id = std::stoi(words[1]);
            } catch (...) {
                *error = path + ":" + std::to_string(lineNo) + ": bad resource id '" + words[1] + "'";
                return InvalidResModule;
            }
            current.header.assign(words.begin() + 2, words.end());
            current.file = path;
            current.firstLine = lineNo;
            open = &current;
        } else if (t == "END") {
            auto key = std::make_pair(current.type, current.id);
            if (module.resources.count(key) != 0) {
                *error = path + ":" + std::to_string(current.firstLine) + ": duplicate resource " +
                         current.type + " " + std::to_string(current.id);
                return InvalidResModule;
            }
            module.resources.emplace(key, current);
            open = nullptr;
        } else {
            current.lines.push_back(t);
        }
    }
    if (open != nullptr) {
        *error = path + ": resource " + current.type + " " + std::to_string(current.id) + " has no END";
        return InvalidResModule;
    }
    auto& modules = Modules();
    // One above the highest number in use, starting from 1: with modules 1 and 3 loaded, the next
    // one is 4.
    const GSResModule id = modules.empty() ? 1 : modules.rbegin()->first + 1;
    modules.emplace(id, std::move(module));
    return id;
}

void UnloadModule(GSResModule module) {
    Modules().erase(module);
}

const Resource* Find(GSResModule module, const std::string& type, Int32 id) {
    auto& modules = Modules();
    auto m = modules.find(module);
    if (m == modules.end())
        return nullptr;
    auto r = m->second.resources.find({type, id});
    return r == m->second.resources.end() ? nullptr : &r->second;
}

// The map is ordered by type and then id, so the results come in ascending id order. An unknown
// module gives an empty list.
std::vector<const Resource*> All(GSResModule module, const std::string& type) {
    std::vector<const Resource*> out;
    auto& modules = Modules();
    auto m = modules.find(module);
    if (m == modules.end())
        return out;
    for (const auto& [key, res] : m->second.resources)
        if (key.first == type)
            out.push_back(&res);
    return out;
}

// The path is cut at its last slash: data/app.txt gives data, and a bare app.txt gives a dot. An
// unknown module gives an empty string.
std::string ModuleFolder(GSResModule module) {
    auto& modules = Modules();
    auto m = modules.find(module);
    if (m == modules.end())
        return {};
    const auto slash = m->second.path.rfind('/');
    return slash == std::string::npos ? std::string(".") : m->second.path.substr(0, slash);
}

} // namespace RS

namespace {

bool StringItem(Int32 listId, Int32 index, GSResModule module, std::string* text) {
    if (auto f = PlatformControl::CheckFault("RSGetIndString", std::to_string(listId)))
        return false;
    const RS::Resource* res = RS::Find(module, "STR#", listId);
    // Indexes count from 1, so a list of three lines accepts 1 to 3. Testing index < 1 first keeps
    // a negative value from becoming a huge size_t in the cast.
    if (res == nullptr || index < 1 || static_cast<std::size_t>(index) > res->lines.size())
        return false;
    // Only the first word counts, so a text with blanks has to be quoted in the file.
    auto words = RS::SplitWords(res->lines[static_cast<std::size_t>(index) - 1]);
    *text = words.empty() ? std::string() : words[0];
    return true;
}

} // namespace

bool RSGetIndString(GS::UniString* text, Int32 listId, Int32 index, GSResModule module) {
    std::string item;
    if (!StringItem(listId, index, module, &item)) {
        *text = GS::UniString();
        return false;
    }
    *text = GS::UniString::FromUtf8(item);
    return true;
}

// The caller's buffer must hold 512 bytes: at most 511 bytes of UTF-8 are copied, then the
// terminator. It is emptied first, so a failed lookup leaves an empty string.
bool RSGetIndString_ParamAdapter(char* buffer512, Int32 listId, Int32 index, GSResModule module) {
    buffer512[0] = '\0';
    std::string item;
    if (!StringItem(listId, index, module, &item))
        return false;
    const std::size_t n = std::min<std::size_t>(item.size(), 511);
    std::memcpy(buffer512, item.data(), n);
    buffer512[n] = '\0';
    return true;
}
