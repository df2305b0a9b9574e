// The resolution does a block's work once, and leaves every mark, class, block and layer as the
// plain recursive walk over the drawing would: both are run on the same documents and compared.

#include "Fixture.hpp"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

using namespace dxftest;
using namespace SimpleDxf;

namespace {

// The walk as written out in full: every INSERT visits all the entities of its block.
bool plain_resolve(Reader& r, Entity& e, std::string& failure) {
    // Only an INSERT has anything to descend into. Its children are finished before classify()
    // runs below, because an INSERT's flags are derived from the entities of its block.
    if (e.type == EntityType::Insert) {
        auto& insert = static_cast<Insert&>(e);
        const auto found = r.blocks.find(insert.block_name);
        if (found == r.blocks.end()) {
            failure = "unknown reference";
            return false;
        }
        insert.block = found->second.get();
        for (auto& child : found->second->entities) {
            // The mark is 0 for not visited, 1 for being on the path now being walked and 2 for
            // finished. A finished child is passed over, so a block shared by several INSERTs is
            // not walked down again, though its list is still gone through each time.
            if (child->resolve_state == 0) {
                child->resolve_state = 1;
                if (!plain_resolve(r, *child, failure))
                    return false;
                child->resolve_state = 2;
            } else if (child->resolve_state == 1) {
                // Meeting a 1 means the walk has come back to an entity it is still inside. If B0
                // inserts B1 and B1 inserts B0, the INSERT in B1 is marked 1, leads to B0's
                // INSERT, and that leads back to the marked one.
                failure = "Circular references!";
                return false;
            }
        }
    }
    e.classify();
    // A layer name missing from the table is no failure: the pointer stays null. An INSERT that
    // failed above never gets here, so it keeps its unset flags and layer.
    const auto layer = r.tables.layers.entries.find(e.layer_name);
    if (layer != r.tables.layers.entries.end())
        e.layer = &layer->second;
    return true;
}

// Blocks come before model space, and the first failure ends the walk. That order decides which
// failure text is reported and which entities are left untouched, so the comparison depends on it.
// Entities started from here get no mark; only those reached through an INSERT do.
bool plain_resolve_all(Reader& r, std::string& failure) {
    for (auto& [name, block] : r.blocks)
        for (auto& e : block->entities)
            if (!plain_resolve(r, *e, failure))
                return false;
    for (auto& e : r.entities)
        if (!plain_resolve(r, *e, failure))
            return false;
    return true;
}

// Blocks first and then model space, in the same order on each call, so entries at the same
// position in two snapshots belong to the same entity.
template <class F> void for_each_entity(Reader& r, F f) {
    for (auto& [name, block] : r.blocks)
        for (auto& e : block->entities)
            f(*e);
    for (auto& e : r.entities)
        f(*e);
}

// Puts back each field that snapshot() records, so the second walk starts from an unresolved
// document. A field added to State has to be reset here too, or the first run's result would pass
// for the second's.
void reset(Reader& r) {
    for (auto& [name, block] : r.blocks)
        block->resolved = BlockSummary{};
    for_each_entity(r, [](Entity& e) {
        e.resolve_state = 0;
        e.is_2d = e.is_3d = 0;
        e.layer = nullptr;
        if (e.type == EntityType::Insert) {
            auto& i = static_cast<Insert&>(e);
            i.block = nullptr;
            // The "all" flags start at 1, as an INSERT of an empty block has them; one entity that
            // doesn't fit clears them.
            i.all_2d = i.all_3d = 1;
        }
    });
}

using State = std::tuple<std::uint32_t, int, int, const Layer*, const Block*, int, int>;

// Layers and blocks are compared by address, which works only because both walks run on the same
// Reader. Loading the text into a second Reader would give different addresses.
std::vector<State> snapshot(Reader& r) {
    std::vector<State> out;
    for_each_entity(r, [&](Entity& e) {
        const Block* block = nullptr;
        // -1 marks entities that are not INSERTs and can't be confused with a real flag of 0 or 1.
        int all_2d = -1, all_3d = -1;
        if (e.type == EntityType::Insert) {
            const auto& i = static_cast<const Insert&>(e);
            block = i.block;
            all_2d = i.all_2d;
            all_3d = i.all_3d;
        }
        out.emplace_back(e.resolve_state, e.is_2d, e.is_3d, e.layer, block, all_2d, all_3d);
    });
    return out;
}

// A drawing of `blocks` blocks named B0, B1, ... whose entities are 2D and 3D lines, texts on
// listed and unlisted layers, and INSERTs of other blocks (of later ones only, unless `circles`),
// sometimes of no block at all.
std::string random_drawing(std::mt19937& engine, int blocks, bool circles, bool unknown) {
    auto rng = [&engine] { return static_cast<unsigned>(engine()); };
    // own is the index of the block being filled, or -1 for model space. Picks 3 to 5 fall through
    // to the INSERT part, so about half of the entities start out as references.
    auto entity = [&](int own) {
        const unsigned pick = rng() % 6;
        const std::string layer = rng() % 2 ? "L1" : "L9";
        if (pick == 0)
            return lines({"0", "LINE", "8", layer, "30", "0", "31", "1"});
        if (pick == 1)
            return lines({"0", "LINE", "8", layer});
        if (pick == 2)
            return lines({"0", "TEXT", "8", layer, "1", "t"});
        if (unknown && rng() % 40 == 0)
            return insert("Nowhere");
        // Without circles the target lies above own, so no chain can return. With 3 blocks and own
        // = 1 the range is 2 to 5: 2 gives an INSERT of B2, and 3 to 5 name no block and become a
        // CIRCLE. With circles the target is 0 to 2, own included.
        int target = circles ? static_cast<int>(rng() % blocks)
                             : own + 1 + static_cast<int>(rng() % static_cast<unsigned>(blocks + 1));
        if (target >= blocks)
            return lines({"0", "CIRCLE", "8", layer, "230", "1"});
        return insert("B" + std::to_string(target));
    };
    std::string block_text;
    for (int b = 0; b < blocks; ++b) {
        std::string body;
        const int n = static_cast<int>(rng() % 5);
        for (int k = 0; k < n; ++k)
            body += entity(b);
        block_text += block("B" + std::to_string(b), body);
    }
    std::string model;
    for (int k = 0; k < 12; ++k)
        model += entity(-1);
    const std::string tables = lines({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "L1", "0", "ENDTAB"});
    return drawing(model, block_text, tables);
}

TEST(DxfResolveOnce, MarksClassesAndFailuresAreThoseOfThePlainWalk) {
    std::mt19937 rng(4242);
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        // Out of 300 rounds, 100 may hold circles and 60 may hold unknown names, with some having
        // both; the block count runs from 2 to 10. The seed is fixed, so a failing round comes
        // back on each run.
        const bool circles = round % 3 == 1;
        const bool unknown = round % 5 == 2;
        const std::string text = random_drawing(rng, 2 + round % 9, circles, unknown);
        Reader r;
        const bool ok = load(r, text);
        // The result and its failure text must be copied before reset() wipes the marks. They are
        // compared for failed loads as well, so even a half-finished resolution has to stop at the
        // same entity.
        const std::vector<State> got = snapshot(r);
        const std::string got_failure = r.failure_text;
        reset(r);
        std::string failure;
        const bool plain_ok = plain_resolve_all(r, failure);
        ASSERT_EQ(ok, plain_ok) << text;
        EXPECT_EQ(got_failure, failure) << text;
        EXPECT_EQ(got, snapshot(r)) << text;
        failed += ok ? 0 : 1;
    }
    // Both outcomes were met.
    EXPECT_GT(failed, 10);
    EXPECT_LT(failed, 290);
}

TEST(DxfResolveOnce, ABlockInsertedManyTimesIsSummarisedOnce) {
    std::string model;
    for (int i = 0; i < 50; ++i)
        model += insert("A");
    Reader r;
    // The first LINE is flat and the second rises from 0 to 2, so some entities are 2D and some
    // 3D, but neither kind covers them all. The summary kept in the block and the flags on each of
    // the 50 INSERTs must both say so.
    ASSERT_TRUE(load(r, drawing(model, block("A", lines({"0", "LINE", "0", "LINE", "31", "2"})))));
    const BlockSummary& s = r.blocks.at("A")->resolved;
    EXPECT_TRUE(s.done);
    EXPECT_EQ(std::tuple(s.any_2d, s.any_3d, s.all_2d, s.all_3d), std::tuple(1, 1, 0, 0));
    for (const auto& e : r.entities) {
        const auto& i = as<Insert>(e);
        EXPECT_EQ(std::tuple(i.is_2d, i.is_3d, i.all_2d, i.all_3d), std::tuple(1, 1, 0, 0));
    }
}

} // namespace
