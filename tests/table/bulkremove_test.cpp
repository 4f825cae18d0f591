// Deleting many records in one pass: what is left, where the cursor goes,
// and what the observers hear.

#include <gtest/gtest.h>

#include <set>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

struct Fixture
{
    std::unique_ptr<Table> t = makeTrTable();
    NotificationLog recorder;

    // Codes 0..9 with frequencies 10, 9, ..., 1; odd codes on satellite 1.
    Fixture(const char *filter, const char *sort)
    {
        for (int i = 0; i < 10; ++i)
            addTr(*t, "tp" + std::to_string(i), 10 - i, i % 2);
        t->setFilter(filter);
        t->setSort(sort, false);
        t->addObserver(&recorder);
    }
    ~Fixture() { t->removeObserver(&recorder); }
};

TEST(BulkRemove, LeavesWhatOneByOneDeletionsLeave)
{
    struct Case
    {
        const char *filter;
        const char *sort;
        std::set<std::int32_t> doomed;
        std::int32_t currentBefore;
        std::int32_t currentAfter;  // -1: none
    };
    const Case cases[] = {
        {"", "", {0, 3, 4, 9}, 3, 5},  // current goes: the record moving up to its row takes over
        {"", "", {1, 2}, 5, 5},  // current stays, rows above it go
        {"Sat=1", "", {1, 2, 5}, 7, 7},  // hidden records go too
        {"", "Freq", {8, 9}, 9, 7},  // first rows of a sorted view
        {"", "Freq", {0}, 0, 1},  // the last row of the sorted view: the new last is current
        {"", "", {}, 4, 4},  // nothing to delete
        {"", "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, -1},  // everything
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.sort + " / " + std::to_string(c.doomed.size()));
        Fixture f(c.filter, c.sort);
        ASSERT_TRUE(f.t->locate(c.currentBefore));
        std::vector<std::int32_t> viewLeft;
        for (const std::int32_t code : viewCodes(*f.t)) {
            if (c.doomed.count(code) == 0)
                viewLeft.push_back(code);
        }

        const int removed
            = f.t->removeRecords([&c](const RecordView &r) { return c.doomed.count(r.asInt(Code)) > 0; });

        EXPECT_EQ(removed, static_cast<int>(c.doomed.size()));
        EXPECT_EQ(viewCodes(*f.t), viewLeft);
        EXPECT_EQ(f.t->current().isNull() ? -1 : f.t->asInt(Code), c.currentAfter);
        EXPECT_EQ(f.t->currentRow(), c.currentAfter < 0 ? -1 : f.t->rowOf(f.t->findByCode(c.currentAfter)));
        std::vector<std::int32_t> storedLeft;
        for (std::int32_t code = 0; code < 10; ++code) {
            if (c.doomed.count(code) == 0)
                storedLeft.push_back(code);
            else
                EXPECT_TRUE(f.t->findByCode(code).isNull()) << code;
        }
        EXPECT_EQ(storedCodes(*f.t), storedLeft);
        for (std::size_t i = 0; i < storedLeft.size(); ++i)
            EXPECT_EQ(f.t->positionOf(f.t->findByCode(storedLeft[i])), static_cast<int>(i) + 1);

        // The removed records as one-by-one deletions in stored order report
        // them, each with its image, then one reset of the view.
        std::vector<std::pair<std::int32_t, int>> heard;
        for (const TableChange &change : f.recorder.done(TableChange::Kind::Removed)) {
            heard.emplace_back(change.code, change.oldPosition);
            EXPECT_EQ(change.oldRow, -1);
            ASSERT_FALSE(change.before.empty());
            EXPECT_EQ(RecordView(f.t.get(), change.before.data()).asInt(Code), change.code);
        }
        std::vector<std::pair<std::int32_t, int>> expected;
        int gone = 0;
        for (std::int32_t code = 0; code < 10; ++code) {
            if (c.doomed.count(code) > 0)
                expected.emplace_back(code, code + 1 - gone++);
        }
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(f.recorder.done(TableChange::Kind::Reset).size(), c.doomed.empty() ? 0u : 1u);
    }
}

TEST(BulkRemove, CurrentRowFollowsTheSurvivorAndTheViewRecordsGo)
{
    Fixture f("Sat=1", "Freq");  // codes 9, 7, 5, 3, 1
    ASSERT_TRUE(f.t->locate(3));
    ASSERT_EQ(f.t->currentRow(), 3);
    f.t->removeRecords([](const RecordView &r) { return r.asInt(Code) == 9 || r.asInt(Code) == 4; });
    EXPECT_EQ(f.t->asInt(Code), 3);
    EXPECT_EQ(f.t->currentRow(), 2);

    EXPECT_EQ(f.t->removeViewRecords(), 4);
    EXPECT_TRUE(f.t->isEmpty());
    EXPECT_TRUE(f.t->current().isNull());
    EXPECT_TRUE(f.t->eof());
    f.t->setFilter("");
    EXPECT_EQ(storedCodes(*f.t), (std::vector<std::int32_t>{0, 2, 6, 8}));
    // The table goes on as before: a new record takes the next code and
    // lands at the end.
    const std::int32_t code = addTr(*f.t, "new", 5, 1);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(f.t->positionOf(f.t->findByCode(code)), 5);
}

}  // namespace
}  // namespace vantrel::test
