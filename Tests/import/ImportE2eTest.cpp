// The Import command end to end: hostsim runs the add-on, a script plays the user, map packages
// are crafted ZIP archives, and the import folder is the home's "Documents/Tibrova".
#include "Hostsim.hpp"
#include "Writer3ds.hpp"
#include "ZipWriter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using TestSupport::HostsimResult;
using TestSupport::TempDir;

namespace {

// The whole line has to be equal; a part of it does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Paths are relative to the root and use "/". The error code makes a missing root give an empty
// set instead of an exception, so an empty result means either an empty folder or none at all.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(fs::relative(it->path(), root).generic_string());
    return paths;
}

// The home's tree without the import folder and what hostsim itself keeps there.
std::set<std::string> Outside(const fs::path& home) {
    std::set<std::string> paths;
    for (const auto& p : Tree(home)) {
        // For an entry directly in the home, find returns npos and substr then keeps the whole
        // name, so files and folders are compared alike. Archives a test has written there stay in
        // the set, which is why two calls are compared with each other.
        const std::string top = p.substr(0, p.find('/'));
        if (top != "Documents" && top != "CommonDocuments" && top != "ProjectLibrary" && top != "log.txt" &&
            top != "project.json" && top != "script.txt" && top != "stdout.txt" && top != "stderr.txt")
            paths.insert(p);
    }
    return paths;
}

// A model the placement can measure and build from: a small grid of 4 x 4 vertices over 0..30.
std::string RealModel() {
    fixture3ds::MeshSpec grid;
    grid.name = "tile0";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The vertices stand 10 apart, so x and y run over 0, 10, 20 and 30. The height rises
            // evenly from 10 at the first corner to 10 + 3 + 6 = 19 at the last.
            const float x = 10.0f * static_cast<float>(c), y = 10.0f * static_cast<float>(r);
            grid.vertices.push_back({x, y, 10.0f + 0.1f * x + 0.2f * y});
        }
    for (UInt16 r = 0; r < 3; ++r)
        for (UInt16 c = 0; c < 3; ++c) {
            // i is a cell's first corner and j the vertex one row further, at i + 4. For r = 1 and
            // c = 2 that is 6 and 10, giving the triangles 6, 7, 11 and 6, 11, 10. Nine cells give
            // 18 faces. The casts are needed because the sums are of type int, which a braced list
            // does not narrow to UInt16.
            const auto i = static_cast<UInt16>(r * 4 + c), j = static_cast<UInt16>(i + 4);
            grid.faces.push_back({i, static_cast<UInt16>(i + 1), static_cast<UInt16>(j + 1), 7});
            grid.faces.push_back({i, static_cast<UInt16>(j + 1), j, 7});
        }
    const auto bytes = fixture3ds::make_3ds({}, {grid});
    return std::string(bytes.begin(), bytes.end());
}

// An outline around that grid.
const char* const RealArea = R"({"type":"Polygon","coordinates":[[[0,0],[30,0],[30,30],[0,30],[0,0]]]})";

// A package as the shop delivers it: models, the base map, the outline, the local origin and
// the orthophoto. Models and outline are real (unless `real` is false), so that placing them
// reports nothing.
std::string Package(const std::vector<std::string>& models, bool real = true) {
    auto entries = ZipTest::Package(models);
    for (auto& e : entries) {
        if (!real)
            break;
        // The test for the last character leaves out the folder's own entry, which ends in "/" and
        // must not get file contents.
        if (e.name.rfind("3D-modell/3ds/", 0) == 0 && e.name.back() != '/')
            e.data = RealModel();
        else if (e.name == "3D-modell/Area.json")
            e.data = RealArea;
    }
    entries.push_back(ZipTest::File("3D-modell/Lokalt nullpunkt.txt", "Latitude: 59.9\n"));
    entries.push_back(ZipTest::Folder("3D-modell/Ortofoto/"));
    entries.push_back(ZipTest::File("3D-modell/Ortofoto/Orto_scale1_X100_Y200.jpg", "jpg"));
    return ZipTest::Write(entries);
}

// One user's home for the length of a test. Files are put into it first, then Run plays a script
// against the add-on, and afterwards the test looks at the folders and the log channels.
class Session {
public:
    explicit Session(int version = 27, std::string language = "ENG")
        : version_(version), language_(language) {}

    // Writes the script into the home, starts hostsim with the add-on built for the same version,
    // and runs command 32502. Whatever the script does, the process must end with status 0,
    // without add-on faults and with clean memory, so tests that inject faults are held to this
    // too. These are EXPECTs, so the result still reaches the caller.
    HostsimResult Run(const std::string& script, const std::vector<std::string>& extra = {}) {
        TestSupport::WriteFile(home_ / "script.txt", script);
        std::vector<std::string> args{"--host-version", std::to_string(version_), "--language", language_,
                                      "--script",       home_ / "script.txt"};
        // Extra options belong to hostsim and have to stand before the add-on's path and the run
        // command.
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(TestSupport::AddOn(version_));
        args.push_back("run");
        args.push_back("32502");
        auto r = TestSupport::RunHostsim(home_, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
        EXPECT_TRUE(r.LogHas("host: memory clean")) << r.log;
        return r;
    }
    fs::path Home() const { return home_.Path(); }
    fs::path Imports() const { return home_.Path() / "Documents" / "Tibrova"; }
    // The name may hold folders, which are created first. Tests use it for archives in the home
    // and for files placed straight into the import folder.
    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path p = home_.Path() / name;
        fs::create_directories(p.parent_path());
        TestSupport::WriteFile(p.string(), bytes);
        return p;
    }
    // Project folders made directly, each with the given files below "3D-modell".
    void Project(const std::string& name, const std::vector<std::string>& files) const {
        // The content "x" is no real model. That is enough for listing and deleting; a test that
        // places a project writes real files.
        for (const auto& f : files)
            Write("Documents/Tibrova/" + name + "/3D-modell/" + f, "x");
    }

private:
    TempDir home_;
    int version_;
    std::string language_;
};

// One run of the parameterised test: the host version and the language.
struct Road {
    int version;
    const char* language;
};

class ImportRoad : public ::testing::TestWithParam<Road> {};

// The whole way through the command: choose an archive, find it listed, untick a part, select the
// row and confirm the import settings. One script serves both languages because each dialog line
// names the English and the Norwegian id.
TEST_P(ImportRoad, UnpacksAPackageListsItTicksAndHandsItOver) {
    const Road p = GetParam();
    Session s(p.version, p.language);
    s.Write("Oslo.zip", Package({"Terreng.3ds", "Veg.3ds", "Vann.3ds"}));
    const fs::path pictures = s.Home() / "pictures";
    // The map dialog opens a second time after the archive is chosen, now with one row. Parts in
    // the package start with icon 32728, and the click on field 7 turns it to 32729, which the
    // unmarked field 10 shows as well. Field 3 has no file in this package: its icon 32730 stays
    // the same after a click.
    const auto r = s.Run("dialog 32501/32521\n"
                         "expect 14 rows 0\n"
                         "expect 1 disabled\n"
                         "expect 16 disabled\n"
                         "hover 5\n"
                         "click 15\n"
                         "chooser file {home}/Oslo.zip\n"
                         "dialog 32501/32521\n"
                         "expect 14 rows 1\n"
                         "expect 14 row 1 field 1 text \"Oslo\"\n"
                         "expect 14 row 1 field 2 icon 32728\n"
                         "expect 14 row 1 field 3 icon 32730\n"
                         "expect 14 row 1 field 4 icon 32728\n"
                         "expect 14 row 1 field 7 icon 32728\n"
                         "expect 14 row 1 field 9 icon 32728\n"
                         "expect 14 row 1 field 10 icon 32729\n"
                         "click 14 1 7\n"
                         "expect 14 row 1 field 7 icon 32729\n"
                         "click 14 1 3\n"
                         "expect 14 row 1 field 3 icon 32730\n"
                         "expect 14 selected 1\n"
                         "expect 1 enabled\n"
                         "click 1\n"
                         "dialog 32508/32528\n"
                         "expect 3 text \"Oslo\"\n"
                         "expect 110 hidden\n"
                         "expect 27 disabled\n"
                         "expect 35 disabled\n"
                         "click 4\n"
                         "click 1\n",
                         {"--set", "dialog-pictures=" + pictures.string()});
    const auto dialog = r.Channel("dialog");
    // The expect lines are judged inside hostsim, so this count is what brings them into the test.
    // Each test that relies on its script's expectations needs this check.
    EXPECT_TRUE(Has(dialog, "script errors 0")) << r.log;
    // The package's models and outline are real, so neither the command nor the placement reports.
    EXPECT_TRUE(r.Channel("report").empty()) << r.log;
    const bool nor = std::string(p.language) == "NOR";
    const std::string map = nor ? "32521" : "32501";
    EXPECT_TRUE(
        Has(dialog, "open " + map + (nor ? " \"Importer kart\" 680x400" : " \"Import Map\" 680x400")));
    // Answers the script's "hover 5" and shows that the tip follows the language too.
    EXPECT_TRUE(Has(dialog, map + " tip of item 5 " + (nor ? "\"Hus\"" : "\"House\""))) << r.log;
    EXPECT_TRUE(
        Has(dialog, map + " item 14 row 1: \"Oslo\" 32728 32730 32728 32730 32730 32729 32730 32728 32729 "
                          "selected"))
        << r.log;
    EXPECT_TRUE(Has(dialog, std::string("close ") + (nor ? "32528" : "32508") + " by item 1")) << r.log;
    // The project folder takes the archive's name without its extension.
    EXPECT_TRUE(fs::exists(s.Imports() / "Oslo/3D-modell/3ds/Vann.3ds"));
    // The working folder used for unpacking must be gone once the project is in place.
    EXPECT_FALSE(fs::exists(s.Imports() / ".tibrova-unpacking"));
    // A picture of every step: both opened dialogs, the list with its icons, the tip; none cuts
    // a text.
    std::set<std::string> drawn;
    std::string listPicture;
    for (const auto& e : fs::directory_iterator(pictures)) {
        // Drops the four characters in front of each picture's name, so that the wanted names
        // below need only the dialog and the step.
        drawn.insert(e.path().filename().string().substr(4));
        EXPECT_EQ(TestSupport::ReadFile(e.path().string()).find("text-cut"), std::string::npos) << e.path();
        // Keeps the picture taken after the click on field 7. If there is none, the string stays
        // empty and the search for "Oslo" at the end fails.
        if (e.path().filename().string().substr(4) == map + "-click-14-1-7.svg")
            listPicture = TestSupport::ReadFile(e.path().string());
    }
    for (const std::string& want : {map + "-open.svg", map + "-hover-5.svg", map + "-click-14-1-7.svg",
                                    std::string(nor ? "32528" : "32508") + "-open.svg"})
        EXPECT_EQ(drawn.count(want), 1u) << want;
    EXPECT_NE(listPicture.find(">Oslo</text>"), std::string::npos);
}

// A TEST_P runs only for the values given here: two host versions, each in both languages, four
// runs in all.
INSTANTIATE_TEST_SUITE_P(BuildsAndLanguages, ImportRoad,
                         ::testing::Values(Road{27, "ENG"}, Road{27, "NOR"}, Road{26, "ENG"},
                                           Road{26, "NOR"}));

TEST(ImportCommand, CancelLeavesEverythingAsItWas) {
    Session s;
    s.Project("Oslo", {"3ds/Terreng.3ds"});
    const auto before = Tree(s.Imports());
    // The project is marked for deletion in field 10 before the cancel, so the test shows that a
    // mark alone deletes nothing.
    const auto r = s.Run("dialog 32501\nexpect 14 rows 1\nclick 14 1 10\nclick 2\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_EQ(Tree(s.Imports()), before);
    EXPECT_TRUE(r.Channel("report").empty()) << r.log;
}

// Project Import Settings cancelled: nothing is placed, and the host still writes the plan of the
// project after the command, empty as the project is.
TEST(ImportCommand, CancelledImportSettingsPlaceNothingAndTheEmptyPlanIsWritten) {
    Session s;
    s.Write("Oslo.zip", Package({"Terreng.3ds", "Veg.3ds"}));
    const fs::path plan = s.Home() / "plan";
    // The folder has to exist before the run, which is told to put its picture there.
    fs::create_directories(plan);
    const auto r = s.Run("dialog 32501\nclick 15\nchooser file {home}/Oslo.zip\n"
                         "dialog 32501\nclick 14 1 1\nclick 1\n"
                         "dialog 32508\nclick 2\n",
                         {"--set", "plan.picture=" + plan.string()});
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_TRUE(r.Channel("report").empty()) << r.log;
    const std::string svg = TestSupport::ReadFile((plan / "plan.svg").string());
    // These two checks come before the search for shapes, because an empty file would hold no
    // shapes either.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << svg;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << svg;
    for (const char* shape : {"<polygon", "<polyline", "<circle", "<text"})
        EXPECT_EQ(svg.find(shape), std::string::npos) << shape;
}

// Rows are in name order, so the marks on 1, 2 and 4 mean A, B and D. The injected fault makes the
// deletion of B fail, the dialog then shows the count 1, and B and the unmarked C are the two rows
// left.
TEST(ImportCommand, DeletesTheMarkedProjectsAndCountsTheOneThatIsLocked) {
    Session s;
    for (const char* name : {"A", "B", "C", "D"})
        s.Project(name, {"3ds/Terreng.3ds"});
    const auto r = s.Run("dialog 32501\n"
                         "click 14 1 10\n"
                         "click 14 2 10\n"
                         "click 14 4 10\n"
                         "expect 16 enabled\n"
                         "click 16\n"
                         "dialog 32505\n"
                         "click 2\n" // No: nothing is deleted, the marks start again
                         "dialog 32501\n"
                         "expect 14 rows 4\n"
                         "expect 14 row 1 field 10 icon 32729\n"
                         "expect 16 disabled\n"
                         "click 14 1 10\n"
                         "click 14 2 10\n"
                         "click 14 4 10\n"
                         "click 16\n"
                         "dialog 32505\n"
                         "click 1\n"
                         "dialog 32506\n"
                         "expect 3 text \"1\"\n"
                         "click 1\n"
                         "dialog 32501\n"
                         "expect 14 rows 2\n"
                         "expect 14 row 1 field 1 text \"B\"\n"
                         "expect 14 row 2 field 1 text \"C\"\n"
                         "click 2\n",
                         {"--fault", "Folder::Delete#Tibrova/B=0x81010202"});
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_FALSE(fs::exists(s.Imports() / "A"));
    EXPECT_TRUE(fs::exists(s.Imports() / "B"));
    EXPECT_TRUE(fs::exists(s.Imports() / "C"));
    // D comes after the locked B, so its absence shows that one failure does not stop the
    // remaining deletions.
    EXPECT_FALSE(fs::exists(s.Imports() / "D"));
}

// Every sub-folder is listed, but only a package or an empty folder is deleted; the user's own
// folder is kept and counted as a failure.
TEST(ImportCommand, DeletesOnlyPackagesAndEmptyFoldersAndCountsTheOthers) {
    Session s;
    s.Project("A", {"3ds/Terreng.3ds"});
    // A folder with content but without "3D-modell" is not taken for a package.
    s.Write("Documents/Tibrova/Notes/notes.txt", "mine");
    fs::create_directories(s.Imports() / "Empty");
    // The rows are A, Empty and Notes. All three are marked, and only Notes is refused, hence the
    // count 1.
    const auto r = s.Run("dialog 32501\n"
                         "expect 14 rows 3\n"
                         "expect 14 row 3 field 1 text \"Notes\"\n"
                         "click 14 1 10\n"
                         "click 14 2 10\n"
                         "click 14 3 10\n"
                         "click 16\n"
                         "dialog 32505\n"
                         "click 1\n"
                         "dialog 32506\n"
                         "expect 3 text \"1\"\n"
                         "click 1\n"
                         "dialog 32501\n"
                         "expect 14 rows 1\n"
                         "click 2\n",
                         {"--set", "dialog-pictures=" + (s.Home() / "pictures").string()});
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    // The exact tree shows both sides: A and Empty are gone, and Notes is whole.
    EXPECT_EQ(Tree(s.Imports()), (std::set<std::string>{"Notes", "Notes/notes.txt"}));
    // Neither question nor count cuts a text.
    for (const auto& e : fs::directory_iterator(s.Home() / "pictures"))
        EXPECT_EQ(TestSupport::ReadFile(e.path().string()).find("text-cut"), std::string::npos) << e.path();
    EXPECT_EQ(TestSupport::ReadFile((s.Imports() / "Notes/notes.txt").string()), "mine");
}

TEST(ImportCommand, ALinkInTheImportFolderIsNeverFollowedWhenDeleting) {
    Session s;
    s.Project("A", {"3ds/Terreng.3ds"});
    s.Write("outside/keep.txt", "keep");
    // The link leads out of the import folder to a folder with a file in it. Deleting through it
    // would remove keep.txt.
    fs::create_symlink(s.Home() / "outside", s.Imports() / "Link");
    const auto r = s.Run("dialog 32501\n"
                         "expect 14 row 2 field 1 text \"Link\"\n"
                         "click 14 1 10\n"
                         "click 14 2 10\n"
                         "click 16\n"
                         "dialog 32505\n"
                         "click 1\n"
                         "dialog 32506\n"
                         "expect 3 text \"1\"\n"
                         "click 1\n"
                         "dialog 32501\n"
                         "click 2\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_FALSE(fs::exists(s.Imports() / "A"));
    // is_symlink looks at the link itself, not at its target. The link stays and is the one
    // failure that the dialog counts.
    EXPECT_TRUE(fs::is_symlink(s.Imports() / "Link"));
    EXPECT_EQ(TestSupport::ReadFile((s.Home() / "outside/keep.txt").string()), "keep");
}

// A text as the script quotes it.
std::string Quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        // A quote or a backslash inside the text gets a backslash in front, so that the script
        // does not end the text early: the name a\b is written a\\b.
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

struct RefusedName {
    const char* zip;    // below the home's "zips" folder
    const char* shown;  // the name as the dialog shows it
    const char* reason; // English, or Norwegian for a Norwegian session
};

// A taken name keeps the Import Error dialog's own text; a name that cannot be a folder gets a
// text that names it and says why, in the user's language. Nothing is unpacked either way.
TEST(ImportCommand, RefusesNamesThatAreTakenOrUnusableBeforeUnpacking) {
    // The table below keeps pointers into this string, so it has to live as long as the table and
    // must not change.
    const std::string device =
        "Windows keeps it for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9), also with an extension.";
    // The name is judged without ".zip", so "nul.txt.zip" is tested as "nul.txt" and "..zip" as
    // ".". The bytes C2 B9 are a raised 1 in UTF-8, which Windows also takes as a device number.
    // The working folder's own name is refused because unpacking uses it.
    const std::vector<RefusedName> english = {
        {"CON.zip", "CON", device.c_str()},
        {"aux.zip", "aux", device.c_str()},
        {"lpt1.zip", "lpt1", device.c_str()},
        {"nul.txt.zip", "nul.txt", device.c_str()},
        {"COM\xC2\xB9.zip", "COM\xC2\xB9", device.c_str()},
        {"trailing .zip", "trailing ", "Windows drops a point or a blank at the end of a name."},
        {"a\\b.zip", "a\\b", "it holds a folder separator (/ or \\)."},
        {"..zip", ".", "\".\" and \"..\" stand for folders that exist."},
        {".tibrova-unpacking.zip", ".tibrova-unpacking",
         "the add-on unpacks every archive into a folder of that name first."},
        {".zip", "", "it is empty."},
    };
    // A few cases are enough to check the translation. The long name is cut after 40 characters,
    // four for "CON." and 36 for the letters and digits, and an ellipsis follows.
    const std::vector<RefusedName> norwegian = {
        {"CON.zip", "CON",
         "Windows bruker det for en enhet (CON, PRN, AUX, NUL, COM1-9, LPT1-9), også med filendelse."},
        {"trailing .zip", "trailing ",
         "Windows fjerner et punktum eller et mellomrom på slutten av et navn."},
        // A long name is shown cut, so that the longest reason still fits.
        {"CON.abcdefghijklmnopqrstuvwxyz0123456789-more.zip",
         "CON.abcdefghijklmnopqrstuvwxyz0123456789\u2026",
         "Windows bruker det for en enhet (CON, PRN, AUX, NUL, COM1-9, LPT1-9), også med filendelse."},
    };
    // The blank at the start belongs to the dialog's text, and the comparison is exact.
    const std::string taken =
        " This import process already failed. The Tibrova add-on did not import the project because its "
        "name already exists. If you wish to import a project with this name, please delete it from the "
        "imported projects first.";
    for (const bool nor : {false, true}) {
        SCOPED_TRACE(nor ? "NOR" : "ENG");
        Session s(27, nor ? "NOR" : "ENG");
        s.Project("Oslo", {"3ds/Terreng.3ds"});
        s.Write("Oslo.zip", Package({"Veg.3ds"}));
        // A plain file takes the name just as a project folder does, although the list does not
        // show it.
        s.Write("Documents/Tibrova/Bergen", "a file, no project");
        s.Write("Bergen.zip", Package({"Veg.3ds"}));
        std::string script;
        // Adds the steps for one refusal: the archive is chosen, the error dialog opens and is
        // closed. The map dialog opens again afterwards, so each call can begin with it. An empty
        // text leaves the wording unchecked, as for the taken names in Norwegian.
        const auto refuse = [&](const std::string& zip, const std::string& text) {
            // The path goes through Quoted because some names hold blanks or a backslash.
            script += "dialog 32501/32521\nclick 15\nchooser file " + Quoted("{home}/" + zip) +
                      "\ndialog 32509/32529\nexpect 2 enabled\n";
            if (!text.empty())
                script += "expect 2 text " + Quoted(text) + "\n";
            script += "click 1\n";
        };
        refuse("Oslo.zip", nor ? "" : taken);
        for (const auto& n : nor ? norwegian : english) {
            s.Write(std::string("zips/") + n.zip, Package({"Veg.3ds"}));
            const std::string sentence = nor ? "Tibrova-tillegget importerte ikke prosjektet: navnet \"" +
                                                   std::string(n.shown) +
                                                   "\" kan ikke brukes som mappenavn, fordi "
                                             : "The Tibrova add-on did not import the project: its name \"" +
                                                   std::string(n.shown) + "\" cannot name a folder, because ";
            refuse(std::string("zips/") + n.zip, sentence + n.reason);
        }
        refuse("Bergen.zip", nor ? "" : taken);
        // One row only: the project Oslo. The file Bergen is no folder and is not listed.
        script += "dialog 32501/32521\nexpect 14 rows 1\nclick 2\n";
        const fs::path pictures = s.Home() / "pictures";
        const auto r = s.Run(script, {"--set", "dialog-pictures=" + pictures.string()});
        EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
        // Each text fits the dialog whole.
        int errors = 0;
        for (const auto& e : fs::directory_iterator(pictures)) {
            const std::string name = e.path().filename().string();
            errors += name.find(nor ? "-32529-open" : "-32509-open") != std::string::npos ? 1 : 0;
            EXPECT_EQ(TestSupport::ReadFile(e.path().string()).find("text-cut"), std::string::npos) << name;
        }
        // One error dialog for each table entry plus two for the taken names Oslo and Bergen: 10 +
        // 2 = 12 in English, 3 + 2 = 5 in Norwegian.
        EXPECT_EQ(errors, static_cast<int>((nor ? norwegian : english).size()) + 2);
        // The tree is the one set up at the start. Veg.3ds from the refused Oslo.zip is not added
        // to the existing project, and no working folder is left.
        EXPECT_EQ(Tree(s.Imports()),
                  (std::set<std::string>{"Bergen", "Oslo", "Oslo/3D-modell", "Oslo/3D-modell/3ds",
                                         "Oslo/3D-modell/3ds/Terreng.3ds"}));
        // These refusals are told in the dialog alone and leave nothing in the report channel.
        EXPECT_TRUE(r.Channel("report").empty()) << r.log;
    }
}

TEST(ImportCommand, RefusesCraftedArchivesWholeAndWritesNothingOutsideTheImportFolder) {
    Session s;
    // Each archive breaks one rule: a path that climbs out, an absolute path, a drive, a network
    // share, a link with a file behind it, two names that differ only in case, and a size out of
    // proportion. The last declares 1073741824 bytes from 1042000 packed, about 1030 times as much
    // where 200 is the limit. Where a good entry stands beside the bad one, it must not be
    // unpacked either.
    const std::vector<std::vector<ZipTest::Entry>> archives = {
        {ZipTest::File("3D-modell/3ds/Veg.3ds"), ZipTest::File("../../escaped.txt")},
        {ZipTest::File("3D-modell/3ds/Veg.3ds"), ZipTest::File("/tmp/tibrova-e2e-absolute.txt")},
        {ZipTest::File("C:\\Windows\\escaped.txt")},
        {ZipTest::File("\\\\server\\share\\escaped.txt")},
        {ZipTest::Link("3D-modell", "../.."), ZipTest::File("3D-modell/escaped.txt")},
        {ZipTest::File("3D-modell/Area.json"), ZipTest::File("3D-modell/area.json")},
        {ZipTest::Declared("3D-modell/3ds/Terreng.3ds", 1042000, 1ll << 30)},
    };
    std::string script;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        s.Write("evil" + std::to_string(i) + ".zip", ZipTest::Write(archives[i]));
        // No error dialog follows here: after each refusal the map dialog opens again, and the
        // reason goes to the report channel.
        script += "dialog 32501\nclick 15\nchooser file {home}/evil" + std::to_string(i) + ".zip\n";
    }
    // Begins with the letters of a ZIP file but has no central directory, so it fails earlier than
    // the crafted archives and with its own message.
    s.Write("broken.zip", "PK not an archive" + std::string(100, '.'));
    script += "dialog 32501\nclick 15\nchooser file {home}/broken.zip\n";
    script += "dialog 32501\nexpect 14 rows 0\nclick 2\n";
    // Taken after the archives are written and before the run, so that they are in both sets and
    // only new files make a difference.
    const auto before = Outside(s.Home());
    const auto r = s.Run(script);
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    const auto reports = r.Channel("report");
    // The reports are indexed below, so their number has to be right first: seven crafted archives
    // and the broken one.
    ASSERT_EQ(reports.size(), archives.size() + 1) << r.log;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const std::string head =
            "Error point: TIBROVA / MenuImportMap() / unpack / refused before unpacking: " +
            (s.Home() / ("evil" + std::to_string(i) + ".zip")).string() + ": refused whole: it holds ";
        EXPECT_EQ(reports[i].rfind(head, 0), 0u) << reports[i];
    }
    // Report 5 belongs to evil5.zip, since the reports follow the order of the script. Where names
    // ignore case, the second entry would overwrite the first.
    EXPECT_NE(reports[5].find("two entries whose names differ only in case, \"3D-modell/Area.json\" and "
                              "\"3D-modell/area.json\""),
              std::string::npos)
        << reports[5];
    EXPECT_NE(reports[6].find("more than 200 times its packed size, \"3D-modell/3ds/Terreng.3ds\""),
              std::string::npos)
        << reports[6];
    EXPECT_EQ(reports.back(), "Error point: TIBROVA / MenuImportMap() / unpack / refused before unpacking: " +
                                  (s.Home() / "broken.zip").string() +
                                  ": no end of the central directory: not a ZIP archive");
    EXPECT_TRUE(Tree(s.Imports()).empty());
    // This path lies outside the home, so the comparison of the home's tree would not see it.
    EXPECT_FALSE(fs::exists("/tmp/tibrova-e2e-absolute.txt"));
    EXPECT_EQ(Outside(s.Home()), before);
}

TEST(ImportCommand, PathsWithQuotesDollarsSemicolonsAndBracketsUnpackAsAnyOther) {
    Session s;
    // Holds characters that a shell would split, expand or run if the path reached it unquoted:
    // blanks, quotes, a dollar sign, a semicolon, backquotes and a star. Brackets and the star
    // could also be read as a pattern of names.
    const std::string folder = "a \"b\" $HOME; `c` [d] (e) *";
    s.Write(folder + "/Oslo $x; [1] (2).zip", Package({"Terreng.3ds"}));
    const auto r = s.Run("dialog 32501\nclick 15\nchooser file \"{home}/a \\\"b\\\" $HOME; `c` [d] (e) "
                         "*/Oslo $x; [1] (2).zip\"\n"
                         "dialog 32501\nexpect 14 row 1 field 1 text \"Oslo $x; [1] (2)\"\nclick 2\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_TRUE(r.Channel("report").empty()) << r.log;
    // The folder bears the archive's name exactly, with nothing expanded or replaced.
    EXPECT_TRUE(fs::exists(s.Imports() / "Oslo $x; [1] (2)/3D-modell/3ds/Terreng.3ds"));
}

TEST(ImportCommand, ATruncatedArchiveThatTheToolRefusesLeavesNoHalfProject) {
    Session s;
    std::string bytes = Package({"Terreng.3ds", "Veg.3ds"}, false);
    // Swaps one letter for another, so the sizes and offsets in the archive still fit. The check
    // before unpacking therefore lets it pass, and the fault is found only while the files are
    // being unpacked.
    bytes[bytes.find("model Veg.3ds")] = 'M'; // its checksum no longer holds
    s.Write("Half.zip", bytes);
    const auto r = s.Run(
        "dialog 32501\nclick 15\nchooser file {home}/Half.zip\ndialog 32501\nexpect 14 rows 0\nclick 2\n");
    const auto reports = r.Channel("report");
    ASSERT_EQ(reports.size(), 1u) << r.log;
    // Only the beginning is compared, because the archive tool's own words follow it.
    EXPECT_EQ(reports[0].rfind("Error point: TIBROVA / MenuImportMap() / unpack / exit status 1: " +
                                   (s.Home() / "Half.zip").string() + ": the archive tool failed: ",
                               0),
              0u)
        << reports[0];
    EXPECT_NE(reports[0].find("3D-modell/3ds/Veg.3ds"), std::string::npos) << reports[0];
    // Terreng.3ds is intact, but it must not stay behind on its own: a failure removes everything
    // that was unpacked.
    EXPECT_TRUE(Tree(s.Imports()).empty());
}

TEST(ImportCommand, UnreadableSettingsEndTheCommandBeforeAnyDialog) {
    Session s;
    // The script is empty because no dialog should open: the settings are read first, and their
    // failure ends the command.
    const auto r = s.Run("", {"--fault", "File::Open#terrainsettings.txt=0x81010102"});
    const auto reports = r.Channel("report");
    ASSERT_EQ(reports.size(), 1u) << r.log;
    EXPECT_EQ(reports[0].rfind("Error point: TIBROVA / MenuImportMap() / t_config->init() / ", 0), 0u)
        << reports[0];
    // An opened dialog writes lines of its own, so at most one line leaves no room for an opening
    // and a closing.
    EXPECT_TRUE(r.Channel("dialog").size() <= 1) << r.log;
}

TEST(ImportCommand, MemoryExhaustionAnywhereEndsTheCommandCleanly) {
    // Takes n = 1, 4, 7 and so on up to 40, fourteen runs, and makes the n-th allocation fail each
    // time. A new session gives each run the same project to start from.
    for (int n = 1; n <= 40; n += 3) {
        Session s;
        s.Project("Oslo", {"Basiskart/Alle data.dxf"});
        // A real model and outline let the placement go on to its later steps, so that the failing
        // allocation can fall there as well.
        s.Write("Documents/Tibrova/Oslo/3D-modell/3ds/Terreng.3ds", RealModel());
        s.Write("Documents/Tibrova/Oslo/3D-modell/Area.json", RealArea);
        // The script errors are not checked here, since the command may end before a dialog that
        // the script expects. What must hold in every run is what Run itself checks: no faults and
        // clean memory.
        const auto r = s.Run("dialog 32501\nclick 14 1 1\nclick 1\ndialog 32508\nclick 1\n",
                             {"--fault", "MemoryManager::Allocate@" + std::to_string(n) + "=0"});
        // The command's own reports name the exception; the placement reports a step that could
        // not get its memory with that step's failure text, and goes on; the project's stand-in
        // drawing, which is no DXF, is reported by its file.
        static const std::set<std::string> placementTexts = {
            "Error in finding GSM location", "Error while setting global geolocation object",
            "Error creating libpart", "Error creating mesh: Terrain"};
        const std::string drawing = "Error while reading DXF File (" +
                                    (s.Imports() / "Oslo/3D-modell/Basiskart/Alle data.dxf").string() + ")!";
        // Which report appears depends on where allocation n falls, so each one is only matched
        // against the allowed kinds: an exception, a lack of memory, a failed placement step or
        // the unreadable drawing.
        for (const auto& report : r.Channel("report"))
            EXPECT_TRUE(report.find("exception") != std::string::npos ||
                        report.find("out of memory") != std::string::npos ||
                        placementTexts.count(report) == 1 || report == drawing)
                << n << ": " << report;
    }
}

} // namespace
