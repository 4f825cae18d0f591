// Notifications to observers and the data sources that forward them.

#include <gtest/gtest.h>

#include "datasource.h"
#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

class TableObservers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::int32_t sat : {1, 2, 1, 1})
            addTr(*t, "r", 100, sat);
        t->setFilter("Sat=1");
        t->addObserver(&recorder);
    }

    static std::int32_t codeIn(const std::vector<std::byte> &image, const Table &table)
    {
        return RecordView(&table, image.data()).asInt(Code);
    }

    std::unique_ptr<Table> t = makeTrTable();
    ChangeRecorder recorder;
};

TEST_F(TableObservers, InsertReportsPositionAndRowBothSidesOfTheChange)
{
    t->append();
    t->setInt(Sat, 1);
    t->post();
    t->append();
    t->setInt(Sat, 2);  // hidden by the filter
    t->post();

    std::vector<ChangeRecorder::Entry> inserts;
    for (const auto &e : recorder.entries) {
        if (e.change.kind == TableChange::Kind::Inserted)
            inserts.push_back(e);
    }
    ASSERT_EQ(inserts.size(), 4u);
    EXPECT_TRUE(inserts[0].about);
    EXPECT_EQ(inserts[0].recordCount, 3);  // before the row is there
    EXPECT_EQ(inserts[1].recordCount, 4);  // after
    EXPECT_EQ(inserts[1].change.newPosition, 5);
    EXPECT_EQ(inserts[1].change.newRow, 3);
    EXPECT_EQ(inserts[1].change.code, 4);
    EXPECT_EQ(inserts[3].change.newPosition, 6);
    EXPECT_EQ(inserts[3].change.newRow, -1);
    EXPECT_EQ(inserts[3].recordCount, 4);
}

TEST_F(TableObservers, UpdateAndRemoveCarryTheImageBefore)
{
    t->setCurrentRow(1);  // Code 2, position 3
    t->edit();
    t->setInt(Freq, 200);
    t->post();
    t->edit();
    t->setInt(Sat, 5);  // leaves the filter
    t->post();
    t->remove();  // Code 3, row 1 now

    const auto updated = recorder.done(TableChange::Kind::Updated);
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0].oldRow, 1);
    EXPECT_EQ(updated[0].newRow, 1);
    EXPECT_EQ(updated[0].oldPosition, 3);
    EXPECT_EQ(RecordView(t.get(), updated[0].before.data()).asInt(Freq), 100);
    EXPECT_EQ(updated[1].oldRow, 1);
    EXPECT_EQ(updated[1].newRow, -1);
    EXPECT_EQ(RecordView(t.get(), updated[1].before.data()).asInt(Sat), 1);

    const auto removed = recorder.done(TableChange::Kind::Removed);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].code, 3);
    EXPECT_EQ(removed[0].oldPosition, 4);
    EXPECT_EQ(removed[0].oldRow, 1);
    ASSERT_EQ(removed[0].before.size(), t->recordSize());
    EXPECT_EQ(codeIn(removed[0].before, *t), 3);
    EXPECT_EQ(RecordView(t.get(), removed[0].before.data()).asText(Name), "r");
}

TEST_F(TableObservers, EveryChangeIsBracketedAndAlsoSentWhileDisabled)
{
    t->disableControls();
    t->first();
    t->next();
    t->edit();
    t->setInt(N, 1);
    t->post();
    t->setSort("Sat", false);
    t->enableControls();

    ASSERT_FALSE(recorder.entries.empty());
    for (std::size_t i = 0; i + 1 < recorder.entries.size(); i += 2) {
        EXPECT_TRUE(recorder.entries[i].about);
        EXPECT_FALSE(recorder.entries[i + 1].about);
        EXPECT_EQ(recorder.entries[i].change.kind, recorder.entries[i + 1].change.kind);
    }
    EXPECT_FALSE(recorder.done(TableChange::Kind::CurrentChanged).empty());
    EXPECT_EQ(recorder.done(TableChange::Kind::Updated).size(), 1u);
    // Sort, then the catch-up Reset of the last enableControls().
    EXPECT_EQ(recorder.done(TableChange::Kind::Reset).size(), 2u);
    EXPECT_EQ(recorder.entries.back().change.kind, TableChange::Kind::Reset);
}

class DataSourceForwarding : public TableObservers
{
protected:
    void SetUp() override
    {
        TableObservers::SetUp();
        source.addListener(&listener);
    }

    std::size_t resets() const { return listener.done(TableChange::Kind::Reset).size(); }

    DataSource source{"TrTable_DataSource", t.get()};
    ChangeRecorder listener;
};

TEST_F(DataSourceForwarding, ForwardsWhileBoundAndEnabled)
{
    t->next();
    EXPECT_EQ(listener.done(TableChange::Kind::CurrentChanged).size(), 1u);
    EXPECT_EQ(source.table(), t.get());
    EXPECT_EQ(source.name(), "TrTable_DataSource");
}

TEST_F(DataSourceForwarding, UnbindSilencesAndBindSendsOneReset)
{
    source.unbind();
    EXPECT_FALSE(source.isBound());
    t->next();
    t->setFilter("");
    EXPECT_TRUE(listener.entries.empty());
    source.unbind();  // no nesting: one bind() rebinds
    source.bind();
    EXPECT_TRUE(source.isBound());
    ASSERT_EQ(listener.entries.size(), 2u);
    EXPECT_EQ(resets(), 1u);
    source.bind();
    EXPECT_EQ(listener.entries.size(), 2u);
    t->next();
    EXPECT_EQ(listener.done(TableChange::Kind::CurrentChanged).size(), 1u);
}

TEST_F(DataSourceForwarding, SuspendedUpdatesEndInOneReset)
{
    t->disableControls();
    t->disableControls();
    t->next();
    t->enableControls();
    t->last();
    EXPECT_TRUE(listener.entries.empty());
    t->enableControls();
    EXPECT_EQ(listener.entries.size(), 2u);
    EXPECT_EQ(resets(), 1u);

    // Nothing changed while suspended: nothing to catch up on.
    t->disableControls();
    t->enableControls();
    EXPECT_EQ(listener.entries.size(), 2u);
}

TEST_F(DataSourceForwarding, DetachAndAttachLikeTheBulkOperations)
{
    // Suspend, unbind, change, resume, bind: exactly one Reset reaches the
    // controls, however the two are interleaved.
    t->disableControls();
    source.unbind();
    t->first();
    t->remove();
    t->enableControls();
    source.bind();
    EXPECT_EQ(listener.entries.size(), 2u);
    EXPECT_EQ(resets(), 1u);

    // Nested inside an outer suspension (a bulk deletion run by a command
    // that detached already): the inner bind waits for the outer resume.
    t->disableControls();
    t->disableControls();
    source.unbind();
    t->first();
    t->remove();
    t->enableControls();
    source.bind();
    EXPECT_EQ(listener.entries.size(), 2u);
    t->enableControls();
    EXPECT_EQ(resets(), 2u);
    EXPECT_EQ(listener.entries.size(), 4u);

    // Unbound and bound again while suspended, nothing else happening: the
    // Reset still comes at the resume.
    t->disableControls();
    source.unbind();
    source.bind();
    t->enableControls();
    EXPECT_EQ(resets(), 3u);
    EXPECT_EQ(listener.entries.size(), 6u);
}

}  // namespace
}  // namespace vantrel::test
