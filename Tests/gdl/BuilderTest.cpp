// The builder against the simulated host's library module: the part's record, its sections in
// order, the parameter list, failures of the host and of the writers, and handles.
#include "LibraryFixture.hpp"
#include "Models.hpp"
#include "Writer3ds.hpp"

#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/Parameters.hpp"

#include "API/Codes.hpp"

#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gdltest;
using fixture3ds::write_model_file;

// The low corner comes first, then the high one. The parts' sizes follow from it: a = 40 - 10 = 30
// and b = 60 - 20 = 40, with a height of 12.5. The low x and y are not 0, so a size taken from the
// high corner alone would show.
const PartBox Box = {10, 20, 0, 40, 60, 12.5};

// What one creation left behind. The result starts at -1, which no test expects, so a missing
// assignment cannot pass as the success value 0 or the failure value 2.
struct Built {
    Int32 result = -1;
    API::LibPartRecord record{};
    PlatformControl::MemoryReport memory;
};

// One material without a picture and one with, which adds two entries to the parameter list.
Model3ds two_material_model() {
    Model3ds model;
    model.materials = {material("red"), material("wood", "wood.jpg")};
    model.meshes.push_back(square(0, 1));
    return model;
}

// Writes the model into the fixture's home, always under the same file name, and makes a part from
// it. The default pens, fill and material are five different numbers, so arguments that change
// places show up in the parameters.
Built build(LibraryFixture& f, const Model3ds& model, const std::u16string& name, UInt16 pen = 3,
            UInt16 fill_pen = 4, UInt16 back_pen = 5, UInt16 fill_type = 6, UInt16 mat = 7) {
    const std::string path = (f.home() / "model.3ds").string();
    write_model_file(path, model);
    Built b;
    b.record = named_record(name);
    // Tracking covers the creation alone. The file and the record are made before it, so whatever
    // the report holds was allocated or released by create_libpart and the host calls under it.
    PlatformControl::BeginTracking();
    b.result = gdl_object_builder::instance().create_libpart(
        IO::Location(GS::UniString(path.c_str())), b.record, Box, pen, fill_pen, back_pen, fill_type, mat);
    b.memory = PlatformControl::EndTracking();
    return b;
}

std::string problems(const PlatformControl::MemoryReport& m) {
    std::string s;
    for (const auto& p : m.problems)
        s += p + "; ";
    return s;
}

TEST(Builder, MakesThePartWithItsFiveSections) {
    LibraryFixture f;
    const Built b = build(f, two_material_model(), u"Oslo_Bygning");
    ASSERT_EQ(b.result, 0);
    EXPECT_TRUE(b.memory.Clean()) << problems(b.memory);
    EXPECT_EQ(b.record.typeCode, 4);
    EXPECT_EQ(b.record.firstFlag, 0);
    EXPECT_EQ(b.record.secondFlag, 1);
    EXPECT_STREQ(b.record.parentId,
                 "{103E8D2C-8230-42E1-9597-46F84CCE28C0}-{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(name_of(b.record), "Oslo_Bygning");
    EXPECT_GT(b.record.index, 0);
    // The record comes back without a location, so the caller has none to release.
    EXPECT_EQ(b.record.location, nullptr);
    const auto part = f.part("Oslo_Bygning");
    EXPECT_TRUE(part.finished);
    EXPECT_EQ(part.overwriteSwitch, 1);
    EXPECT_EQ(part.openAtFinish, "none");
    EXPECT_EQ(part.index, b.record.index);
    std::vector<std::string> order;
    for (const auto& s : part.sections)
        order.push_back(HostSim::SectionName(s.type));
    EXPECT_EQ(order, (std::vector<std::string>{"CSD3", "DRAP", "CSD2", "CSD1", "CSLV"}));
    // The list has 34 fixed parameters and one more for each material, so two materials give 36.
    // The tests below meet the same sum with none, one and three materials.
    EXPECT_EQ(part.params.list.size(), 36u);
    EXPECT_DOUBLE_EQ(part.params.a, 30.0);
    EXPECT_DOUBLE_EQ(part.params.b, 40.0);
    EXPECT_EQ(part.params.hiddenA, 0);
    EXPECT_EQ(part.params.hiddenB, 0);
    EXPECT_TRUE(part.params.detailsSet);
    EXPECT_EQ(part.params.details, (std::array<Int32, 3>{1, 0, 1}));
    EXPECT_EQ(f.calls(), (std::vector<std::string>{"OWLP on", "OWLP off"}));
    EXPECT_TRUE(f.reports().empty());
    EXPECT_EQ(f.host().Faults(), 0);
    // Every line of every script ends with the host's end of line.
    for (const auto& s : part.sections)
        if (!s.isParams) {
            EXPECT_GE(s.bytes.size(), 2u);
            EXPECT_EQ(s.bytes.substr(s.bytes.size() - 2), "\r\n");
        }
}

// The builder is one shared instance, so anything it keeps from the first part could leak into the
// second. The second call therefore uses other pens, another mesh and one material where the first
// had two.
TEST(Builder, TwoPartsInARowCarryOnlyTheirOwnValues) {
    LibraryFixture f;
    const Built first = build(f, two_material_model(), u"P_Bygning", 3, 4, 5, 6, 7);
    Model3ds other;
    other.materials = {material("glass")};
    other.meshes.push_back(mesh({V(0, 0, 0), V(3, 0, 0), V(0, 3, 0)}, {F(0, 1, 2, 0)}));
    const Built second = build(f, other, u"P_Veg", 11, 12, 13, 14, 15);
    ASSERT_EQ(first.result, 0);
    ASSERT_EQ(second.result, 0);
    EXPECT_NE(first.record.index, second.record.index);
    const auto a = f.part("P_Bygning");
    const auto b = f.part("P_Veg");
    EXPECT_EQ(a.params.list.size(), 36u);
    EXPECT_EQ(b.params.list.size(), 35u);
    // A name that is not in the list records a failure and yields -1, which none of the
    // comparisons below expects, so the test can go on to the other values.
    auto value = [](const HostSim::StoredPart& p, const std::string& name) {
        for (const auto& q : p.params.list)
            if (q.name == name)
                return q.number;
        ADD_FAILURE() << name;
        return -1.0;
    };
    EXPECT_EQ(value(a, "gs_cont_pen"), 3);
    EXPECT_EQ(value(b, "gs_cont_pen"), 11);
    EXPECT_EQ(value(b, "iBackPen"), 13);
    EXPECT_EQ(value(b, "gs_fill_type"), 14);
    EXPECT_EQ(value(b, "mat_1"), 15);
    EXPECT_EQ(value(b, "nMat"), 1);
    // This is the type code of CSD3, the 3D script and first section: its bytes from low to high,
    // 43 53 44 33, are those four letters. In the same way 0x31445343 below is CSD1.
    const std::string script = b.Find(0x33445343u)->bytes;
    EXPECT_NE(script.find("\tDEFINE MATERIAL \"glass0\" 20,"), std::string::npos);
    // A material is written as its name with a number behind it, so the first part's "red" would
    // turn up as red0.
    EXPECT_EQ(script.find("red0"), std::string::npos);
    // The mesh is 3 wide, but A is 30, so the size comes from the box that was passed in and not
    // from the model.
    EXPECT_NE(b.Find(0x31445343u)->bytes.find("A = 30.000000"), std::string::npos);
}

TEST(Builder, SameNameAgainReplacesThePartAndKeepsItsIndex) {
    LibraryFixture f;
    std::filesystem::create_directories(f.part_folder());
    const Built first = build(f, two_material_model(), u"Same");
    // A model without materials makes the second list shorter, 34 in place of 36, so the count
    // below tells which of the two versions was stored.
    Model3ds empty;
    const Built again = build(f, empty, u"Same");
    ASSERT_EQ(first.result, 0);
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(first.record.index, again.record.index);
    EXPECT_EQ(f.part("Same").params.list.size(), 34u);
    // One file must remain: the second creation replaces the stored part and does not put another
    // beside it.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.part_folder()))
        files += e.path().extension() == ".libpart" ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST(Builder, NameIsCutTo255Units) {
    LibraryFixture f;
    const std::u16string name(300, u'x');
    const Built b = build(f, two_material_model(), name);
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(name_of(b.record), std::string(255, 'x'));
    // The project's own list must show the same cut name as the returned record, or the part could
    // not be found again by the name the caller holds.
    const auto& parts = f.host().TheProject().Area("libraries")["parts"];
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]["name"], std::string(255, 'x'));
}

TEST(Builder, LibraryFolderNotFound) {
    struct Case {
        const char* what;
        std::vector<std::string> settings;
    };
    // Three ways to end up without a folder: the call itself fails, or it succeeds with an index
    // that the list does not cover on either side. An index of 1 is already past the end here. All
    // three must lead to the same result and report.
    const Case cases[] = {
        {"list call fails", {"library.list-fail=0x81060001"}},
        {"index past the list", {"library.reported-index=1"}},
        {"negative index", {"library.reported-index=-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryFixture f(c.settings);
        const Built b = build(f, two_material_model(), u"Lost");
        EXPECT_EQ(b.result, 2);
        EXPECT_TRUE(b.memory.Clean()) << problems(b.memory);
        EXPECT_EQ(f.reports(), std::vector<std::string>{"Error in finding GSM location"});
        // The caller's record keeps its name and an index of 0, where a part that was made has an
        // index above 0.
        EXPECT_EQ(name_of(b.record), "Lost");
        EXPECT_EQ(b.record.index, 0);
        EXPECT_TRUE(f.calls().empty()); // no creation, so no switch either
        EXPECT_FALSE(f.has_part("Lost"));
        EXPECT_TRUE(f.host().TheProject().Area("libraries")["parts"].empty());
    }
}

TEST(Builder, CreationRefusedByTheHost) {
    // Two different refusals from the host give the same result and the same report; the code
    // itself is not passed on to the caller.
    for (const char* code : {"0x810600CC", "0x8106038A"}) {
        SCOPED_TRACE(code);
        LibraryFixture f({std::string("library.create-refuse=") + code});
        const Built b = build(f, two_material_model(), u"Refused");
        EXPECT_EQ(b.result, 2);
        EXPECT_TRUE(b.memory.Clean()) << problems(b.memory);
        EXPECT_EQ(f.reports(), std::vector<std::string>{"Error creating libpart"});
        // The switch goes on before the creation and has to go off again even when the host
        // refuses, otherwise it would stay on after the call.
        EXPECT_EQ(f.calls(), (std::vector<std::string>{"OWLP on", "OWLP off"}));
        EXPECT_FALSE(f.has_part("Refused"));
        EXPECT_EQ(name_of(b.record), "Refused");
        // A part that was made returns type 4, so 0 here shows that the record was not filled in.
        EXPECT_EQ(b.record.typeCode, 0);
    }
}

TEST(Builder, EmptyTableEntries) {
    struct Case {
        API::Slot slot;
        Int32 result;
        std::vector<std::string> reports;
    };
    // For the first two entries an empty slot must look the same as a failing call, with the same
    // result and report as in the tests above.
    const Case cases[] = {
        {API::Slot::LibraryListGet, 2, {"Error in finding GSM location"}},
        {API::Slot::LibPartCreate, 2, {"Error creating libpart"}},
        // Calls whose results are not examined: the part is still made.
        {API::Slot::ParamContentBuild, 0, {}},
        {API::Slot::Environment, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slot));
        LibraryFixture f;
        f.blank(c.slot);
        const Built b = build(f, two_material_model(), u"Blank");
        EXPECT_EQ(b.result, c.result);
        EXPECT_EQ(f.reports(), c.reports);
        EXPECT_TRUE(b.memory.Clean()) << problems(b.memory);
    }
}

TEST(Builder, FailingWriterStillFinishesThePartWithItsSectionClosed) {
    LibraryFixture f;
    API::LibPartRecord record = named_record(u"NoModel");
    // The file is not written, so the failure comes late: the part has been created and its first
    // section is open when the 3D writer finds no model. The shared helper cannot be used because
    // it writes the file first.
    const std::string missing = (f.home() / "missing.3ds").string();
    PlatformControl::BeginTracking();
    const Int32 result = gdl_object_builder::instance().create_libpart(
        IO::Location(GS::UniString(missing.c_str())), record, Box, 1, 1, 1, 1, 1);
    const auto memory = PlatformControl::EndTracking();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(memory.Clean()) << problems(memory);
    EXPECT_EQ(f.reports(), std::vector<std::string>{"Error: 3DS File (" + missing + ") not found!"});
    EXPECT_EQ(name_of(record), "NoModel");
    // The part exists in the library by now, but the caller gets index 0 and result 2 and so has
    // nothing to place.
    EXPECT_EQ(record.index, 0);
    const auto part = f.part("NoModel");
    EXPECT_TRUE(part.finished);
    // The section begun by the failed writer must be closed before the part is finished; "none"
    // says that no section was open at that moment.
    EXPECT_EQ(part.openAtFinish, "none");
    ASSERT_EQ(part.sections.size(), 1u);
    EXPECT_EQ(part.sections[0].type, 0x33445343u);
    EXPECT_TRUE(part.sections[0].bytes.size() > 0);
}

TEST(Builder, EveryHandleIsReleasedWhenAnAllocationFails) {
    // The builder's own handles come first (list, texts and their copy, two number arrays and
    // their copies), then the host's content handle.
    for (UInt32 k = 1; k <= 10; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        LibraryFixture f;
        PlatformControl::ClearFaults();
        // The fault hits allocation number k alone. Faults are cleared before it is set and again
        // after the build, so it cannot reach the next round or the checks.
        PlatformControl::AddFault({"BMAllocateHandle", "", k, API::APIERR_MEMFULL, -1, 0});
        const Built b = build(f, two_material_model(), u"Memory");
        PlatformControl::ClearFaults();
        EXPECT_TRUE(b.memory.Clean()) << problems(b.memory);
        // One list, the texts and their copy, two arrays and their two copies make 7 handles of
        // the builder's own, and losing any of them fails the build. The eighth is the host's
        // content handle, whose loss goes unexamined: the result stays 0 but one of the five
        // sections is missing. Rounds 9 and 10 show that nothing changes beyond that.
        EXPECT_EQ(b.result, k <= 7 ? 2 : 0);
        const auto part = f.part("Memory");
        EXPECT_TRUE(part.finished);
        EXPECT_EQ(part.openAtFinish, "none");
        // Without its parameters the part stops after the 3D script.
        EXPECT_EQ(part.sections.size(), k <= 7 ? 1u : k == 8 ? 4u : 5u);
        // Running out of memory is not reported; for the first seven allocations the result code
        // is what tells the caller.
        EXPECT_TRUE(f.reports().empty());
    }
}

TEST(Builder, ParameterList) {
    LibraryFixture f;
    Model3ds model;
    model.materials = {material("a"), material("b"), material("c")};
    // Five different numbers let each one be followed through the table: 21 is the contour pen and
    // also the 3D pen, 22 the fill pen, 23 the background pen, 24 the fill type and 25 every
    // material.
    const Built b = build(f, model, u"Params", 21, 22, 23, 24, 25);
    ASSERT_EQ(b.result, 0);
    const auto params = f.part("Params").params.list;
    struct Expected {
        const char* name;
        Int32 type;
        Int32 flags;
        double value;
        const char* description;
    };
    // No number in the table is -1, so the value can mark the rows whose number is not compared.
    // The three array rows carry it too, and their contents are checked one by one at the end.
    const double text = -1; // a text parameter
    // The order is part of what is tested, since the rows are compared by position. A pen occurs
    // twice, as type 11 and as a plain integer of type 1 with flags 129, and both must hold the
    // same number. The two font sizes agree as well: 12 mm / 25.4 * 72 is about 34.02 points. The
    // readable angle is half of pi, a right angle.
    const Expected expected[] = {
        {"ZZYZX", 2, 0, 12.5, "Height"},
        {"gs_2D_representation", 15, 0, 0, "2D Representation"},
        {"gs_cont_pen", 11, 1, 21, "Contour Pen"},
        {"iContPen", 1, 129, 21, "Contour Pen"},
        {"gs_fill_type", 10, 1, 24, "Fill Type"},
        {"gs_fill_pen", 11, 1, 22, "Fill Pen"},
        {"iFillPen", 1, 129, 22, "Fill Pen"},
        {"gs_back_pen", 11, 1, 23, "Fill Background Pen"},
        {"iBackPen", 1, 129, 23, "Fill Background Pen"},
        {"bShowText", 13, 1, 1, "Show 2D Text"},
        {"textPen", 11, 1, 1, "Text Pen"},
        {"iTextPen", 1, 129, 1, "Text Pen"},
        {"fontStyle", 12, 1, text, "Font Style"},
        {"fontSizeMM", 4, 1, 12.0, "Font Size (mm)"},
        {"fontSizePoint", 4, 1, 34.02, "Font Size (point)"},
        {"gs_text_style_bold", 13, 1, 0, "Font Style Bold"},
        {"gs_text_style_italic", 13, 1, 0, "Font Style Italic"},
        {"gs_text_style_underline", 13, 1, 0, "Font Style Underline"},
        {"gs_text_style_strike", 13, 1, 0, "Font Style Strikethrough"},
        {"typeTextRotation", 12, 1, text, "Text Orientation on Symbol"},
        {"typeTextRotation_m", 1, 129, 2, "Text Orientation on Symbol"},
        {"gs_readable_angle", 3, 129, 1.5707963267948966, "Readable Angle"},
        {"string_2d", 12, 129, text, "2D Text"},
        {"stringCenterPos", 2, 129, text, ""},
        {"stringAngle", 3, 129, text, ""},
        {"nElem2D", 1, 129, 0, "Number of Elements 2D"},
        {"gs_3D_representation", 15, 0, 0, "3D Representation"},
        {"bShow3D", 13, 1, 1, "Show in 3D"},
        {"gs_shadow", 13, 1, 1, "Shadow"},
        {"pen3D", 11, 1, 21, "3D pen"},
        {"iPen3D", 1, 129, 21, "3D pen"},
        {"mat", 15, 0, 0, "Materials"},
        {"nMat", 1, 129, 3, "Material Number"},
        {"bUseInternalMaterial", 13, 1, 0, "Use Internal Materials"},
        {"mat_1", 9, 1, 25, "Material 1"},
        {"mat_2", 9, 1, 25, "Material 2"},
        {"mat_3", 9, 1, 25, "Material 3"},
    };
    // This has to stop the test, because the loop reads the table at the same positions as the
    // stored list.
    ASSERT_EQ(params.size(), std::size(expected));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.type, e.type);
        EXPECT_EQ(p.flags, e.flags);
        EXPECT_EQ(p.description, e.description);
        // Positions 22 to 24 are string_2d, stringCenterPos and stringAngle. Adding or removing a
        // row before them moves this range and the fixed positions used below.
        const bool array = i >= 22 && i <= 24;
        EXPECT_EQ(p.kind, array ? 2 : 0);
        if (e.value != text) {
            EXPECT_EQ(p.number, e.value);
        }
    }
    EXPECT_EQ(params[12].text, "Arial");
    EXPECT_EQ(params[19].text, "Readable");
    // With no 2D elements (nElem2D is 0) the arrays still have one row: an empty text, a pair of
    // zeros and a single zero.
    EXPECT_EQ(params[22].rows, 1);
    EXPECT_EQ(params[22].columns, 1);
    EXPECT_EQ(params[22].texts, std::vector<std::string>{""});
    EXPECT_EQ(params[23].rows, 1);
    EXPECT_EQ(params[23].columns, 2);
    EXPECT_EQ(params[23].numbers, (std::vector<double>{0, 0}));
    EXPECT_EQ(params[24].numbers, std::vector<double>{0});
}

TEST(Builder, NegativeAttributeIndicesAndMissingDescriptions) {
    LibraryFixture f;
    Model3ds model;
    // The fault fails the reads of string list 32538, which the descriptions come from. The call
    // number 0 does not single out one read, so every description comes back empty.
    PlatformControl::AddFault({"RSGetIndString", "32538", 0, 1, -1, 0});
    // The arguments are unsigned 16-bit values, but the stored numbers are signed: 0xFFFF becomes
    // -1 for the contour pen and 0xFFFE becomes -2 for the background pen.
    const Built b = build(f, model, u"Neg", 0xFFFF, 2, 0xFFFE, 3, 4);
    PlatformControl::ClearFaults();
    ASSERT_EQ(b.result, 0);
    const auto params = f.part("Neg").params.list;
    ASSERT_EQ(params.size(), 34u);
    EXPECT_EQ(params[2].number, -1);
    EXPECT_EQ(params[8].number, -2);
    for (const auto& p : params)
        EXPECT_EQ(p.description, "") << p.name;
    // This text is a parameter's value and not a description, so it survives the failing string
    // list.
    EXPECT_EQ(params[19].text, "Readable");
}

TEST(Builder, AnsiToUnicodeCutsAndEnds) {
    char16_t buffer[256];
    UInt32 count = 0;
    ansi_to_unicode("Ab\xC3\xB8", buffer, &count);
    // The count includes the ending zero: the two bytes C3 B8 make one unit, so A, b, that unit
    // and the zero are 4.
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::u16string(buffer), u"Ab\u00F8");
    const std::string long_text(400, 'q');
    ansi_to_unicode(long_text.c_str(), buffer, &count);
    // Of the 400 bytes 255 are converted, and the zero fills the last of the 256 places.
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(buffer[255], 0);
    // A sequence split by the cut at 255 bytes does not overrun.
    const std::string split = std::string(254, 'a') + "\xE2\x82\xAC";
    // The three-byte sequence starts at byte 255, so the cut leaves just its first byte. What that
    // byte turns into is left open; the text must still end with a zero inside the buffer.
    ansi_to_unicode(split.c_str(), buffer, &count);
    EXPECT_EQ(buffer[count - 1], 0);
    EXPECT_LE(count, 256u);
}

} // namespace
