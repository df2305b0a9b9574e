#include "shell/MiniIni.hpp"

#include "Hostsim.hpp"
#include "IO/Codes.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/ShellModule.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
using Entries = std::vector<std::pair<std::string, std::string>>;

// More slots than a parse case fills, so there are untouched ones left to look at.
constexpr UInt32 kSlots = 8;

// The table starts with recognisable old entries and the error with "untouched", so a test can
// tell what the reader wrote, cleared or left alone.
struct Ini {
    std::unique_ptr<MiniIniEntry[]> table{new MiniIniEntry[kSlots]};
    std::vector<unsigned char> buffer;
    char error[kMiniIniErrorSize] = "untouched";

    // A capacity of 0 still allocates one byte, so that the buffer is never empty.
    explicit Ini(UInt32 capacity = 4096) : buffer(capacity == 0 ? 1 : capacity) {
        for (UInt32 i = 0; i < kSlots; ++i) {
            std::snprintf(table[i].key, kMiniIniKeySize, "old%u", i);
            std::snprintf(table[i].value, kMiniIniValueSize, "v%u", i);
        }
    }
    // Capacity 0 stands for the whole buffer here. A smaller number only tells the reader that it
    // has less room, while the memory stays as large as before.
    bool Read(const std::string& path, UInt32 maxEntries = kSlots, UInt32 capacity = 0,
              bool absolute = true) {
        return MiniIniConfigRead(GS::UniString::FromUtf8(path), absolute, table.get(), maxEntries,
                                 buffer.data(), capacity == 0 ? static_cast<UInt32>(buffer.size()) : capacity,
                                 error);
    }
    // An empty key marks the end of the table. The slot limit is needed as well: with maxEntries 2
    // and two entries stored there is no end mark, and slot 2 still holds "old2".
    Entries Stored(UInt32 slots = kSlots) const {
        Entries out;
        for (UInt32 i = 0; i < slots && table[i].key[0] != '\0'; ++i)
            out.emplace_back(table[i].key, table[i].value);
        return out;
    }
};

// Builds the expected text for a failed step, with the code as a signed number. For
// "IO::File::Open" and 0x81010100 it gives "IO::File::Open *-2130640640:FileNotFound:File is not
// found, connection failed.*".
std::string CodeText(const char* step, UInt32 code) {
    const auto c = static_cast<Int32>(code);
    return std::string(step) + " *" + std::to_string(c) + ":" + ErrorName(c) + ":" + ErrorDescription(c) +
           "*";
}

struct ParseCase {
    const char* name;
    std::string bytes;
    UInt32 maxEntries;
    Entries expected;
};

// A key runs from "[" to the first "=", and its value from there to the first "]"; other
// characters in between count as content. So "[k=v[x]" stores k with "v[x", and "[a]\r\n[b=c]" has
// the single key "a]\r\n[b", because the first "]" comes before an "=". An entry that lacks its
// end is dropped.
TEST(MiniIniRead, ParsesEntriesByTheBracketRules) {
    // The longest texts that fit, and each one character longer. An entry that is too long is
    // skipped whole, not cut, and reading goes on behind it.
    const std::string key255(255, 'k'), key256(256, 'k');
    const std::string value1791(1791, 'v'), value1792(1792, 'v');
    const ParseCase cases[] = {
        {"one entry", "[a=b]", kSlots, {{"a", "b"}}},
        {"empty key and empty value skipped", "[=x][k=][a=1]", kSlots, {{"a", "1"}}},
        {"text between entries ignored",
         "junk\r\n[a=1]\r\nmore text [b=2] tail",
         kSlots,
         {{"a", "1"}, {"b", "2"}}},
        {"last entry without bracket", "[a=1][b=2", kSlots, {{"a", "1"}}},
        {"duplicates kept in order", "[a=1][a=2]", kSlots, {{"a", "1"}, {"a", "2"}}},
        {"max entries", "[a=1][b=2][c=3]", 2, {{"a", "1"}, {"b", "2"}}},
        {"key runs over line ends", "[a]\r\n[b=c]", kSlots, {{"a]\r\n[b", "c"}}},
        {"bracket inside value", "[k=v[x]", kSlots, {{"k", "v[x"}}},
        {"equals inside value", "[a=b=c]", kSlots, {{"a", "b=c"}}},
        {"open bracket at the end", "[a=1][", kSlots, {{"a", "1"}}},
        {"key at the end", "[a=1][b", kSlots, {{"a", "1"}}},
        {"value at the end", "[a=1][b=", kSlots, {{"a", "1"}}},
        {"longest key and value", "[" + key255 + "=" + value1791 + "]", kSlots, {{key255, value1791}}},
        {"key too long", "[" + key256 + "=x][a=1]", kSlots, {{"a", "1"}}},
        {"value too long", "[a=" + value1792 + "][b=2]", kSlots, {{"b", "2"}}},
        {"no entries", "nothing here", kSlots, {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "ini.txt";
        WriteFile(path, c.bytes);
        // A new object for each case brings back the old names, which the checks on untouched
        // slots rely on.
        Ini ini;
        ASSERT_TRUE(ini.Read(path, c.maxEntries)) << ini.error;
        EXPECT_STREQ(ini.error, "");
        EXPECT_EQ(ini.Stored(c.maxEntries), c.expected);
        // Slots after the last entry are cleared, up to max entries; the rest stay.
        for (UInt32 i = static_cast<UInt32>(c.expected.size()); i < c.maxEntries; ++i)
            EXPECT_EQ(ini.table[i].key[0], '\0');
        for (UInt32 i = c.maxEntries; i < kSlots; ++i)
            EXPECT_EQ(std::string(ini.table[i].key), "old" + std::to_string(i));
    }
}

// The length must lie between 1 and the capacity, both included. It is tested before the table is
// cleared, so a refused file leaves the old entries in place.
TEST(MiniIniRead, FileLengthBounds) {
    TempDir dir;
    const std::string path = dir / "ini.txt";
    WriteFile(path, "[a=1234]");
    {
        Ini ini;
        EXPECT_TRUE(ini.Read(path, kSlots, 8)) << "a file of exactly the capacity is read";
        EXPECT_EQ(ini.Stored(), (Entries{{"a", "1234"}}));
    }
    {
        Ini ini;
        EXPECT_FALSE(ini.Read(path, kSlots, 7));
        EXPECT_STREQ(ini.error, "MiniIniConfigRead# IO::File::GetDataLength - Illegal file length (8 bytes)");
        EXPECT_STREQ(ini.table[0].key, "old0") << "the table stays as it was";
    }
    WriteFile(path, "");
    {
        Ini ini;
        EXPECT_FALSE(ini.Read(path));
        EXPECT_STREQ(ini.error, "MiniIniConfigRead# IO::File::GetDataLength - Illegal file length (0 bytes)");
    }
}

TEST(MiniIniRead, FailuresNameTheStepAndTheCode) {
    TempDir dir;
    const std::string path = dir / "ini.txt";
    WriteFile(path, "[a=1][b=2]");
    struct FaultCase {
        const char* name;
        PlatformControl::FaultRule rule;
        std::string expected;
    };
    // The "missing file" rule matches no step; that failure comes from the absent path. The "short
    // read" rule carries no error code and delivers 3 of the 10 bytes, so the reader can notice it
    // only by comparing the count with the file length.
    const FaultCase cases[] = {
        {"missing file",
         {"none", "", 0, 0, -1, 0},
         "MiniIniConfigRead# " + CodeText("IO::File::GetDataLength", 0x81010100u)},
        {"open",
         {"File::Open", "", 0, static_cast<GSErrCode>(0x81010102u), -1, 0},
         "MiniIniConfigRead# " + CodeText("IO::File::Open", 0x81010102u)},
        {"read error",
         {"File::ReadBin", "", 0, static_cast<GSErrCode>(0x81010105u), 4, 0},
         "MiniIniConfigRead# " + CodeText("IO::File::ReadBin", 0x81010105u)},
        {"short read",
         {"File::ReadBin", "", 0, 0, 3, 0},
         "MiniIniConfigRead# IO::File::ReadBin, file length: 10 bytes, input data: 3 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformControl::ClearFaults();
        PlatformControl::AddFault(c.rule);
        Ini ini;
        EXPECT_FALSE(ini.Read(std::string(c.name) == "missing file" ? dir / "absent.txt" : path));
        EXPECT_EQ(std::string(ini.error), c.expected);
        // A failed read leaves the table alone, even when some bytes had already arrived.
        EXPECT_STREQ(ini.table[1].key, "old1");
    }
    PlatformControl::ClearFaults();
}

// With absolute set to false, the path is taken as a name in the folder of the add-on file. A name
// with a folder in it, such as "sub/url.txt", is refused as illegal, and a host that cannot tell
// its own location makes the read fail before a file is looked for.
TEST(MiniIniRead, RelativePathsAreBesideTheAddOn) {
    TempDir dir;
    WriteFile(dir / "url.txt", "[open_main=https://example.com/]");
    TestSupport::InProcessHost host({HostSim::ShellModule()});
    host.Host().SetAddOnPath(dir / "TIBROVA_27_x64_int.apx");
    {
        Ini ini;
        ASSERT_TRUE(ini.Read("url.txt", kSlots, 0, false)) << ini.error;
        EXPECT_EQ(ini.Stored(), (Entries{{"open_main", "https://example.com/"}}));
    }
    {
        Ini ini;
        EXPECT_FALSE(ini.Read("sub/url.txt", kSlots, 0, false));
        EXPECT_EQ(std::string(ini.error),
                  "MiniIniConfigRead# " +
                      CodeText("IO::FileSystem::ApplicationFolder + path3", IO::IllegalName));
    }
    host.FailCall("OwnLocation=0x81060385");
    {
        Ini ini;
        EXPECT_FALSE(ini.Read("url.txt", kSlots, 0, false));
        EXPECT_EQ(std::string(ini.error),
                  "MiniIniConfigRead# " + CodeText("query IO::FileSystem::ApplicationFilePath", 0x81060385u));
    }
}

// The table has exactly as many slots as there are entries. The buffer is fixed at 65536 bytes and
// the capacity is passed separately, so a test can claim less room but must not claim more.
struct Writer {
    std::vector<MiniIniEntry> table;
    std::vector<unsigned char> buffer;
    char error[kMiniIniErrorSize] = "untouched";

    explicit Writer(const Entries& entries) : table(entries.size()), buffer(1 << 16) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::snprintf(table[i].key, kMiniIniKeySize, "%s", entries[i].first.c_str());
            std::snprintf(table[i].value, kMiniIniValueSize, "%s", entries[i].second.c_str());
        }
    }
    bool Write(const std::string& path, UInt32 capacity) {
        return MiniIniConfigWrite(GS::UniString::FromUtf8(path), true, table.data(),
                                  static_cast<UInt32>(table.size()), buffer.data(), capacity, error);
    }
};

// An entry with an empty key leaves no trace in the output, and each written entry ends with a
// carriage return and a line feed. The ".part" file is the temporary one beside the target, which
// must be gone after success.
TEST(MiniIniWrite, WritesExactBytes) {
    TempDir dir;
    const std::string path = dir / "out.txt";
    Writer w(Entries{{"a", "1"}, {"", "skipped"}, {"b", "two words"}});
    ASSERT_TRUE(w.Write(path, 4096)) << w.error;
    EXPECT_STREQ(w.error, "");
    EXPECT_EQ(ReadFile(path), "[a=1]\r\n[b=two words]\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST(MiniIniWrite, CutsKeysAndValuesWithoutTheirEnd) {
    TempDir dir;
    const std::string path = dir / "out.txt";
    Writer w(Entries{{"x", "y"}});
    // Both fields are filled to their last byte, so a writer that looked for the end of the text
    // would run on into the next field. It has to stop one short of the field size, at 255 and
    // 1791 characters.
    memset(w.table[0].key, 'k', kMiniIniKeySize);     // no NUL at all
    memset(w.table[0].value, 'v', kMiniIniValueSize); // no NUL at all
    ASSERT_TRUE(w.Write(path, 1 << 16)) << w.error;
    EXPECT_EQ(ReadFile(path), "[" + std::string(255, 'k') + "=" + std::string(1791, 'v') + "]\r\n");
}

// The capacity must exceed the content by at least one byte: for the 7 bytes of "[a=1]\r\n", 7 is
// refused and 8 is enough. A refusal leaves the existing file as it was.
TEST(MiniIniWrite, BufferBounds) {
    TempDir dir;
    const std::string path = dir / "out.txt";
    WriteFile(path, "old");
    const std::string content = "[a=1]\r\n"; // 7 bytes
    {
        Writer w(Entries{{"a", "1"}});
        EXPECT_FALSE(w.Write(path, 0));
        EXPECT_STREQ(w.error, "MiniIniConfigWrite# output buffer has zero length");
    }
    {
        Writer w(Entries{{"a", "1"}});
        EXPECT_FALSE(w.Write(path, static_cast<UInt32>(content.size())));
        EXPECT_STREQ(w.error, "MiniIniConfigWrite# output buffer is not large enough to process data");
        EXPECT_EQ(ReadFile(path), "old");
    }
    {
        Writer w(Entries{{"a", "1"}});
        EXPECT_TRUE(w.Write(path, static_cast<UInt32>(content.size() + 1))) << w.error;
        EXPECT_EQ(ReadFile(path), content);
    }
}

// Writing succeeds when nothing is left to write, yet the resulting file of 0 bytes cannot be read
// back. A caller who saves and reloads has to expect that.
TEST(MiniIniWrite, AllKeysEmptyGivesAnEmptyFileThatTheReaderRefuses) {
    TempDir dir;
    const std::string path = dir / "out.txt";
    Writer w(Entries{{"", "a"}, {"", "b"}});
    ASSERT_TRUE(w.Write(path, 64)) << w.error;
    EXPECT_EQ(ReadFile(path), "");
    Ini ini;
    EXPECT_FALSE(ini.Read(path));
    EXPECT_STREQ(ini.error, "MiniIniConfigRead# IO::File::GetDataLength - Illegal file length (0 bytes)");
}

TEST(MiniIniWrite, FailedWritesLeaveTheOldFile) {
    TempDir dir;
    const std::string path = dir / "out.txt";
    struct FaultCase {
        const char* name;
        PlatformControl::FaultRule rule;
        std::string expected;
    };
    // The two entries take 7 bytes each, hence the 14 bytes in the short write message. A failed
    // replacement is reported under the name of the write step, with its own code.
    const FaultCase cases[] = {
        {"open",
         {"File::Open", "", 0, static_cast<GSErrCode>(0x81010102u), -1, 0},
         "MiniIniConfigWrite# " + CodeText("IO::File::Open", 0x81010102u)},
        {"write error",
         {"File::WriteBin", "", 0, static_cast<GSErrCode>(0x81010102u), 5, 0},
         "MiniIniConfigWrite# " + CodeText("IO::File::WriteBin", 0x81010102u)},
        {"short write",
         {"File::WriteBin", "", 0, 0, 3, 0},
         "MiniIniConfigWrite# IO::File::WriteBin, file length: 3 bytes, output data: 14 bytes"},
        {"replace",
         {"FileSystem::Replace", "", 0, static_cast<GSErrCode>(0x81010302u), -1, 0},
         "MiniIniConfigWrite# " + CodeText("IO::File::WriteBin", 0x81010302u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, "[old=file]\r\n");
        PlatformControl::ClearFaults();
        PlatformControl::AddFault(c.rule);
        Writer w(Entries{{"a", "1"}, {"b", "2"}});
        EXPECT_FALSE(w.Write(path, 4096));
        PlatformControl::ClearFaults();
        EXPECT_EQ(std::string(w.error), c.expected);
        EXPECT_EQ(ReadFile(path), "[old=file]\r\n");
        // The temporary file has to be removed on the failure paths too, or it would stay beside
        // the settings.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

namespace fs = std::filesystem;

// The access rights of a file as an octal number, 0 when it is missing.
unsigned Rights(const std::string& path) {
    // The mask keeps the permission bits with the set-id and sticky bits and drops the file type.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// Runs fn as an ordinary user and answers what it answered. Root ignores access rights, so as
// root fn runs in a child process of the user "nobody", which is given the folder first.
std::string AsOrdinaryUser(const std::string& dir, const std::function<std::string()>& fn) {
    // A process that is not root already meets the access checks, so no child is needed.
    if (::geteuid() != 0)
        return fn();
    constexpr uid_t kNobody = 65534;
    // The owner has to be changed while the process is still root. lchown changes a link itself
    // and not its target. The iterator below does not list the starting folder, so that one is
    // handled here.
    if (::lchown(dir.c_str(), kNobody, kNobody) != 0)
        return "cannot give the folder away";
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (::lchown(e.path().c_str(), kNobody, kNobody) != 0)
            return "cannot give the folder away";
    // A forked child works on a copy of the memory, so its answer has to come back through a pipe.
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. _exit ends the child without running exit handlers or flushing copied output
        // buffers, which would repeat output of the test program.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const std::string answer = fn();
        const bool sent =
            ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    // The parent had to close its own writing end first, since read reports the end only when no
    // writer is left. Reading comes before waitpid so that a child blocked on a full pipe cannot
    // hang both.
    std::string answer;
    char chunk[256];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A failed change of user (3) or an incomplete write (4) becomes an answer that matches no
    // expected text, so the test fails instead of passing as root.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed with status " + std::to_string(status);
    return answer;
}

struct RightsCase {
    const char* name;
    std::function<void(const std::string& dir)> prepare;
    const char* written; // the path handed to the writer, inside the folder
    const char* file;    // the file that holds the settings afterwards
    bool ok;
    UInt32 code;     // the code of the failure text when not ok
    // A value of 0 means that no such file may exist afterwards.
    unsigned rights; // of the file afterwards
    bool newContent;
};

TEST(MiniIniWrite, AccessRightsAndLinksOfTheOldFileAreKept) {
    const std::string old = "[old=file]\r\n";
    // The rights are set after writing, so the process's creation mask has no influence on them.
    const auto file = [&](const std::string& path, unsigned rights) {
        WriteFile(path, old);
        fs::permissions(path, static_cast<fs::perms>(rights));
    };
    // Replacing a file needs write access only to its folder, so a file with rights 0444 could be
    // swapped without being writable itself. The writer must respect its rights and refuse. Where
    // the folder is locked (0555) no temporary file can be made, so an existing writable file is
    // written in place, while a new one fails with 0x81010103.
    const RightsCase cases[] = {
        {"the file's rights", [&](const std::string& d) { file(d + "/s.txt", 0640); }, "s.txt", "s.txt", true,
         0, 0640, true},
        {"a file the user may not write", [&](const std::string& d) { file(d + "/s.txt", 0444); }, "s.txt",
         "s.txt", false, 0x81010102u, 0444, false},
        {"through a link to another folder",
         [&](const std::string& d) {
             fs::create_directories(d + "/real");
             file(d + "/real/s.txt", 0600);
             // The target of a link is relative to the folder of the link, not to the current
             // folder. The writer has to do its work in "real" and leave the link standing.
             fs::create_symlink("real/s.txt", d + "/link.txt");
         },
         "link.txt", "real/s.txt", true, 0, 0600, true},
        {"in place in a folder the user may not write to",
         [&](const std::string& d) {
             fs::create_directories(d + "/locked");
             file(d + "/locked/s.txt", 0644);
             fs::permissions(d + "/locked", static_cast<fs::perms>(0555));
         },
         "locked/s.txt", "locked/s.txt", true, 0, 0644, true},
        {"no new file in a folder the user may not write to",
         [&](const std::string& d) {
             fs::create_directories(d + "/locked");
             fs::permissions(d + "/locked", static_cast<fs::perms>(0555));
         },
         "locked/s.txt", "locked/s.txt", false, 0x81010103u, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string root = dir.Path().string();
        c.prepare(root);
        // The function returns text and checks nothing itself, because a failed expectation inside
        // the child process would not be counted in the parent.
        const std::string answer = AsOrdinaryUser(root, [&] {
            Writer w(Entries{{"a", "1"}});
            const bool ok = w.Write(root + "/" + c.written, 4096);
            return std::string(ok ? "ok" : "failed") + ": " + w.error;
        });
        EXPECT_EQ(answer, c.ok ? std::string("ok: ")
                               : "failed: MiniIniConfigWrite# " + CodeText("IO::File::Open", c.code));
        const std::string path = root + "/" + c.file;
        if (c.rights != 0) {
            EXPECT_EQ(ReadFile(path), c.newContent ? "[a=1]\r\n" : old);
            EXPECT_EQ(Rights(path), c.rights) << std::oct << Rights(path);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
        // Replacing the path as given would have turned the link into an ordinary file.
        if (std::string(c.written) != c.file) {
            EXPECT_TRUE(fs::is_symlink(root + "/" + c.written));
        }
        for (const auto& e : fs::recursive_directory_iterator(root))
            EXPECT_NE(e.path().extension(), ".part") << e.path();
        // Gives the owner full rights again, since the contents of a locked folder cannot be
        // deleted by an ordinary user. The iterator names a folder before it enters it, so the
        // rights are added in time, and symlink_status keeps links from being followed.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (fs::is_directory(fs::symlink_status(e.path())))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// Two kinds of failure are told apart. If the temporary file cannot be created or given the old
// rights, the writer falls back to writing the old file in place and succeeds without an error
// text. If write access is missing or the links cannot be resolved, it refuses and leaves the
// content alone.
TEST(MiniIniWrite, FailuresOfTheSafeReplacementFallBackOrRefuse) {
    struct FaultCase {
        const char* name;
        PlatformControl::FaultRule rule;
        bool ok;
        std::string content;
        std::string error;
    };
    const FaultCase cases[] = {
        {"no file beside it: in place",
         {"File::Create", ".part", 0, static_cast<GSErrCode>(0x81010103u), -1, 0},
         true,
         "[a=1]\r\n",
         ""},
        {"rights not copied: in place",
         {"FileSystem::CopyAccessRights", "", 0, static_cast<GSErrCode>(0x81010306u), -1, 0},
         true,
         "[a=1]\r\n",
         ""},
        {"no write access: refused",
         {"FileSystem::CheckWriteAccess", "", 0, static_cast<GSErrCode>(0x81010102u), -1, 0},
         false,
         "[old=file]\r\n",
         "MiniIniConfigWrite# " + CodeText("IO::File::Open", 0x81010102u)},
        {"links not resolved: refused",
         {"FileSystem::ResolveLinks", "", 0, static_cast<GSErrCode>(0x81010305u), -1, 0},
         false,
         "[old=file]\r\n",
         "MiniIniConfigWrite# " + CodeText("IO::File::Open", 0x81010305u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "s.txt";
        WriteFile(path, "[old=file]\r\n");
        // 0604 is an unusual mode that a newly created file would hardly get by itself, so finding
        // it afterwards shows that the rights were kept.
        fs::permissions(path, static_cast<fs::perms>(0604));
        PlatformControl::ClearFaults();
        PlatformControl::AddFault(c.rule);
        Writer w(Entries{{"a", "1"}});
        EXPECT_EQ(w.Write(path, 4096), c.ok);
        PlatformControl::ClearFaults();
        EXPECT_EQ(std::string(w.error), c.error);
        EXPECT_EQ(ReadFile(path), c.content);
        EXPECT_EQ(Rights(path), 0604u);
        EXPECT_FALSE(fs::exists(path + ".part"));
    }
}

// a.txt points to b.txt and b.txt back to a.txt, so following them reaches no file. The write must
// end with code 0x81010305 rather than loop, and may not replace either link by a file.
TEST(MiniIniWrite, ALinkChainThatNeverEndsIsRefused) {
    TempDir dir;
    // A link may be made before its target exists, which is what allows the circle to be closed by
    // the next call.
    fs::create_symlink("b.txt", dir / "a.txt");
    fs::create_symlink("a.txt", dir / "b.txt");
    Writer w(Entries{{"a", "1"}});
    EXPECT_FALSE(w.Write(dir / "a.txt", 4096));
    EXPECT_EQ(std::string(w.error), "MiniIniConfigWrite# " + CodeText("IO::File::Open", 0x81010305u));
    EXPECT_TRUE(fs::is_symlink(dir / "a.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.txt"));
}

} // namespace
