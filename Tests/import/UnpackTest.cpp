// The ZIP directory reader, the refusals of unsafe archives and the unpacking through the
// archive tool into a staging folder of the import folder.
#include "Hostsim.hpp"
#include "Locations.hpp"
#include "PlatformControl/Control.hpp"
#include "ZipWriter.hpp"
#include "import/UnpackArchive.hpp"
#include "import/ZipDirectory.hpp"
#include "shell/ShellCommands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using TestSupport::TempDir;

namespace {

// Reads a whole archive held in memory. The result of the read goes to ok and the reason to
// failure, so callers look at ok before they use the entries.
std::vector<ZipEntryInfo> ReadEntries(const std::string& bytes, bool* ok, std::string* failure) {
    ZipMemorySource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<ZipEntryInfo> entries;
    *ok = ReadZipDirectory(source, &entries, failure);
    return entries;
}

// Every path below a folder, relative to it.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> paths;
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty set instead of an
    // exception. Links to folders are listed but not entered, which is the iterator's default.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(fs::relative(it->path(), root).generic_string());
    return paths;
}

using TestSupport::Loc;

GS::UniString U(const std::string& s) {
    return GS::UniString::FromUtf8(s);
}

TEST(ZipDirectory, ReadsNamesAndAttributesOfEveryEntry) {
    bool ok = false;
    std::string failure;
    // Package puts other entries before and after the models. The first model is at index 2, a
    // position that later tests rely on when they change an entry.
    const auto entries = ReadEntries(ZipTest::Write(ZipTest::Package({"Terreng.3ds"}, false)), &ok, &failure);
    ASSERT_TRUE(ok) << failure;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].name, "3D-modell/3ds/Terreng.3ds");
    // Archives made on Unix keep the file mode in the upper 16 bits of the external attributes;
    // 0100644 is a regular file with the permissions rw-r--r--.
    EXPECT_EQ(entries[2].externalAttributes >> 16, 0100644u);
    for (const auto& e : entries)
        EXPECT_EQ(ZipEntryRefusal(e), "") << e.name;
}

TEST(ZipDirectory, RefusesUnsafeEntryNamesAndKinds) {
    struct Case {
        ZipTest::Entry entry;
        const char* refusal; // part of the reason, empty for an entry that may be unpacked
    };
    // Both slashes count as separators, and ".." is refused only as a whole path part, so
    // "a/./b..c/..d" passes. The upper byte of the third value names the system that made the
    // entry: 3 is Unix and 0x13 macOS, whose file type is in the upper attribute bits, while 0 is
    // DOS or Windows, where the attribute 0x400 marks a link.
    const Case cases[] = {
        {ZipTest::File("3D-modell/3ds/Veg.3ds"), ""},
        {ZipTest::File("a/./b..c/..d"), ""},
        {ZipTest::File("/etc/evil"), "absolute"},
        {ZipTest::File("\\evil"), "absolute"},
        {ZipTest::File("//server/share/evil"), "absolute"},
        {ZipTest::File("\\\\server\\share\\evil"), "absolute"},
        {ZipTest::File("C:/evil"), "drive"},
        {ZipTest::File("C:evil"), "drive"},
        {ZipTest::File("a/file:stream"), "drive or stream"},
        {ZipTest::File("../evil"), "\"..\""},
        {ZipTest::File("3D-modell/../../evil"), "\"..\""},
        {ZipTest::File("3D-modell\\..\\evil"), "\"..\""},
        {ZipTest::File("a/.."), "\"..\""},
        {ZipTest::File(""), "without a name"},
        {ZipTest::File(std::string("a\0b", 3)), "control"},
        {ZipTest::File("a\nb"), "control"},
        {ZipTest::File("a\x1F"
                       "b"),
         "control"},                // the last control character
        {ZipTest::File("a b"), ""}, // the first that is none
        {ZipTest::File("a\x7F"), "control"},
        {ZipTest::File("\xC3\x98rland \x80\xFF.3ds"), ""},
        {ZipTest::Link("3D-modell/link", "/etc"), "link"},
        {{"fifo", "", 0x031E, 0010644u << 16}, "neither a file nor a folder"},
        {{"win-link", "", 0x0014, 0x400}, "link"},
        {{"mac-link", "", 0x1314, 0120777u << 16}, "link"}, // made on macOS (system 19)
        {{"mac-fifo", "", 0x1314, 0010644u << 16}, "neither a file nor a folder"},
        {{"mac-file", "x", 0x1314, 0100644u << 16}, ""},
        {{"dos-file", "x", 0x0014, 0x20}, ""},
    };
    for (const auto& c : cases) {
        ZipEntryInfo info{c.entry.name, c.entry.madeBy, c.entry.externalAttributes};
        const std::string refusal = ZipEntryRefusal(info);
        // An accepted entry needs a comparison of its own: searching for an empty text succeeds in
        // every string, so a wrong refusal would pass unnoticed.
        if (*c.refusal == '\0')
            EXPECT_EQ(refusal, "") << PrintableZipName(c.entry.name);
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos)
                << PrintableZipName(c.entry.name) << ": " << refusal;
    }
}

TEST(ZipDirectory, PrintsNamesWithEveryByteBeyondPrintableAsciiEscaped) {
    // The limit is 200 printed characters, not bytes of the name. After 198 letters the byte 0x80
    // would need four more, 202 in all, so its escape is dropped whole and the dots follow.
    const std::pair<std::string, std::string> cases[] = {
        {"3D-modell/Area.json", "3D-modell/Area.json"},
        {"a\x1F\x7F\x80\xFF", "a\\x1F\\x7F\\x80\\xFF"},
        {"\xC3\x98rland", "\\xC3\\x98rland"},
        {std::string("\0", 1), "\\x00"},
        {std::string(300, 'n'), std::string(200, 'n') + "..."},
        {std::string(198, 'n') + "\x80", std::string(198, 'n') + "..."}, // an escape is never cut
    };
    for (const auto& [name, printed] : cases)
        EXPECT_EQ(PrintableZipName(name), printed);
}

TEST(ZipDirectory, RefusesTwinNamesAndNamesEqualButForCase) {
    struct Case {
        std::vector<std::string> names;
        const char* refusal; // part of the reason, empty when every entry has a path of its own
        std::size_t first, second;
    };
    // A slash at the end does not make a path different, so "a/" and "a" are twins. Parent folders
    // count as well: "3DS/Veg.3ds" clashes with the entry "3ds/" through its folder, which gives
    // the positions 0 and 2. The positions of accepted rows are not compared.
    const Case cases[] = {
        {{"3D-modell/", "3D-modell/Area.json", "3D-modell/3ds/Terreng.3ds"}, "", 0, 0},
        {{"3D-modell/Area.json", "3D-modell/3ds/", "3D-modell/Area.json"}, "of one name", 0, 2},
        {{"3ds/Terreng.3ds", "3ds/Veg.3ds", "3ds/Terreng.3ds"}, "of one name", 0, 2},
        {{"a/", "a"}, "of one name", 0, 1},
        {{"3ds/Terreng.3ds", "3ds/TERRENG.3ds"}, "only in case", 0, 1},
        {{"3ds/Terreng.3ds", "3DS/Terreng.3ds"}, "only in case", 0, 1},
        {{"3D-modell/Area.json", "3D-modell/area.json"}, "only in case", 0, 1},
        {{"3ds/", "x", "3DS/Veg.3ds"}, "only in case", 0, 2}, // one folder on a file system that ignores case
        {{"\xC3\x98rland.txt", "\xC3\xB8rland.txt"}, "only in case", 0, 1}, // Ø and ø
        {{"\xC3\xBF", "\xC5\xB8"}, "only in case", 0, 1},                   // ÿ and Ÿ
        {{"\xC3\xB7", "\xC3\x97"}, "", 0, 0},                               // ÷ and × are no pair
        {{"a/b", "a/c", "b/a"}, "", 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<ZipEntryInfo> entries;
        for (const auto& n : c.names)
            entries.push_back(ZipEntryInfo{n});
        // 99 is no position in these short lists, so a refusal that does not set both positions
        // fails the checks below.
        std::size_t first = 99, second = 99;
        const std::string refusal = ZipTwinRefusal(entries, &first, &second);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "") << PrintableZipName(c.names.back());
            continue;
        }
        EXPECT_NE(refusal.find(c.refusal), std::string::npos)
            << PrintableZipName(c.names.back()) << ": " << refusal;
        EXPECT_EQ(first, c.first) << refusal;
        EXPECT_EQ(second, c.second) << refusal;
    }
}

TEST(ZipDirectory, RefusesWhatIsNotOneWholeArchive) {
    const std::string good = ZipTest::Write(ZipTest::Package({"Veg.3ds", "Vann.3ds"}));
    struct Case {
        std::string bytes;
        const char* failure;
    };
    std::string multiDisk = good;
    // Without a comment the end record is the last 22 bytes of the archive. Its byte 4 is the low
    // byte of the disk number, and its byte 16, changed below, the low byte of the directory
    // offset.
    multiDisk[multiDisk.size() - 22 + 4] = 1;
    std::string outside = good;
    outside[outside.size() - 22 + 16] = static_cast<char>(0xF0); // directory offset past the end
    // Each row is meant to reach a different check, and the expected text tells them apart, so a
    // damaged archive that is refused for the wrong reason fails here too.
    const Case cases[] = {
        {"", "too short"},
        {"PK\x05\x06", "too short"},
        {std::string(100, 'x'), "not a ZIP"},
        {ZipTest::Write({ZipTest::File("a"), ZipTest::File("b")}, 1), "more entries"},
        {ZipTest::Write({ZipTest::File("a")}, 2), "shorter"},
        {ZipTest::Write({ZipTest::File(std::string(60, 'n'))}, 2), "damaged"},
        {multiDisk, "several disks"},
        {outside, "outside"},
    };
    for (const auto& c : cases) {
        // Starting from true shows that the reader really sets the flag on failure.
        bool ok = true;
        std::string failure;
        ReadEntries(c.bytes, &ok, &failure);
        EXPECT_FALSE(ok);
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
    // Every cut of a good archive is read within its bytes (the sanitizers watch) and refused
    // unless the cut leaves the whole end record.
    for (std::size_t n = 0; n < good.size(); ++n) {
        bool ok = true;
        std::string failure;
        ReadEntries(good.substr(0, n), &ok, &failure);
        EXPECT_FALSE(ok) << n;
    }
}

TEST(ZipDirectory, RefusesDeclaredSizesBeyondTheBoundsOfAMapPackage) {
    constexpr std::uint64_t GiB = 1ull << 30, MiB = 1ull << 20;
    // Builds an entry from its declared sizes alone. The size rules look at the directory's
    // numbers, so no archive bytes are needed.
    const auto sized = [](const char* name, std::uint64_t packed, std::uint64_t unpacked) {
        ZipEntryInfo e;
        e.name = name;
        e.compressedSize = packed;
        e.uncompressedSize = unpacked;
        return e;
    };
    struct Case {
        const char* what;
        std::vector<ZipEntryInfo> entries;
        const char* refusal; // part of the reason, empty when within bounds
        std::size_t at;      // the entry named
    };
    // The rows sit on both sides of each bound. 1 GiB / 200 is 5368709 rounded down, and one byte
    // more is just enough packed data; 2 MiB / 200 - 1 is 10484, and 200 times that is 2096800,
    // less than 2097152. Files up to 1 MiB are spared the ratio rule. Four files of 1 GiB fill the
    // total, so the fifth, at index 4, is named.
    const Case cases[] = {
        {"a real package", {sized("a", 25 * MiB, 68 * MiB), sized("b", 1, 0)}, "", 2},
        {"one file of the largest size, 200:1", {sized("a", GiB / 200 + 1, GiB)}, "", 1},
        {"one file beyond it", {sized("ok", 1, 1), sized("big", GiB, GiB + 1)}, "one file may have", 1},
        {"more than 200:1", {sized("zeros", 2 * MiB / 200 - 1, 2 * MiB)}, "200 times its packed size", 0},
        {"a small file compresses as well as it does", {sized("blank", 1, MiB)}, "", 1},
        {"a file just above that may not", {sized("blank", 1, MiB + 1)}, "200 times", 0},
        {"nothing packed into something", {sized("empty", 0, 2 * MiB)}, "200 times", 0},
        {"four of the largest files", std::vector<ZipEntryInfo>(4, sized("f", GiB, GiB)), "", 4},
        {"five of them", std::vector<ZipEntryInfo>(5, sized("f", GiB, GiB)), "in all", 4},
    };
    for (const auto& c : cases) {
        std::size_t at = 99;
        const std::string refusal = ZipSizeRefusal(c.entries, &at);
        if (*c.refusal == '\0')
            EXPECT_EQ(refusal, "") << c.what;
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
        // The position is checked for accepted lists too: there it equals the number of entries,
        // so it cannot be used as an index without looking at the refusal first.
        EXPECT_EQ(at, c.at) << c.what;
    }
    // The directory's sizes as read, the wide ones of a ZIP64 field among them.
    bool ok = false;
    std::string failure;
    // 5 GiB does not fit the 32-bit size field of a directory entry, so the true size has to come
    // from the ZIP64 field. The plain entry beside it shows that the ordinary fields are still
    // read.
    const auto entries = ReadEntries(ZipTest::Write({ZipTest::Declared("plain", 1000, 300000),
                                                     ZipTest::Declared("wide", 7, 5 * GiB, true)}),
                                     &ok, &failure);
    ASSERT_TRUE(ok) << failure;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].compressedSize, 1000u);
    EXPECT_EQ(entries[0].uncompressedSize, 300000u);
    EXPECT_EQ(entries[1].compressedSize, 7u);
    EXPECT_EQ(entries[1].uncompressedSize, 5 * GiB);
}

// Archive tools unpack by the local headers: a name or size there that the directory does not
// declare would pass every check of the directory.
TEST(ZipDirectory, RefusesLocalHeadersThatDisagreeWithTheDirectory) {
    constexpr std::int64_t GiB = 1ll << 30;
    // The entry is taken by value, so each row changes a copy of its own and the model stays as it
    // is for the next row.
    const auto with = [](ZipTest::Entry e, const std::function<void(ZipTest::Entry&)>& change) {
        change(e);
        return e;
    };
    const ZipTest::Entry model = ZipTest::File("3D-modell/3ds/Terreng.3ds", "model");
    struct Case {
        const char* what;
        ZipTest::Entry entry;
        const char* refusal; // empty when the headers agree
    };
    // Two of the accepted rows are headers that look different without contradicting the
    // directory: sizes written after the data, and sizes moved to a ZIP64 field. Names are
    // compared exactly, so a difference in case alone is refused.
    const Case cases[] = {
        {"the same name and sizes", model, ""},
        {"sizes after the data", with(model, [](auto& e) { e.sizesFollowData = true; }), ""},
        {"sizes in a ZIP64 field of both", with(model, [](auto& e) { e.wideSizes = true; }), ""},
        {"another name", with(model, [](auto& e) { e.localName = "../../evil"; }),
         "an entry whose local header names another file"},
        {"a name of another case", with(model, [](auto& e) { e.localName = "3D-modell/3ds/TERRENG.3ds"; }),
         "an entry whose local header names another file"},
        {"a larger unpacked size", with(model, [](auto& e) { e.localUnpacked = 20 * GiB; }),
         "an entry whose local header declares other sizes"},
        {"a larger unpacked size in ZIP64",
         with(model,
              [](auto& e) {
                  e.wideSizes = true;
                  e.localUnpacked = 20 * GiB;
              }),
         "an entry whose local header declares other sizes"},
    };
    for (const auto& c : cases) {
        // The entry in front moves the tested one away from offset 0, so its local header is found
        // only if the offset from the directory is used.
        const std::string bytes = ZipTest::Write({ZipTest::File("3D-modell/Area.json", "{}"), c.entry});
        ZipMemorySource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::vector<ZipEntryInfo> entries;
        std::string failure;
        // The directory itself is in order in all rows, so reading it must succeed. The
        // disagreement comes to light only when the local header is compared.
        ASSERT_TRUE(ReadZipDirectory(source, &entries, &failure)) << c.what << ": " << failure;
        ASSERT_EQ(entries.size(), 2u);
        // The neighbour's headers agree and must stay accepted, so the refusal belongs to the one
        // entry and not to the archive.
        EXPECT_EQ(ZipLocalHeaderRefusal(source, entries[0]), "") << c.what;
        EXPECT_EQ(ZipLocalHeaderRefusal(source, entries[1]), c.refusal) << c.what;
    }
    // A directory entry that points at no local header, or at one cut off by the file's end.
    const std::string bytes = ZipTest::Write({model});
    ZipMemorySource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<ZipEntryInfo> entries;
    std::string failure;
    ASSERT_TRUE(ReadZipDirectory(source, &entries, &failure)) << failure;
    // Offset 1 misses the header's signature by one byte. Ten bytes before the end there is no
    // room for the 30 fixed bytes of a local header, and at the end there is nothing. The largest
    // 64-bit number would wrap round to a small one if a length were added to it before the bounds
    // check.
    for (const UInt64 offset : {UInt64{1}, UInt64{bytes.size() - 10}, UInt64{bytes.size()}, ~UInt64{0}}) {
        ZipEntryInfo moved = entries[0];
        moved.localOffset = offset;
        EXPECT_EQ(ZipLocalHeaderRefusal(source, moved), "an entry whose local header is missing") << offset;
    }
}

class Unpack : public ::testing::Test {
protected:
    Unpack() {
        root = dir.Path() / "outside";
        imports = root / "imports";
        fs::create_directories(imports);
        TestSupport::WriteFile((root / "keep.txt").string(), "keep");
        PlatformControl::ClearFaults();
    }
    // Faults outlive the test object, so they are cleared here as well as in the constructor.
    // Otherwise a test that ends early would pass its fault on to the next one.
    ~Unpack() override { PlatformControl::ClearFaults(); }

    // The name may have folders in it, which are made first. A second call with the same name
    // replaces the archive, which the tests with several cases use.
    fs::path Zip(const std::string& name, const std::string& bytes) {
        const fs::path p = dir.Path() / name;
        fs::create_directories(p.parent_path());
        TestSupport::WriteFile(p.string(), bytes);
        return p;
    }
    // Nothing but the import folder's own projects and the file beside it.
    void ExpectNothingElse(const std::set<std::string>& projects) {
        std::set<std::string> expected = {"imports", "keep.txt"};
        for (const auto& p : projects)
            expected.insert("imports/" + p);
        // Keeps only the paths at the top of root and directly below imports. For a path that
        // starts with "imports/" the search for a further slash begins after those 8 characters:
        // "imports/Oslo" stays, "imports/Oslo/3D-modell" is dropped. A staging folder left behind
        // would stay in the set and break the comparison.
        std::set<std::string> top;
        for (const auto& path : Tree(root))
            if (path.find('/', path.rfind("imports/", 0) == 0 ? 8 : 0) == std::string::npos)
                top.insert(path);
        EXPECT_EQ(top, expected);
    }

    TempDir dir;
    fs::path root, imports;
};

TEST_F(Unpack, UnpacksAPackageIntoANewProjectFolderThroughTheStagingFolder) {
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Terreng.3ds", "Veg.3ds"})));
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Oslo"));
    ASSERT_EQ(outcome.status, 0) << outcome.reason.ToUtf8();
    // The content is compared, not just the name, so an empty or mixed-up model would be noticed.
    EXPECT_EQ(TestSupport::ReadFile((imports / "Oslo/3D-modell/3ds/Veg.3ds").string()), "model Veg.3ds");
    EXPECT_TRUE(fs::exists(imports / "Oslo/3D-modell/Basiskart/Alle data.dxf"));
    // This also shows that the staging folder is gone after a successful unpack.
    ExpectNothingElse({"Oslo"});
}

// Entry names beyond ASCII (stored as UTF-8) unpack also when the host runs in the plain "C"
// locale, which the archive tool would otherwise refuse to convert them to.
TEST_F(Unpack, EntryNamesBeyondAsciiUnpackWhateverTheHostsLocale) {
    const fs::path zip =
        Zip("Ørland.zip",
            ZipTest::Write({ZipTest::Folder("3D-modell/"), ZipTest::File("3D-modell/Ørland æ å.txt", "x")}));
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        // The value is copied at once, because the pointer from getenv may no longer hold after
        // setenv. An unset variable is kept apart from an empty one, so that each can be put back
        // as it was.
        const char* v = std::getenv(name);
        saved.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
    }
    // LC_ALL takes precedence over LC_CTYPE and LANG, so this alone puts child processes in the
    // "C" locale. The unpack command has to override it with an LC_ALL of its own.
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Ørland"));
    // The variables are put back before the ASSERT below. A failing ASSERT leaves the test at
    // once, and the changed locale would stay for the rest of the process.
    for (const auto& s : saved) {
        if (s.value)
            setenv(s.name.c_str(), s.value->c_str(), 1);
        else
            unsetenv(s.name.c_str());
    }
    ASSERT_EQ(outcome.status, 0) << outcome.reason.ToUtf8();
    EXPECT_EQ(TestSupport::ReadFile((imports / "Ørland/3D-modell/Ørland æ å.txt").string()), "x");
    ExpectNothingElse({"Ørland"});
}

TEST_F(Unpack, PathsWithQuotesDollarsSemicolonsBlanksAndBracketsAreOnlyPaths) {
    // A shell would expand or split nearly every part of this name. It appears in the path of the
    // archive and of the import folder, so both ways into the tool are tried.
    const std::string odd = "a \"quoted\" $HOME; `x` [1] (2) *?";
    imports = root / odd / "imports";
    fs::create_directories(imports);
    const fs::path zip =
        Zip(odd + "/Oslo $x; [1] (2) 'q'.zip", ZipTest::Write(ZipTest::Package({"Vann.3ds"})));
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Oslo $x; [1] (2) 'q'"));
    ASSERT_EQ(outcome.status, 0) << outcome.reason.ToUtf8();
    EXPECT_TRUE(fs::exists(imports / "Oslo $x; [1] (2) 'q'/3D-modell/3ds/Vann.3ds"));
    // The import folder holds the project folder plus everything below it, hence the 1. A path
    // that was split or expanded would leave something extra beside the project and break the
    // equation.
    EXPECT_EQ(Tree(imports).size(), Tree(imports / "Oslo $x; [1] (2) 'q'").size() + 1);
}

TEST_F(Unpack, RefusesUnsafeArchivesWholeAndLeavesNothingAnywhere) {
    // Most rows begin with a harmless entry, which must not be unpacked either. The last row has
    // no ".." in a file name: it makes 3D-modell a link to the parent folder and then writes
    // through it.
    const std::vector<std::vector<ZipTest::Entry>> archives = {
        {ZipTest::File("3D-modell/ok"), ZipTest::File("/tmp/tibrova-evil")},
        {ZipTest::File("3D-modell/ok"), ZipTest::File("../keep.txt", "overwritten")},
        {ZipTest::File("3D-modell/ok"), ZipTest::File("3D-modell/../../evil")},
        {ZipTest::File("C:\\evil")},
        {ZipTest::File("\\\\server\\share\\evil")},
        {ZipTest::Link("3D-modell", ".."), ZipTest::File("3D-modell/keep.txt", "overwritten")},
    };
    int n = 0;
    for (const auto& entries : archives) {
        const fs::path zip = Zip("evil" + std::to_string(++n) + ".zip", ZipTest::Write(entries));
        const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("evil"));
        EXPECT_EQ(outcome.status, -1) << n;
        // The status -1 is shared with other failures, so the kind of stop is needed to tell a
        // refusal from, say, a folder that cannot be made.
        EXPECT_EQ(outcome.stop, UnpackStop::refused) << n;
        EXPECT_NE(outcome.reason.ToUtf8().find("refused whole"), std::string::npos)
            << outcome.reason.ToUtf8();
        ExpectNothingElse({});
        // The comparison of names above would not notice a file that was overwritten, so the
        // content of keep.txt is read as well.
        EXPECT_EQ(TestSupport::ReadFile((root / "keep.txt").string()), "keep");
    }
    EXPECT_FALSE(fs::exists("/tmp/tibrova-evil"));
    // An entry hidden from the end record's count would escape the check: refused as well.
    const fs::path hidden =
        Zip("hidden.zip", ZipTest::Write({ZipTest::File("ok"), ZipTest::Link("l", "/etc")}, 1));
    EXPECT_EQ(UnpackArchive(Loc(hidden), Loc(imports), U("hidden")).status, -1);
    ExpectNothingElse({});
}

// What the directory and the local headers declare is judged before the archive tool runs.
TEST_F(Unpack, ArchivesThatPromiseTooMuchAreRefusedBeforeTheToolRuns) {
    struct Case {
        const char* what;
        std::vector<ZipTest::Entry> entries;
        const char* reason;
    };
    std::vector<Case> cases;
    // 1 GiB of zeros as the terrain, deflated to about 1 MB: beyond 200:1.
    cases.push_back({"a deflate bomb", ZipTest::Package({"Veg.3ds"}),
                     "refused whole: it holds an entry that unpacks to 1073741824 bytes from 1042000 bytes, "
                     "more than 200 times its packed size, \"3D-modell/3ds/Terreng.3ds\""});
    // The entry only declares these sizes. 1 GiB is just what a single file may have, so it is the
    // ratio that refuses it: 1073741824 / 1042000 is about 1030.
    cases.back().entries.push_back(ZipTest::Declared("3D-modell/3ds/Terreng.3ds", 1042000, 1ll << 30));
    // The directory declares a small terrain, its local header 20 GiB: an archive tool would
    // unpack by the local header, and nothing declared would bound it.
    cases.push_back({"a local header of another size", ZipTest::Package({"Veg.3ds", "Terreng.3ds"}),
                     "refused whole: it holds an entry whose local header declares other sizes, "
                     "\"3D-modell/3ds/Terreng.3ds\""});
    // Index 3 is the second model, Terreng.3ds, since the models start at index 2. Only the local
    // header changes, and the directory keeps the small size.
    cases.back().entries[3].localUnpacked = 20ll << 30;
    for (const auto& c : cases) {
        const fs::path zip = Zip("Refused.zip", ZipTest::Write(c.entries));
        bool ran = false;
        // Unpacks nothing and only notes that it was called. The flag proves the order of the
        // steps, which the outcome alone would not show.
        const UnpackToolRunner runTool = [&](const IO::Location&, const IO::Location&, const IO::Location&) {
            ran = true;
            return ToolRun{};
        };
        const UnpackOutcome outcome = UnpackArchiveWith(Loc(zip), Loc(imports), U("Refused"), runTool);
        EXPECT_FALSE(ran) << c.what;
        EXPECT_EQ(outcome.status, -1) << c.what;
        EXPECT_EQ(outcome.stop, UnpackStop::refused) << c.what;
        EXPECT_EQ(outcome.reason.ToUtf8(), c.reason) << c.what;
        ExpectNothingElse({});
    }
}

// A local name that leaves the folder, behind a directory name that does not, with the real tool.
TEST_F(Unpack, ALocalHeaderThatNamesAnotherFileIsRefusedWhole) {
    std::vector<ZipTest::Entry> entries = ZipTest::Package({"Veg.3ds"});
    // The staging folder is two levels below root, so from there "../../keep.txt" is exactly the
    // file beside the import folder. The directory goes on naming the harmless Veg.3ds.
    entries[2].localName = "../../keep.txt";
    const UnpackOutcome named =
        UnpackArchive(Loc(Zip("Named.zip", ZipTest::Write(entries))), Loc(imports), U("Named"));
    EXPECT_EQ(named.status, -1);
    EXPECT_EQ(named.reason.ToUtf8(),
              "refused whole: it holds an entry whose local header names another file, "
              "\"3D-modell/3ds/Veg.3ds\"");
    ExpectNothingElse({});
    EXPECT_EQ(TestSupport::ReadFile((root / "keep.txt").string()), "keep");
}

// A directory that declares less than the archive holds: the unpacked tree is measured again.
TEST_F(Unpack, AnUnpackedTreeBeyondTheBoundsIsNotPutInPlace) {
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    constexpr std::uintmax_t GiB = 1ull << 30;
    struct Case {
        std::vector<std::uintmax_t> sizes; // of the files the tool writes (sparse, so nothing is written)
        const char* beyond;                // the file named, nullptr when the tree is put in place
    };
    // One byte above 1 GiB breaks the bound for a single file. Four files of 1 GiB are exactly the
    // 4 GiB allowed in all, so a fifth of one byte is too much and is the one named.
    const Case cases[] = {
        {{GiB + 1}, "3D-modell/f0"},
        {{GiB, GiB, GiB, GiB, 1}, "3D-modell/f4"},
        {{GiB, GiB, GiB, GiB}, nullptr},
    };
    for (const auto& c : cases) {
        const UnpackToolRunner runTool = [&](const IO::Location&, const IO::Location&,
                                             const IO::Location& staging) {
            const fs::path folder = fs::path(staging.ToDisplayText().ToUtf8()) / "3D-modell";
            fs::create_directories(folder);
            for (std::size_t i = 0; i < c.sizes.size(); ++i) {
                TestSupport::WriteFile((folder / ("f" + std::to_string(i))).string(), "");
                // Growing an empty file sets its length without writing data, so the tree measures
                // gigabytes. The check therefore has to go by file lengths and not by the space
                // used on disk.
                fs::resize_file(folder / ("f" + std::to_string(i)), c.sizes[i]);
            }
            return ToolRun{};
        };
        const UnpackOutcome outcome = UnpackArchiveWith(Loc(zip), Loc(imports), U("Oslo"), runTool);
        if (c.beyond == nullptr) {
            EXPECT_EQ(outcome.status, 0) << outcome.reason.ToUtf8();
            ExpectNothingElse({"Oslo"});
            // Frees the project name again, so that a case after this one would start from an
            // empty import folder.
            fs::remove_all(imports / "Oslo");
            continue;
        }
        EXPECT_EQ(outcome.status, -1);
        EXPECT_EQ(outcome.reason.ToUtf8(), std::string("refused whole: it unpacks to more than its directory "
                                                       "declares and a map package may hold, at \"") +
                                               c.beyond + "\"");
        ExpectNothingElse({});
    }
}

// A second, bad copy after the good one would replace it; on a file system that ignores case,
// names equal but for case would overwrite each other.
TEST_F(Unpack, TwinEntriesAreRefusedWholeNamingBoth) {
    struct Case {
        ZipTest::Entry twin;
        const char* reason;
    };
    // The second twin shares no full path with another entry. Its folder 3DS differs in case from
    // the package's folder entry 3ds, and so the reason names a folder and a file.
    const Case cases[] = {
        {ZipTest::File("3D-modell/Area.json", "garbage"),
         "refused whole: it holds two entries of one name, \"3D-modell/Area.json\" and "
         "\"3D-modell/Area.json\""},
        {ZipTest::File("3D-modell/3DS/Veg.3ds", std::string(100, '\0')),
         "refused whole: it holds two entries whose names differ only in case, \"3D-modell/3ds/\" and "
         "\"3D-modell/3DS/Veg.3ds\""},
    };
    for (const auto& c : cases) {
        // The package is built anew for each case, so only one twin is in it at a time.
        std::vector<ZipTest::Entry> entries = ZipTest::Package({"Veg.3ds"});
        entries.push_back(c.twin);
        const fs::path zip = Zip("Twins.zip", ZipTest::Write(entries));
        const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Twins"));
        EXPECT_EQ(outcome.status, -1);
        EXPECT_EQ(outcome.reason.ToUtf8(), c.reason);
        ExpectNothingElse({});
    }
}

TEST_F(Unpack, AFailingToolLeavesNoPartialProject) {
    std::string bytes = ZipTest::Write(ZipTest::Package({"Terreng.3ds", "Bygning.3ds"}));
    // The second model's data no longer matches its checksum: the tool stops with a failure.
    const std::size_t at = bytes.find("model Bygning.3ds");
    // The change keeps the length, so headers and directory stay right and the checks before
    // unpacking pass. The text with "model " in front is found only in the file's data, not in its
    // path in the headers, and that data is stored uncompressed.
    bytes[at] = 'M';
    const fs::path zip = Zip("Broken.zip", bytes);
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Broken"));
    EXPECT_NE(outcome.status, 0);
    // A positive status comes from the tool, while -1 stands for a stop by the unpacking code
    // itself. Callers can tell them apart by the sign.
    EXPECT_GT(outcome.status, 0) << "the tool's own status";
    EXPECT_EQ(outcome.stop, UnpackStop::tool);
    // The tool's own message names the entry it failed on.
    EXPECT_EQ(outcome.reason.ToUtf8().rfind("the archive tool failed: ", 0), 0u) << outcome.reason.ToUtf8();
    EXPECT_NE(outcome.reason.ToUtf8().find("3D-modell/3ds/Bygning.3ds"), std::string::npos)
        << outcome.reason.ToUtf8();
    ExpectNothingElse({});
}

// Stand-in tools in place of the archive tool: a missing one, and shell scripts that get the
// archive and the staging folder as their two arguments.
TEST_F(Unpack, AMissingOrFailingToolGivesItsStatusAndLeavesNothing) {
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    struct Case {
        const char* what;
        const char* script; // nullptr: the tool does not exist
        int status;
        const char* reason;
        UnpackStop stop = UnpackStop::tool;
    };
    // 127 is the usual status for a command that is not found, and 128 plus the signal number the
    // one for a killed process, here 137. Of the error output the first three lines with text are
    // kept, trimmed and joined by " / ". In the last two rows the tool reports success, so the
    // stop comes from the check of the tree and its kind is other, not tool.
    const Case cases[] = {
        {"missing", nullptr, 127, "the archive tool failed"},
        {"a failure with its own message",
         "echo 'bsdtar: 3D-modell/x: Pathname cannot be converted' >&2; echo >&2; echo '  second  ' >&2; "
         "echo third "
         ">&2; echo fourth >&2; exit 1",
         1, "the archive tool failed: bsdtar: 3D-modell/x: Pathname cannot be converted / second / third"},
        {"half written, then a failure",
         "mkdir -p \"$2/3D-modell/3ds\" && echo x > \"$2/3D-modell/3ds/Veg.3ds\"; exit 3", 3,
         "the archive tool failed"},
        {"killed", "mkdir -p \"$2/3D-modell\"; kill -9 $$", 128 + 9, "the archive tool failed"},
        {"a link made by the tool itself", "mkdir -p \"$2/3D-modell\" && ln -s / \"$2/3D-modell/root\"", -1,
         "refused whole: it holds a link, \"3D-modell/root\"", UnpackStop::other},
        {"the staging folder taken away", "rmdir \"$2\"", -1, "the unpacked archive cannot be checked",
         UnpackStop::other},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path tool = dir.Path() / ("tool" + std::to_string(++n));
        if (c.script != nullptr)
            TestSupport::WriteFile(tool.string(), std::string(c.script) + "\n");
        std::vector<std::string> seen;
        const UnpackToolRunner runTool = [&](const IO::Location& archive, const IO::Location&,
                                             const IO::Location& staging) {
            // Notes what the tool was given. The comparison below shows that it got the archive
            // itself and the staging folder inside the import folder, not the final project
            // folder.
            seen = {archive.ToDisplayText().ToUtf8(), staging.ToDisplayText().ToUtf8()};
            // A script is run by the shell (a temporary folder may forbid running files).
            GS::Array<GS::UniString> arguments;
            // The shell takes its first argument as the script to read, so the archive and the
            // staging folder become $1 and $2 in it. Without a script the missing path is run
            // directly, which gives the 127.
            if (c.script != nullptr)
                arguments.Push(U(tool.string()));
            arguments.Push(archive.ToDisplayText());
            arguments.Push(staging.ToDisplayText());
            return RunToolCommand(U(c.script != nullptr ? "/bin/sh" : tool.string()), arguments);
        };
        const UnpackOutcome outcome = UnpackArchiveWith(Loc(zip), Loc(imports), U("Oslo"), runTool);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.reason.ToUtf8(), c.reason);
        EXPECT_EQ(outcome.stop, c.stop);
        EXPECT_EQ(seen, (std::vector<std::string>{zip.string(), (imports / ".tibrova-unpacking").string()}));
        // Several of the scripts leave files, a folder or a link in the staging folder, and none
        // of it may remain, whether the tool failed or the check afterwards did.
        ExpectNothingElse({});
    }
    // The same stand-in way with a tool that works puts the project in place.
    const UnpackToolRunner copyTool = [](const IO::Location&, const IO::Location&,
                                         const IO::Location& staging) {
        GS::Array<GS::UniString> arguments;
        // After -c and its text the shell assigns the next argument to $0, so the staging folder
        // is $0 here and not $2 as in the scripts above.
        for (const char* a : {"-c", "mkdir -p \"$0/3D-modell/3ds\" && echo m > \"$0/3D-modell/3ds/Veg.3ds\""})
            arguments.Push(U(a));
        arguments.Push(staging.ToDisplayText());
        return RunToolCommand(U("/bin/sh"), arguments);
    };
    // The project name and the staging name were used by each failed case before this, so success
    // here shows that they left both free.
    ASSERT_EQ(UnpackArchiveWith(Loc(zip), Loc(imports), U("Oslo"), copyTool).status, 0);
    EXPECT_TRUE(fs::exists(imports / "Oslo/3D-modell/3ds/Veg.3ds"));
    ExpectNothingElse({"Oslo"});
}

TEST(UnpackToolMessage, TheFirstLinesOfStandardErrorCutToOneReportLine) {
    // Lines are trimmed, blank ones skipped and the first three joined. Valid UTF-8 stays
    // readable; control bytes, stray bytes, overlong forms and surrogates are escaped byte by
    // byte. In the last row a two-byte character begins one byte before the limit, so it is left
    // out whole and the dots follow.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\n \n\t\n", ""},
        {"one\r\n", "one"},
        {"one\ntwo\nthree\nfour\n", "one / two / three"},
        {"\n\n  one  \n\ntwo", "one / two"},
        {"bad \x01 byte \xFF and \xC3\xB8 kept, \xC3 cut",
         "bad \\x01 byte \\xFF and \xC3\xB8 kept, \\xC3 cut"},
        {"overlong \xC0\xAF and surrogate \xED\xA0\x80", "overlong \\xC0\\xAF and surrogate \\xED\\xA0\\x80"},
        {std::string(400, 'x'), std::string(kToolMessageBytes, 'x') + "..."},
        // A character is never cut in two.
        {std::string(kToolMessageBytes - 1, 'x') + "\xC3\xB8",
         std::string(kToolMessageBytes - 1, 'x') + "..."},
    };
    for (const auto& [head, message] : cases)
        EXPECT_EQ(ToolMessage(head), message) << PrintableZipName(head);
}

TEST_F(Unpack, FailuresOfTheFileLibraryLeaveNothingBehind) {
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    struct Case {
        const char* fault;
        const char* reason;
    };
    // The faults follow the course of an unpack: reading the archive, making the staging folder,
    // checking the unpacked tree and moving it into place. The last two strike when the tool has
    // already written everything, so there is a full tree to remove.
    const Case cases[] = {
        {"File::ReadBin#Oslo.zip=0x81010111", "cannot be read"},
        {"File::SetDataPosition=0x81010105", "cannot be read"},
        {"Folder::CreateFolder=0x81010203", "staging folder"},
        {"Folder::Enumerate#.tibrova-unpacking=0x81010401", "cannot be checked"},
        {"FileSystem::Move=0x81010302", "moved into place"},
    };
    for (const auto& c : cases) {
        // Without this the fault of the case before would still be armed and could strike first,
        // and the reason would be that of another step.
        PlatformControl::ClearFaults();
        PlatformControl::FaultRule rule;
        std::string error;
        ASSERT_TRUE(PlatformControl::ParseFault(c.fault, &rule, &error)) << error;
        PlatformControl::AddFault(rule);
        const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Oslo"));
        EXPECT_EQ(outcome.status, -1) << c.fault;
        EXPECT_NE(outcome.reason.ToUtf8().find(c.reason), std::string::npos) << outcome.reason.ToUtf8();
        ExpectNothingElse({});
    }
}

// Whatever an interrupted unpack (or anything else) left at the staging name is removed; a link
// is removed itself, never what it points to.
TEST_F(Unpack, WhatStandsAtTheStagingNameIsReplaced) {
    const fs::path staging = imports / ".tibrova-unpacking";
    const fs::path target = dir.Path() / "target";
    // Each function puts one kind of thing at the staging name. They run later, inside the loop,
    // because only one of them can stand there at a time.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a folder", [&] { fs::create_directories(staging / "old"); }},
        {"a file", [&] { TestSupport::WriteFile(staging.string(), "old"); }},
        {"a dangling link", [&] { fs::create_symlink("missing", staging); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(target, staging); }},
        {"a link to a file", [&] { fs::create_symlink(root / "keep.txt", staging); }},
    };
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // The folder that the link points to gets its content before each round, so that its
        // presence afterwards says something about this round.
        fs::create_directories(target / "old");
        make();
        const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Oslo"));
        ASSERT_EQ(outcome.status, 0) << outcome.reason.ToUtf8();
        EXPECT_TRUE(fs::exists(imports / "Oslo/3D-modell/3ds/Veg.3ds"));
        // The old content must be gone before the tool writes. If the folder were merely reused,
        // "old" would be moved into the project along with the new files.
        EXPECT_FALSE(fs::exists(imports / "Oslo/old"));
        // A removal that followed the link would empty the target instead of removing the link.
        // The check of keep.txt below does the same for the link to a file.
        EXPECT_TRUE(fs::exists(target / "old"));
        ExpectNothingElse({"Oslo"});
        EXPECT_EQ(TestSupport::ReadFile((root / "keep.txt").string()), "keep");
        // The project must go before the next round, or its files would be found again even if
        // that unpack did nothing.
        fs::remove_all(imports / "Oslo");
    }
}

TEST_F(Unpack, WhatCannotBeRemovedFromTheStagingNameStopsTheUnpack) {
    // The leftover folder has to exist, since the fault is on deleting it and would never strike
    // with nothing there.
    fs::create_directories(imports / ".tibrova-unpacking/old");
    PlatformControl::FaultRule rule;
    std::string error;
    ASSERT_TRUE(PlatformControl::ParseFault("Folder::Delete#.tibrova-unpacking=0x81010302", &rule, &error))
        << error;
    PlatformControl::AddFault(rule);
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Oslo"));
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(outcome.reason.ToUtf8(),
              "the staging folder cannot be made: what stands at its name cannot be removed");
    // Only the project is looked for. The leftover folder could not be deleted and may still stand
    // in the import folder, so the stricter comparison of the other tests does not fit.
    EXPECT_FALSE(fs::exists(imports / "Oslo"));
}

TEST(UnpackTree, FindsALinkAnywhereBelowTheFolder) {
    TempDir dir;
    fs::create_directories(dir.Path() / "a/b/c");
    TestSupport::WriteFile((dir.Path() / "a/b/file").string(), "x");
    // Starting from true shows that the search sets the flag itself. An empty result alone could
    // mean either no link or a search that broke off.
    bool failed = true;
    EXPECT_TRUE(FindLinkBelow(Loc(dir.Path()), &failed).IsEmpty());
    EXPECT_FALSE(failed);
    fs::create_symlink("/etc", dir.Path() / "a/b/c/etc");
    // The path is relative to the searched folder and uses forward slashes, the form in which
    // reasons quote it.
    EXPECT_EQ(FindLinkBelow(Loc(dir.Path()), &failed).ToUtf8(), "a/b/c/etc");
    // The first link is taken away so that the next search can only find the dangling one. That
    // one has no target, so it is found only if the link itself is examined.
    fs::remove(dir.Path() / "a/b/c/etc");
    fs::create_symlink("missing", dir.Path() / "a/dangling");
    EXPECT_EQ(FindLinkBelow(Loc(dir.Path()), &failed).ToUtf8(), "a/dangling");
}

TEST(UnpackTree, WalksFoldersAsDeepAsTheLimitAndNoDeeper) {
    // Tries the last depth allowed and the first one refused, so a limit that is off by one shows
    // up on one side or the other.
    for (const int depth : {kMaxUnpackedDepth, kMaxUnpackedDepth + 1}) {
        TempDir dir;
        fs::path deepest = dir.Path();
        for (int i = 0; i < depth; ++i)
            deepest /= "d";
        fs::create_directories(deepest);
        TestSupport::WriteFile((deepest / "file").string(), "x");
        const UnpackedTree tree = CheckUnpackedTree(Loc(dir.Path()));
        EXPECT_EQ(tree.failed, depth > kMaxUnpackedDepth) << depth;
        // The one-byte file lies in the deepest folder. At the limit it is reached and counted as
        // 1; one level deeper the walk fails before it and the count is 0.
        EXPECT_EQ(tree.bytes, depth > kMaxUnpackedDepth ? 0u : 1u) << depth;
    }
}

TEST(UnpackCommand, EachPlatformFormHandsThePathsOverAsValues) {
    const IO::Location archive(U("/x/a b;$c.zip"));
    const IO::Location staging(U("/x/imports/.tibrova-unpacking"));
    // The program is env, which sets LC_ALL for the tool and then starts it. That is how names
    // beyond ASCII unpack whatever locale the host has.
    EXPECT_EQ(UnpackProgram().ToUtf8(), "/usr/bin/env");
    std::vector<std::string> args;
    for (const auto& a : UnpackArguments(archive, staging))
        args.push_back(a.ToUtf8());
    // The archive path, with its blank, semicolon and dollar sign, is one element of the list just
    // as it was given. Quoting it here would hand the tool a wrong name, since no shell takes the
    // quotes off again.
    EXPECT_EQ(args, (std::vector<std::string>{"LC_ALL=C.UTF-8", "/usr/bin/bsdtar", "-x", "--no-same-owner",
                                              "--no-same-permissions", "-f", "/x/a b;$c.zip", "-C",
                                              "/x/imports/.tibrova-unpacking"}));
    // The Windows script is constant: paths reach it only through the environment.
    const std::u16string script = WindowsUnpackScript();
    // LiteralPath keeps PowerShell from reading brackets and asterisks in a folder name as
    // wildcards.
    EXPECT_NE(script.find(u"-LiteralPath $env:TIBROVA_UNPACK_ARCHIVE"), std::u16string::npos);
    EXPECT_NE(script.find(u"Set-Location -LiteralPath $env:TIBROVA_UNPACK_FOLDER"), std::u16string::npos);
    EXPECT_NE(script.find(u"'.tibrova-unpacking'"), std::u16string::npos);
    // The text is encoded as Base64 over its UTF-16 bytes, low byte first: "ab" is 61 00 62 00,
    // four bytes and so two padding signs. "abc" has six bytes and needs none, which covers both
    // ends of the padding.
    EXPECT_EQ(EncodeWindowsCommand(u"ab"), "YQBiAA==");
    EXPECT_EQ(EncodeWindowsCommand(u"abc"), "YQBiAGMA");
}

} // namespace
