// The placement driver's fixed rules: category words and z offsets, the orthophoto's texture size
// from its name and the copy's name, the seven lines of "Tibrova_XYZ".
#include "placement/Geocoordinate.hpp"
#include "placement/PlacementDriver.hpp"

#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The raw numbers 7 and 99 expect the same answer as kCategoryDrawing2d, an empty word and offset
// 0, so a category without a word of its own still gets a defined result.
TEST(DriverRules, CategoryWordsAndZOffsets) {
    const struct {
        import_category category;
        const char* word;
        double z;
    } cases[] = {
        {kCategoryTerrain, "Terreng", 0},
        {kCategoryHouses, "Bygning", 0},
        {kCategoryRoads, "Veg", 0.1},
        {kCategoryFences, "Gjerder", 0},
        {kCategoryObjects, "Objekter", 0},
        {kCategoryWater, "Vann", 0.1},
        {kCategoryVegetation, "Vegetasjon", 0},
        {kCategoryDrawing2d, "", 0},
        {7, "", 0},
        {99, "", 0},
    };
    for (const auto& c : cases) {
        // EXPECT_STREQ compares characters and tells a null pointer from "", so CategoryWord has
        // to return an empty string, not null, where there is no word. The offset below is
        // compared exactly: 0.1 held as a float would not equal the double 0.1.
        EXPECT_STREQ(CategoryWord(c.category), c.word) << c.category;
        EXPECT_EQ(CategoryZOffset(c.category), c.z) << c.category;
    }
}

TEST(DriverRules, TextureSizeFromTheOrthophotosName) {
    // Sizes in the name are millimetres and come back divided by 1000, with letter case ignored:
    // "x1250mm" gives 1.25. The closing underscore of "_SCALE_" is also the opening one of an "_X"
    // or "_Y" that follows directly, so a search starting behind it would miss the size in
    // "_SCALE_X1250MM".
    const struct {
        const char* name;
        double x, y;
    } cases[] = {
        {"Ortofoto_scale_x1250mm_y2500mm.jpg", 1.25, 2.5},
        {"ORTO_X1_Y2_SCALE.jpg", 0, 0},             // "SCALE" but no "_SCALE_"
        {"ORTO_SCALE_Y800MM_X400MM.jpg", 0.4, 0.8}, // the order of the markers does not matter
        {"ORTO_SCALE_XABCMM_Y100MM.jpg", 0, 0.1},   // no numeric prefix
        {"ORTO_X_SCALE_Y100MM.jpg", 0, 0.1},        // its only "_X" stands before "_SCALE_"
        {"ORTO_SCALE_X12.5MM_Y7MMx.jpg", 0.0125, 0.007},
        {"ORTO_SCALE_X1250_Y2500.jpg", 0, 0},   // no "MM" after the numbers
        {"ORTO_SCALE_XINFMM_YNANMM.jpg", 0, 0}, // infinite and not-a-number count as none
        {"ORTO_SCALE_X1E400MM_Y-2MM.jpg", 0, -0.002},
        {"ORTO_SCALE_X 42MM_Y+3MM.JPG", 0.042, 0.003},
        {"ORTO_SCALE_X5MM_Y6MM", 0.005, 0.006},            // no extension
        {"ortofoto_scale_x1000mm_y1000mm.tile.jpg", 1, 1}, // only the last extension goes
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        // Each axis is read by itself: one without a usable number gives 0 and leaves the other as
        // it is. 1E400 is beyond a double's range and counts as none, while a negative number
        // passes through.
        const TextureSize size = OrthophotoTextureSize(IO::Name(c.name));
        EXPECT_DOUBLE_EQ(size.x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(size.y, c.y) << c.name;
    }
}

TEST(DriverRules, NameOfTheOrthophotosCopy) {
    EXPECT_EQ(OrthophotoCopyName(GS::UniString("Oslo")).ToUtf8(), "Tibrova_Ortofoto_Oslo.jpg");
    EXPECT_EQ(OrthophotoCopyName(GS::UniString::FromUtf8("Tr\xC3\xB8ndelag")).ToUtf8(),
              "Tibrova_Ortofoto_Tr\xC3\xB8ndelag.jpg");
}

TEST(DriverRules, NameOfALaterPackagesMaterial) {
    EXPECT_EQ(PackageMaterialName(GS::UniString("Bergen")), "Tibrova_Ortophoto_Bergen");
    EXPECT_EQ(PackageMaterialName(GS::UniString::FromUtf8("Tr\xC3\xB8ndelag")),
              "Tibrova_Ortophoto_Tr\xC3\xB8ndelag");
    // Cut to the 254 bytes the host keeps, never inside a character: "Tibrova_Ortophoto_" is 18 bytes,
    // then 118 two-byte letters fill 236 more.
    std::string letters;
    // 130 letters are 260 bytes, 278 with the prefix, so the name has to be cut.
    for (int i = 0; i < 130; ++i)
        letters += "\xC3\xB8";
    const std::string cut = PackageMaterialName(GS::UniString::FromUtf8(letters));
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(cut.substr(18), letters.substr(0, 236));
    // The one-byte x shifts the letters: 18 + 1 + 117 * 2 = 253, and a 118th letter would need 255
    // bytes, so it is left out whole.
    std::string odd = "x" + letters;
    EXPECT_EQ(PackageMaterialName(GS::UniString::FromUtf8(odd)).size(),
              253u); // the 255th byte ends no letter
}

TEST(DriverRules, OrthophotoMaterialRecord) {
    // The record keeps a pointer to texture.file, not a copy, as the last check shows by comparing
    // addresses; texture must therefore outlive any use of that pointer.
    OrthophotoTexture texture{IO::Location(GS::UniString("/lib/TIBROVA Library/Tibrova_Ortofoto_Oslo.jpg")),
                              {1.25, 2.5}};
    API::AttributeRecord r;
    FillOrthophotoMaterial(r, API::RgbColour{0.25, 0.5, 1}, texture);
    EXPECT_EQ(r.header.kind, API::AttributeKind::Material);
    EXPECT_STREQ(r.header.name, "Tibrova_Ortophoto");
    EXPECT_EQ(r.material.ambientPercent, 70);
    EXPECT_EQ(r.material.diffusePercent, 70);
    EXPECT_EQ(r.material.specularPercent, 0);
    EXPECT_EQ(r.material.surfaceColour.red, 0.25);
    EXPECT_EQ(r.material.surfaceColour.blue, 1);
    EXPECT_EQ(r.material.cutFill, 2);
    EXPECT_EQ(r.material.cutFillPen, 5);
    EXPECT_EQ(r.material.texture.status, 0x1000);
    EXPECT_EQ(r.material.texture.xSize, 1.25);
    EXPECT_EQ(r.material.texture.ySize, 2.5);
    EXPECT_EQ(r.material.texture.rotation, 0);
    EXPECT_EQ(GS::UniString(r.material.texture.name).ToUtf8(), "Tibrova_Ortophoto");
    EXPECT_EQ(r.material.texture.file, &texture.file);
}

std::string Eol(const std::string& s) {
    return s + GS::EOL;
}

TEST(DriverRules, TheSevenLinesOfTheGeoreferencePart) {
    // Numbers are written with six decimals, and the closing line lists the six names in the order
    // they were assigned.
    const auto lines = GeoreferenceScriptLines(598765.25, 6643210.5, 0, GS::UniString("NN2000"),
                                               GS::UniString("UTM"), GS::UniString("32"));
    const std::vector<std::string> expected = {
        Eol("Tibrova_X = 598765.250000"),
        Eol("Tibrova_Y = 6643210.500000"),
        Eol("Tibrova_Z = 0.000000"),
        Eol("Vertical_Datum=\"NN2000\""),
        Eol("Map_Projection=\"UTM\""),
        Eol("Map_Zone=\"32\""),
        Eol("end Tibrova_X, Tibrova_Y, Tibrova_Z, Vertical_Datum, Map_Projection, Map_Zone"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(DriverRules, TextsCannotEndTheirGdlString) {
    // A quote becomes an apostrophe and a control character a space, so each text stays inside its
    // quotes and on its line. The zone is built with an explicit length of 6 because a string read
    // from a plain pointer would stop at the zero character and lose the x.
    const auto lines =
        GeoreferenceScriptLines(-1.5, 0, 0, GS::UniString(""), GS::UniString::FromUtf8("a\"\nend\r\"b"),
                                GS::UniString::FromUtf16(std::u16string(u"z\u00f8\t1\0x", 6)));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], Eol("Tibrova_X = -1.500000"));
    EXPECT_EQ(lines[3], Eol("Vertical_Datum=\"\""));
    EXPECT_EQ(lines[4], Eol("Map_Projection=\"a' end 'b\""));
    EXPECT_EQ(lines[5], Eol("Map_Zone=\"z\xC3\xB8 1 x\""));
}

} // namespace
