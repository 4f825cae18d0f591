// Notifications to observers and the data sources that forward them.

#include <gtest/gtest.h>

#include "datasource.h"
#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// Checks what a table tells its observers and what a DataSource passes on to its own listeners.
// Changes made through the table reach a NotificationLog as an "about" entry followed by a "done"
// entry, so one change adds two entries. Two states decide whether a source follows its table: the
// nesting count of disableControls() and whether the source is bound. Listeners get one detach
// when following stops and one Reset when both conditions hold again. The fixture leaves stored
// codes 0 to 3 with Sat 1, 2, 1, 1, so the filter shows codes 0, 2 and 3 as rows 0 to 2.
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

    // Lays a view over the raw bytes of a notification image. The table supplies the field layout,
    // so the image must come from a table of the same structure.
    static std::int32_t codeIn(const std::vector<std::byte> &image, const Table &table)
    {
        return RecordView(&table, image.data()).asInt(Code);
    }

    std::unique_ptr<Table> t = makeTrTable();
    NotificationLog recorder;
};

TEST_F(TableObservers, InsertReportsPositionAndRowBothSidesOfTheChange)
{
    t->append();
    t->setInt(Sat, 1);
    t->post();
    t->append();
    t->setInt(Sat, 2);  // hidden by the filter
    t->post();

    // Posting can log other kinds too, so the Inserted entries are picked out in order: 0 and 1
    // belong to the first post, 2 and 3 to the second.
    std::vector<NotificationLog::Entry> inserts;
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
    // Positions count hidden records and rows do not: the sixth stored record has row -1, and
    // recordCount stays at 4.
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
    // The posted record is still current at row 1, so this second edit continues on Code 2. Once
    // it leaves the filter, Code 3 moves up from row 2 to row 1 and is what remove() takes.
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
    // The image holds the record as it was just before this post, so Sat is still 1 although the
    // table already has 5.
    EXPECT_EQ(RecordView(t.get(), updated[1].before.data()).asInt(Sat), 1);

    const auto removed = recorder.done(TableChange::Kind::Removed);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].code, 3);
    EXPECT_EQ(removed[0].oldPosition, 4);
    EXPECT_EQ(removed[0].oldRow, 1);
    // The image spans a whole record, which is why each field can still be read after the record
    // has left the table.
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
    // Steps over the log two entries at a time: the even index holds the announcement, the odd one
    // its completion, and both must name the same kind. A change nested inside another would break
    // this pairing.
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

TEST_F(TableObservers, SuspendingTellsObserversOnceAndResumingResetsThem)
{
    t->disableControls();
    t->disableControls();
    ASSERT_EQ(recorder.detachedAt.size(), 1u);
    // A detachedAt value is the number of entries logged when the detach arrived, so 0 proves it
    // came ahead of any change.
    EXPECT_EQ(recorder.detachedAt[0], 0u);  // before anything changed
    t->enableControls();
    EXPECT_TRUE(recorder.entries.empty());
    // Nothing changed, but the observers were told to stop following.
    t->enableControls();
    EXPECT_EQ(recorder.entries.size(), 2u);
    EXPECT_EQ(recorder.done(TableChange::Kind::Reset).size(), 1u);

    // Suspended while nobody observes it: nobody to tell. One joining during
    // the suspension gets the Reset of the resume, not a detach.
    t->removeObserver(&recorder);
    t->disableControls();
    t->addObserver(&recorder);
    t->enableControls();
    EXPECT_EQ(recorder.detachedAt.size(), 1u);
    EXPECT_EQ(recorder.done(TableChange::Kind::Reset).size(), 2u);
}

class DataSourceForwarding : public TableObservers
{
protected:
    void SetUp() override
    {
        // The base fills and filters the table first, so the listener joins afterwards and its log
        // starts empty.
        TableObservers::SetUp();
        source.addListener(&listener);
    }

    // Counts completed Resets only, so one Reset raises this by 1 but listener.entries by 2.
    std::size_t resets() const { return listener.done(TableChange::Kind::Reset).size(); }

    // Base class members are built before this one and destroyed after it, so the table pointer is
    // valid for the whole life of the source.
    DataSource source{"TrTable_DataSource", t.get()};
    NotificationLog listener;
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
    // The move and the filter change made while unbound are not replayed; a single Reset stands
    // for both. The second bind() below finds the source bound already and sends nothing.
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
    // The inner enableControls() only lowers the nesting from 2 to 1, so last() is still made
    // under suspension and stays unheard.
    EXPECT_TRUE(listener.entries.empty());
    t->enableControls();
    EXPECT_EQ(listener.entries.size(), 2u);
    EXPECT_EQ(resets(), 1u);

    // Nothing changed while suspended, but the listeners were told that the
    // source stopped following, so they still get their Reset.
    t->disableControls();
    t->enableControls();
    EXPECT_EQ(listener.entries.size(), 4u);
    EXPECT_EQ(resets(), 2u);
    EXPECT_EQ(listener.detachedAt.size(), 2u);
}

TEST_F(DataSourceForwarding, DetachAndAttachLikeTheBulkOperations)
{
    // Suspend, unbind, change, resume, bind: exactly one Reset reaches the
    // controls, however the two are interleaved.
    t->disableControls();
    source.unbind();
    t->first();
    t->remove();
    // The table resumes here, but the source is still unbound, so the Reset reaches the listeners
    // only with the bind() that follows.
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
    // Still the two entries of the first round: binding under a suspension sends nothing by
    // itself.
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

TEST_F(DataSourceForwarding, StoppingToFollowIsToldOnceBeforeTheTableChanges)
{
    EXPECT_TRUE(source.isFollowing());
    source.unbind();
    EXPECT_FALSE(source.isFollowing());
    source.unbind();
    t->disableControls();  // stopped following already
    t->first();
    t->remove();
    // Of the three calls that stop following, only the first is told, at log length 0.
    EXPECT_EQ(listener.detachedAt, (std::vector<std::size_t>{0}));
    t->enableControls();
    EXPECT_FALSE(source.isFollowing());
    EXPECT_TRUE(listener.entries.empty());
    source.bind();
    EXPECT_TRUE(source.isFollowing());
    EXPECT_EQ(resets(), 1u);

    t->disableControls();
    EXPECT_FALSE(source.isFollowing());
    // The second detach is logged at 2 because the Reset sent by bind() had added its two entries
    // by then.
    EXPECT_EQ(listener.detachedAt, (std::vector<std::size_t>{0, 2}));
    t->enableControls();
    EXPECT_EQ(resets(), 2u);

    // A source without a table follows nothing and has nothing to tell.
    DataSource none("None", nullptr);
    NotificationLog noneListener;
    none.addListener(&noneListener);
    EXPECT_FALSE(none.isFollowing());
    none.unbind();
    none.bind();
    EXPECT_TRUE(noneListener.detachedAt.empty());
    EXPECT_TRUE(noneListener.entries.empty());
}

// Behaves like the grid's item model: shows the table's rows while its source
// follows the table and none otherwise, follows row insertions and removals,
// and repaints whenever an event loop runs (a message box during a load) by
// reading every row it shows.
class GridModel : public TableObserver
{
public:
    explicit GridModel(DataSource &source)
        : m_source(source)
    {
        // Joining sends no Reset, so the model has to take its first row count itself.
        m_source.addListener(this);
        reset();
    }
    // The source is held by reference and must outlive the model.
    ~GridModel() override { m_source.removeListener(this); }
    // The source knows the model by its address, so a copy would never be registered, yet its
    // destructor would still try to remove itself.
    GridModel(const GridModel &) = delete;
    GridModel &operator=(const GridModel &) = delete;

    void tableDetached(const Table &) override
    {
        ++detaches;
        // Yields 0 rows because the source already answers false to isFollowing() when it tells of
        // the detach.
        reset();
    }
    void tableChanged(const Table &, const TableChange &c) override
    {
        switch (c.kind) {
        case TableChange::Kind::Reset:
            ++resets;
            reset();
            break;
        case TableChange::Kind::Inserted:
            // A row of -1 means the filter hides the record, so the number of shown rows does not
            // change.
            rows += c.newRow >= 0 ? 1 : 0;
            break;
        case TableChange::Kind::Removed:
            rows -= c.oldRow >= 0 ? 1 : 0;
            break;
        case TableChange::Kind::Updated:
            // A record leaving the filter (row 1 to -1) gives 0 - 1 = -1, one entering it gives
            // +1, and one that stays visible gives 1 - 1 = 0.
            rows += (c.newRow >= 0 ? 1 : 0) - (c.oldRow >= 0 ? 1 : 0);
            break;
        default:
            break;
        }
    }
    void repaint() const
    {
        // Runs on the model's own count, not the table's. A count left too high would ask for a
        // row that is gone, and reading that null view throws TableError; with 0 rows the table is
        // not touched.
        for (int row = 0; row < rows; ++row)
            m_source.table()->row(row).asText(Name);
    }

    int rows = 0;
    int resets = 0;
    int detaches = 0;

private:
    void reset() { rows = m_source.isFollowing() ? m_source.table()->recordCount() : 0; }

    DataSource &m_source;
};

TEST(DataSourceViews, ShowNothingWhileTheSourceDoesNotFollow)
{
    using Step = void (*)(Table &, DataSource &);
    // Lambdas without captures convert to the plain function pointer Step, so table steps and
    // source steps share one signature and can be mixed in a list.
    const Step suspend = [](Table &t, DataSource &) { t.disableControls(); };
    const Step resume = [](Table &t, DataSource &) { t.enableControls(); };
    const Step unbind = [](Table &, DataSource &s) { s.unbind(); };
    const Step bind = [](Table &, DataSource &s) { s.bind(); };
    struct Case
    {
        const char *name;
        std::vector<Step> stop;
        std::vector<Step> follow;
    };
    // In each case the first stop step already ends following, and only the last follow step
    // restores it. In the nested case the first resume lowers the suspension from 2 to 1, bind()
    // then waits, and the second resume sends the Reset.
    const Case cases[] = {
        {"unbind", {unbind}, {bind}},
        {"suspend", {suspend}, {resume}},
        {"suspend then unbind (a load)", {suspend, unbind}, {resume, bind}},
        {"unbind then suspend", {unbind, suspend}, {bind, resume}},
        {"nested suspend", {suspend, suspend, unbind}, {resume, bind, resume}},
    };
    for (const Case &c : cases) {
        for (const bool refill : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (refill ? ", tables refilled" : ", nothing changed"));
            auto t = makeTrTable();
            for (const std::int32_t sat : {1, 2, 1, 1})
                addTr(*t, "r", 100, sat);
            t->setFilter("Sat=1");
            DataSource source("TrTable_DataSource", t.get());
            GridModel model(source);
            ASSERT_EQ(model.rows, 3);

            for (const Step step : c.stop) {
                step(*t, source);
                EXPECT_FALSE(source.isFollowing());
                // Further stop steps must not be told again, so the count stays at 1 through the
                // whole list.
                EXPECT_EQ(model.detaches, 1);
                EXPECT_EQ(model.rows, 0);
            }
            if (refill) {
                // Closing and reopening drops the four records but keeps the filter. A model still
                // holding its 3 rows would throw in the repaint that follows.
                t->close();
                t->open();
                ASSERT_NO_THROW(model.repaint());
                for (int i = 0; i < 2; ++i)
                    addTr(*t, "n", 200, 1);
                addTr(*t, "hidden", 200, 2);
            }
            ASSERT_NO_THROW(model.repaint());

            for (std::size_t i = 0; i < c.follow.size(); ++i) {
                c.follow[i](*t, source);
                // Until the last step either a suspension or the unbinding is still in force, so
                // no Reset may arrive and repainting must find no rows.
                const bool last = i + 1 == c.follow.size();
                EXPECT_EQ(source.isFollowing(), last);
                EXPECT_EQ(model.resets, last ? 1 : 0);
                ASSERT_NO_THROW(model.repaint());
            }
            // After a refill, the two "n" records pass the filter and "hidden" does not; otherwise
            // the first three visible rows return.
            EXPECT_EQ(model.rows, refill ? 2 : 3);
            EXPECT_EQ(model.detaches, 1);

            // Following again: steps, not Resets.
            addTr(*t, "m", 300, 1);
            // The model got here by adding 1 for the insert, so agreement with the table shows
            // that stepwise counting resumed from the right base.
            EXPECT_EQ(model.rows, t->recordCount());
            EXPECT_EQ(model.resets, 1);
        }
    }
}

}  // namespace
}  // namespace vantrel::test
