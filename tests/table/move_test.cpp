// Moving records within the stored order.

#include <algorithm>

#include <gtest/gtest.h>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

struct MoveCase
{
    int from;
    int to;
    std::vector<std::int32_t> stored;  // codes in stored order afterwards
    std::vector<std::int32_t> visible;  // rows under the filter "Sat=1"
    int oldRow;
    int newRow;
};

// Records 0..5; the filter "Sat=1" shows 0, 2, 3 and 5.
std::unique_ptr<Table> makeMoveTable()
{
    auto t = makeTrTable();
    for (const std::int32_t sat : {1, 0, 1, 1, 0, 1})
        addTr(*t, "r", 0, sat);
    t->setFilter("Sat=1");
    return t;
}

TEST(TableMove, RecordTakesTheTargetPlaceAndRowsFollow)
{
    const MoveCase cases[] = {
        {6, 1, {5, 0, 1, 2, 3, 4}, {5, 0, 2, 3}, 3, 0},  // last to front
        {1, 6, {1, 2, 3, 4, 5, 0}, {2, 3, 5, 0}, 0, 3},  // front to back
        {4, 2, {0, 3, 1, 2, 4, 5}, {0, 3, 2, 5}, 2, 1},  // upward: before the target
        {3, 5, {0, 1, 3, 4, 2, 5}, {0, 3, 2, 5}, 1, 2},  // downward: after the target
        {1, 3, {1, 2, 0, 3, 4, 5}, {2, 0, 3, 5}, 0, 1},  // past a hidden record
        {2, 5, {0, 2, 3, 4, 1, 5}, {0, 2, 3, 5}, -1, -1},  // a hidden record
        {5, 3, {0, 1, 4, 2, 3, 5}, {0, 2, 3, 5}, -1, -1},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        auto t = makeMoveTable();
        t->setCurrentRow(1);  // Code 2
        NotificationLog recorder;
        t->addObserver(&recorder);
        ASSERT_TRUE(t->moveRecord(c.from, c.to));
        EXPECT_EQ(storedCodes(*t), c.stored);
        EXPECT_EQ(viewCodes(*t), c.visible);
        EXPECT_EQ(t->asInt(Code), 2);  // the cursor stays on its record
        EXPECT_EQ(t->row(t->currentRow()), t->current());
        EXPECT_EQ(t->recNo(), t->positionOf(t->findByCode(2)));

        const auto moved = recorder.done(TableChange::Kind::Moved);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].oldPosition, c.from);
        EXPECT_EQ(moved[0].newPosition, c.to);
        EXPECT_EQ(moved[0].oldRow, c.oldRow);
        EXPECT_EQ(moved[0].newRow, c.newRow);
        EXPECT_EQ(moved[0].code, c.stored[static_cast<std::size_t>(c.to - 1)]);
        EXPECT_EQ(recorder.entries.front().about, true);

        // Unfiltered, rows are positions.
        t->setFilter("");
        EXPECT_EQ(viewCodes(*t), c.stored);
        t->removeObserver(&recorder);
    }
}

TEST(TableMove, RefusedWhileSortedOrOutOfRange)
{
    auto t = makeMoveTable();
    const std::vector<std::int32_t> before = storedCodes(*t);
    for (const auto &[from, to] : {std::pair{0, 1}, {1, 0}, {7, 1}, {1, 7}, {3, 3}})
        EXPECT_FALSE(t->moveRecord(from, to)) << from << " -> " << to;
    t->setSort("Code", true);
    EXPECT_FALSE(t->moveRecord(1, 2));
    t->setSort("", false);
    EXPECT_EQ(storedCodes(*t), before);
    EXPECT_TRUE(t->moveRecord(1, 2));

    auto empty = makeTrTable();
    EXPECT_FALSE(empty->moveRecord(1, 1));
}

TEST(TableMove, ManyMovesKeepPositionsExact)
{
    // A large table moved about: positions are renumbered lazily and must
    // come out right wherever they are asked for.
    auto t = makeTrTable(false);
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 500; ++i)
        expected.push_back(addTr(*t, "x"));
    for (int i = 0; i < 200; ++i) {
        const int from = (i * 37) % 500 + 1;
        const int to = (i * 101) % 500 + 1;
        ASSERT_EQ(t->moveRecord(from, to), from != to);
        const std::int32_t code = expected[static_cast<std::size_t>(from - 1)];
        expected.erase(expected.begin() + from - 1);
        expected.insert(expected.begin() + to - 1, code);
        EXPECT_EQ(t->positionOf(t->findByCode(code)), to);
    }
    EXPECT_EQ(storedCodes(*t), expected);
    EXPECT_EQ(viewCodes(*t), expected);
    for (int pos = 1; pos <= 500; pos += 7)
        EXPECT_EQ(t->positionOf(t->findByCode(expected[static_cast<std::size_t>(pos - 1)])), pos);
}

// Blocks of records, contiguous or not, moved to random places: the block
// keeps its order and lands with its first record at the place asked for,
// the others keep theirs, the filter's rows follow, and the Reordered
// change the observers hear puts the old order back.
TEST(TableMove, BlocksKeepTheirOrderAndTheChangeTakesThemBack)
{
    auto t = makeTrTable();
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 40; ++i)
        codes.push_back(addTr(*t, "x", 0, i % 3 == 0 ? 1 : 0));
    t->setFilter("Sat=1");
    NotificationLog log;
    t->addObserver(&log);
    std::uint32_t seed = 7;
    const auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(bound));
    };
    for (int round = 0; round < 200; ++round) {
        const std::vector<std::int32_t> before = storedCodes(*t);
        std::vector<int> positions;
        for (int p = 1; p <= 40; ++p) {
            if (next(6) == 0)
                positions.push_back(p);
        }
        if (positions.empty())
            positions.push_back(next(40) + 1);
        std::reverse(positions.begin(), positions.end());  // the order given does not matter
        const int to = next(44) - 1;  // now and then out of range
        const int block = static_cast<int>(positions.size());
        const int place = std::clamp(to, 1, 40 - block + 1);

        std::vector<std::int32_t> moved;
        std::vector<std::int32_t> rest;
        for (int p = 1; p <= 40; ++p) {
            const bool in = std::find(positions.begin(), positions.end(), p) != positions.end();
            (in ? moved : rest).push_back(before[static_cast<std::size_t>(p - 1)]);
        }
        std::vector<std::int32_t> expected(rest.begin(), rest.begin() + (place - 1));
        expected.insert(expected.end(), moved.begin(), moved.end());
        expected.insert(expected.end(), rest.begin() + (place - 1), rest.end());

        log.entries.clear();
        ASSERT_EQ(t->moveRecords(positions, to), expected != before) << round;
        ASSERT_EQ(storedCodes(*t), expected) << round;
        std::vector<std::int32_t> visible;
        for (const std::int32_t code : expected) {
            if (t->findByCode(code).asInt(Sat) == 1)
                visible.push_back(code);
        }
        ASSERT_EQ(viewCodes(*t), visible) << round;
        if (expected == before)
            continue;
        // What an undo replays: the order the change names, inverted.
        const std::vector<TableChange> reordered = log.done(TableChange::Kind::Reordered);
        ASSERT_EQ(reordered.size(), 1u) << round;
        const std::vector<int> order = reordered.front().order;
        std::vector<int> inverse(order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            inverse[static_cast<std::size_t>(order[k] - 1)] = static_cast<int>(k) + 1;
        t->reorderRecords(inverse);
        ASSERT_EQ(storedCodes(*t), before) << round;
        t->reorderRecords(order);
    }
    t->removeObserver(&log);
    EXPECT_FALSE(t->moveRecords({1, 1}, 3));
    EXPECT_FALSE(t->moveRecords({0}, 3));
    EXPECT_FALSE(t->moveRecords({}, 3));
    t->setSort("Name", false);
    EXPECT_FALSE(t->moveRecords({1, 2}, 5));
}

// A block dropped on a record lands just above it when the target lies
// before the block's first record and just below it otherwise, and a block
// of one record lands where a single drag puts it.
TEST(TableMove, ABlockDroppedOnARecordLandsBesideIt)
{
    struct Case
    {
        std::vector<int> positions;
        int target;
        bool below;
        std::vector<std::int32_t> stored;  // codes afterwards; records 0..4 at positions 1..5
    };
    const Case cases[] = {
        {{2, 3}, 5, true, {0, 3, 4, 1, 2}},  // down to the end
        {{4, 5}, 1, false, {3, 4, 0, 1, 2}},  // up to the front
        {{2, 4}, 3, true, {0, 2, 1, 3, 4}},  // a target between the block's records
        {{2, 4}, 3, false, {0, 1, 3, 2, 4}},
        {{1, 5}, 3, false, {1, 0, 4, 2, 3}},
        {{2, 3}, 3, true, {0, 1, 2, 3, 4}},  // onto the block itself: nothing moves
        {{2, 3}, 1, false, {1, 2, 0, 3, 4}},
        {{2, 3}, 4, false, {0, 1, 2, 3, 4}},  // already just above its target
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.positions) + " beside " + std::to_string(c.target));
        auto t = makeTrTable();
        for (int i = 0; i < 5; ++i)
            addTr(*t, "r");
        const std::vector<std::int32_t> before = storedCodes(*t);
        EXPECT_EQ(t->moveRecordsBeside(c.positions, c.target, c.below), c.stored != before);
        EXPECT_EQ(storedCodes(*t), c.stored);
    }
    for (int from = 1; from <= 5; ++from) {
        for (int to = 1; to <= 5; ++to) {
            auto single = makeTrTable();
            auto block = makeTrTable();
            for (int i = 0; i < 5; ++i) {
                addTr(*single, "r");
                addTr(*block, "r");
            }
            single->moveRecord(from, to);
            block->moveRecordsBeside({from}, to, to > from);
            EXPECT_EQ(storedCodes(*block), storedCodes(*single)) << from << " onto " << to;
        }
    }
    auto t = makeTrTable();
    addTr(*t, "r");
    addTr(*t, "r");
    EXPECT_FALSE(t->moveRecordsBeside({1}, 3, true));
    EXPECT_FALSE(t->moveRecordsBeside({1}, 0, false));
    t->setSort("Name", false);
    EXPECT_FALSE(t->moveRecordsBeside({1}, 2, true));
}

}  // namespace
}  // namespace vantrel::test
