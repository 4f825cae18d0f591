// Rewriting every row in place must leave a table as modifyRows does.

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "datasource.h"
#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// The records in stored order, the rows and the cursor.
struct Snapshot
{
    std::vector<std::vector<std::byte>> records;
    std::vector<std::int32_t> rows;
    int currentRow = -1;
    int recNo = 0;
    Table::State state = Table::State::Browse;
    std::vector<std::byte> pending;

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

Snapshot snapshotOf(const Table &t)
{
    Snapshot s;
    for (int pos = 1; pos <= t.totalRecordCount(); ++pos) {
        const std::byte *data = t.atPosition(pos).data();
        s.records.emplace_back(data, data + t.recordSize());
    }
    s.rows = viewCodes(t);
    s.currentRow = t.currentRow();
    s.recNo = t.recNo();
    s.state = t.state();
    if (t.state() != Table::State::Browse)
        s.pending.assign(t.current().data(), t.current().data() + t.recordSize());
    return s;
}

// Renames every record, moves its frequency and leaves the records of
// satellite 2 alone.
bool rename(Table::Editor &e)
{
    if (e.view().asInt(Sat) == 2)
        return false;
    e.setText(Name, "r" + e.view().asText(Name));
    e.setInt(Freq, 1000 - e.view().asInt(Freq));
    return true;
}

// Each way a table can be found: the fast way (nobody observing, nothing
// pending, stored order) and every condition that sends the pass through
// modifyRows. Twin tables, one rewritten and one modified, must end alike
// and tell their observers the same.
TEST(RewriteRows, EndsAsModifyRowsWithTheSameEdit)
{
    struct Variant
    {
        const char *name;
        bool observed;
        const char *filter;
        const char *sort;
        bool editPending;
        bool suspended;
    };
    for (const Variant v : {Variant{"plain", false, "", "", false, false}
                            , Variant{"suspended", false, "", "", false, true}
                            , Variant{"observed", true, "", "", false, false}
                            , Variant{"observed, suspended", true, "", "", false, true}
                            , Variant{"filtered", false, "Sat=1", "", false, false}
                            , Variant{"sorted", false, "", "Freq", false, false}
                            , Variant{"edit pending", false, "", "", true, false}}) {
        SCOPED_TRACE(v.name);
        NotificationLog seenRewrite;
        NotificationLog seenModify;
        const auto prepare = [&](Table &t, NotificationLog &recorder) {
            for (const auto &[name, freq, sat] :
                 {std::tuple{"d", 400, 1}, {"b", 200, 2}, {"c", 300, 1}, {"a", 100, 1}, {"e", 500, 2}})
                addTr(t, name, freq, sat);
            t.setFilter(v.filter);
            t.setSort(v.sort, false);
            t.setCurrentRow(0);
            if (v.editPending) {
                t.edit();
                t.setInt(N, 9);
            }
            if (v.observed)
                t.addObserver(&recorder);
            if (v.suspended)
                t.disableControls();
        };
        const std::unique_ptr<Table> rewritten = makeTrTable();
        const std::unique_ptr<Table> modified = makeTrTable();
        prepare(*rewritten, seenRewrite);
        prepare(*modified, seenModify);

        rewritten->rewriteRows(rename);
        modified->modifyRows(rename);
        if (v.suspended) {
            rewritten->enableControls();
            modified->enableControls();
        }
        if (v.editPending) {
            rewritten->post();
            modified->post();
        }

        EXPECT_TRUE(snapshotOf(*rewritten) == snapshotOf(*modified));
        EXPECT_EQ(rewritten->findByCode(3).asText(Name), "ra");
        EXPECT_EQ(rewritten->findByCode(1).asText(Name), "b");  // left alone
        ASSERT_EQ(seenRewrite.entries.size(), seenModify.entries.size());
        for (std::size_t i = 0; i < seenRewrite.entries.size(); ++i) {
            const TableChange &a = seenRewrite.entries[i].change;
            const TableChange &b = seenModify.entries[i].change;
            EXPECT_EQ(a.kind, b.kind) << i;
            EXPECT_EQ(a.code, b.code) << i;
            EXPECT_EQ(a.oldRow, b.oldRow) << i;
            EXPECT_EQ(a.newRow, b.newRow) << i;
            EXPECT_EQ(a.before, b.before) << i;
        }
        if (v.observed) {
            EXPECT_FALSE(seenRewrite.done(TableChange::Kind::Updated).empty());
        }
    }
}

// A data source observes its table for the grids behind it. With nobody
// behind it, or while the table's controls are suspended, it needs no
// change but the Reset that ends the suspension, and the pass stays the
// fast one; a grid behind it hears every record the pass changes.
TEST(RewriteRows, ADataSourceHearsEachChangeOnlyWhenSomeoneListens)
{
    for (const bool listening : {false, true}) {
        for (const bool suspended : {false, true}) {
            SCOPED_TRACE(std::string(listening ? "listening" : "nobody listening")
                         + (suspended ? ", suspended" : ""));
            const std::unique_ptr<Table> t = makeTrTable();
            for (const auto &[name, freq, sat] :
                 {std::tuple{"d", 400, 1}, {"b", 200, 2}, {"c", 300, 1}, {"a", 100, 1}, {"e", 500, 2}})
                addTr(*t, name, freq, sat);
            DataSource source("source", t.get());
            NotificationLog grid;
            if (listening)
                source.addListener(&grid);
            if (suspended)
                t->disableControls();

            t->rewriteRows(rename);
            if (suspended)
                t->enableControls();

            EXPECT_EQ(t->findByCode(3).asText(Name), "ra");
            EXPECT_EQ(t->findByCode(3).asInt(Freq), 900);
            const std::vector<TableChange> updates = grid.done(TableChange::Kind::Updated);
            ASSERT_EQ(updates.size(), listening && !suspended ? 3u : 0u);
            for (const TableChange &c : updates)
                EXPECT_EQ(RecordView(t.get(), c.before.data()).asInt(Code), c.code);
            EXPECT_EQ(grid.done(TableChange::Kind::Reset).size(), listening && suspended ? 1u : 0u);
        }
    }
}

TEST(RewriteRows, RefusesToChangeACodeAndPutsItBack)
{
    const std::unique_ptr<Table> t = makeTrTable();
    for (const char *name : {"a", "b", "c"})
        addTr(*t, name);
    EXPECT_THROW(t->rewriteRows([](Table::Editor &e) {
        e.setInt(N, 5);
        if (e.view().asInt(Code) == 1)
            e.setInt(Code, 7);
        return true;
    }),
                 TableError);
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FALSE(t->findByCode(1).isNull());
    EXPECT_TRUE(t->findByCode(7).isNull());
    EXPECT_EQ(t->findByCode(1).asInt(N), 5);  // what it wrote before the Code stays
    EXPECT_EQ(t->findByCode(2).asInt(N), 0);  // the pass ended there
}

}  // namespace
}  // namespace vantrel::test
