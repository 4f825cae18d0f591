// Moving records within the stored order.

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

}  // namespace
}  // namespace vantrel::test
