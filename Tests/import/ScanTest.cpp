// The import folder scan: projects in name order, the exact names of the category files, the
// selection of the marked project, the project-name rules and the orthophoto name rule.
#include "ImportFixture.hpp"
#include "PlatformControl/Control.hpp"
#include "import/ImportDialogs.hpp"
#include "import/PackageFiles.hpp"
#include "import/ProjectName.hpp"

#include <gtest/gtest.h>

using ImportTest::ImportFolder;

namespace {

// Parses a spec such as "Location::AppendToLocal@8=0x81010002" into a rule and arms it.
// ASSERT_TRUE returns only from this helper, so a spec that does not parse is recorded as a fatal
// failure while the calling test runs on without its fault. The helper has to return void for
// ASSERT_TRUE to compile.
void AddFault(const std::string& spec) {
    PlatformControl::FaultRule rule;
    std::string error;
    ASSERT_TRUE(PlatformControl::ParseFault(spec, &rule, &error)) << error;
    PlatformControl::AddFault(rule);
}

TEST(ImportFolderScan, ListsProjectFoldersInNameOrderWithTheCategoriesTheyHold) {
    ImportFolder f;
    // The defaults only decide what starts ticked, not what is found: project "a" below has
    // Bygning.3ds, so its available string has a 1 at index 1 while its selected string has a 0
    // there.
    f.config->ini_import[1] = false; // houses not ticked by default
    // A path that ends in "/" makes a folder. The loose files at the top and the staging folder
    // must not turn up as projects, while "empty" must, although it has no categories.
    f.Make({"b/3D-modell/3ds/Terreng.3ds", "b/3D-modell/3ds/Veg.3ds", "b/3D-modell/3ds/terreng.3ds",
            "A/3D-modell/Basiskart/Alle data.dxf", "a/3D-modell/3ds/Terreng.3DS",
            "a/3D-modell/3ds/Bygning.3ds", "a/3D-modell/3ds/Vann.3ds/",
            "a/3D-modell/3ds/deeper/Vegetasjon.3ds", "a/3D-modell/Basiskart/alle data.dxf",
            "\xC3\x98st/3D-modell/3ds/Objekter.3ds", "\xC3\x98st/3D-modell/3ds/Gjerder.3ds ", "file.txt",
            "Alle data.dxf", ".tibrova-unpacking/3D-modell/3ds/Terreng.3ds", "empty/"});
    f.scan->scan();
    // Upper case sorts before lower case and Ø after both, so "A" and "a" are two separate
    // projects here. This needs a file system that tells case apart.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"A", "a", "b", "empty", "\xC3\x98st"}));
    struct Row {
        int index;
        const char* available;
        const char* selected;
    };
    // Each string has one digit per category index: 0 is Terreng, 1 Bygning, 2 Veg, 4 Objekter and
    // 7 the drawing. Project "b" has Terreng.3ds and Veg.3ds, hence 1s at 0 and 2.
    const Row rows[] = {
        {1, "00000001", "00000001"}, // only the drawing
        {2, "01000000", "00000000"}, // "Terreng.3DS", the folder "Vann.3ds" and nested files do not count
        {3, "10100000", "10100000"}, // "terreng.3ds" does not count either
        {4, "00000000", "00000000"}, {5, "00001000", "00001000"}, // "Gjerder.3ds " has a trailing blank
    };
    for (const auto& r : rows) {
        const import_project* p = f.scan->project_at(r.index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ImportFolder::Available(*p), r.available) << p->name.ToUtf8();
        EXPECT_EQ(ImportFolder::Selected(*p), r.selected) << p->name.ToUtf8();
        // One sum covers both marks: a fresh scan marks no project for import or for removal.
        EXPECT_EQ(p->remove_mark + p->import_mark, 0);
    }
    EXPECT_EQ(f.scan->chosen_project, nullptr);
    EXPECT_EQ(f.scan->project_count(), 5);
    // Positions count from 1, so 0 and 6 lie just outside a list of five and must give null
    // instead of a neighbour.
    EXPECT_EQ(f.scan->project_at(0), nullptr);
    EXPECT_EQ(f.scan->project_at(6), nullptr);
    EXPECT_EQ(f.scan->project_at(2)->previous, f.scan->project_at(1));
}

TEST(ImportFolderScan, AMissingImportFolderListsNothing) {
    ImportFolder f;
    // The folder is configured but never created. The scan has to end with an empty list and a
    // null head, with nothing left for a caller to walk.
    f.config->user_import_folder = GS::UniString::FromUtf8((f.dir.Path() / "missing").string());
    f.scan->scan();
    EXPECT_EQ(f.scan->first_project, nullptr);
}

TEST(ImportFolderScan, SelectionHoldsTheTickedCategoriesInCodeOrderAndTheDrawingLast) {
    ImportFolder f;
    f.Make({"P/3D-modell/3ds/Vegetasjon.3ds", "P/3D-modell/3ds/Veg.3ds", "P/3D-modell/3ds/Terreng.3ds",
            "P/3D-modell/3ds/Vann.3ds", "P/3D-modell/Basiskart/Alle data.dxf",
            "Q/3D-modell/3ds/Terreng.3ds"});
    f.scan->scan();
    import_project* p = f.scan->project_at(1);
    // Five categories were found (0, 2, 5, 6 and 7) and ticked by default. Unticking two of them
    // leaves the three items expected below.
    p->selected[5] = 0; // water unticked
    p->selected[6] = 0; // vegetation unticked
    p->import_mark = 1;
    // The import mark set above is what makes this call choose P and fill chosen_project. The
    // ticks only decide which of its files go into the selection.
    ASSERT_TRUE(f.scan->filter_user_selection());
    ASSERT_EQ(f.scan->chosen_project, p);
    ASSERT_EQ(f.scan->user_selection_count, 3u);
    const std::string base = f.imports.string() + "/P/3D-modell/";
    // The models carry their index as the category code, but the drawing sits at index 7 of the
    // ticks and has the code 100. Code that uses item.category as an index into selected would run
    // past it for the drawing.
    const std::pair<import_category, std::string> expected[] = {
        {0, base + "3ds/Terreng.3ds"}, {2, base + "3ds/Veg.3ds"}, {100, base + "Basiskart/Alle data.dxf"}};
    for (UInt32 i = 0; i < 3; ++i) {
        const import_file_item& item = *f.scan->user_selection[i];
        EXPECT_EQ(item.category, expected[i].first);
        EXPECT_EQ(item.location.ToDisplayText().ToUtf8(), expected[i].second);
        // The numeric fields of a new item start at zero. They are added up here so that one check
        // covers several of them.
        EXPECT_EQ(item.pen + item.layer + item.surface, 0);
        EXPECT_EQ(item.box_min_x + item.size_z + item.angle, 0.0);
    }

    // Only the 2D drawing ticked: one item two levels below the package folder.
    p->selected[0] = p->selected[2] = 0;
    // A second call builds the selection anew instead of adding to it: the count goes from three
    // to one.
    ASSERT_TRUE(f.scan->filter_user_selection());
    ASSERT_EQ(f.scan->user_selection_count, 1u);
    EXPECT_EQ(f.scan->user_selection[0]->category, 100u);

    // Nothing ticked, or nothing marked: success with an empty selection.
    p->selected[7] = 0;
    EXPECT_TRUE(f.scan->filter_user_selection());
    EXPECT_EQ(f.scan->user_selection_count, 0u);
    // An empty selection has no array at all, so readers must go by the count and not touch the
    // pointer.
    EXPECT_EQ(f.scan->user_selection, nullptr);
    p->import_mark = 0;
    EXPECT_TRUE(f.scan->filter_user_selection());
    // chosen_project pointed at P after the earlier calls. Without a mark it has to go back to
    // null and not keep the last choice.
    EXPECT_EQ(f.scan->chosen_project, nullptr);

    // A rescan starts every project again from the defaults.
    f.scan->scan();
    // The project is looked up again because p comes from the list before the rescan. The 1s at 0,
    // 2, 5, 6 and 7 are terrain, roads, water, vegetation and the drawing, so the unticked ones
    // are back.
    EXPECT_EQ(ImportFolder::Selected(*f.scan->project_at(1)), "10100111");
    EXPECT_EQ(f.scan->project_at(1)->import_mark, 0);
}

TEST(ImportFolderScan, AFailedAppendGivesTheErrorTextAndAnEmptySelection) {
    ImportFolder f;
    f.Make({"P/3D-modell/3ds/Terreng.3ds", "P/3D-modell/3ds/Veg.3ds"});
    f.scan->scan();
    f.scan->project_at(1)->import_mark = 1;
    PlatformControl::ClearFaults();
    // The fault strikes while the second item is being built, when the first is already complete.
    // The call must then give up the finished item too, which the zero count and the null pointer
    // below show.
    AddFault("Location::AppendToLocal@8=0x81010002"); // the file name of the second item
    EXPECT_FALSE(f.scan->filter_user_selection());
    PlatformControl::ClearFaults();
    EXPECT_EQ(f.scan->user_selection_count, 0u);
    EXPECT_EQ(f.scan->user_selection, nullptr);
    // rfind with position 0 matches only at the start, so this is a prefix test. What follows the
    // asterisk is left open.
    EXPECT_EQ(std::string(f.scan->error_text)
                  .rfind("import_folder_scan::filter_user_selection() AppendToLocal *", 0),
              0u)
        << f.scan->error_text;
}

TEST(ImportFolderScan, MemoryExhaustionInsideTheEnumerationReachesTheCallerNotTheHost) {
    ImportFolder f;
    f.Make({"a/", "b/", "c/", "d/"});
    int thrown = 0;
    // Each round lets a later allocation fail, the first up to the sixth, so the exception leaves
    // the scan from different depths of its work.
    for (int n = 1; n <= 6; ++n) {
        PlatformControl::ClearFaults();
        AddFault("MemoryManager::Allocate@" + std::to_string(n) + "=0");
        // Only bad_alloc is caught. Another exception would end the test as a failure, and a scan
        // that swallowed the error would leave the counter below six.
        try {
            f.scan->scan();
        } catch (const std::bad_alloc&) {
            ++thrown;
        }
        PlatformControl::ClearFaults();
        // The faults are cleared first so that clear() itself runs undisturbed. It drops whatever
        // the broken scan had listed before the next round.
        f.scan->clear();
    }
    EXPECT_EQ(thrown, 6);
    // The same scan object must still work after six broken runs, with each project listed once
    // and nothing left from them.
    f.scan->scan();
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(ProjectName, IsTheArchiveNameUpToItsLastDot) {
    // Only the last dot counts: "Oslo.v2.zip" keeps "Oslo.v2". A name without a dot stays whole,
    // and ".zip" gives an empty name, which the name rules in the next test refuse as Empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Oslo.zip", "Oslo"}, {"Oslo.v2.zip", "Oslo.v2"}, {"Oslo", "Oslo"}, {".zip", ""}, {"Oslo.", "Oslo"}};
    for (const auto& [archive, project] : cases)
        EXPECT_EQ(ProjectNameOfArchive(GS::UniString::FromUtf8(archive)).ToUtf8(), project) << archive;
}

TEST(ProjectName, RefusesNamesThatCannotBeOneSafeFolderNameWithTheirReason) {
    using F = ProjectNameFault;
    // The rows also fix which reason wins when two apply: "AUX " is reported for its trailing
    // blank, but "AUX .txt" as a device, because the part before the dot counts without its blank.
    // The name with a NUL is built with its length, since a plain literal would end at "a".
    const std::pair<std::string, ProjectNameFault> cases[] = {
        {"Oslo", F::None},
        {"Oslo $x; [1] (2) 'q'", F::None},
        {"\xC3\x98stfold", F::None},
        {"CONSOLE", F::None},
        {"COM10", F::None},
        {"COM\xE2\x81\xB4", F::None}, // only the superscripts one to three name devices
        {"", F::Empty},
        {".", F::DotName},
        {"..", F::DotName},
        {"a/b", F::Separator},
        {"a\\b", F::Separator},
        {"Oslo.", F::TrailingPointOrBlank},
        {"Oslo ", F::TrailingPointOrBlank},
        {"trailing ", F::TrailingPointOrBlank},
        {"CON", F::DeviceName},
        {"con", F::DeviceName},
        {"aux", F::DeviceName},
        {"lpt1", F::DeviceName},
        {"Nul.txt", F::DeviceName},
        {"COM1", F::DeviceName},
        {"lpt9.tar", F::DeviceName},
        {"AUX ", F::TrailingPointOrBlank},
        {"AUX .txt", F::DeviceName},
        {"COM\xC2\xB9", F::DeviceName},
        {"com\xC2\xB2", F::DeviceName},
        {"COM\xC2\xB3.zip", F::DeviceName},
        {"LPT\xC2\xB9", F::DeviceName},
        {"lpt\xC2\xB3", F::DeviceName},
        {"a\tb", F::ControlCharacter},
        {"a\x7F", F::ControlCharacter},
        {std::string("a\0b", 3), F::ControlCharacter},
        {".tibrova-unpacking", F::StagingName},
    };
    for (const auto& [name, fault] : cases) {
        const GS::UniString text = GS::UniString::FromUtf8(name);
        EXPECT_EQ(ProjectNameFaultOf(text), fault) << name;
        // The yes-or-no form must agree with the reason form on each row, so the two cannot drift
        // apart.
        EXPECT_EQ(IsUsableProjectName(text), fault == F::None) << name;
    }
}

// Only a package ("3D-modell" at its top) or an empty folder is deleted; the user's own folders,
// files and links stay.
TEST(ProjectName, OnlyAPackageOrAnEmptyFolderIsDeletable) {
    ImportFolder f;
    // "Named/3D-modell" has no slash at its end and so is a file: the right name alone does not
    // make a package. In "Deeper" the folder exists, but one level too low.
    f.Make({"P/3D-modell/3ds/Terreng.3ds", "Bare/3D-modell/", "Empty/", "Notes/notes.txt", "Mine/sub/",
            "Deeper/sub/3D-modell/", "Named/3D-modell", "file"});
    namespace fs = std::filesystem;
    fs::create_symlink(f.dir.Path(), f.imports / "link");
    fs::create_directories(f.imports / "Linked");
    // The link leads to a real package folder, yet "Linked" must not count as a package, so the
    // check has to look at the link itself and not at its target.
    fs::create_symlink(f.imports / "P/3D-modell", f.imports / "Linked/3D-modell");
    fs::create_directories(f.imports / "Dangling");
    // A link to nothing is still content. A check that follows links would see nothing there and
    // take the folder for empty.
    fs::create_symlink(f.imports / "gone", f.imports / "Dangling/gone");
    const IO::Location imports(GS::UniString::FromUtf8(f.imports.string()));
    // The last four names are no direct children: an empty name and "." mean the import folder
    // itself, ".." its parent, and "P/3D-modell" something inside a project. Deleting by them
    // would hit the wrong folder.
    const std::pair<const char*, bool> cases[] = {
        {"P", true},         {"Bare", true},    {"Empty", true},  {"Notes", false},
        {"Mine", false},     {"Deeper", false}, {"Named", false}, {"Linked", false},
        {"Dangling", false}, {"link", false},   {"file", false},  {"missing", false},
        {"", false},         {".", false},      {"..", false},    {"P/3D-modell", false}};
    for (const auto& [name, deletable] : cases)
        EXPECT_EQ(IsDeletableProject(imports, GS::UniString::FromUtf8(name)), deletable) << name;
}

TEST(Orthophoto, NameRule) {
    // A name has to begin with "orto", contain "scale", "_x" and "_y" in whatever order, and end
    // in ".jpg", all without regard to case. "Orto_X10_Y20_scale2.jpg" passes, but
    // "Orto_sca_le_X_Y.jpg" fails because "scale" is broken up.
    const std::pair<const char*, bool> cases[] = {
        {"Orto_scale1_X10_Y20.jpg", true},  {"ORTO_SCALE_X_Y.JPG", true},
        {"ortofoto scale _x _y.Jpg", true}, {"Orto_X10_Y20_scale2.jpg", true},
        {"xOrto_scale_X_Y.jpg", false},     {"Foto_Orto_scale_X_Y.jpg", false},
        {"Orto_scale_X_Y.jpeg", false},     {"Orto_scale_X_Y.png", false},
        {"Orto_scale_X_Y", false},          {"Orto_scale_X.jpg", false},
        {"Orto_sca_le_X_Y.jpg", false},     {"Orto_scale_Y.jpg", false},
        {"Orto_scale_X_Y.jpg.bak", false},  {".jpg", false},
    };
    for (const auto& [name, matches] : cases)
        EXPECT_EQ(IsOrthophotoName(IO::Name(name)), matches) << name;
}

TEST(Orthophoto, TheLastMatchVisitedIsPickedAndFoldersAreSkipped) {
    ImportFolder f;
    f.Make({"O/orto_scale_x_y.jpg", "O/ORTO_SCALE_X_Y.JPG", "O/Orto_scale_X_Y.jpg/", "O/notes.txt"});
    const IO::Folder folder(IO::Location(GS::UniString::FromUtf8((f.imports / "O").string())));
    IO::Location picked;
    // The filter is the callback of the enumeration and writes through the pointer to picked. Each
    // match overwrites the one before it, which is why the last one visited stays.
    ASSERT_EQ(folder.Enumerate(&OrtofotoFileFilter, &picked), NoError);
    // The host visits names in byte order: the lower-case one comes last.
    EXPECT_EQ(picked.ToDisplayText().ToUtf8(), (f.imports / "O/orto_scale_x_y.jpg").string());
}

} // namespace

namespace {

TEST(PackageFiles, AreFoundBesideTheModelsAndTheDrawingAlike) {
    ImportFolder f;
    f.Make({"P/3D-modell/3ds/Veg.3ds", "P/3D-modell/Basiskart/Alle data.dxf", "P/3D-modell/Area.json",
            "P/3D-modell/Lokalt nullpunkt.txt", "P/3D-modell/Ortofoto/ORTO_scale2_X3_Y4.jpg",
            "P/3D-modell/Ortofoto/readme.txt", "Q/3D-modell/3ds/Veg.3ds",
            "Q/3D-modell/Ortofoto/Orto_X_Y.jpg"});
    const std::string base = f.imports.string();
    const auto at = [&](const std::string& p) {
        return IO::Location(GS::UniString::FromUtf8(base + "/" + p));
    };
    // Both items lie two levels below the package folder, one under 3ds and one under Basiskart,
    // so the same way up must lead to the same three files.
    for (const char* item : {"P/3D-modell/3ds/Veg.3ds", "P/3D-modell/Basiskart/Alle data.dxf"}) {
        ImportPackageLocations package;
        FindPackageFiles(at(item), package);
        EXPECT_EQ(package.area_location, at("P/3D-modell/Area.json")) << item;
        EXPECT_EQ(package.local_origin_location, at("P/3D-modell/Lokalt nullpunkt.txt")) << item;
        EXPECT_EQ(package.orthophoto_location, at("P/3D-modell/Ortofoto/ORTO_scale2_X3_Y4.jpg")) << item;
    }
    // A package without them keeps the locations empty.
    ImportPackageLocations bare;
    // Q has an Ortofoto folder, but its picture has no "scale" in its name and fails the name
    // rule, so the location stays empty here too.
    FindPackageFiles(at("Q/3D-modell/3ds/Veg.3ds"), bare);
    EXPECT_TRUE(bare.area_location.IsEmpty());
    EXPECT_TRUE(bare.local_origin_location.IsEmpty());
    EXPECT_TRUE(bare.orthophoto_location.IsEmpty());
    // An enumeration that fails gives no orthophoto; the other files are still found.
    PlatformControl::ClearFaults();
    // The part after "#" limits the fault to the Ortofoto folder.
    AddFault("Folder::Enumerate#Ortofoto=0x81010401");
    ImportPackageLocations failed;
    FindPackageFiles(at("P/3D-modell/3ds/Veg.3ds"), failed);
    PlatformControl::ClearFaults();
    EXPECT_TRUE(failed.orthophoto_location.IsEmpty());
    EXPECT_FALSE(failed.area_location.IsEmpty());
    // The package folder cannot be made: nothing.
    AddFault("Location::DeleteLastLocalName=0x81010003");
    // The package folder is reached by taking names off the item's location. When that step fails
    // there is no folder to search, and the result stays empty.
    ImportPackageLocations none;
    FindPackageFiles(at("P/3D-modell/3ds/Veg.3ds"), none);
    PlatformControl::ClearFaults();
    EXPECT_TRUE(none.area_location.IsEmpty());
}

} // namespace
