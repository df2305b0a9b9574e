/*
 * Exercises locations, files and folders of the platform layer, checking the file and folder cases
 * on disk in a temporary directory. Paths are taken apart and extended one name at a time, reads
 * are judged by both their error code and their byte count, and folder changes are confirmed
 * through std::filesystem. Injected faults belong to the process rather than to a file or folder
 * object, so the tests clear them before going on to calls that must succeed.
 */
#include "IO/Codes.hpp"
#include "IO/Folder.hpp"
#include "PlatformControl/Control.hpp"

#include "Hostsim.hpp"
#include "Locations.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using TestSupport::TempDir;
using TestSupport::WriteFile;

using TestSupport::Loc;

TEST(Location, NamesAndParents) {
    // The trailing slash is dropped, so the last name is "c.txt" and not an empty one.
    IO::Location l = Loc("/a/b/c.txt/");
    EXPECT_EQ(l.ToDisplayText().ToUtf8(), "/a/b/c.txt");
    IO::Name name;
    ASSERT_EQ(l.GetLastLocalName(&name), NoError);
    EXPECT_EQ(name.ToString().ToUtf8(), "c.txt");
    EXPECT_EQ(name.GetBase().ToUtf8(), "c");
    EXPECT_EQ(name.GetExtension().ToUtf8(), "txt");
    ASSERT_EQ(l.DeleteLastLocalName(), NoError);
    EXPECT_EQ(l.AppendToLocal(IO::Name("Lokalt nullpunkt.txt")), NoError);
    EXPECT_EQ(l.ToDisplayText().ToUtf8(), "/a/b/Lokalt nullpunkt.txt");
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(l.AppendToLocal(IO::Name(bad)), IO::IllegalName) << bad;
    // "." vanishes and ".." takes "y" with it, which leaves /x/z.
    EXPECT_EQ(Loc("/x/./y/../z"), Loc("/x/z"));
    IO::Location root = Loc("/");
    EXPECT_NE(root.DeleteLastLocalName(), NoError);
    IO::Location empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_NE(empty.AppendToLocal(IO::Name("a")), NoError);
}

TEST(File, ShortReadsAtTheEndSucceed) {
    TempDir dir;
    WriteFile(dir / "f.bin", std::string(300, 'x'));
    IO::File file(Loc(dir / "f.bin"));
    ASSERT_EQ(file.GetStatus(), NoError);
    UInt64 length = 0;
    ASSERT_EQ(file.GetDataLength(&length), NoError);
    EXPECT_EQ(length, 300u);
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    char block[256];
    USize read = 0;
    // 300 bytes come as 256, then 44, then 0, each with NoError. A reading loop therefore has to
    // stop on the count, as the end of the file is not an error.
    EXPECT_EQ(file.ReadBin(block, 256, &read), NoError);
    EXPECT_EQ(read, 256u);
    EXPECT_EQ(file.ReadBin(block, 256, &read), NoError);
    EXPECT_EQ(read, 44u);
    EXPECT_EQ(file.ReadBin(block, 256, &read), NoError);
    EXPECT_EQ(read, 0u);
}

TEST(File, MissingFilesAndInjectedFaults) {
    TempDir dir;
    IO::File missing(Loc(dir / "none.txt"));
    EXPECT_EQ(missing.GetStatus(), IO::FileNotFound);
    UInt64 length = 0;
    EXPECT_EQ(missing.GetDataLength(&length), IO::FileNotFound);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
    IO::File created(Loc(dir / "new.txt"), IO::File::Create);
    EXPECT_EQ(created.GetStatus(), NoError);
    EXPECT_TRUE(std::filesystem::exists(dir / "new.txt"));

    WriteFile(dir / "f.bin", std::string(600, 'y'));
    PlatformControl::ClearFaults();
    PlatformControl::FaultRule rule;
    std::string error;
    // The text reads as operation, @ which call, # path, = error code in hex, and after the comma
    // the bytes that the failing read still hands over.
    ASSERT_TRUE(PlatformControl::ParseFault("File::ReadBin@2#f.bin=0x81010105,10", &rule, &error)) << error;
    EXPECT_EQ(rule.nth, 2u);
    EXPECT_EQ(rule.path, "f.bin");
    EXPECT_EQ(rule.bytes, 10);
    PlatformControl::AddFault(rule);
    IO::File file(Loc(dir / "f.bin"));
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    char block[256];
    USize read = 0;
    // Only the second read fails: the rule names one call, so the third succeeds with the rule
    // still in place.
    EXPECT_EQ(file.ReadBin(block, 256, &read), NoError);
    EXPECT_EQ(file.ReadBin(block, 256, &read), static_cast<GSErrCode>(0x81010105u));
    EXPECT_EQ(read, 10u) << "the failing read still delivers its bytes";
    EXPECT_EQ(file.ReadBin(block, 256, &read), NoError);
    PlatformControl::ClearFaults();
    // In turn: no error code, a code that is not a number, a call count that is not a number, and
    // a byte count that is not a number.
    for (const char* bad : {"File::ReadBin", "op=zz", "op@x=1", "op=1,q"})
        EXPECT_FALSE(PlatformControl::ParseFault(bad, &rule, &error)) << bad;
}

TEST(Folder, CreateEnumerateDeleteAndSpecialLocations) {
    TempDir dir;
    IO::Folder folder(Loc(dir.Path().string()));
    ASSERT_EQ(folder.GetStatus(), NoError);
    EXPECT_EQ(folder.CreateFolder(IO::Name("b")), NoError);
    EXPECT_EQ(folder.CreateFolder(IO::Name("A")), NoError);
    WriteFile(dir / "b/inner.txt", "x");
    WriteFile(dir / "c.txt", "x");
    std::vector<std::string> seen;
    auto cb = [](const IO::Folder&, const IO::Name& n, bool isFolder, void* ud) {
        static_cast<std::vector<std::string>*>(ud)->push_back(n.ToString().ToUtf8() + (isFolder ? "/" : ""));
        return true;
    };
    EXPECT_EQ(folder.Enumerate(cb, &seen), NoError);
    // "A" was created after "b" yet comes first, so the expected order is by name and not by
    // creation.
    EXPECT_EQ(seen, (std::vector<std::string>{"A/", "b/", "c.txt"}));
    // "b" still holds inner.txt, so deleting a folder takes its contents along.
    EXPECT_EQ(folder.Delete(IO::Name("b")), NoError);
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
    PlatformControl::AddFault({"Folder::Delete", "/A", 0, IO::FolderAccessDenied, -1, 0});
    EXPECT_EQ(folder.Delete(IO::Name("A")), IO::FolderAccessDenied);
    PlatformControl::ClearFaults();
    EXPECT_TRUE(std::filesystem::exists(dir / "A"));

    PlatformControl::SetSpecialLocation(9, dir / "common");
    IO::Location special;
    ASSERT_EQ(IO::fileSystem.GetSpecialLocation(9, &special), NoError);
    EXPECT_EQ(special.ToDisplayText().ToUtf8(), dir / "common");
    EXPECT_NE(IO::fileSystem.GetSpecialLocation(77, &special), NoError);
    WriteFile(dir / "c2.txt", "y");
    // The refused move leaves c2.txt where it was, which the Replace below relies on. That one
    // does overwrite, turning the content of c.txt from "x" into "y".
    EXPECT_NE(IO::fileSystem.Move(Loc(dir / "c2.txt"), Loc(dir / "c.txt")), NoError) << "no move onto a name";
    EXPECT_EQ(IO::fileSystem.Replace(Loc(dir / "c2.txt"), Loc(dir / "c.txt")), NoError);
    EXPECT_EQ(TestSupport::ReadFile(dir / "c.txt"), "y");
}

} // namespace
