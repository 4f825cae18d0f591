// Taking recorded changes back and making them again: whatever mix of
// edits a table went through, undo returns every record, field for field
// and in stored order, and redo returns the state before the undo; the
// view stays what a rebuild under the same filter and sort would give.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

#include "changerecorder.h"
#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// Every record's bytes in stored order.
std::vector<std::vector<std::byte>> storedImages(const Table &t)
{
    std::vector<std::vector<std::byte>> images;
    for (int pos = 1; pos <= t.totalRecordCount(); ++pos) {
        const std::byte *data = t.atPosition(pos).data();
        images.emplace_back(data, data + t.recordSize());
    }
    return images;
}

// The rows as they are, then as a rebuild of the view makes them.
void expectViewSettled(Table &t)
{
    const std::vector<std::int32_t> rows = viewCodes(t);
    const int current = t.currentRow() >= 0 ? t.asInt(Code) : -1;
    t.refresh();
    EXPECT_EQ(rows, viewCodes(t));
    if (current >= 0) {
        EXPECT_EQ(current, t.asInt(Code));
    }
}

// One random edit of the kinds the editor makes: appends (with their
// defaults), deletions one by one and in bulk, field edits through post
// and through modifyRecord, moves in the stored order, a new stored order
// for every record at once, records appended in one pass.
void randomEdit(Table &t, std::mt19937 &rng)
{
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int total = t.totalRecordCount();
    switch (pick(9)) {
    case 0:
    case 1:
        addTr(t, "n" + std::to_string(pick(100)), pick(50), pick(3));
        break;
    case 2:
        if (t.recordCount() > 0) {
            t.setCurrentRow(pick(t.recordCount()));
            t.remove();
        }
        break;
    case 3: {
        const int sat = pick(3);
        t.removeRecords([sat](const RecordView &r) { return r.asInt(Sat) == sat && r.asInt(Freq) % 2 == 0; });
        break;
    }
    case 4:
        if (t.recordCount() > 0) {
            t.setCurrentRow(pick(t.recordCount()));
            t.edit();
            t.setInt(Freq, pick(50));
            t.setText(Name, "e" + std::to_string(pick(100)));
            t.post();
        }
        break;
    case 5:
        if (total > 0) {
            const int freq = pick(50);
            t.modifyRecord(t.atPosition(1 + pick(total)), [freq](Table::Editor &e) { e.setInt(Sat, freq % 3); });
        }
        break;
    case 6: {
        std::vector<int> order(static_cast<std::size_t>(total));
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), rng);
        t.reorderRecords(order);
        break;
    }
    case 7:
        t.appendRecords(1 + pick(4), [&](int k, Table::Editor &e) {
            e.setText(Name, "b" + std::to_string(k));
            e.setInt(Freq, pick(50));
            e.setInt(Sat, pick(3));
        });
        break;
    default:
        if (total > 1 && !t.isSorted())
            t.moveRecord(1 + pick(total), 1 + pick(total));
        break;
    }
}

TEST(Replay, UndoAndRedoReturnEveryRecordUnderAnyFilterAndSort)
{
    struct Case
    {
        const char *filter;
        const char *sort;
    };
    const Case cases[] = {
        {"", ""},
        {"Sat=1", ""},
        {"", "Freq;Name"},
        {"Sat=2", "Name"},
    };
    for (const Case &c : cases) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.filter) + " / " + c.sort + " / seed " + std::to_string(seed));
            std::unique_ptr<Table> t = makeTrTable();
            std::mt19937 rng(seed);
            for (int i = 0; i < 40; ++i)
                addTr(*t, "tp" + std::to_string(i), i % 7, i % 3);
            t->setFilter(c.filter);
            t->setSort(c.sort, false);
            const auto start = storedImages(*t);

            ChangeRecorder recorder({t.get()});
            recorder.begin();
            for (int i = 0; i < 60; ++i)
                randomEdit(*t, rng);
            const RecordedChanges changes = recorder.finish();
            const auto end = storedImages(*t);
            ASSERT_FALSE(changes.empty());

            changes.undo();
            EXPECT_EQ(start, storedImages(*t));
            expectViewSettled(*t);
            changes.redo();
            EXPECT_EQ(end, storedImages(*t));
            expectViewSettled(*t);
            changes.undo();
            EXPECT_EQ(start, storedImages(*t));
        }
    }
}

TEST(Replay, LongRunsOfDeletionsAndInsertsComeBackInOnePass)
{
    std::unique_ptr<Table> t = makeTrTable();
    for (int i = 0; i < 500; ++i)
        addTr(*t, "tp" + std::to_string(i), i, i % 4);
    t->setFilter("Sat=1");
    t->setCurrentRow(10);
    const std::int32_t current = t->asInt(Code);
    const auto start = storedImages(*t);

    ChangeRecorder recorder({t.get()});
    recorder.begin();
    t->removeRecords([](const RecordView &r) { return r.asInt(Sat) == 2; });
    for (int i = 0; i < 30; ++i)
        addTr(*t, "new" + std::to_string(i), i, 1);
    const RecordedChanges changes = recorder.finish();
    const auto end = storedImages(*t);

    changes.undo();
    EXPECT_EQ(start, storedImages(*t));
    expectViewSettled(*t);
    changes.redo();
    EXPECT_EQ(end, storedImages(*t));
    changes.undo();
    EXPECT_EQ(start, storedImages(*t));
    ASSERT_TRUE(t->locate(current));
}

TEST(Replay, AnUpdateTakesBackOnlyTheFieldsItChanged)
{
    std::unique_ptr<Table> t = makeTrTable(false);
    addTr(*t, "a", 10);
    ChangeRecorder recorder({t.get()});
    recorder.begin();
    t->first();
    t->edit();
    t->setInt(Freq, 20);
    t->post();
    const RecordedChanges changes = recorder.finish();
    // Another field changes outside the record (a save renumbering N).
    t->modifyRecord(t->atPosition(1), [](Table::Editor &e) { e.setInt(N, 7); });

    changes.undo();
    EXPECT_EQ(10, t->atPosition(1).asInt(Freq));
    EXPECT_EQ(7, t->atPosition(1).asInt(N));
}

TEST(Replay, ANewStoredOrderMovesEveryRecordOrNone)
{
    std::unique_ptr<Table> t = makeTrTable();
    for (int i = 0; i < 4; ++i)
        addTr(*t, "tp" + std::to_string(i), 10 - i, 0);  // codes 0..3
    t->setSort("Freq", false);
    ASSERT_TRUE(t->locate(2));
    NotificationLog log;
    t->addObserver(&log);

    for (const std::vector<int> &wrong : {std::vector<int>{1, 2, 3}, {1, 2, 3, 3}, {0, 1, 2, 3}, {1, 2, 3, 5}})
        EXPECT_THROW(t->reorderRecords(wrong), TableError);
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(log.entries.empty());

    t->reorderRecords({3, 1, 4, 2});
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{2, 0, 3, 1}));
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(t->positionOf(t->atPosition(p)), p);
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{3, 2, 1, 0}));  // the sort still rules the view
    EXPECT_EQ(t->asInt(Code), 2);
    ASSERT_EQ(log.done(TableChange::Kind::Reordered).size(), 1u);
    EXPECT_EQ(log.done(TableChange::Kind::Reordered)[0].order, (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(log.done(TableChange::Kind::Reset).size(), 1u);
    t->removeObserver(&log);
}

TEST(Replay, ATableOutOfStepWithTheRecordIsRefused)
{
    std::unique_ptr<Table> t = makeTrTable(false);
    addTr(*t, "a");
    ChangeRecorder recorder({t.get()});
    recorder.begin();
    addTr(*t, "b");
    const RecordedChanges changes = recorder.finish();
    t->first();
    t->remove();  // "a" goes outside the record: "b" is no longer second

    EXPECT_THROW(changes.undo(), TableError);
    EXPECT_EQ(1, t->totalRecordCount());
}

TEST(Replay, RecordsNothingOutsideARecording)
{
    std::unique_ptr<Table> t = makeTrTable(false);
    ChangeRecorder recorder({t.get()});
    addTr(*t, "before");
    recorder.begin();
    const RecordedChanges nothing = recorder.finish();
    addTr(*t, "after");
    EXPECT_TRUE(nothing.empty());
    EXPECT_FALSE(recorder.isRecording());
}

}  // namespace
}  // namespace vantrel::test
