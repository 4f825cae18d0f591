// Appending many records in one pass: where they go, which Codes they take,
// what the observers hear, and that a refused pass appends nothing.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// Drives Table::appendRecords with a fill callback that gets the record's number within the pass,
// counted from 0, and an Editor to write its fields. The first test sets up a gap in the Codes, a
// filter, a sort and a cursor, so that stored order, view order and the Code counter give
// different answers. The second runs three failing passes, each on a fresh table, and checks the
// records, the notifications and the next Code given.
TEST(BulkAppend, AddsAtTheEndWithTheNextCodesAndTellsEachRecord)
{
    std::unique_ptr<Table> t = makeTrTable();
    for (int i = 0; i < 6; ++i)
        addTr(*t, "tp" + std::to_string(i), 10 - i, i % 2);
    t->removeRecords([](const RecordView &r) { return r.asInt(Code) == 5; });  // the counter stays at 6
    t->setFilter("Sat=1");
    t->setSort("Freq", false);
    // The view is 3 (Freq 7), then 1 (Freq 9), so the cursor starts at row 0 and the pass must
    // carry it to row 2.
    ASSERT_TRUE(t->locate(3));
    NotificationLog log;
    t->addObserver(&log);

    t->appendRecords(3, [](int k, Table::Editor &e) {
        e.setText(Name, "new" + std::to_string(k));
        // Freq becomes 1, 3 and 5, all sorting before Code 3; Sat 0 hides the middle record, Code
        // 7.
        e.setInt(Freq, 2 * k + 1);
        e.setInt(Sat, k == 1 ? 0 : 1);
    });
    t->removeObserver(&log);

    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 6, 7, 8}));
    const RecordView added = t->findByCode(8);
    EXPECT_EQ(added.asText(Name), "new2");
    EXPECT_EQ(added.asInt(Freq), 5);
    EXPECT_EQ(t->positionOf(added), 8);
    // The view holds what the filter lets through, sorted, and the cursor
    // stayed on its record.
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{6, 8, 3, 1}));
    EXPECT_EQ(t->asInt(Code), 3);
    EXPECT_EQ(t->currentRow(), 2);

    std::vector<std::pair<std::int32_t, int>> heard;
    for (const TableChange &c : log.done(TableChange::Kind::Inserted)) {
        heard.emplace_back(c.code, c.newPosition);
        EXPECT_EQ(c.newRow, -1);
    }
    EXPECT_EQ(heard, (std::vector<std::pair<std::int32_t, int>>{{6, 6}, {7, 7}, {8, 8}}));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().change.kind, TableChange::Kind::Reset);

    // The table goes on counting after them.
    t->setFilter("");
    EXPECT_EQ(addTr(*t, "after"), 9);
}

TEST(BulkAppend, ARefusedPassAppendsNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(Table &)> pass;
    };
    const Case cases[] = {
        {"a record pending", [](Table &t) {
             t.append();
             t.appendRecords(2, [](int, Table::Editor &) {});
         }},
        {"a Code changed", [](Table &t) {
             // Writes 3 and 4, the Codes due anyway, then 1, which a stored record holds.
             t.appendRecords(3, [](int k, Table::Editor &e) { e.setInt(Code, k == 2 ? 1 : 3 + k); });
         }},
        {"the fill failing", [](Table &t) {
             t.appendRecords(3, [](int k, Table::Editor &) {
                 if (k == 1)
                     throw std::runtime_error("fill failed");
             });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Table> t = makeTrTable();
        for (int i = 0; i < 3; ++i)
            addTr(*t, "tp" + std::to_string(i));
        NotificationLog log;
        t->addObserver(&log);
        EXPECT_ANY_THROW(c.pass(*t));
        t->removeObserver(&log);
        // Drops the insert that the first case leaves pending.
        t->cancel();
        EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 2}));
        EXPECT_TRUE(log.done(TableChange::Kind::Inserted).empty());
        // A refused pass must not use up Codes either: after 0 to 2 comes 3.
        EXPECT_EQ(addTr(*t, "next"), 3);
    }
}

}  // namespace
}  // namespace vantrel::test
