// The Import command in the test process: the shell's host module answers the add-on, a small
// dialog manager plays the user, and the placement and the geographic location are recorders,
// so that what the command hands over (items, order, attribute sets, package files) is seen.
#include "FakeListDialogs.hpp"
#include "Hostsim.hpp"
#include "IO/Folder.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "import/GeoLocation.hpp"
#include "placement/Placement.hpp"
#include "shell/CommandSet.hpp"
#include "shell/ShellModule.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// What the three recorders below saw of one command. Everything is copied out as plain text and
// numbers, so a test can read it after Run() has returned; only the two model pointers refer to
// the command's own data.
struct Handed {
    struct Item {
        import_category category;
        std::string location;
        UInt16 set[6];
    };
    // The same files normally appear in both lists: `origin` as handed over for the placement box,
    // `placed` as handed over after the settings dialog.
    std::vector<Item> origin, placed;
    // Both pointers are for comparing addresses only; they are not to be followed once the command
    // has ended.
    const ImportModels* originModels = nullptr; // the store of the models read once
    const ImportModels* placedModels = nullptr;
    std::string project, area, orthophoto, localOrigin;
    std::vector<std::string> geo;
    // The answer SetPlacementOrigin gives to the command; a test sets it before Run() to play a
    // failed placement box.
    GSErrCode originResult = NoError;
    bool throwInOrigin = false;
};
// The recorders are free functions that the command calls with fixed signatures, so they reach the
// running test through this pointer. They use it unchecked: it is set only while a Command fixture
// exists.
Handed* g_handed = nullptr;

// Copies the items by value. The six numbers of `set` keep the order pen, fill, fill pen,
// background, surface, layer, which the expected arrays in the tests rely on.
std::vector<Handed::Item> Items(import_file_item** items, UInt32 count) {
    std::vector<Handed::Item> out;
    for (UInt32 i = 0; i < count; ++i) {
        const import_file_item& it = *items[i];
        out.push_back({it.category,
                       it.location.ToDisplayText().ToUtf8(),
                       {it.pen, it.fill_type, it.fill_pen, it.background_pen, it.surface, it.layer}});
    }
    return out;
}

} // namespace

// The recorders in place of the placement and of the geographic location.
GSErrCode SetPlacementOrigin(import_file_item** items, UInt32 count, ImportPackageLocations package,
                             ImportModels* models) {
    // Recorded ahead of the throw, so after a thrown exception this may be set while `origin` and
    // the package texts are still empty.
    g_handed->originModels = models;
    if (g_handed->throwInOrigin)
        throw std::runtime_error("thrown by the placement");
    g_handed->origin = Items(items, count);
    g_handed->project = package.project_name.ToUtf8();
    g_handed->area = package.area_location.ToDisplayText().ToUtf8();
    g_handed->orthophoto = package.orthophoto_location.ToDisplayText().ToUtf8();
    g_handed->localOrigin = package.local_origin_location.ToDisplayText().ToUtf8();
    return g_handed->originResult;
}

// The package locations are ignored here; tests look at those recorded by SetPlacementOrigin.
GSErrCode PlaceImportedElements(import_file_item** items, UInt32 count, ImportPackageLocations,
                                ImportModels* models) {
    g_handed->placed = Items(items, count);
    g_handed->placedModels = models;
    return NoError;
}

void ImportGeoLocation(const IO::Location& localOriginFile) {
    // Appended rather than assigned, so that a second call would show up as a second entry.
    g_handed->geo.push_back(localOriginFile.ToDisplayText().ToUtf8());
}

namespace {

// A dialog manager whose user is a function of the test: it gets the dialog's id and a way to
// send messages to the dialog's callback.
class ScriptedDialogs : public TestSupport::FakeListDialogs {
public:
    using Send = std::function<Int16(Int16 message, Int16 item, DGMessageData data)>;
    // Called once per opened dialog, between its INIT and CLOSE messages. Left empty, it plays a
    // user who closes the dialog without a click.
    std::function<void(Int16 dialId, const Send& send)> user;
    std::vector<Int16> opened;

    // Runs a whole dialog synchronously: INIT lets the callback fill the items, then the user
    // function acts, then CLOSE is sent. The result is 0 whatever was clicked, so OK and Cancel
    // differ only in what the callback did with the click.
    Int16 ModalDialog(GSResModule, Int16 resId, DGDialCallBack callback, DGUserData userData) override {
        opened.push_back(resId);
        // Items are stored by item number without the dialog's id, so what one dialog left behind
        // would otherwise be read as values of the next one.
        rows.clear();
        selected.clear();
        values.clear();
        texts.clear();
        const Send send = [&](Int16 message, Int16 item, DGMessageData data) {
            return callback(message, resId, item, userData, data);
        };
        send(DG_MSG_INIT, 0, 0);
        if (user)
            user(resId, send);
        send(DG_MSG_CLOSE, 0, 0);
        return 0;
    }
    // Clicks one field of a row in list item 14; rows count from 1. The click data lives on this
    // stack frame, which is enough because `send` returns only after the callback has finished
    // with the message.
    static Int16 ClickRow(const Send& send, Int16 row, Int16 field) {
        DGListMsgData click{row, field};
        return send(DG_MSG_CLICK, 14, reinterpret_cast<DGMessageData>(&click));
    }
};

// Builds the settings file with a different number for each attribute, so that a swapped group or
// category shows in the comparison. `includeAll` governs the seven model categories; the drawing's
// include line is 1 in either case.
std::string Settings(bool includeAll) {
    std::string out;
    const char* suffixes[] = {"terrain", "houses", "roads", "fences", "customobj", "water", "vegetation"};
    int value = 1;
    for (const char* g : {"include_", "pen_", "fill_", "fillpen_", "bckgrnd_", "surface_", "layer_"})
        for (const char* s : suffixes) {
            const std::string group = g;
            // The counter moves only for the six attribute groups, seven values each, giving 1 to
            // 42. The roads' fill pen, for example, follows two full groups and two categories: 2
            // * 7 + 3 = 17.
            const int v = group == "include_" ? (includeAll ? 1 : 0) : value++;
            out += "[" + group + s + "=" + std::to_string(v) + "]\r\n";
        }
    // The drawing has only a pen and a layer of its own; 61 and 62 lie above the 42 counted
    // values, so they cannot be mistaken for a category's.
    out +=
        "[include_customs_2d=1]\r\n[customs_2d_pen=61]\r\n[customs_2d_layer=62]\r\n[user_import_folder=]\r\n";
    return out;
}

// Gives each test a host, a scripted user and a folder tree inside the host's home. A test lays
// out a package with Make(), sets `dialogs.user`, calls Run() and then reads `handed`,
// `dialogs.opened` and the host's reports.
class Command : public ::testing::Test {
protected:
    Command() {
        g_handed = &handed;
        const fs::path home = host.Home().Path();
        addon = home / "addon";
        fs::create_directories(addon);
        fs::create_directories(home / "CommonDocuments");
        fs::create_directories(home / "Documents");
        // The add-on path must lie in the folder that receives terrainsettings.txt below, as the
        // command takes its settings from there.
        host.Host().SetAddOnPath((addon / "TIBROVA_27_x64_int.apx").string());
        PlatformControl::SetSpecialLocation(9, (home / "CommonDocuments").string());
        PlatformControl::SetSpecialLocation(13, (home / "Documents").string());
        TestSupport::WriteFile((addon / "terrainsettings.txt").string(), Settings(true));
        // Only the path is set; the folder does not exist until a test creates something in it.
        imports = home / "Documents" / "Tibrova";
    }
    ~Command() override {
        // Faults are kept outside the fixture, so one added by a test would otherwise still be
        // active in the next.
        PlatformControl::ClearFaults();
        g_handed = nullptr;
    }
    // Creates files by paths relative to the import folder, with their parent folders. One byte of
    // content is enough, because the steps that would read the models are replaced by the
    // recorders.
    void Make(const std::vector<std::string>& paths) const {
        for (const auto& p : paths) {
            fs::create_directories((imports / p).parent_path());
            TestSupport::WriteFile((imports / p).string(), "x");
        }
    }
    // Runs the command once on a fresh CommandSet. Memory is checked after IO::End(), so every
    // test that calls this also checks for leaks, including those where the command is cancelled,
    // fails or throws.
    void Run() {
        IO::Init(true, GS::UniString(), 1);
        CommandSet().MenuImportMap();
        IO::End();
        EXPECT_TRUE(host.MemoryProblems().empty());
    }
    // The user chooses row 1 and OK in the Import Map dialog, then `settings` in the Project
    // Import Settings dialog (OK by default).
    void ChooseFirst(const std::function<void(const ScriptedDialogs::Send&)>& settings = {}) {
        // `settings` is captured by value: the lambda is stored in `dialogs.user` and runs later,
        // when a temporary passed as the argument is already gone.
        dialogs.user = [settings](Int16 id, const ScriptedDialogs::Send& send) {
            if (id == 32501) {
                // Field 1 chooses the row without changing a tick; fields from 2 on toggle a
                // category as well.
                ScriptedDialogs::ClickRow(send, 1, 1);
                send(DG_MSG_CLICK, 1, 0);
            } else if (id == 32508) {
                // A given `settings` function replaces the OK click, so it has to send the closing
                // click itself.
                if (settings)
                    settings(send);
                else
                    send(DG_MSG_CLICK, 1, 0);
            }
        };
    }

    TestSupport::InProcessHost host{{HostSim::ShellModule()}};
    // Registers itself as the dialog driver when constructed and unregisters when destroyed, which
    // happens before `host` goes, as members are destroyed in reverse order.
    ScriptedDialogs dialogs;
    Handed handed;
    fs::path addon, imports;
};

// The files are made out of order on purpose: the items must arrive by category number, 0, 2, 6
// and then 100 for the drawing. Water has a file but is unticked, so it must be absent.
TEST_F(Command, HandsTheTickedCategoriesInOrderWithTheirAttributeSetsAndThePackageFiles) {
    Make({"P/3D-modell/3ds/Vegetasjon.3ds", "P/3D-modell/3ds/Veg.3ds", "P/3D-modell/3ds/Terreng.3ds",
          "P/3D-modell/3ds/Vann.3ds", "P/3D-modell/Basiskart/Alle data.dxf", "P/3D-modell/Area.json",
          "P/3D-modell/Lokalt nullpunkt.txt", "P/3D-modell/Ortofoto/Orto_scale1_X2_Y3.jpg"});
    dialogs.user = [](Int16 id, const ScriptedDialogs::Send& send) {
        if (id == 32501) {
            ScriptedDialogs::ClickRow(send, 1, 7); // water unticked
            send(DG_MSG_CLICK, 1, 0);
        } else if (id == 32508) {
            // The value is stored first and the change message sent after it, so that the callback
            // finds the new number when it handles the message.
            DGSetItemValLong(id, 34, 99); // the roads' pen, as the user types it
            send(DG_MSG_CHANGE, 34, 0);
            send(DG_MSG_CLICK, 1, 0);
        }
    };
    Run();
    // The streamed Reports()[0] is evaluated only if the expectation fails, and then there is at
    // least one report.
    EXPECT_TRUE(host.Reports().empty()) << host.Reports()[0];
    EXPECT_EQ(dialogs.opened, (std::vector<Int16>{32501, 32508}));
    const std::string base = imports.string() + "/P/3D-modell/";
    // An assertion rather than an expectation, since the loop below indexes four items.
    ASSERT_EQ(handed.origin.size(), 4u);
    const std::pair<import_category, std::string> order[] = {{0, base + "3ds/Terreng.3ds"},
                                                             {2, base + "3ds/Veg.3ds"},
                                                             {6, base + "3ds/Vegetasjon.3ds"},
                                                             {100, base + "Basiskart/Alle data.dxf"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(handed.origin[i].category, order[i].first);
        EXPECT_EQ(handed.origin[i].location, order[i].second);
        EXPECT_EQ(handed.origin[i].set[0], 0) << "attribute sets come after the settings dialog";
    }
    EXPECT_EQ(handed.project, "P");
    EXPECT_EQ(handed.area, base + "Area.json");
    EXPECT_EQ(handed.localOrigin, base + "Lokalt nullpunkt.txt");
    EXPECT_EQ(handed.orthophoto, base + "Ortofoto/Orto_scale1_X2_Y3.jpg");
    ASSERT_EQ(handed.placed.size(), 4u);
    // The models read for the placement box are handed on to the placement.
    EXPECT_NE(handed.originModels, nullptr);
    EXPECT_EQ(handed.placedModels, handed.originModels);
    // Settings of category c: pen 1 + c, fill 8 + c, fill pen 15 + c, background 22 + c,
    // surface 29 + c, layer 36 + c; the roads' pen as typed.
    const UInt16 terrain[6] = {1, 8, 15, 22, 29, 36};
    const UInt16 roads[6] = {99, 10, 17, 24, 31, 38};
    const UInt16 vegetation[6] = {7, 14, 21, 28, 35, 42};
    // The drawing takes its pen and layer from the customs_2d lines; the four values in between
    // stay 0.
    const UInt16 drawing[6] = {61, 0, 0, 0, 0, 62};
    const UInt16* sets[] = {terrain, roads, vegetation, drawing};
    for (std::size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(handed.placed[i].set[k], sets[i][k]) << "item " << i << " value " << k;
    // Comparing the whole vector also proves that the location step ran exactly once.
    EXPECT_EQ(handed.geo, (std::vector<std::string>{base + "Lokalt nullpunkt.txt"}));
}

// The ticks of the Import Map are the include boxes of Project Import Settings, the drawing's too
// (the settings tick everything).
TEST_F(Command, TheImportMapTicksAreTheSettingsIncludeBoxes) {
    Make({"P/3D-modell/3ds/Terreng.3ds", "P/3D-modell/3ds/Veg.3ds", "P/3D-modell/Basiskart/Alle data.dxf"});
    const struct {
        const char* what;
        Int16 untick; // a field of the Import Map's row, 0 for none
        Int32 terrain, roads, drawing;
    } cases[] = {
        {"all ticked", 0, 1, 1, 1},
        {"the drawing unticked", 9, 1, 1, 0},
        {"the roads unticked", 4, 1, 0, 1},
    };
    for (const auto& c : cases) {
        // Stays empty if the settings dialog never opens, so that case fails the comparison as
        // well.
        std::vector<Int32> shown;
        dialogs.user = [&c, &shown](Int16 id, const ScriptedDialogs::Send& send) {
            if (id == 32501) {
                // Without a field to untick, field 1 is clicked, because a row has to be chosen
                // before OK leads on.
                ScriptedDialogs::ClickRow(send, 1, c.untick != 0 ? c.untick : 1);
                send(DG_MSG_CLICK, 1, 0);
            } else if (id == 32508) {
                // The include boxes are read while the dialog is open, after INIT has filled them;
                // the Cancel that follows ends the command before the placement.
                shown = {DGGetItemValLong(id, 25), DGGetItemValLong(id, 27), DGGetItemValLong(id, 107)};
                send(DG_MSG_CLICK, 2, 0);
            }
        };
        Run();
        EXPECT_EQ(shown, (std::vector<Int32>{c.terrain, c.roads, c.drawing})) << c.what;
    }
}

TEST_F(Command, AProjectWhoseFoldersAreEmptyIsTold) {
    // The folders exist but hold no file, so the project can still be chosen in the list. The
    // command then reports it and stops before the placement box.
    fs::create_directories(imports / "P" / "3D-modell" / "3ds");
    fs::create_directories(imports / "P" / "3D-modell" / "Basiskart");
    ChooseFirst();
    Run();
    EXPECT_EQ(dialogs.opened, (std::vector<Int16>{32501}));
    EXPECT_TRUE(handed.origin.empty());
    EXPECT_EQ(host.Reports(),
              (std::vector<std::string>{
                  "The project \"P\" holds no models and no base map: nothing was imported."}));
}

TEST_F(Command, EndsBeforeThePlacementWhenNothingIsChosenOrTheUserStops) {
    Make({"P/3D-modell/3ds/Terreng.3ds"});
    struct Case {
        const char* what;
        std::function<void(Int16, const ScriptedDialogs::Send&)> user;
        std::vector<Int16> opened;
        // True only where the user gets past the Import Map: the placement box is worked out
        // between the two dialogs, so cancelling the settings comes after it.
        bool originCalled;
    };
    const Case cases[] = {
        {"cancel", [](Int16, const ScriptedDialogs::Send& s) { s(DG_MSG_CLICK, 2, 0); }, {32501}, false},
        {"OK without a row",
         [](Int16, const ScriptedDialogs::Send& s) { s(DG_MSG_CLICK, 1, 0); },
         {32501},
         false},
        {"everything unticked",
         [](Int16, const ScriptedDialogs::Send& s) {
             // Terrain is the package's only file, so unticking field 2 leaves nothing to import.
             ScriptedDialogs::ClickRow(s, 1, 2);
             s(DG_MSG_CLICK, 1, 0);
         },
         {32501},
         false},
        {"settings cancelled",
         [](Int16 id, const ScriptedDialogs::Send& s) {
             if (id == 32501)
                 ScriptedDialogs::ClickRow(s, 1, 1);
             s(DG_MSG_CLICK, id == 32501 ? 1 : 2, 0);
         },
         {32501, 32508},
         true},
        {"dialog closed without a click", [](Int16, const ScriptedDialogs::Send&) {}, {32501}, false},
    };
    for (const auto& c : cases) {
        // Assigned in place, so `g_handed` still points at the right object. `opened` needs its
        // own reset because ModalDialog only appends to it.
        handed = Handed{};
        dialogs.opened.clear();
        dialogs.user = c.user;
        Run();
        EXPECT_EQ(dialogs.opened, c.opened) << c.what;
        EXPECT_EQ(!handed.origin.empty(), c.originCalled) << c.what;
        EXPECT_TRUE(handed.placed.empty()) << c.what;
        EXPECT_TRUE(handed.geo.empty()) << c.what;
        EXPECT_TRUE(host.Reports().empty()) << c.what;
        // Stopping must leave the user's package files on disk.
        EXPECT_TRUE(fs::exists(imports / "P/3D-modell/3ds/Terreng.3ds")) << c.what;
    }
}

TEST_F(Command, AFailedPlacementBoxEndsTheCommandBeforeTheSettings) {
    Make({"P/3D-modell/3ds/Terreng.3ds"});
    // Any error code would do here; what counts is that the settings dialog, 32508, is not opened
    // afterwards.
    handed.originResult = static_cast<GSErrCode>(0x81010100);
    ChooseFirst();
    Run();
    EXPECT_EQ(dialogs.opened, (std::vector<Int16>{32501}));
    EXPECT_TRUE(handed.placed.empty());
}

// A base map alone is enough for an import. The absent package files arrive as locations with an
// empty text, and the location step is skipped altogether instead of being called with such a
// location.
TEST_F(Command, APackageWithoutTheLocalOriginLeavesTheLocationAlone) {
    Make({"P/3D-modell/Basiskart/Alle data.dxf"});
    ChooseFirst();
    Run();
    ASSERT_EQ(handed.placed.size(), 1u);
    EXPECT_EQ(handed.placed[0].category, 100u);
    EXPECT_EQ(handed.area, "");
    EXPECT_EQ(handed.localOrigin, "");
    EXPECT_EQ(handed.orthophoto, "");
    EXPECT_TRUE(handed.geo.empty());
}

TEST_F(Command, AnExceptionFromACalledStepIsReportedAndEverythingReleased) {
    Make({"P/3D-modell/3ds/Terreng.3ds"});
    // The exception has to be caught inside the command: if it left MenuImportMap, Run() would
    // never reach IO::End() or the memory check.
    handed.throwInOrigin = true;
    ChooseFirst();
    Run();
    ASSERT_EQ(host.Reports().size(), 1u);
    EXPECT_EQ(host.Reports()[0], "Tibrova / MenuImportMap# exception: thrown by the placement");
    EXPECT_TRUE(handed.placed.empty());
    EXPECT_TRUE(handed.geo.empty());
}

TEST_F(Command, UnreadableSettingsAreReportedBeforeAnyDialog) {
    PlatformControl::FaultRule rule;
    std::string error;
    // The rule makes opening this one file fail with the given code; the fixture's destructor
    // removes it again.
    ASSERT_TRUE(PlatformControl::ParseFault("File::Open#terrainsettings.txt=0x81010102", &rule, &error));
    PlatformControl::AddFault(rule);
    Run();
    ASSERT_EQ(host.Reports().size(), 1u);
    // rfind with position 0 tests for a prefix, so the text after the last slash is left open.
    EXPECT_EQ(host.Reports()[0].rfind("Error point: TIBROVA / MenuImportMap() / t_config->init() / ", 0), 0u);
    EXPECT_TRUE(dialogs.opened.empty());
}

} // namespace
