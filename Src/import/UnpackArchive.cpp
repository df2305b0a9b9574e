/*
 * Unpacks a ZIP archive into a new project folder, with a check on each side of the external tool
 * that does the unpacking. The archive's own records are tested first; the tool then writes into a
 * staging folder, and the tree found there is tested before a move gives it the project's name.
 * The staging folder has one fixed name, so it is cleared before a run and again after a failed
 * one. The tool is passed in as a callable, which keeps the order of steps apart from the
 * platform's way of starting it. A failure comes back as a status, a reason and the kind of stop.
 */
#include "import/UnpackArchive.hpp"

#include "IO/File.hpp"
#include "IO/Folder.hpp"
#include "import/ZipDirectory.hpp"
#include "shell/Language.hpp"
#include "shell/ShellCommands.hpp"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// windows.h names its own DeleteFile, which would rename the file library's.
#undef DeleteFile
#endif

namespace {

// The archive through the host's file library.
class ZipFileSource : public ZipByteSource {
public:
    // The length is taken once, here, and bounds every later Read. The open flag is set only when
    // all three calls succeeded, so the destructor closes only a file that was opened.
    explicit ZipFileSource(const IO::Location& location) : file_(location) {
        if (file_.GetStatus() == NoError && file_.GetDataLength(&size_) == NoError &&
            file_.Open(IO::File::ReadMode) == NoError)
            open_ = true;
    }
    ~ZipFileSource() override {
        if (open_)
            file_.Close();
    }
    bool IsOpen() const { return open_; }
    UInt64 Size() const override { return size_; }
    // Gives all `count` bytes or false; after false, `out` may be partly filled. The bound is
    // tested by subtraction because offset + count could wrap around: with 100 bytes, offset 90
    // and count 20, the 10 bytes left are fewer than 20 and the read is refused.
    bool Read(UInt64 offset, unsigned char* out, std::size_t count) override {
        if (!open_ || offset > size_ || size_ - offset < count || file_.SetDataPosition(offset) != NoError)
            return false;
        std::size_t done = 0;
        // Each request is at most 1 MiB (1 << 20 bytes), and a short read just moves `done` on by
        // what came. A read of zero bytes must count as a failure, or the loop would never end.
        while (done < count) {
            constexpr std::size_t kBlock = 1u << 20;
            const USize want = static_cast<USize>(std::min(kBlock, count - done));
            USize got = 0;
            if (file_.ReadBin(reinterpret_cast<char*>(out + done), want, &got) != NoError || got == 0)
                return false;
            done += got;
        }
        return true;
    }

private:
    IO::File file_;
    UInt64 size_ = 0;
    bool open_ = false;
};

// What one walk carries through the host's untyped user pointer. `found` gathers the result for
// the whole tree, while `prefix` and `depth` describe the folder being listed: the prefix is empty
// at the root and otherwise ends in "/".
struct TreeCheck {
    UnpackedTree found;
    GS::UniString prefix;
    int depth = 0;
};

// Declared ahead because WalkTree and CheckEntry call each other, once for each level of folders.
bool CheckEntry(const IO::Folder& folder, const IO::Name& entry, bool isFolder, void* userData);

// Walks the tree below `root` with the host's enumeration; false when it could not be walked.
bool WalkTree(const IO::Location& root, TreeCheck* check) {
    IO::Folder folder(root);
    if (folder.GetStatus() != NoError || folder.Enumerate(&CheckEntry, check) != NoError)
        check->found.failed = true;
    // A false answer travels up through CheckEntry, so the outer folders stop as well.
    return !check->found.failed && check->found.link.IsEmpty() && check->found.beyondBounds.IsEmpty();
}

// Adds the size of one file to the tree's; false when the file or the tree passes the bounds.
bool CountFile(const IO::Location& location, const GS::UniString& name, UnpackedTree* found) {
    const IO::File file(location);
    UInt64 size = 0;
    if (file.GetStatus() != NoError || file.GetDataLength(&size) != NoError) {
        found->failed = true;
        return false;
    }
    // The cap keeps one huge size from wrapping the sum, and a byte past the total limit is still
    // enough to fail the test below.
    found->bytes += std::min(size, kZipMaxTotalBytes + 1);
    if (size > kZipMaxEntryBytes || found->bytes > kZipMaxTotalBytes) {
        found->beyondBounds = name;
        return false;
    }
    return true;
}

// Called by the host for each entry: no exception may get back to it.
bool CheckEntry(const IO::Folder& folder, const IO::Name& entry, bool isFolder, void* userData) {
    auto* check = static_cast<TreeCheck*>(userData);
    try {
        IO::Location location = folder.Where();
        if (location.AppendToLocal(entry) != NoError) {
            check->found.failed = true;
            return false;
        }
        const GS::UniString name = check->prefix + entry.ToString();
        // Links are tested before folders, so a link to a folder is reported and not walked into.
        if (IO::fileSystem.IsLink(location)) {
            check->found.link = name;
            return false;
        }
        if (!isFolder)
            return CountFile(location, name, &check->found);
        // The depth is 0 for entries of the root and bounds the recursion. With a limit of 3,
        // a/b/c would be entered, but a folder inside c is met at depth 3 and fails the check.
        if (check->depth >= kMaxUnpackedDepth) {
            check->found.failed = true;
            return false;
        }
        // The prefix is put back after the sub-folder, since the next entries of this folder need
        // it: inside "3D-modell/" the entry "3ds" makes it "3D-modell/3ds/" only for its own
        // contents.
        const GS::UniString outer = check->prefix;
        check->prefix = name + GS::UniString("/");
        ++check->depth;
        const bool clean = WalkTree(location, check);
        --check->depth;
        check->prefix = outer;
        return clean;
    } catch (...) {
        check->found.failed = true;
        return false;
    }
}

GS::UniString Text(const char* utf8) {
    return GS::UniString(utf8, GS::CC_UTF8);
}

// Removes whatever stands at the staging name (the add-on's own): a link of any kind, also one
// whose target is missing, is removed itself and never followed; false when something is left.
bool ClearStaging(IO::Folder& importFolder, const IO::Name& stagingName, const IO::Location& staging) {
    if (IO::fileSystem.IsLink(staging))
        IO::fileSystem.DeleteFile(staging);
    else if (IO::fileSystem.IsFolder(staging) || IO::fileSystem.IsFile(staging))
        importFolder.Delete(stagingName);
    // The answers of the delete calls are not used: what stands at the name afterwards decides,
    // and this also covers a name that was free from the start.
    return !IO::fileSystem.IsLink(staging) && !IO::fileSystem.IsFolder(staging) &&
           !IO::fileSystem.IsFile(staging);
}

#if defined(_WIN32)

// The paths travel in environment variables, not in the script's text, so a quote or a "$" in a
// folder name is never parsed as PowerShell. The staging location is not needed because the script
// names that folder itself, relative to the import folder.
ToolRun RunUnpackTool(const IO::Location& archive, const IO::Location& importFolder, const IO::Location&) {
    const GS::UniString program = UnpackProgram();
    if (program.IsEmpty())
        return {127, {}}; // a tool that cannot be started, as RunToolCommand answers it
    GS::Array<GS::UniString> environment;
    environment.Push(Text("TIBROVA_UNPACK_ARCHIVE=") + archive.ToDisplayText());
    environment.Push(Text("TIBROVA_UNPACK_FOLDER=") + importFolder.ToDisplayText());
    return RunToolCommand(program, UnpackArguments(archive, IO::Location()), environment);
}

#else

ToolRun RunUnpackTool(const IO::Location& archive, const IO::Location&, const IO::Location& staging) {
    return RunToolCommand(UnpackProgram(), UnpackArguments(archive, staging));
}

#endif

} // namespace

// "Stop" turns errors that PowerShell would otherwise only print into ones that reach the catch
// block; without it a partly failed unpack could still end with exit 0. LiteralPath keeps "[" and
// "]" in a path from acting as wildcards. The folder name written here must stay the same as
// kUnpackStagingName, because the tree check and the move look there.
std::u16string WindowsUnpackScript() {
    return u"$ErrorActionPreference = 'Stop'\n"
           u"try {\n"
           u"    Set-Location -LiteralPath $env:TIBROVA_UNPACK_FOLDER\n"
           u"    Expand-Archive -LiteralPath $env:TIBROVA_UNPACK_ARCHIVE -DestinationPath "
           u"'.tibrova-unpacking'\n"
           u"    exit 0\n"
           u"} catch {\n"
           u"    [Console]::Error.WriteLine($_.Exception.Message)\n"
           u"    exit 1\n"
           u"}\n";
}

// Base64 over the script's UTF-16 units, low byte first, which is the form -EncodedCommand takes.
// For example, "A" becomes the bytes 41 00, the 24-bit value 0x410000 and the text "QQA=".
std::string EncodeWindowsCommand(const std::u16string& script) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> bytes;
    for (char16_t c : script) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    std::string out;
    // Three bytes give four digits of six bits each; a last group of one or two bytes is filled
    // with zero bits and marked with "=" for each byte that is absent.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        const UInt32 v = (static_cast<UInt32>(bytes[i]) << 16) |
                         (n > 1 ? static_cast<UInt32>(bytes[i + 1]) << 8 : 0u) |
                         (n > 2 ? static_cast<UInt32>(bytes[i + 2]) : 0u);
        out.push_back(kDigits[(v >> 18) & 63]);
        out.push_back(kDigits[(v >> 12) & 63]);
        out.push_back(n > 1 ? kDigits[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kDigits[v & 63] : '=');
    }
    return out;
}

GS::UniString UnpackProgram() {
#if defined(_WIN32)
    // The full path from the system directory avoids a search for the program by name. A length of
    // 0 is a failure and one of MAX_PATH or more means the buffer was too small; both give an
    // empty name, which RunUnpackTool answers with status 127.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return GS::UniString(reinterpret_cast<const char16_t*>(system), length) +
           GS::UniString(u"\\WindowsPowerShell\\v1.0\\powershell.exe");
#else
    // bsdtar writes entry names in the character set of its locale and skips, with a failure,
    // those it cannot convert; it runs in the UTF-8 locale, whatever the host's is.
    return Text(IsMacPlatform() ? "/usr/bin/ditto" : "/usr/bin/env");
#endif
}

GS::Array<GS::UniString> UnpackArguments(const IO::Location& archive, const IO::Location& staging) {
    GS::Array<GS::UniString> arguments;
#if defined(_WIN32)
    (void)archive;
    (void)staging;
    // -EncodedCommand has to come last, since the script pushed next is its value.
    for (const char* a : {"-NoProfile", "-NonInteractive", "-NoLogo", "-EncodedCommand"})
        arguments.Push(Text(a));
    arguments.Push(Text(EncodeWindowsCommand(WindowsUnpackScript()).c_str()));
#else
    if (IsMacPlatform()) {
        arguments.Push(Text("-x"));
        arguments.Push(Text("-k"));
        arguments.Push(archive.ToDisplayText());
        arguments.Push(staging.ToDisplayText());
    } else {
        // The program here is env: it sets the leading LC_ALL for the command that follows, so
        // that entry must stay in front of bsdtar's path. "-f" ends the list because the archive
        // pushed next is its value.
        for (const char* a :
             {"LC_ALL=C.UTF-8", "/usr/bin/bsdtar", "-x", "--no-same-owner", "--no-same-permissions", "-f"})
            arguments.Push(Text(a));
        arguments.Push(archive.ToDisplayText());
        arguments.Push(Text("-C"));
        arguments.Push(staging.ToDisplayText());
    }
#endif
    return arguments;
}

namespace {

// The length of the UTF-8 character at the start of `text`, 0 when it is none (or a control
// character, which a report line cannot hold either).
std::size_t Utf8Length(std::string_view text) {
    // `text` must not be empty; ToolMessage calls this only while bytes of the line are left.
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x20 || c == 0x7F)
        return 0;
    if (c < 0x80)
        return 1;
    const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    const unsigned second = static_cast<unsigned char>(text[1]);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) || (c == 0xF0 && second < 0x90) ||
        (c == 0xF4 && second >= 0x90))
        return 0; // overlong forms, surrogates and code points beyond U+10FFFF
    return n;
}

} // namespace

// Makes one report line of the first kToolMessageLines lines that are not blank: each is trimmed,
// and they are joined with " / ". The input "  a", an empty line and "b" gives "a / b". Blank
// lines do not count towards the limit.
std::string ToolMessage(const std::string& errorHead) {
    std::string out;
    int lines = 0;
    std::size_t start = 0;
    while (start < errorHead.size() && lines < kToolMessageLines) {
        // A last line without a line feed makes find answer npos, which min turns into the end of
        // the text; `start` then lies one past the end and the loop stops.
        const std::size_t stop = std::min(errorHead.find('\n', start), errorHead.size());
        std::string_view line = std::string_view(errorHead).substr(start, stop - start);
        start = stop + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty())
            continue;
        if (lines++ > 0)
            out += " / ";
        for (std::size_t i = 0; i < line.size();) {
            std::string piece;
            if (const std::size_t n = Utf8Length(line.substr(i)); n > 0) {
                piece.assign(line.substr(i, n));
                i += n;
            } else {
                static constexpr char kHex[] = "0123456789ABCDEF";
                // A byte that Utf8Length answers with 0 is written as its hexadecimal value, so
                // 0x1B becomes the four characters \x1B, and reading goes on at the next byte.
                const auto c = static_cast<unsigned char>(line[i++]);
                piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            }
            // The text is cut between pieces, so neither a character nor an escape is split; the
            // dots come on top of the bound.
            if (out.size() + piece.size() > kToolMessageBytes)
                return out + "...";
            out += piece;
        }
    }
    return out;
}

UnpackedTree CheckUnpackedTree(const IO::Location& root) {
    // The answer of the walk is not needed here, as the fields of `found` tell why it stopped.
    TreeCheck check;
    WalkTree(root, &check);
    return check.found;
}

GS::UniString FindLinkBelow(const IO::Location& root, bool* failed) {
    const UnpackedTree tree = CheckUnpackedTree(root);
    *failed = tree.failed;
    return tree.link;
}

// An empty text means that nothing was refused. The tests that need only the directory's entries
// come first, and the one that also takes the archive's bytes comes last; the first refusal ends
// the check, and one refused entry is enough to refuse the archive.
GS::UniString CheckArchiveEntries(const IO::Location& archive) {
    ZipFileSource source(archive);
    if (!source.IsOpen())
        return Text("the archive cannot be opened");
    std::vector<ZipEntryInfo> entries;
    std::string failure;
    if (!ReadZipDirectory(source, &entries, &failure))
        return Text(failure.c_str());
    const auto refusedWhole = [](const std::string& refusal, const std::string& name) {
        return Text(("refused whole: it holds " + refusal + ", \"" + PrintableZipName(name) + "\"").c_str());
    };
    for (const auto& entry : entries) {
        const std::string refusal = ZipEntryRefusal(entry);
        if (!refusal.empty())
            return refusedWhole(refusal, entry.name);
    }
    // These indexes are read only after a refusal, when they name the two entries that clash.
    std::size_t first = 0;
    std::size_t second = 0;
    if (const std::string refusal = ZipTwinRefusal(entries, &first, &second); !refusal.empty())
        return Text(("refused whole: it holds " + refusal + ", \"" + PrintableZipName(entries[first].name) +
                     "\" and \"" + PrintableZipName(entries[second].name) + "\"")
                        .c_str());
    std::size_t at = 0;
    if (const std::string refusal = ZipSizeRefusal(entries, &at); !refusal.empty())
        return refusedWhole(refusal, entries[at].name);
    for (const auto& entry : entries) {
        const std::string refusal = ZipLocalHeaderRefusal(source, entry);
        if (!refusal.empty())
            return refusedWhole(refusal, entry.name);
    }
    return {};
}

UnpackOutcome UnpackArchive(const IO::Location& archive, const IO::Location& importFolder,
                            const GS::UniString& projectName) {
    return UnpackArchiveWith(archive, importFolder, projectName, &RunUnpackTool);
}

UnpackOutcome UnpackArchiveWith(const IO::Location& archive, const IO::Location& importFolder,
                                const GS::UniString& projectName, const UnpackToolRunner& runTool) {
    // Nothing has been made on disk yet, so a refusal needs no clearing up. The status -1 stands
    // for a stop without an exit status of the tool.
    if (GS::UniString refusal = CheckArchiveEntries(archive); !refusal.IsEmpty())
        return {-1, refusal, UnpackStop::refused};
    const IO::Name stagingName(Text(kUnpackStagingName));
    IO::Location staging = importFolder;
    // ImportZip refuses a project name that is already taken before it calls; here the place is
    // not looked at again.
    IO::Location destination = importFolder;
    if (staging.AppendToLocal(stagingName) != NoError ||
        destination.AppendToLocal(IO::Name(projectName)) != NoError)
        return {-1, Text("the project folder cannot be named"), UnpackStop::other};
    IO::Folder folder(importFolder);
    if (folder.GetStatus() != NoError)
        return {-1, Text("the import folder cannot be opened"), UnpackStop::other};
    // What an interrupted unpack left behind goes first.
    if (!ClearStaging(folder, stagingName, staging))
        return {-1, Text("the staging folder cannot be made: what stands at its name cannot be removed"),
                UnpackStop::other};
    // After the folder is made, its name is looked at once more, because the tool must write into
    // a real folder and not through a link.
    if (folder.CreateFolder(stagingName) != NoError || !IO::fileSystem.IsFolder(staging) ||
        IO::fileSystem.IsLink(staging))
        return {-1, Text("the staging folder cannot be made"), UnpackStop::other};

    UnpackOutcome outcome;
    UnpackedTree tree;
    const ToolRun run = runTool(archive, importFolder, staging);
    if (run.status != 0) {
        const std::string message = ToolMessage(run.errorHead);
        outcome = {run.status,
                   Text(message.empty() ? "the archive tool failed"
                                        : ("the archive tool failed: " + message).c_str()),
                   UnpackStop::tool};
    } else if (tree = CheckUnpackedTree(staging); tree.failed) {
        // A walk that broke off may have missed a link or a large file, so it counts against the
        // archive.
        outcome = {-1, Text("the unpacked archive cannot be checked"), UnpackStop::other};
    } else if (!tree.link.IsEmpty()) {
        outcome = {-1, Text("refused whole: it holds a link, \"") + tree.link + Text("\""),
                   UnpackStop::other};
    } else if (!tree.beyondBounds.IsEmpty()) {
        // The central directory declared less than the archive holds.
        outcome = {-1,
                   Text("refused whole: it unpacks to more than its directory declares and a map package "
                        "may hold, at \"") +
                       tree.beyondBounds + Text("\""),
                   UnpackStop::other};
    } else if (IO::fileSystem.Move(staging, destination) != NoError) {
        outcome = {-1, Text("the unpacked archive cannot be moved into place"), UnpackStop::other};
    } else {
        // The move has turned the staging folder into the project folder, so there is nothing left
        // to clear.
        return {};
    }
    // Reached by every failure after the staging folder was made. The result is not used, so the
    // outcome keeps its first reason; anything left here is met by the clearing at the start of
    // the next run.
    ClearStaging(folder, stagingName, staging);
    return outcome;
}
