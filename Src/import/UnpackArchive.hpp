// Unpacking a map package (a ZIP archive) into a new project folder of the import folder.
#pragma once

#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"
#include "shell/ShellCommands.hpp"

#include <cstddef>
#include <functional>
#include <string>

// The folder inside the import folder that an archive is unpacked into before it is checked and
// renamed into place. It is no project: the scan passes over it.
inline constexpr char kUnpackStagingName[] = ".tibrova-unpacking";

// Where an unpack stopped.
enum class UnpackStop {
    none,    // the project is in place
    refused, // the add-on refused the archive before anything was unpacked
    tool,    // the archive tool failed (or could not be started)
    other,   // staging, checking or placing the unpacked tree failed
};

struct UnpackOutcome {
    // 0 on success; the archive tool's exit status, or -1 when no tool status applies.
    int status = 0;
    // Why it failed: for a failed tool, with the first lines of its standard error.
    GS::UniString reason;
    UnpackStop stop = UnpackStop::none;
};

// The first lines of a tool's standard error as one line for a report: at most
// kToolMessageLines lines that are not blank, joined by " / ", at most kToolMessageBytes bytes
// (cut at a character, then "..."); control bytes and bytes that are no UTF-8 are \xNN escapes.
constexpr int kToolMessageLines = 3;
constexpr std::size_t kToolMessageBytes = 300;
std::string ToolMessage(const std::string& errorHead);

// Unpacks `archive` into `importFolder`/`projectName`, which must not exist yet. The archive is
// refused whole when an entry of its central directory is absolute, has a drive or stream
// prefix, a ".." component, or is a link, or when the sizes it declares pass the bounds of an
// unpacked archive; otherwise the archive tool unpacks it into the staging
// folder, which is checked for links and its size and renamed into place. On failure nothing of the archive
// is left in the import folder and nothing is ever written outside it.
UnpackOutcome UnpackArchive(const IO::Location& archive, const IO::Location& importFolder,
                            const GS::UniString& projectName);

// Runs an archive tool that unpacks `archive` into `staging`, the empty staging folder of
// `importFolder`, and answers the tool's exit status (nonzero when it cannot be started) and the
// start of its standard error.
using UnpackToolRunner = std::function<ToolRun(const IO::Location& archive, const IO::Location& importFolder,
                                               const IO::Location& staging)>;

// UnpackArchive with `runTool` in place of this platform's archive tool; everything around the
// tool (the checks, the staging folder, the clean-up) is the same.
UnpackOutcome UnpackArchiveWith(const IO::Location& archive, const IO::Location& importFolder,
                                const GS::UniString& projectName, const UnpackToolRunner& runTool);

// Checks the names and the declared sizes of the archive's central directory (the bounds of
// ZipDirectory.hpp); empty when every entry may be unpacked, else why not, naming the entry.
GS::UniString CheckArchiveEntries(const IO::Location& archive);

// The deepest folder nesting of an unpacked tree that is walked.
constexpr int kMaxUnpackedDepth = 64;

// What a walk of the unpacked tree below a folder found, stopping at the first of them: a link,
// a file at which the tree passes the bounds of what an archive may unpack to (kZipMaxEntryBytes
// for one file, kZipMaxTotalBytes in all; its path relative to the folder, "/" between names),
// or that the tree cannot be walked whole (also when it nests deeper than kMaxUnpackedDepth).
struct UnpackedTree {
    GS::UniString link;
    GS::UniString beyondBounds;
    UInt64 bytes = 0; // the size of the files walked
    bool failed = false;
};
UnpackedTree CheckUnpackedTree(const IO::Location& root);

// The first link in the tree below `root` (as CheckUnpackedTree finds it), empty when there is
// none; `failed` is set when the tree could not be walked whole.
GS::UniString FindLinkBelow(const IO::Location& root, bool* failed);

// The program and arguments of the archive tool of this platform that unpack `archive` into the
// folder `staging` (which exists and is empty). On Windows the paths are no arguments: the tool
// runs a constant script that reads them from the environment (WindowsUnpackEnvironment).
GS::UniString UnpackProgram();
GS::Array<GS::UniString> UnpackArguments(const IO::Location& archive, const IO::Location& staging);

// The constant PowerShell script of the Windows form and its -EncodedCommand form (base64 of its
// UTF-16LE code units). It reads the archive's path from TIBROVA_UNPACK_ARCHIVE and the import
// folder from TIBROVA_UNPACK_FOLDER, and unpacks into the staging folder inside the latter.
std::u16string WindowsUnpackScript();
std::string EncodeWindowsCommand(const std::u16string& script);
