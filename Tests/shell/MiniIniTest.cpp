#include "MiniIni.hpp"

#include "ErrorNames.hpp"
#include "Hostsim.hpp"
#include "IO/Codes.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "ShellModule.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr UInt32 kSlots = 8;

struct Ini {
    std::unique_ptr<MiniIniEntry[]> table{new MiniIniEntry[kSlots]};
    std::vector<unsigned char> buffer;
    char error[kMiniIniErrorSize] = "untouched";

    explicit Ini(UInt32 capacity = 4096) : buffer(capacity == 0 ? 1 : capacity) {
        for (UInt32 i = 0; i < kSlots; ++i) {
            std::snprintf(table[i].key, kMiniIniKeySize, "old%u", i);
            std::snprintf(table[i].value, kMiniIniValueSize, "v%u", i);
        }
    }
    bool Read(const std::string& path, UInt32 maxEntries = kSlots, UInt32 capacity = 0, bool absolute = true) {
        return MiniIniConfigRead(GS::UniString::FromUtf8(path), absolute, table.get(), maxEntries, buffer.data(),
                                 capacity == 0 ? static_cast<UInt32>(buffer.size()) : capacity, error);
    }
    Entries Stored(UInt32 slots = kSlots) const {
        Entries out;
        for (UInt32 i = 0; i < slots && table[i].key[0] != '\0'; ++i)
            out.emplace_back(table[i].key, table[i].value);
        return out;
    }
};

std::string CodeText(const char* step, UInt32 code) {
    const auto c = static_cast<Int32>(code);
    return std::string(step) + " *" + std::to_string(c) + ":" + ErrorName(c) + ":" + ErrorDescription(c) + "*";
}

struct ParseCase {
    const char* name;
    std::string bytes;
    UInt32 maxEntries;
    Entries expected;
};

TEST(MiniIniRead, ParsesEntriesByTheBracketRules) {
    const std::string key255(255, 'k'), key256(256, 'k');
    const std::string value1791(1791, 'v'), value1792(1792, 'v');
    const ParseCase cases[] = {
        {"one entry", "[a=b]", kSlots, {{"a", "b"}}},
        {"empty key and empty value skipped", "[=x][k=][a=1]", kSlots, {{"a", "1"}}},
        {"text between entries ignored", "junk\r\n[a=1]\r\nmore text [b=2] tail", kSlots, {{"a", "1"}, {"b", "2"}}},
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
    const FaultCase cases[] = {
        {"missing file", {"none", "", 0, 0, -1, 0},
         "MiniIniConfigRead# " + CodeText("IO::File::GetDataLength", 0x81010100u)},
        {"open", {"File::Open", "", 0, static_cast<GSErrCode>(0x81010102u), -1, 0},
         "MiniIniConfigRead# " + CodeText("IO::File::Open", 0x81010102u)},
        {"read error", {"File::ReadBin", "", 0, static_cast<GSErrCode>(0x81010105u), 4, 0},
         "MiniIniConfigRead# " + CodeText("IO::File::ReadBin", 0x81010105u)},
        {"short read", {"File::ReadBin", "", 0, 0, 3, 0},
         "MiniIniConfigRead# IO::File::ReadBin, file length: 10 bytes, input data: 3 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformControl::ClearFaults();
        PlatformControl::AddFault(c.rule);
        Ini ini;
        EXPECT_FALSE(ini.Read(std::string(c.name) == "missing file" ? dir / "absent.txt" : path));
        EXPECT_EQ(std::string(ini.error), c.expected);
        EXPECT_STREQ(ini.table[1].key, "old1");
    }
    PlatformControl::ClearFaults();
}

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
                  "MiniIniConfigRead# " + CodeText("IO::FileSystem::ApplicationFolder + path3", IO::IllegalName));
    }
    host.FailCall("OwnLocation=0x81060385");
    {
        Ini ini;
        EXPECT_FALSE(ini.Read("url.txt", kSlots, 0, false));
        EXPECT_EQ(std::string(ini.error),
                  "MiniIniConfigRead# " + CodeText("query IO::FileSystem::ApplicationFilePath", 0x81060385u));
    }
}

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
        return MiniIniConfigWrite(GS::UniString::FromUtf8(path), true, table.data(), static_cast<UInt32>(table.size()),
                                  buffer.data(), capacity, error);
    }
};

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
    memset(w.table[0].key, 'k', kMiniIniKeySize);     // no NUL at all
    memset(w.table[0].value, 'v', kMiniIniValueSize); // no NUL at all
    ASSERT_TRUE(w.Write(path, 1 << 16)) << w.error;
    EXPECT_EQ(ReadFile(path), "[" + std::string(255, 'k') + "=" + std::string(1791, 'v') + "]\r\n");
}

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
    const FaultCase cases[] = {
        {"open", {"File::Open", "", 0, static_cast<GSErrCode>(0x81010102u), -1, 0},
         "MiniIniConfigWrite# " + CodeText("IO::File::Open", 0x81010102u)},
        {"write error", {"File::WriteBin", "", 0, static_cast<GSErrCode>(0x81010102u), 5, 0},
         "MiniIniConfigWrite# " + CodeText("IO::File::WriteBin", 0x81010102u)},
        {"short write", {"File::WriteBin", "", 0, 0, 3, 0},
         "MiniIniConfigWrite# IO::File::WriteBin, file length: 3 bytes, output data: 14 bytes"},
        {"replace", {"FileSystem::Replace", "", 0, static_cast<GSErrCode>(0x81010302u), -1, 0},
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
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

} // namespace
