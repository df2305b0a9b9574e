// Deleting folders never reaches through a link; links are told apart; a file is read from a
// position.
#include "IO/Codes.hpp"
#include "IO/Folder.hpp"
#include "PlatformControl/Control.hpp"

#include "Hostsim.hpp"
#include "Locations.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using TestSupport::Loc;

TEST(FolderLinks, DeleteRemovesLinksNotWhatTheyPointAt) {
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "imports/P/inner");
    fs::create_directories(dir.Path() / "outside");
    TestSupport::WriteFile(dir / "outside/keep.txt", "keep");
    // This link sits inside P, so a recursive delete of P that followed it would remove keep.txt
    // as well.
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "imports/P/inner/out");
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "imports/L");
    // The target of D does not exist, so IsLink must look at the link itself: following it would
    // find nothing.
    fs::create_symlink(dir.Path() / "missing", dir.Path() / "imports/D");
    IO::Folder imports(Loc(dir.Path() / "imports"));
    EXPECT_TRUE(IO::fileSystem.IsLink(Loc(dir.Path() / "imports/L")));
    EXPECT_TRUE(IO::fileSystem.IsLink(Loc(dir.Path() / "imports/D")));
    EXPECT_FALSE(IO::fileSystem.IsLink(Loc(dir.Path() / "imports/P")));
    EXPECT_FALSE(IO::fileSystem.IsLink(IO::Location()));
    EXPECT_EQ(imports.Delete(IO::Name("P")), NoError);
    EXPECT_EQ(imports.Delete(IO::Name("L")), NoError);
    EXPECT_FALSE(fs::exists(dir.Path() / "imports/P"));
    // symlink_status looks at the link and not its target, so a link left behind would be noticed
    // even if its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "imports/L")));
    EXPECT_EQ(TestSupport::ReadFile(dir / "outside/keep.txt"), "keep");
    // ".." would name the folder that also holds "outside", and "P/inner" spans two levels. Delete
    // accepts just a single name directly inside its folder.
    for (const char* bad : {"", ".", "..", "P/inner"})
        EXPECT_NE(imports.Delete(IO::Name(bad)), NoError) << bad;
    EXPECT_TRUE(fs::exists(dir.Path() / "outside/keep.txt"));
}

TEST(FolderLinks, ReadsFromAPositionAndInjectsItsFailure) {
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir / "f.bin", "0123456789");
    IO::File file(Loc(dir.Path() / "f.bin"));
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    char buffer[4] = {};
    USize read = 0;
    // Positions count from zero, so 6 leaves exactly the four bytes "6789" of the ten.
    ASSERT_EQ(file.SetDataPosition(6), NoError);
    ASSERT_EQ(file.ReadBin(buffer, 4, &read), NoError);
    // The buffer has no terminating zero once all four bytes are filled, so the string takes its
    // length from the read count.
    EXPECT_EQ(std::string(buffer, read), "6789");
    PlatformControl::AddFault({"File::SetDataPosition", "f.bin", 0, IO::IllegalPosition, -1, 0});
    EXPECT_EQ(file.SetDataPosition(1), IO::IllegalPosition);
    PlatformControl::ClearFaults();
    file.Close();
    // The fault is cleared before this call, so the error comes from the closed file and not from
    // the injected rule.
    EXPECT_EQ(file.SetDataPosition(1), IO::FileNotOpened);
}

} // namespace
