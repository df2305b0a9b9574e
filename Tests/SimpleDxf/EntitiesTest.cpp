// BLOCKS and ENTITIES sections and the simple entity kinds.

#include "Fixture.hpp"

#include <gtest/gtest.h>

using namespace dxftest;
using namespace SimpleDxf;

namespace {

TEST(DxfEntities, EveryKindReadsItsCodes) {
    // The text starts inside the section, without SECTION and its name, because read_entities is
    // called directly below instead of through load.
    const std::string body =
        lines({"0", "LINE", "8", "L1", "2", "ln",  "10", "1",   "20", "2",   "30", "3",  "11",
               "4", "21",   "5", "31", "6", "210", "0",  "220", "0",  "230", "1",  "62", "5"}) +
        lines({"0", "CIRCLE", "8", "C", "10", "7", "20", "8", "30", "9", "40", "2.5", "39", "0.5"}) +
        lines({"0", "ARC", "10", "1", "40", "3", "50", "350", "51", "10", "210", "0.1"}) +
        lines({"0", "POINT", "10", "-1", "20", "-2", "30", "-3", "39", "4"}) +
        lines({"0", "TEXT", "8", "T", "10", "5", "20", "6", "1", "  two words  ", "40", "2.5", "50", "45"}) +
        lines({"0", "INSERT", "2", "B", "10", "9", "41", "2", "42", "3", "43", "4", "50", "30"}) +
        lines({"0", "ENDSEC"});
    Reader r;
    r.bytes = bytes_of(body);
    ASSERT_TRUE(r.read_entities());
    ASSERT_EQ(r.entities.size(), 6u);
    // The reader stops with the closing pair still in r.pair, where the calling code can look at
    // it.
    EXPECT_EQ(r.pair.value, "ENDSEC");

    const auto& line = as<Line>(r.entities[0]);
    EXPECT_EQ(line.type, EntityType::Line);
    EXPECT_EQ(line.layer_name, "L1");
    // Code 2 depends on the kind: in a LINE it fills name, in the INSERT below it fills
    // block_name.
    EXPECT_EQ(line.name, "ln");
    EXPECT_EQ(line.start.z, 3);
    EXPECT_EQ(line.end.x, 4);
    EXPECT_EQ(line.end.z, 6);
    EXPECT_EQ(line.extrusion.z, 1);
    EXPECT_EQ(line.color, 0); // only VERTEX reads code 62

    const auto& circle = as<Circle>(r.entities[1]);
    EXPECT_EQ(circle.center.z, 9);
    EXPECT_EQ(circle.radius, 2.5);
    EXPECT_EQ(circle.thickness, 0.5);

    const auto& arc = as<Arc>(r.entities[2]);
    EXPECT_EQ(arc.start_angle, 350); // kept as written, greater than the end angle
    EXPECT_EQ(arc.end_angle, 10);
    EXPECT_EQ(arc.extrusion.x, 0.1);

    const auto& point = as<Point>(r.entities[3]);
    EXPECT_EQ(point.position.y, -2);
    EXPECT_EQ(point.thickness, 4);

    const auto& text = as<Text>(r.entities[4]);
    // The outer spaces go because values are trimmed when the pair is read; the space between the
    // words stays.
    EXPECT_EQ(text.text, "two words");
    EXPECT_EQ(text.position.y, 6);

    const auto& insert = as<Insert>(r.entities[5]);
    EXPECT_EQ(insert.block_name, "B");
    EXPECT_EQ(insert.position.x, 9);
    EXPECT_EQ(insert.scale.x, 2);
    EXPECT_EQ(insert.scale.z, 4);
    // Only the entities were read here, so the insert has the name of its block but no link to
    // one, and both flags are still 1.
    EXPECT_EQ(insert.block, nullptr);
    EXPECT_EQ(insert.all_2d, 1);
    EXPECT_EQ(insert.all_3d, 1);
}

// A code that is absent leaves the member as it was created. The first LINE has only code 10, so
// its end stays at 0 and its layer name empty.
TEST(DxfEntities, MissingCodesKeepCreationValues) {
    Reader r;
    ASSERT_TRUE(
        load(r, drawing(lines({"0", "LINE", "10", "1", "0", "CIRCLE", "0", "LINE", "8", "A", "8", "B"}))));
    ASSERT_EQ(r.entities.size(), 3u);
    const auto& line = as<Line>(r.entities[0]);
    EXPECT_EQ(line.end.x, 0);
    EXPECT_EQ(line.layer_name, "");
    // The extrusion stays at 0 and does not become the 0, 0, 1 that the DXF format gives as
    // default, so code using it has to expect a zero vector.
    EXPECT_EQ(as<Circle>(r.entities[1]).extrusion.z, 0);
    EXPECT_EQ(r.entities[2]->layer_name, "B"); // the later of two codes wins
}

// As with the extrusion, the DXF default of 1 is not filled in: a scale of 0 here means that codes
// 41 to 43 were not given.
TEST(DxfEntities, InsertWithoutScaleHasZeroScale) {
    Reader r;
    ASSERT_TRUE(load(r, drawing(insert("B"), block("B", ""))));
    const auto& i = as<Insert>(r.entities[0]);
    EXPECT_EQ(i.scale.x, 0);
    EXPECT_EQ(i.scale.y, 0);
    EXPECT_EQ(i.scale.z, 0);
}

// Only code 0 starts an entity. The MTEXT carries LINE, TEXT and CIRCLE as values of other codes,
// and a VERTEX and SEQEND stand outside a polyline; none of them may create anything.
TEST(DxfEntities, OtherKindsArePassedOverWhateverTheirValues) {
    Reader r;
    ASSERT_TRUE(
        load(r, drawing(lines({"0", "LINE",   "0",  "MTEXT", "1", "LINE",   "8", "TEXT", "2",  "CIRCLE",
                               "0", "VERTEX", "10", "5",     "0", "SEQEND", "0", "LINE", "10", "2"}))));
    ASSERT_EQ(r.entities.size(), 2u);
    // The value is 2 from the LINE's own code 10, not the 5 of the VERTEX passed over before it.
    EXPECT_EQ(as<Line>(r.entities[1]).start.x, 2);
}

// A bad number does not fail the load: "12.5m" gives 12.5 from its leading part, "north" gives 0,
// and " 3" gives 3.
TEST(DxfEntities, NumbersWithTrailingLettersAndNonNumbers) {
    Reader r;
    ASSERT_TRUE(load(r, drawing(lines({"0", "POINT", "10", "12.5m", "20", "north", "30", " 3"}))));
    const auto& p = as<Point>(r.entities[0]);
    EXPECT_EQ(p.position.x, 12.5);
    EXPECT_EQ(p.position.y, 0);
    EXPECT_EQ(p.position.z, 3);
}

// The lists are not joined: two LINEs and then one POINT leave one entity.
TEST(DxfEntities, ASecondEntitiesSectionReplacesTheFirst) {
    Reader r;
    ASSERT_TRUE(load(r, section("ENTITIES", lines({"0", "LINE", "0", "LINE"})) +
                            section("ENTITIES", lines({"0", "POINT"})) + eof()));
    ASSERT_EQ(r.entities.size(), 1u);
    EXPECT_EQ(r.entities[0]->type, EntityType::Point);
}

TEST(DxfEntities, SectionWithoutEndsecFails) {
    Reader r;
    EXPECT_FALSE(load(r, lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1"})));
    // The text ends while the LINE is still being read, and an entity enters the list only once it
    // is complete.
    EXPECT_EQ(r.entities.size(), 0u); // the unfinished entity is not kept
}

// The HATCH between the two LINEs uses codes 2, 8 and 10, which the block and its lines read too.
// If its values leaked, the block's name or layer or a start.x of 99 would show it.
TEST(DxfBlocks, ReadTheirCodesAndEntitiesInOrder) {
    const std::string blocks =
        lines({"0",  "BLOCK", "8", "BL",   "2",  "Door", "70", "2",      "10", "1",     "20", "2",
               "30", "3",     "0", "LINE", "10", "1",    "0",  "HATCH",  "2",  "SOLID", "8",  "X",
               "10", "99",    "0", "LINE", "10", "2",    "0",  "ENDBLK", "8",  "BL"});
    Reader r;
    ASSERT_TRUE(load(r, drawing("", blocks)));
    ASSERT_EQ(r.blocks.size(), 1u);
    const Block& b = *r.blocks.at("Door");
    EXPECT_EQ(b.layer_name, "BL");
    EXPECT_EQ(b.name, "Door");
    EXPECT_EQ(b.flags, 2);
    EXPECT_EQ(b.base_point.z, 3);
    ASSERT_EQ(b.entities.size(), 2u);
    EXPECT_EQ(as<Line>(b.entities[0]).start.x, 1);
    EXPECT_EQ(as<Line>(b.entities[1]).start.x, 2);
}

// Three blocks give two keys. The first "A" with its one LINE stays, the second with two POINTs is
// dropped, and "a" is a name of its own.
TEST(DxfBlocks, FirstOfANameStaysAndNamesAreCaseSensitive) {
    Reader r;
    ASSERT_TRUE(load(r, drawing("", block("A", lines({"0", "LINE"})) +
                                        block("A", lines({"0", "POINT", "0", "POINT"})) + block("a", ""))));
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(r.blocks.at("A")->entities.size(), 1u);
    EXPECT_EQ(r.blocks.at("a")->entities.size(), 0u);
}

TEST(DxfBlocks, ASecondBlocksSectionReplacesTheFirst) {
    Reader r;
    ASSERT_TRUE(load(r, section("BLOCKS", block("A", "")) + section("BLOCKS", block("B", "")) + eof()));
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(r.blocks.count("B"), 1u);
}

// Inside a block only ENDBLK closes it. ENDSEC and EOF do not, so the reader runs to the end of
// the bytes and the load fails.
TEST(DxfBlocks, BlockWithoutEndblkFails) {
    Reader r;
    EXPECT_FALSE(load(r, lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "A", "0", "LINE", "0",
                                "ENDSEC", "0", "EOF"})));
}

} // namespace
