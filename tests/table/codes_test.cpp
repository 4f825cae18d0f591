// Code assignment, the unique index and look-up by Code.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

TEST(TableCodes, CounterFollowsPostedCodesNotDeletionsOrCancels)
{
    auto t = makeTrTable();
    std::vector<std::int32_t> seenByRule;
    t->afterInsert = [&](Table &table) { seenByRule.push_back(table.asInt(Code)); };

    t->append();  // the first record after opening gets 0 ...
    t->setInt(Code, 5);  // ... but a Code written explicitly stays
    t->post();
    t->append();  // highest posted + 1
    t->post();
    ASSERT_TRUE(t->locate(6));
    t->remove();
    t->append();  // a deleted Code is not given again
    t->cancel();
    t->append();  // a cancelled insert's Code is
    t->post();
    t->append();
    t->setInt(Code, 2);  // lower than the counter: kept, counter unchanged
    t->post();
    t->append();
    t->post();

    EXPECT_EQ(seenByRule, (std::vector<std::int32_t>{0, 6, 7, 7, 8, 8}));
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{5, 7, 2, 8}));

    t->close();
    EXPECT_EQ(t->totalRecordCount(), 0);
    t->open();
    t->append();
    EXPECT_EQ(t->asInt(Code), 0);
}

TEST(TableCodes, EditedCodeRaisesCounterAndMovesIndexEntry)
{
    auto t = makeTrTable();
    addTr(*t, "a");
    t->edit();
    t->setInt(Code, 40);
    t->post();
    EXPECT_TRUE(t->findByCode(0).isNull());
    EXPECT_EQ(t->findByCode(40).asText(Name), "a");
    t->append();
    EXPECT_EQ(t->asInt(Code), 41);
}

TEST(TableCodes, DuplicateCodeIsAKeyViolationAndStaysPending)
{
    auto t = makeTrTable();
    addTr(*t, "a");
    addTr(*t, "b");

    t->append();
    t->setInt(Code, 0);
    try {
        t->post();
        FAIL() << "posting a duplicate Code must throw";
    } catch (const TableError &e) {
        EXPECT_STREQ(e.what(), "Key violation");
    }
    EXPECT_EQ(t->state(), Table::State::Insert);
    EXPECT_EQ(t->totalRecordCount(), 2);
    t->setInt(Code, 9);
    t->post();
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 9}));

    // The same for an edit; cancelling leaves the record as it was.
    ASSERT_TRUE(t->locate(1));
    t->edit();
    t->setInt(Code, 9);
    EXPECT_THROW(t->post(), TableError);
    EXPECT_EQ(t->state(), Table::State::Edit);
    t->cancel();
    EXPECT_EQ(t->asInt(Code), 1);
    EXPECT_EQ(t->findByCode(1).asText(Name), "b");

    // A cursor move that has to post a duplicate fails without moving.
    t->edit();
    t->setInt(Code, 0);
    EXPECT_THROW(t->first(), TableError);
    EXPECT_EQ(t->state(), Table::State::Edit);
}

TEST(TableCodes, WithoutIndexDuplicatesAreAllowedAndFindGivesFirstInStoredOrder)
{
    auto t = makeTrTable(false, "");
    addTr(*t, "first");
    addTr(*t, "second");
    t->edit();
    t->setInt(Code, 0);
    t->post();

    EXPECT_EQ(t->findByCode(0).asText(Name), "first");
    ASSERT_TRUE(t->moveRecord(2, 1));
    EXPECT_EQ(t->findByCode(0).asText(Name), "second");
    ASSERT_TRUE(t->locate(0));
    EXPECT_EQ(t->asText(Name), "second");
    t->remove();
    EXPECT_EQ(t->findByCode(0).asText(Name), "first");
    EXPECT_TRUE(t->findByCode(1).isNull());
}

TEST(TableCodes, IndexStaysCorrectThroughManyInsertsAndDeletes)
{
    // Enough records to grow the hash index several times, then deletions
    // spread over it; every remaining Code must still be found.
    auto t = makeTrTable(false);
    for (int i = 0; i < 3000; ++i)
        addTr(*t, "x", i);
    for (std::int32_t code = 0; code < 3000; code += 3) {
        ASSERT_TRUE(t->locate(code));
        t->remove();
    }
    for (std::int32_t code = 0; code < 3000; ++code) {
        const RecordView r = t->findByCode(code);
        if (code % 3 == 0) {
            EXPECT_TRUE(r.isNull()) << code;
        } else {
            ASSERT_FALSE(r.isNull()) << code;
            EXPECT_EQ(r.asInt(Freq), code);
            EXPECT_EQ(t->positionOf(r), code - code / 3);
        }
    }
}

TEST(TableCodes, FarOffNegativeAndSharedCodesAreFoundLikeDenseOnes)
{
    // Small Codes are indexed by value, the others by hash; a table without
    // a unique index mixes both for one Code. Every lookup must match a
    // plain list of the records in stored order.
    auto t = makeTrTable(false, "");
    struct Ref
    {
        std::int32_t code;
        std::int32_t freq;
    };
    std::vector<Ref> stored;
    const std::int32_t codes[] = {0, 1, 2, 7, 40, 1500, -1, -20, 5000000, 1000000007, 2147483647};
    std::mt19937 rng(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::int32_t nextFreq = 0;
    for (int step = 0; step < 2000; ++step) {
        const std::size_t op = pick(100);
        if (op < 60 || stored.empty()) {
            const Ref r{codes[pick(std::size(codes))], nextFreq++};
            t->append();
            t->setInt(Code, r.code);
            t->setInt(Freq, r.freq);
            t->post();
            stored.push_back(r);
        } else if (op < 98) {
            const std::size_t at = pick(stored.size());
            t->setCurrentRow(static_cast<int>(at));
            t->remove();
            stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            t->close();
            t->open();
            stored.clear();
        }
        for (const std::int32_t code : codes) {
            const auto first = std::find_if(stored.begin(), stored.end(), [&](const Ref &r) { return r.code == code; });
            const RecordView found = t->findByCode(code);
            if (first == stored.end()) {
                ASSERT_TRUE(found.isNull()) << "step " << step << " code " << code;
            } else {
                ASSERT_FALSE(found.isNull()) << "step " << step << " code " << code;
                ASSERT_EQ(found.asInt(Freq), first->freq) << "step " << step << " code " << code;
            }
        }
    }
}

}  // namespace
}  // namespace vantrel::test
