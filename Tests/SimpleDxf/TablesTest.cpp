// HEADER and TABLES sections.

#include "Fixture.hpp"

#include <gtest/gtest.h>

using namespace dxftest;
using SimpleDxf::Reader;

namespace {

// Feeds small DXF texts, built in memory from alternating code and value lines, to a reader and
// checks the header variables and tables it then holds. The tests start with a fresh reader and
// pass their text through this helper, which records a failed load but lets the test go on, so the
// later checks still report. layer_table builds the table text that the layer tests vary. The last
// test calls load itself, because it expects false.
Reader& loaded(Reader& r, const std::string& text) {
    EXPECT_TRUE(load(r, text));
    return r;
}

TEST(DxfHeader, ReadsTheFourVariables) {
    Reader r;
    // $LUNITS stands between known variables and must be passed over together with its value. The
    // closing code 40 belongs to no coordinate and must not disturb $EXTMAX. $EXTMIN carries code
    // 10 twice, -5 and then -6.
    loaded(r, section("HEADER",
                      lines({"9",  "$ACADVER", "1",  "AC1015",  "9",  "$INSBASE", "10", "1",   "20", "2",
                             "30", "3",        "9",  "$EXTMIN", "10", "-5",       "10", "-6",  "20", "-7",
                             "9",  "$LUNITS",  "70", "2",       "9",  "$EXTMAX",  "10", "100", "20", "200",
                             "30", "300",      "40", "9"})) +
                  eof());
    EXPECT_EQ(r.header.version, "AC1015");
    EXPECT_EQ(r.header.insertion_base.x, 1);
    EXPECT_EQ(r.header.insertion_base.y, 2);
    EXPECT_EQ(r.header.insertion_base.z, 3);
    EXPECT_EQ(r.header.extents_min.x, -6); // the repeated code 10 wins
    EXPECT_EQ(r.header.extents_min.y, -7);
    EXPECT_EQ(r.header.extents_min.z, 0); // no code 30
    EXPECT_EQ(r.header.extents_max.z, 300);
}

TEST(DxfHeader, VersionTakesACode9ValueThatComesFirst) {
    Reader r;
    // Code 5 does not count as the version, so the reader goes on to the next pair and takes its
    // text, although that text is a variable name.
    loaded(r, section("HEADER", lines({"9", "$ACADVER", "5", "x", "9", "$EXTMAX", "10", "4"})) + eof());
    EXPECT_EQ(r.header.version, "$EXTMAX");
    EXPECT_EQ(r.header.extents_max.x, 4); // and the pair is read as the next variable
}

TEST(DxfHeader, ASecondHeaderReplacesTheFirst) {
    Reader r;
    loaded(r, section("HEADER", lines({"9", "$ACADVER", "1", "AC1009", "9", "$INSBASE", "10", "1"})) +
                  section("HEADER", lines({"9", "$EXTMIN", "20", "2"})) + eof());
    // The second section names only $EXTMIN. Version and insertion base are therefore back at
    // their defaults instead of keeping AC1009 and 1.
    EXPECT_EQ(r.header.version, "");
    EXPECT_EQ(r.header.insertion_base.x, 0);
    EXPECT_EQ(r.header.extents_min.y, 2);
}

// The count is written as the value of code 70 and need not match the number of entries passed in.
std::string layer_table(const std::string& entries, std::string_view count = "3") {
    return lines({"0", "TABLE", "2", "LAYER", "70", count}) + entries + lines({"0", "ENDTAB"});
}

TEST(DxfTables, LayersKeepTheFirstOfANameAndTheirFields) {
    Reader r;
    loaded(r, drawing("", "",
                      layer_table(lines({"0",  "LAYER", "2", "Roads", "70", "4", "62", "-7",    "6", "DASHED",
                                         "0",  "LAYER", "2", "Roads", "62", "3", "0",  "LAYER", "2", "roads",
                                         "62", "5",     "0", "LAYER", "62", "9"}))));
    const auto& layers = r.tables.layers;
    // This is the value declared under code 70. That three names are kept from the four entries is
    // a coincidence: the second Roads is dropped with its color 3, and roads counts as another
    // name because case matters.
    EXPECT_EQ(layers.count, 3);
    ASSERT_EQ(layers.entries.size(), 3u);
    const SimpleDxf::Layer& roads = layers.entries.at("Roads");
    EXPECT_EQ(roads.flags, 4);
    EXPECT_EQ(roads.color, -7);
    EXPECT_EQ(roads.line_type, "DASHED");
    EXPECT_EQ(layers.entries.at("roads").color, 5);
    EXPECT_EQ(layers.entries.at("").color, 9); // an entry without a name
}

TEST(DxfTables, LineTypeDashesStyleAndAppId) {
    Reader r;
    // The same code means different things in different tables: 3 and 40 are description and
    // pattern length for a line type, but font file and fixed height for a text style.
    const std::string tables =
        lines({"0",  "TABLE", "2",     "LTYPE", "0",  "LTYPE", "2", "DASHED", "70",
               "64", "3",     "__ __", "72",    "65", "73",    "3", "40",     "0.75",
               "49", "0.5",   "49",    "-0.25", "49", "0",     "0", "ENDTAB"}) +
        lines({"0",  "TABLE", "2",   "STYLE",   "0",   "STYLE",   "2",  "Standard", "70",
               "1",  "40",    "2.5", "41",      "0.8", "50",      "15", "71",       "2",
               "42", "3.5",   "3",   "txt.shx", "4",   "big.shx", "0",  "ENDTAB"}) +
        lines({"0", "TABLE", "2", "APPID", "70", "1", "0", "APPID", "2", "ACAD", "70", "0", "0", "ENDTAB"});
    loaded(r, drawing("", "", tables));
    const auto& lt = r.tables.line_types.entries.at("DASHED");
    EXPECT_EQ(lt.flags, 64);
    EXPECT_EQ(lt.description, "__ __");
    EXPECT_EQ(lt.alignment, 65);
    EXPECT_EQ(lt.dash_count, 3);
    EXPECT_EQ(lt.pattern_length, 0.75);
    // The lengths come from the repeated code 49, in file order and with their signs, while
    // dash_count above comes from code 73.
    EXPECT_EQ(lt.dash_lengths, (std::vector<double>{0.5, -0.25, 0}));
    const auto& st = r.tables.text_styles.entries.at("Standard");
    EXPECT_EQ(st.fixed_height, 2.5);
    EXPECT_EQ(st.width_factor, 0.8);
    EXPECT_EQ(st.oblique_angle, 15);
    EXPECT_EQ(st.generation_flags, 2);
    EXPECT_EQ(st.last_height, 3.5);
    EXPECT_EQ(st.font_file, "txt.shx");
    EXPECT_EQ(st.big_font_file, "big.shx");
    EXPECT_EQ(r.tables.text_styles.entries.size(), 1u); // still there after the APPID table
    EXPECT_EQ(r.tables.app_ids.count, 1);
    EXPECT_EQ(r.tables.app_ids.entries.count("ACAD"), 1u);
}

TEST(DxfTables, SkippedTablesEndAtAnyEndtabValue) {
    Reader r;
    // The first ENDTAB is the value of code 2, not of code 0. The layer after it must stay out of
    // the layers, and the real layer table that follows must still be read.
    const std::string tables = lines({"0", "TABLE", "2", "BLOCK_RECORD", "2", "ENDTAB", "0", "LAYER", "2",
                                      "Hidden", "0", "ENDTAB"}) +
                               layer_table(lines({"0", "LAYER", "2", "Shown"}));
    loaded(r, drawing("", "", tables));
    EXPECT_EQ(r.tables.layers.entries.count("Hidden"), 0u);
    EXPECT_EQ(r.tables.layers.entries.count("Shown"), 1u);
}

TEST(DxfTables, ASecondTablesSectionReplacesTheFirst) {
    Reader r;
    // The second section holds no table at all, yet it is enough to clear the layers and their
    // count.
    loaded(r,
           section("TABLES", layer_table(lines({"0", "LAYER", "2", "A"}))) + section("TABLES", "") + eof());
    EXPECT_TRUE(r.tables.layers.entries.empty());
    EXPECT_EQ(r.tables.layers.count, 0);
}

TEST(DxfTables, ATableReadTwiceKeepsItsLastReading) {
    Reader r;
    // Both tables lie in one section. The second replaces the first whole, so A is gone and the
    // count goes from 1 to 7; only inside a single table does the first entry of a name win.
    loaded(r, drawing("", "",
                      layer_table(lines({"0", "LAYER", "2", "A"}), "1") +
                          layer_table(lines({"0", "LAYER", "2", "B"}), "7")));
    EXPECT_EQ(r.tables.layers.entries.size(), 1u);
    EXPECT_EQ(r.tables.layers.entries.count("B"), 1u);
    EXPECT_EQ(r.tables.layers.count, 7);
}

TEST(DxfTables, DrawingEndingInsideATableFails) {
    Reader r;
    // The text stops right after the layer's name, with no ENDTAB, section end or end of file.
    EXPECT_FALSE(
        load(r, lines({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A"})));
}

} // namespace
