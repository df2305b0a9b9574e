#include "LibraryCommon.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace HostSim::Library {

bool SpoolFile::Ready() {
    if (file_ != nullptr)
        return true;
    file_.reset(std::tmpfile());
    if (file_ == nullptr)
        return false;
    // The block is the file's buffer: stdio keeps none of its own.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    block_.resize(std::size_t{1} << 20);
    return true;
}

bool SpoolFile::WriteBlock() {
    if (failed_ || file_ == nullptr)
        return false;
    if (used_ > 0 && std::fwrite(block_.data(), 1, used_, file_.get()) != used_)
        failed_ = true;
    written_ += used_;
    used_ = 0;
    return !failed_;
}

bool SpoolFile::AppendPastBlock(const char* text, std::size_t n) {
    if (!WriteBlock())
        return false;
    if (n <= block_.size()) {
        std::memcpy(block_.data(), text, n);
        used_ = n;
        return true;
    }
    failed_ = std::fwrite(text, 1, n, file_.get()) != n;
    written_ += n;
    return !failed_;
}

std::FILE* SpoolFile::Flushed() {
    return WriteBlock() ? file_.get() : nullptr;
}

// Made at the first call and kept until the process ends. Resetting assigns over the same object,
// so references to it stay valid.
Session& S() {
    static Session session;
    return session;
}

LibraryArea Area(Host& host) {
    LibraryArea area(host.TheProject().Area("libraries"));
    area.EnsureDefaults(host.Opts().home);
    return area;
}

std::optional<Int64> SettingNumber(Host& host, const std::string& key) {
    return host.SettingInteger(key, "library");
}

// The failure chosen for the slot comes before the setting. An empty result means go on; a setting
// of 0 is still a result, so the slot then answers 0 without doing its work.
std::optional<GSErrCode> Injected(Host& host, const char* slot, const char* setting) {
    if (auto f = host.InjectedFailure(slot))
        return f;
    if (setting != nullptr)
        if (auto v = SettingNumber(host, setting)) {
            host.Log("library",
                     std::string(slot) + " fails by " + setting + ": " + Hex(static_cast<GSErrCode>(*v)));
            return static_cast<GSErrCode>(*v);
        }
    return std::nullopt;
}

// Works on the text alone: "/a/b/../c.libpart" becomes "/a/c.libpart" even if no such file exists,
// and symbolic links are not followed.
std::string Normal(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

// The limit is tested before the unit, so a name that fills the whole field without a zero is read
// only to its end.
std::string RecordName(const API::LibPartRecord& part) {
    std::u16string units;
    for (UInt32 i = 0; i < API::LibPartNameUnits && part.name[i] != 0; ++i)
        units.push_back(part.name[i]);
    return GS::Utf16ToUtf8(units);
}

std::string RecordParent(const API::LibPartRecord& part) {
    return std::string(part.parentId, strnlen(part.parentId, sizeof part.parentId));
}

std::string PartFileName(const std::string& name) {
    constexpr std::size_t MaxBase = 200;
    std::string base;
    for (char c : name)
        base += (c == '/' || c == '\\') ? '_' : c;
    if (base.size() > MaxBase) {
        // Steps back over UTF-8 continuation bytes so that no character is split: if byte 200 is
        // the second byte of a two-byte character, the cut moves to 199. The longest result is 200
        // bytes, 9 for "~" and the hash, and 8 for the extension, 217 in all.
        std::size_t cut = MaxBase;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        // Hashes the name as given, not the replaced base, so long names that differ only in "/"
        // and "_" still get different input.
        UInt32 hash = 2166136261u; // FNV-1a
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08X", hash);
        base = base.substr(0, cut) + tail;
    }
    if (base == "." || base == "..")
        base = "_" + base;
    return base + ".libpart";
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// The folder must already be in the form Normal gives. The added "/" keeps "/libs/own2" from
// counting as inside "/libs/own".
bool InsideLibrary(Host& host, const std::string& folder) {
    for (const auto& e : Area(host).List()) {
        const std::string lib = Normal(e.location);
        if (folder == lib || folder.compare(0, lib.size() + 1, lib + "/") == 0)
            return true;
    }
    return false;
}

// Sets only the summary fields, so others in the entry, such as its index, survive. Sections are
// listed by type name without their text.
void UpdateEntry(Host& host, const std::string& file, const StoredPart& part) {
    nlohmann::json& entry = Area(host).PartFor(file);
    entry["name"] = part.name;
    entry["type"] = part.type;
    entry["finished"] = part.finished;
    auto sections = nlohmann::json::array();
    for (const auto& s : part.sections)
        sections.push_back(SectionName(s.type));
    entry["sections"] = sections;
    entry["parameters"] = part.params.list.size();
}

void SavePart(Host& host) {
    Session& s = S();
    std::FILE* out = std::fopen(s.file.c_str(), "wb");
    bool written = out != nullptr && WritePartFile(out, s.part, s.spool.Flushed());
    if (out != nullptr)
        written = std::fclose(out) == 0 && written;
    if (written)
        s.savedParams[Normal(s.file)] = s.part.params;
    else
        host.Log("library", "cannot write " + s.file);
    UpdateEntry(host, s.file, s.part);
}

// Errors go to ec instead of being thrown, so a missing library folder just adds no files. Within
// a library the order is the file system's own, and a library nested in another listed one yields
// its files twice.
std::vector<std::string> PartFiles(Host& host) {
    std::vector<std::string> files;
    for (const auto& e : Area(host).List()) {
        std::error_code ec;
        fs::recursive_directory_iterator it(e.location, fs::directory_options::skip_permission_denied, ec),
            end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (it->is_regular_file(fe) && it->path().extension() == ".libpart")
                files.push_back(Normal(it->path().string()));
        }
    }
    return files;
}

std::optional<PartOfIndexInfo> PartOfIndex(Host& host, int index) {
    LibraryArea area(host.TheProject().Area("libraries"));
    const nlohmann::json* entry = area.PartByIndex(index);
    if (entry == nullptr)
        return std::nullopt;
    return PartOfIndexInfo{entry->value("name", std::string()), entry->value("file", std::string()),
                           entry->value("type", 0) == API::LibPartTypePicture};
}

bool LoadPart(const std::string& file, StoredPart* part, std::string* error, bool (*keep)(UInt32 type)) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (in == nullptr) {
        *error = "cannot read";
        return false;
    }
    return ReadPartFile(in.get(), part, error, keep);
}

} // namespace HostSim::Library
