/*
 * Checks the table that maps chunk ids to names, and chunk_name, which looks a header's id up in
 * it. The table is a global filled before the tests start, and every test here reads that same
 * one. A test that empties it must therefore fill it again with init_chunk_name_table before it
 * ends, or later lookups would find no names.
 */
#include "reader3ds/ChunkNames.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

// Only the id is set, as the tests here look names up by id.
std::string name_of(UInt16 id) {
    ChunkHeader3ds h;
    h.id = id;
    return chunk_name(h);
}

TEST(ChunkNames3ds, TableIsCompleteAscendingAndUnique) {
    ASSERT_EQ(chunk_name_table.size(), 591u) << "filled during static initialisation";
    std::size_t chunk_prefixed = 0;
    for (std::size_t i = 0; i < chunk_name_table.size(); ++i) {
        if (i > 0) {
            // The comparison is strict, so two rows with the same id fail as well as rows out of
            // order.
            EXPECT_LT(chunk_name_table[i - 1].id, chunk_name_table[i].id) << "row " << i;
        }
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (std::string(chunk_name_table[i].name).rfind("CHUNK_", 0) == 0)
            ++chunk_prefixed;
    }
    // The other 17 of the 591 rows have names without the prefix, such as XDATA_SECTION and
    // PARENT_NAME.
    EXPECT_EQ(chunk_prefixed, 574u);
    EXPECT_EQ(chunk_name_table.front().id, 0x0000);
    EXPECT_STREQ(chunk_name_table.front().name, "CHUNK_NULL_CHUNK");
    EXPECT_EQ(chunk_name_table[1].id, 0x0001);
    EXPECT_STREQ(chunk_name_table[1].name, "CHUNK_UNKNOWN1");
    EXPECT_EQ(chunk_name_table.back().id, 0xFFFF);
}

struct NameCase {
    UInt16 id;
    const char* name;
};

class ChunkNameLookup : public ::testing::TestWithParam<NameCase> {};

TEST_P(ChunkNameLookup, GivesTheRowsName) {
    EXPECT_EQ(name_of(GetParam().id), GetParam().name);
}

// The ids 0x0003 and 0x099A have no row and give the fallback text; 0x099A lies just after a known
// id, so a lookup that took the nearest row would fail here. Names are compared exactly, including
// the space at the end of the one for 0xFFFF.
INSTANTIATE_TEST_SUITE_P(
    ChunkNames3ds, ChunkNameLookup,
    ::testing::Values(NameCase{0x4D4D, "CHUNK_M3DMAGIC"}, NameCase{0xA041, "CHUNK_MAT_SHIN2PCT"},
                      NameCase{0xFFFF, "CHUNK_DUMMY "}, NameCase{0x0003, "***UNKNOWN***"},
                      NameCase{0x0002, "CHUNK_M3D_VERSION"}, NameCase{0x0995, "CHUNK_ChunkType"},
                      NameCase{0x0999, "CHUNK_IsChunk"}, NameCase{0x099A, "***UNKNOWN***"},
                      NameCase{0x8000, "XDATA_SECTION"}, NameCase{0x800F, "XDATA_RFU1"},
                      NameCase{0x80F0, "PARENT_NAME"}, NameCase{0x3D3D, "CHUNK_MDATA"},
                      NameCase{0x3D3E, "CHUNK_MESH_VERSION"}, NameCase{0x4000, "CHUNK_NAMED_OBJECT"},
                      NameCase{0x4100, "CHUNK_N_TRI_OBJECT"}, NameCase{0x4110, "CHUNK_POINT_ARRAY"},
                      NameCase{0x4120, "CHUNK_FACE_ARRAY"}, NameCase{0x4130, "CHUNK_MSH_MAT_GROUP"},
                      NameCase{0x4140, "CHUNK_TEX_VERTS"}, NameCase{0xAFFF, "CHUNK_MAT_ENTRY"},
                      NameCase{0xB000, "CHUNK_KFDATA"}, NameCase{0xB00A, "CHUNK_KFHDR"},
                      NameCase{0xA000, "CHUNK_MAT_NAME"}, NameCase{0xA010, "CHUNK_MAT_AMBIENT"},
                      NameCase{0xA020, "CHUNK_MAT_DIFFUSE"}, NameCase{0xA030, "CHUNK_MAT_SPECULAR"},
                      NameCase{0xA050, "CHUNK_MAT_TRANSPARENCY"}, NameCase{0xA052, "CHUNK_MAT_XPFALL"},
                      NameCase{0xA080, "CHUNK_MAT_SELF_ILLUM"}, NameCase{0xA200, "CHUNK_MAT_TEXMAP"},
                      NameCase{0xA300, "CHUNK_MAT_MAPNAME"}, NameCase{0xA354, "CHUNK_MAT_MAP_USCALE"},
                      NameCase{0xA356, "CHUNK_MAT_MAP_VSCALE"}, NameCase{0xA35C, "CHUNK_MAT_MAP_ANG"},
                      NameCase{0x0010, "CHUNK_COLOR_F"}, NameCase{0x0011, "CHUNK_COLOR_24"},
                      NameCase{0x0012, "CHUNK_LIN_COLOR_24"}, NameCase{0x0013, "CHUNK_LIN_COLOR_F"},
                      NameCase{0x0030, "CHUNK_INT_PERCENTAGE"}, NameCase{0x0031, "CHUNK_FLOAT_PERCENTAGE"},
                      NameCase{0xF150, "CHUNK_SMOOTH_GROUP_ENTRY"}, NameCase{0xD500, "CHUNK_P_PROC_DATA"},
                      NameCase{0x0C3C, "CHUNK_C_SXP_SELFI_MASKDATA"}, NameCase{0xC23D, "CHUNK_CMAGIC"}),
    TestSupport::NameBy<&NameCase::name>());

TEST(ChunkNames3ds, EmptyTableKnowsNothingAndRefillIsIdempotent) {
    // The row count is taken before the table is emptied, so the refill is measured against the
    // table as it was at the start.
    const std::size_t rows = chunk_name_table.size();
    chunk_name_table.clear();
    EXPECT_EQ(name_of(0x4D4D), "***UNKNOWN***");
    // The first call fills the empty table, the second meets a full one and must not add the rows
    // again; otherwise the count would double.
    init_chunk_name_table();
    init_chunk_name_table();
    EXPECT_EQ(chunk_name_table.size(), rows);
    EXPECT_EQ(name_of(0x4D4D), "CHUNK_M3DMAGIC");
}

} // namespace
