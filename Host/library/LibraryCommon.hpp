// What the slots of the library module share: the state of the part being made, the project's
// library area, switches, names of part files and reading and writing them.
#pragma once

#include "LibraryModule.hpp"
#include "LibraryStore.hpp"
#include "core/Host.hpp"

#include "API/LibraryRecords.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace HostSim::Library {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The bytes of the sections written line by line: a temporary file with a block of memory in
// front of it, so that a line is one copy and only a full block is a write to the file. Once a
// write has failed, every later one fails too.
class SpoolFile {
public:
    // Makes the file when there is none yet; false when it cannot be made.
    bool Ready();
    // The bytes appended so far.
    std::uint64_t Size() const { return written_ + used_; }
    // Appends n > 0 bytes; false when the file cannot take them.
    bool Append(const char* text, std::size_t n) {
        if (n <= block_.size() - used_) {
            std::memcpy(block_.data() + used_, text, n);
            used_ += n;
            return true;
        }
        return AppendPastBlock(text, n);
    }
    // The file with every byte appended so far in it; nullptr when there is none or a write
    // failed.
    std::FILE* Flushed();

private:
    bool AppendPastBlock(const char* text, std::size_t n);
    bool WriteBlock();

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::vector<char> block_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

// What lasts between the calls of one part: the switch and the part being made.
struct Session {
    bool overwrite = false;
    bool making = false;
    StoredPart part;
    std::string file;
    int open = -1; // the open section's position in part.sections
    // The parameters of every part file saved in this session, so that handing them out does not
    // read the whole file (with all its scripts) back; a file written by no one else meanwhile.
    std::map<std::string, StoredParams> savedParams;
    // The bytes of the sections written line by line, appended as they arrive; the part file is
    // written from it at finishing, so no section is ever held whole in memory.
    SpoolFile spool;
};

Session& S();
LibraryArea Area(Host& host);
std::optional<Int64> SettingNumber(Host& host, const std::string& key);
// A failure chosen with --fail-call for the slot or with the given setting.
std::optional<GSErrCode> Injected(Host& host, const char* slot, const char* setting = nullptr);
std::string Normal(const std::string& path);
std::string RecordName(const API::LibPartRecord& part);
std::string RecordParent(const API::LibPartRecord& part);
// A file name for a part name: separators become "_"; a long name is cut and keeps a hash of
// the whole name, so that the file name stays within the file system's 255 bytes.
std::string PartFileName(const std::string& name);
bool WriteText(const std::string& path, const std::string& text);
bool ReadText(const std::string& path, std::string* text);
bool InsideLibrary(Host& host, const std::string& folder);
void UpdateEntry(Host& host, const std::string& file, const StoredPart& part);
// Writes the part being made to its file and its entry to the project.
void SavePart(Host& host);
// The part files under every listed library, in list order.
std::vector<std::string> PartFiles(Host& host);

// The slots, with the signatures of the function table.
GSErrCode LibraryListGet(API::HostToken token, GS::Array<API::LibraryInfo>* list, Int32* reportedIndex);
GSErrCode LibraryListSet(API::HostToken token, const GS::Array<API::LibraryInfo>* list);
GSErrCode LibraryAdd(API::HostToken token, const IO::Location* folder);
GSErrCode CopyFiles(API::HostToken token, const IO::Location* target, const GS::Array<IO::Location>* files,
                    bool overwrite);
GSErrCode LibPartCreate(API::HostToken token, API::LibPartRecord* part);
GSErrCode SectionOpen(const API::SectionHeader* section);
GSErrCode SectionWrite(Int32 length, const char* text);
GSErrCode SectionClose(API::HostToken token);
GSErrCode ParamContentBuild(API::HostToken token, const API::LibPartRecord* part, GSHandle params, double a,
                            double b, Int32 hiddenA, Int32 hiddenB, GSHandle* content);
GSErrCode ParamSetDetails(API::HostToken token, GSHandle content, const API::ParamDetails* details);
GSErrCode SectionAdd(API::HostToken token, const API::SectionHeader* section, GSHandle content);
GSErrCode LibPartSave(API::HostToken token, API::LibPartRecord* part);
GSErrCode LibPartSearch(API::HostToken token, API::LibPartRecord* part);
GSErrCode LibPartGetParams(API::HostToken token, Int32 libIndex, double* a, double* b, Int32* count,
                           GSHandle* params);
GSErrCode LibPartRegister(API::HostToken token, API::LibPartRecord* part);

} // namespace HostSim::Library
