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
#include <optional>
#include <set>

namespace fs = std::filesystem;
using TestSupport::TempDir;

namespace {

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
    const auto entries = ReadEntries(ZipTest::Write(ZipTest::Package({"Terreng.3ds"}, false)), &ok, &failure);
    ASSERT_TRUE(ok) << failure;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].name, "3D-modell/3ds/Terreng.3ds");
    EXPECT_EQ(entries[2].externalAttributes >> 16, 0100644u);
    for (const auto& e : entries)
        EXPECT_EQ(ZipEntryRefusal(e), "") << e.name;
}

TEST(ZipDirectory, RefusesUnsafeEntryNamesAndKinds) {
    struct Case {
        ZipTest::Entry entry;
        const char* refusal; // part of the reason, empty for an entry that may be unpacked
    };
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
        {ZipTest::Link("3D-modell/link", "/etc"), "link"},
        {{"fifo", "", 0x031E, 0010644u << 16}, "neither a file nor a folder"},
        {{"win-link", "", 0x0014, 0x400}, "link"},
        {{"dos-file", "x", 0x0014, 0x20}, ""},
    };
    for (const auto& c : cases) {
        ZipEntryInfo info{c.entry.name, c.entry.madeBy, c.entry.externalAttributes};
        const std::string refusal = ZipEntryRefusal(info);
        if (*c.refusal == '\0')
            EXPECT_EQ(refusal, "") << PrintableZipName(c.entry.name);
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos)
                << PrintableZipName(c.entry.name) << ": " << refusal;
    }
}

TEST(ZipDirectory, RefusesWhatIsNotOneWholeArchive) {
    const std::string good = ZipTest::Write(ZipTest::Package({"Veg.3ds", "Vann.3ds"}));
    struct Case {
        std::string bytes;
        const char* failure;
    };
    std::string multiDisk = good;
    multiDisk[multiDisk.size() - 22 + 4] = 1;
    std::string outside = good;
    outside[outside.size() - 22 + 16] = static_cast<char>(0xF0); // directory offset past the end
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

class Unpack : public ::testing::Test {
protected:
    Unpack() {
        root = dir.Path() / "outside";
        imports = root / "imports";
        fs::create_directories(imports);
        TestSupport::WriteFile((root / "keep.txt").string(), "keep");
        PlatformControl::ClearFaults();
    }
    ~Unpack() override { PlatformControl::ClearFaults(); }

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
    EXPECT_EQ(TestSupport::ReadFile((imports / "Oslo/3D-modell/3ds/Veg.3ds").string()), "model Veg.3ds");
    EXPECT_TRUE(fs::exists(imports / "Oslo/3D-modell/Basiskart/Alle data.dxf"));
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
        const char* v = std::getenv(name);
        saved.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Ørland"));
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
    const std::string odd = "a \"quoted\" $HOME; `x` [1] (2) *?";
    imports = root / odd / "imports";
    fs::create_directories(imports);
    const fs::path zip =
        Zip(odd + "/Oslo $x; [1] (2) 'q'.zip", ZipTest::Write(ZipTest::Package({"Vann.3ds"})));
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Oslo $x; [1] (2) 'q'"));
    ASSERT_EQ(outcome.status, 0) << outcome.reason.ToUtf8();
    EXPECT_TRUE(fs::exists(imports / "Oslo $x; [1] (2) 'q'/3D-modell/3ds/Vann.3ds"));
    EXPECT_EQ(Tree(imports).size(), Tree(imports / "Oslo $x; [1] (2) 'q'").size() + 1);
}

TEST_F(Unpack, RefusesUnsafeArchivesWholeAndLeavesNothingAnywhere) {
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
        EXPECT_NE(outcome.reason.ToUtf8().find("refused whole"), std::string::npos)
            << outcome.reason.ToUtf8();
        ExpectNothingElse({});
        EXPECT_EQ(TestSupport::ReadFile((root / "keep.txt").string()), "keep");
    }
    EXPECT_FALSE(fs::exists("/tmp/tibrova-evil"));
    // An entry hidden from the end record's count would escape the check: refused as well.
    const fs::path hidden =
        Zip("hidden.zip", ZipTest::Write({ZipTest::File("ok"), ZipTest::Link("l", "/etc")}, 1));
    EXPECT_EQ(UnpackArchive(Loc(hidden), Loc(imports), U("hidden")).status, -1);
    ExpectNothingElse({});
}

TEST_F(Unpack, AFailingToolLeavesNoPartialProject) {
    std::string bytes = ZipTest::Write(ZipTest::Package({"Terreng.3ds", "Bygning.3ds"}));
    // The second model's data no longer matches its checksum: the tool stops with a failure.
    const std::size_t at = bytes.find("model Bygning.3ds");
    bytes[at] = 'M';
    const fs::path zip = Zip("Broken.zip", bytes);
    const UnpackOutcome outcome = UnpackArchive(Loc(zip), Loc(imports), U("Broken"));
    EXPECT_NE(outcome.status, 0);
    EXPECT_GT(outcome.status, 0) << "the tool's own status";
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
    };
    const Case cases[] = {
        {"missing", nullptr, 127, "the archive tool failed"},
        {"half written, then a failure",
         "mkdir -p \"$2/3D-modell/3ds\" && echo x > \"$2/3D-modell/3ds/Veg.3ds\"; exit 3", 3,
         "the archive tool failed"},
        {"killed", "mkdir -p \"$2/3D-modell\"; kill -9 $$", 128 + 9, "the archive tool failed"},
        {"a link made by the tool itself", "mkdir -p \"$2/3D-modell\" && ln -s / \"$2/3D-modell/root\"", -1,
         "refused whole: it holds a link, \"3D-modell/root\""},
        {"the staging folder taken away", "rmdir \"$2\"", -1, "the unpacked archive cannot be checked"},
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
            seen = {archive.ToDisplayText().ToUtf8(), staging.ToDisplayText().ToUtf8()};
            // A script is run by the shell (a temporary folder may forbid running files).
            GS::Array<GS::UniString> arguments;
            if (c.script != nullptr)
                arguments.Push(U(tool.string()));
            arguments.Push(archive.ToDisplayText());
            arguments.Push(staging.ToDisplayText());
            return RunShellCommand(U(c.script != nullptr ? "/bin/sh" : tool.string()), arguments);
        };
        const UnpackOutcome outcome = UnpackArchiveWith(Loc(zip), Loc(imports), U("Oslo"), runTool);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.reason.ToUtf8(), c.reason);
        EXPECT_EQ(seen, (std::vector<std::string>{zip.string(), (imports / ".tibrova-unpacking").string()}));
        ExpectNothingElse({});
    }
    // The same stand-in way with a tool that works puts the project in place.
    const UnpackToolRunner copyTool = [](const IO::Location&, const IO::Location&,
                                         const IO::Location& staging) {
        GS::Array<GS::UniString> arguments;
        for (const char* a : {"-c", "mkdir -p \"$0/3D-modell/3ds\" && echo m > \"$0/3D-modell/3ds/Veg.3ds\""})
            arguments.Push(U(a));
        arguments.Push(staging.ToDisplayText());
        return RunShellCommand(U("/bin/sh"), arguments);
    };
    ASSERT_EQ(UnpackArchiveWith(Loc(zip), Loc(imports), U("Oslo"), copyTool).status, 0);
    EXPECT_TRUE(fs::exists(imports / "Oslo/3D-modell/3ds/Veg.3ds"));
    ExpectNothingElse({"Oslo"});
}

TEST_F(Unpack, FailuresOfTheFileLibraryLeaveNothingBehind) {
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    struct Case {
        const char* fault;
        const char* reason;
    };
    const Case cases[] = {
        {"File::ReadBin#Oslo.zip=0x81010111", "cannot be read"},
        {"File::SetDataPosition=0x81010105", "cannot be read"},
        {"Folder::CreateFolder=0x81010203", "staging folder"},
        {"Folder::Enumerate#.tibrova-unpacking=0x81010401", "cannot be checked"},
        {"FileSystem::Move=0x81010302", "moved into place"},
    };
    for (const auto& c : cases) {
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

TEST_F(Unpack, ALeftoverStagingFolderIsReplaced) {
    fs::create_directories(imports / ".tibrova-unpacking/old");
    const fs::path zip = Zip("Oslo.zip", ZipTest::Write(ZipTest::Package({"Veg.3ds"})));
    ASSERT_EQ(UnpackArchive(Loc(zip), Loc(imports), U("Oslo")).status, 0);
    EXPECT_FALSE(fs::exists(imports / "Oslo/old"));
    ExpectNothingElse({"Oslo"});
}

TEST(UnpackTree, FindsALinkAnywhereBelowTheFolder) {
    TempDir dir;
    fs::create_directories(dir.Path() / "a/b/c");
    TestSupport::WriteFile((dir.Path() / "a/b/file").string(), "x");
    bool failed = true;
    EXPECT_TRUE(FindLinkBelow(Loc(dir.Path()), &failed).IsEmpty());
    EXPECT_FALSE(failed);
    fs::create_symlink("/etc", dir.Path() / "a/b/c/etc");
    EXPECT_EQ(FindLinkBelow(Loc(dir.Path()), &failed).ToUtf8(), "a/b/c/etc");
    fs::remove(dir.Path() / "a/b/c/etc");
    fs::create_symlink("missing", dir.Path() / "a/dangling");
    EXPECT_EQ(FindLinkBelow(Loc(dir.Path()), &failed).ToUtf8(), "a/dangling");
}

TEST(UnpackCommand, EachPlatformFormHandsThePathsOverAsValues) {
    const IO::Location archive(U("/x/a b;$c.zip"));
    const IO::Location staging(U("/x/imports/.tibrova-unpacking"));
    EXPECT_EQ(UnpackProgram().ToUtf8(), "/usr/bin/env");
    std::vector<std::string> args;
    for (const auto& a : UnpackArguments(archive, staging))
        args.push_back(a.ToUtf8());
    EXPECT_EQ(args, (std::vector<std::string>{"LC_ALL=C.UTF-8", "/usr/bin/bsdtar", "-x", "--no-same-owner",
                                              "--no-same-permissions", "-f", "/x/a b;$c.zip", "-C",
                                              "/x/imports/.tibrova-unpacking"}));
    // The Windows script is constant: paths reach it only through the environment.
    const std::u16string script = WindowsUnpackScript();
    EXPECT_NE(script.find(u"-LiteralPath $env:TIBROVA_UNPACK_ARCHIVE"), std::u16string::npos);
    EXPECT_NE(script.find(u"Set-Location -LiteralPath $env:TIBROVA_UNPACK_FOLDER"), std::u16string::npos);
    EXPECT_NE(script.find(u"'.tibrova-unpacking'"), std::u16string::npos);
    EXPECT_EQ(EncodeWindowsCommand(u"ab"), "YQBiAA==");
    EXPECT_EQ(EncodeWindowsCommand(u"abc"), "YQBiAGMA");
}

} // namespace
