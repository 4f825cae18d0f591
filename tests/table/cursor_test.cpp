// The dataset state machine: cursor, pending records, events, deletion.

#include <gtest/gtest.h>

#include <string>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// Runs Table through its Browse, Insert and Edit states and checks cursor, counts, field values
// and event order after the steps. The fixture gives its tests a new table with records a to d,
// Codes 0 to 3, and the cursor on the first, so rows count from 0 while recNo and positionOf count
// from 1. Later tests install rules that call back into the table, or into a second one, while a
// post or a deletion is under way. The expected Codes and logs depend on that starting state and
// on the order of the calls.
class TableCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"a", "b", "c", "d"})
            addTr(*t, name);
        t->first();
    }

    std::unique_ptr<Table> t = makeTrTable();
};

TEST_F(TableCursor, PendingInsertIsNotCountedUntilPosted)
{
    t->setCurrentRow(1);
    t->append();
    EXPECT_EQ(t->state(), Table::State::Insert);
    EXPECT_EQ(t->recordCount(), 4);
    EXPECT_EQ(t->totalRecordCount(), 4);
    EXPECT_EQ(t->recNo(), 0);
    // A pending record has no place in the view yet, so its row is -1 and its recNo 0, one less
    // than the first valid value of each.
    EXPECT_EQ(t->currentRow(), -1);
    EXPECT_EQ(t->asInt(Code), 4);  // current() is the pending buffer
    EXPECT_EQ(t->positionOf(t->current()), 0);
    t->setText(Name, "e");
    t->post();
    EXPECT_EQ(t->recordCount(), 5);
    EXPECT_EQ(t->asText(Name), "e");  // the new record is current
    EXPECT_EQ(t->recNo(), 5);
    EXPECT_EQ(t->currentRow(), 4);

    t->append();
    t->cancel();  // back on the record current before the insert
    EXPECT_EQ(t->asText(Name), "e");
    EXPECT_EQ(t->recordCount(), 5);
}

TEST_F(TableCursor, WalkSetsBofAndEofLikeADataset)
{
    // The walk ends only because next() on the last row sets eof while leaving the cursor where it
    // is.
    EXPECT_EQ(walkCodes(*t), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->asInt(Code), 3);  // next() past the end stays on the last row

    std::vector<std::int32_t> backwards;
    for (t->last(); !t->bof(); t->prior())
        backwards.push_back(t->asInt(Code));
    EXPECT_EQ(backwards, (std::vector<std::int32_t>{3, 2, 1, 0}));

    t->setCurrentRow(2);
    EXPECT_FALSE(t->bof());
    EXPECT_FALSE(t->eof());
    // Four records give rows 0 to 3, so 4 is the first row out of range.
    EXPECT_THROW(t->setCurrentRow(4), TableError);

    auto empty = makeTrTable();
    empty->first();
    // Both flags are set on an empty table, so a loop in either direction ends before its body
    // reads a record that isn't there.
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->current().isNull());
}

TEST_F(TableCursor, MovingTheCursorPostsAPendingEdit)
{
    t->edit();
    t->setInt(Freq, 12000);
    EXPECT_EQ(t->row(0).asInt(Freq), 0);  // posted data unchanged while pending
    // Posts the edit of "a" before moving to "b"; the edit cancelled below is therefore one of
    // "b".
    t->next();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->row(0).asInt(Freq), 12000);

    t->edit();
    t->setInt(Freq, 1);
    t->cancel();
    EXPECT_EQ(t->asInt(Freq), 0);
    EXPECT_EQ(t->asText(Name), "b");
}

TEST_F(TableCursor, MisuseRaisesClearErrors)
{
    try {
        t->setInt(Freq, 1);
        FAIL();
    } catch (const TableError &e) {
        EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
    }
    auto empty = makeTrTable();
    // With no current record, reading fails just as editing and deleting do, rather than giving a
    // default value.
    EXPECT_THROW(empty->asInt(Code), TableError);
    EXPECT_THROW(empty->edit(), TableError);
    EXPECT_THROW(empty->remove(), TableError);
    EXPECT_THROW(t->fieldByName("Nope"), TableError);
    EXPECT_EQ(t->fieldIndex("freq"), Freq);  // names match without case
}

TEST_F(TableCursor, SettersConvertAndCutTextToTheFieldSize)
{
    t->edit();
    // Sixteen letters go in and the first twelve stay; text that is too long is cut, not refused.
    t->setText(Name, "ABCDEFGHIJKLMNOP");
    t->setText(Freq, " 11750 ");
    t->setInt(Used, 1);
    t->setFloat(Usals, 12.5);
    // Text that is no number is refused, but the edit stays pending with its earlier values, so
    // the post below still commits them.
    EXPECT_THROW(t->setText(Sat, "east"), TableError);
    t->post();
    EXPECT_EQ(t->asText(Name), "ABCDEFGHIJKL");
    EXPECT_EQ(t->asInt(Freq), 11750);
    EXPECT_TRUE(t->asBool(Used));
    EXPECT_DOUBLE_EQ(t->asFloat(Usals), 12.5);
    EXPECT_EQ(t->asText(Usals), "12.5");
    // std::get throws unless the variant holds a bool, so this also checks that the integer 1
    // written above was converted to the field's own type.
    EXPECT_EQ(std::get<bool>(t->value(Used)), true);
}

TEST_F(TableCursor, EventsFireInDatasetOrder)
{
    std::vector<std::string> log;
    t->afterInsert = [&](Table &table) { log.push_back("afterInsert " + std::to_string(table.asInt(Code))); };
    t->beforePost = [&](Table &table) { log.push_back("beforePost " + table.asText(Name)); };
    t->afterScroll = [&](Table &table) { log.push_back("afterScroll " + std::to_string(table.asInt(Code))); };
    t->beforeDelete
        = [&](Table &table) { log.push_back("beforeDelete " + std::to_string(table.asInt(Code))); };
    t->onFieldChange = [&](Table &table, int f) { log.push_back("change " + table.asText(f)); };

    // Logs afterInsert and afterScroll but no change entry: the Code given by append() doesn't go
    // through onFieldChange.
    t->append();
    t->setText(Name, "e");
    t->post();
    t->next();  // at the end: no scroll
    t->first();
    t->next();
    t->append();
    // Returns to Code 1, the record current before the insert, and reports that as a scroll. The
    // remove() that follows therefore deletes 1, and 2 moves up.
    t->cancel();
    t->remove();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "afterInsert 4", "afterScroll 4", "change e", "beforePost e", "afterScroll 4",
                       "afterScroll 0", "afterScroll 1", "afterInsert 5", "afterScroll 5", "afterScroll 1",
                       "beforeDelete 1", "afterScroll 2"}));
}

TEST_F(TableCursor, AfterPostSeesEachCommittedRecordAndNothingElse)
{
    std::vector<std::string> log;
    t->afterPost = [&](Table &table, RecordView posted) {
        log.push_back(posted.asText(Name) + " at " + std::to_string(table.positionOf(posted)));
    };
    // Lets the four records and "e" through, but not "hidden", whose post must still be reported
    // with its stored position, 6.
    t->setFilter("Sat=0");

    t->append();
    t->setText(Name, "e");
    t->post();
    t->append();
    t->setText(Name, "hidden");
    t->setInt(Sat, 1);
    t->post();  // the cursor goes back to "e"
    EXPECT_EQ(t->asText(Name), "e");

    t->append();
    t->setInt(Code, 0);
    EXPECT_THROW(t->post(), TableError);
    t->cancel();
    t->setCurrentRow(1);
    t->edit();
    t->setInt(Code, 0);
    t->setText(Name, "B");
    EXPECT_THROW(t->post(), TableError);
    // The refused post left the edit pending, so putting the old Code back is enough to make it
    // valid; the log gets "B at 2" once, from first().
    t->setInt(Code, 1);
    t->first();  // posts the edit on the way
    t->post();  // nothing pending
    // A change made through modifyRecord is not reported to afterPost, so "C" is missing from the
    // log.
    t->modifyRecord(t->row(2), [](Table::Editor &e) { e.setText(Name, "C"); });
    // The rule takes the record away in the middle of post(), which must then commit nothing and
    // report nothing: the total stays at 6.
    t->beforePost = [](Table &table) { table.cancel(); };
    t->append();
    t->post();
    EXPECT_EQ(t->totalRecordCount(), 6);
    EXPECT_EQ(log, (std::vector<std::string>{"e at 5", "hidden at 6", "B at 2"}));
}

TEST_F(TableCursor, FieldChangeRuleSeesTheStoredValue)
{
    // Like the timer rule: a derived field follows two others.
    t->onFieldChange = [](Table &table, int f) {
        // The write to N below is itself a field change; testing f keeps the rule from answering
        // it. Freq 95 first gives N 95, then Sat 10 gives 105 % 100 = 5.
        if (f == Freq || f == Sat)
            table.setInt(N, (table.asInt(Freq) + table.asInt(Sat)) % 100);
    };
    t->edit();
    t->setInt(Freq, 95);
    t->setInt(Sat, 10);
    t->post();
    EXPECT_EQ(t->asInt(N), 5);
}

struct RemoveCase
{
    // The row to delete, counted from 0; the other two members hold Codes.
    int row;
    std::vector<std::int32_t> left;
    std::int32_t currentAfter;
};

TEST_F(TableCursor, RemoveMakesTheRecordAtTheSameRowCurrent)
{
    const RemoveCase cases[] = {
        {0, {1, 2, 3}, 1},
        {1, {0, 2, 3}, 2},
        {3, {0, 1, 2}, 2},  // the last: the new last becomes current
    };
    for (const RemoveCase &c : cases) {
        auto table = makeTrTable();
        for (const char *name : {"a", "b", "c", "d"})
            addTr(*table, name);
        int scrolls = 0;
        table->afterScroll = [&](Table &) { ++scrolls; };
        table->setCurrentRow(c.row);
        // Clears what setCurrentRow may have counted, so that only the scrolls of remove() are
        // checked.
        scrolls = 0;
        table->remove();
        EXPECT_EQ(viewCodes(*table), c.left) << "row " << c.row;
        EXPECT_EQ(table->asInt(Code), c.currentAfter) << "row " << c.row;
        EXPECT_EQ(scrolls, 1) << "row " << c.row;
        EXPECT_FALSE(table->eof());
    }

    // Deleting until the end empties the view, as the bulk deletions do.
    t->first();
    // No next() is needed, as each deletion brings another record under the cursor. Deleting the
    // last row doesn't set eof while records are left, so the loop ends only on an empty view.
    while (!t->eof())
        t->remove();
    EXPECT_TRUE(t->isEmpty());
    EXPECT_TRUE(t->current().isNull());
}

TEST_F(TableCursor, RemoveDuringInsertOnlyCancelsIt)
{
    t->setCurrentRow(2);
    t->append();
    // Drops the pending record and leaves "c", the record at row 2 before the insert, in place and
    // current again.
    t->remove();
    EXPECT_EQ(t->totalRecordCount(), 4);
    EXPECT_EQ(t->asInt(Code), 2);
}

TEST_F(TableCursor, RemoveDeletesTheRecordCurrentWhenCalledEvenIfTheRuleMovesTheCursor)
{
    // By the time this rule returns, the cursor is on 3, yet Code 1 must go. The table has to
    // remember its record before calling the rule, and the cursor then lands on 2, at the deleted
    // record's row.
    t->beforeDelete = [](Table &table) {
        ASSERT_TRUE(table.locate(3));
        table.edit();
        table.setInt(Freq, 777);  // left pending: committed before the deletion
    };
    t->setCurrentRow(1);
    t->remove();
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(t->asInt(Code), 2);
    EXPECT_EQ(t->findByCode(3).asInt(Freq), 777);
}

// The cascade of the record rules: deleting a service deletes its favourite
// entries, and each entry's rule edits and posts the service being deleted.
TEST(TableReentrancy, CascadeEditsTheRecordBeingDeleted)
{
    std::vector<FieldDef> svcFields
        = {field("Code", FieldType::AutoInc), field("FavIdx", FieldType::Integer)};
    std::vector<FieldDef> favFields = {field("Code", FieldType::AutoInc), field("Group", FieldType::Integer),
                                       field("Service_Code", FieldType::Integer)};
    Table services("ServiceTable", svcFields, {.codeIndexName = "ServiceTableIndex2", .filtered = true});
    Table favs("FavTable", favFields, {.codeIndexName = "FavTableIndex2", .filtered = true});

    const auto addService = [&](std::int32_t mask) {
        services.append();
        // Fields are addressed by index here: 0 is the Code in both tables, 1 the mask or the
        // group, and 2 the service an entry belongs to.
        services.setInt(1, mask);
        services.post();
    };
    const auto addFav = [&](std::int32_t group, std::int32_t service) {
        favs.append();
        favs.setInt(1, group);
        favs.setInt(2, service);
        favs.post();
    };
    addService(0b1001);  // Code 0: groups 0 and 3
    addService(0b0001);  // Code 1: group 0
    addService(0b1000);  // Code 2: group 3
    addFav(0, 0);
    addFav(0, 1);
    addFav(3, 0);
    addFav(3, 2);

    std::vector<std::int32_t> masksSeen;
    services.beforeDelete = [&](Table &svc) {
        // Narrows the view to the entries of the service being deleted, so that the loop below can
        // empty it without touching the others.
        favs.setFilter("Service_Code = " + std::to_string(svc.asInt(0)));
        favs.first();
        while (!favs.eof())
            favs.remove();
    };
    favs.beforeDelete = [&](Table &fav) {
        if (!services.locate(fav.asInt(2)))
            return;
        services.edit();
        // Clears the bit of the entry's group. For service 0 the mask goes from 0b1001 to 0b1000
        // with group 0, then to 0 with group 3.
        services.setInt(1, services.asInt(1) & ~(1 << fav.asInt(1)));
        services.post();
        masksSeen.push_back(services.asInt(1));
    };

    ASSERT_TRUE(services.locate(0));
    // The nested edits and posts hit the very record this call is deleting; it must still go, and
    // the other masks must stay as they were.
    services.remove();

    EXPECT_EQ(viewCodes(services), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(services.asInt(0), 1);
    EXPECT_EQ(services.findByCode(1).asInt(1), 0b0001);
    EXPECT_EQ(services.findByCode(2).asInt(1), 0b1000);
    EXPECT_EQ(masksSeen, (std::vector<std::int32_t>{0b1000, 0}));
    EXPECT_EQ(favs.filter(), "Service_Code = 0");
    EXPECT_TRUE(favs.isEmpty());
    // The rule leaves its filter set, so it has to be lifted before the surviving entries, 1 and
    // 3, can be seen.
    favs.setFilter("");
    EXPECT_EQ(viewCodes(favs), (std::vector<std::int32_t>{1, 3}));
}

TEST(TableControls, DisableAndEnableNest)
{
    auto t = makeTrTable();
    t->disableControls();
    t->disableControls();
    t->enableControls();
    EXPECT_TRUE(t->controlsDisabled());
    t->enableControls();
    EXPECT_FALSE(t->controlsDisabled());
    // If this took the count below zero, the next disableControls() would only bring it back to
    // zero and the controls would stay enabled.
    t->enableControls();  // unmatched: no effect
    t->disableControls();
    EXPECT_TRUE(t->controlsDisabled());
}

}  // namespace
}  // namespace vantrel::test
