// Memory exhaustion at every allocation of a load: each one makes the load answer false without
// a resolution failure text, and nothing leaks or crashes. Its own executable, because it replaces
// the global allocation functions.
#include "Fixture.hpp"

#include "FailureLoops.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

using namespace dxftest;
using namespace SimpleDxf;

// Every section, table and entity kind, polylines with mesh arrays and vertices, nested blocks.
std::string every_kind() {
    // The APPID name is long on purpose: a short string may sit inside std::string without an
    // allocation, and then there would be nothing to fail.
    const std::string tables = lines({"0",  "TABLE",
                                      "2",  "LAYER",
                                      "70", "1",
                                      "0",  "LAYER",
                                      "2",  "A",
                                      "62", "1",
                                      "0",  "ENDTAB",
                                      "0",  "TABLE",
                                      "2",  "LTYPE",
                                      "0",  "LTYPE",
                                      "2",  "D",
                                      "49", "1",
                                      "0",  "ENDTAB",
                                      "0",  "TABLE",
                                      "2",  "STYLE",
                                      "0",  "STYLE",
                                      "2",  "S",
                                      "3",  "font.shx",
                                      "0",  "ENDTAB",
                                      "0",  "TABLE",
                                      "2",  "APPID",
                                      "0",  "APPID",
                                      "2",  "A long application name beyond the short strings",
                                      "0",  "ENDTAB"});
    // Block B inserts C, which is defined only after it, so the load also has to connect a block
    // that comes later in the section.
    const std::string blocks =
        block("B", lines({"0", "LINE", "8", "A", "0", "CIRCLE", "40", "1"}) + insert("C")) +
        block("C", lines({"0", "POINT", "8", "A layer name long enough to be allocated on the heap"}));
    // Seven entities result: the LWPOLYLINE, two POLYLINEs, two INSERTs, the TEXT and the ARC.
    // VERTEX and SEQEND belong to their polyline and are not counted.
    const std::string entities =
        lines({"0", "LWPOLYLINE", "90", "2", "10", "1", "20", "2", "42", "1", "10", "3", "20", "4"}) +
        lines({"0", "POLYLINE", "71", "2", "72", "1", "0", "VERTEX", "10", "1", "0", "VERTEX", "0", "VERTEX",
               "71", "1", "0", "SEQEND"}) +
        lines({"0", "POLYLINE", "0", "VERTEX", "70", "32", "0", "VERTEX", "0", "SEQEND"}) + insert("B") +
        insert("C") + lines({"0", "TEXT", "1", "a text long enough to be allocated on the heap", "0", "ARC"});
    // The HEADER section is put in front by hand because drawing() has no parameter for it;
    // drawing() also adds the closing EOF.
    return section("HEADER", lines({"9", "$ACADVER", "1", "AC1009", "9", "$EXTMIN", "10", "1"})) +
           drawing(entities, blocks, tables);
}

TEST(DxfAllocationFailure, EveryFailedAllocationFailsTheLoadWithoutAText) {
    const std::string text = every_kind();
    {
        // The drawing must load when no allocation fails. Otherwise the false results expected
        // below would prove nothing about memory.
        Reader whole;
        ASSERT_TRUE(whole.load(bytes_of(text)));
        // Change this count together with every_kind(): a kind that is silently passed over would
        // take its allocations out of the test.
        ASSERT_EQ(whole.entities.size(), 7u);
    }
    const long allocations = TestSupport::ForEachAllocationFailure([&](long nth, auto failing) {
        // Bytes and reader are made anew for each run and outside the failing call, so only
        // allocations of the load itself are made to fail and no state carries over.
        std::vector<unsigned char> bytes = bytes_of(text);
        Reader reader;
        bool loaded = false;
        // A false from failing is the run in which the load got through, so here it must have
        // succeeded. In the other runs it must answer false and leave failure_text empty.
        if (!failing([&] { loaded = reader.load(std::move(bytes)); })) {
            EXPECT_TRUE(loaded) << "allocation " << nth;
            return;
        }
        EXPECT_FALSE(loaded) << "allocation " << nth;
        EXPECT_EQ(reader.failure_text, "") << "allocation " << nth;
    });
    EXPECT_NE(allocations, -1) << "some run reaches the end";
    // The lower bound guards against a loop that ends early, which would pass with hardly any
    // allocation tried.
    EXPECT_GT(allocations, 20) << "the load allocates for every entity";
}

} // namespace
