// Changing every row of a table in one call.

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

class ModifyRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto &[name, freq, sat] : {std::tuple{"d", 400, 1}, {"b", 200, 2}, {"c", 300, 1}, {"a", 100, 1}})
            addTr(*t, name, freq, sat);
        t->addObserver(&recorder);
    }

    std::unique_ptr<Table> t = makeTrTable();
    NotificationLog recorder;
};

TEST_F(ModifyRows, VisitsTheRowsAsTheyWereOnceEachAndCommitsWhatTheEditKeeps)
{
    // Sorted on the field the edit changes: a row moves while the others
    // are still to come, and none is visited twice or missed.
    t->setFilter("Sat=1");
    t->setSort("Freq", false);
    recorder.entries.clear();
    std::vector<std::string> visited;
    t->modifyRows([&](Table::Editor &e) {
        const std::string name = e.view().asText(Name);
        visited.push_back(name);
        if (name == "c")
            return false;  // left as it was
        e.setInt(Freq, 1000 - e.view().asInt(Freq));
        return true;
    });

    EXPECT_EQ(visited, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(t->findByCode(3).asInt(Freq), 900);  // a
    EXPECT_EQ(t->findByCode(2).asInt(Freq), 300);  // c, untouched
    EXPECT_EQ(t->findByCode(0).asInt(Freq), 600);  // d
    EXPECT_EQ(t->findByCode(1).asInt(Freq), 200);  // hidden by the filter: not a row
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{2, 0, 3}));

    // One Updated change for each committed record, each carrying its image before.
    const auto updated = recorder.done(TableChange::Kind::Updated);
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0].code, 3);
    EXPECT_EQ(RecordView(t.get(), updated[0].before.data()).asInt(Freq), 100);
    EXPECT_EQ(updated[1].code, 0);
    EXPECT_EQ(RecordView(t.get(), updated[1].before.data()).asInt(Freq), 400);
    EXPECT_EQ(recorder.entries.size(), 4u);
}

TEST_F(ModifyRows, ARecordAnEarlierEditDeletedIsSkipped)
{
    std::vector<std::int32_t> visited;
    t->modifyRows([&](Table::Editor &e) {
        const std::int32_t code = e.view().asInt(Code);
        visited.push_back(code);
        if (code == 0) {
            t->setCurrentRow(2);  // Code 2
            t->remove();
        }
        e.setInt(N, 7);
        return true;
    });
    EXPECT_EQ(visited, (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 3}));
    for (int row = 0; row < t->recordCount(); ++row)
        EXPECT_EQ(t->row(row).asInt(N), 7) << row;
}

// What a table shows of itself: its records in stored order, its rows, the
// cursor and the Code an insert would get next.
struct TableState
{
    std::vector<std::vector<std::byte>> records;
    std::vector<std::int32_t> rows;
    int currentRow = -1;
    int recNo = 0;
    std::int32_t nextCode = 0;

    friend bool operator==(const TableState &, const TableState &) = default;
};

TableState stateOf(Table &t)
{
    TableState s;
    for (int pos = 1; pos <= t.totalRecordCount(); ++pos) {
        const std::byte *data = t.atPosition(pos).data();
        s.records.emplace_back(data, data + t.recordSize());
    }
    s.rows = viewCodes(t);
    s.currentRow = t.currentRow();
    s.recNo = t.recNo();
    t.append();
    s.nextCode = t.asInt(Code);
    t.cancel();
    return s;
}

// A table nobody observes takes a shorter way through a modification; what
// the modification does must not depend on who is told of it. The same
// edits, with a filter, with a sort and with neither, leave a table without
// observers as they leave one with an observer.
TEST(ModifyWithoutObservers, LeavesTheTableAsAnObservedOne)
{
    struct Variant
    {
        const char *filter;
        const char *sort;
    };
    for (const Variant variant : {Variant{"", ""}, Variant{"Sat=1", ""}, Variant{"", "Freq"}}) {
        SCOPED_TRACE(std::string("filter '") + variant.filter + "', sort '" + variant.sort + "'");
        const auto run = [&](Table &t) {
            for (const auto &[name, freq, sat] :
                 {std::tuple{"d", 400, 1}, {"b", 200, 2}, {"c", 300, 1}, {"a", 100, 1}, {"e", 500, 2}})
                addTr(t, name, freq, sat);
            t.setFilter(variant.filter);
            t.setSort(variant.sort, false);
            std::vector<TableState> states{stateOf(t)};

            // Every row keeps its Code.
            t.modifyRows([](Table::Editor &e) {
                e.setInt(N, e.view().asInt(Code) * 10);
                e.setText(Name, "m" + e.view().asText(Name));
                e.setInt(Freq, 1000 - e.view().asInt(Freq));
                return true;
            });
            states.push_back(stateOf(t));

            // One record, then one given a new Code above the counter.
            t.setCurrentRow(1);
            t.modifyRecord(t.current(), [](Table::Editor &e) { e.setInt(Freq, 50); });
            states.push_back(stateOf(t));
            t.modifyRecord(t.row(0), [](Table::Editor &e) { e.setInt(Code, 40); });
            states.push_back(stateOf(t));

            // The record being edited: its post keeps the modification.
            t.setCurrentRow(0);
            t.edit();
            t.setInt(Sat, 1);
            t.modifyRecord(t.row(t.currentRow()), [](Table::Editor &e) { e.setInt(N, 77); });
            t.post();
            states.push_back(stateOf(t));

            // While control updates are suspended, as during a load.
            t.disableControls();
            t.modifyRows([](Table::Editor &e) {
                e.setBool(Used, e.view().asInt(N) % 20 == 0);
                return e.view().asInt(Code) != 2;
            });
            t.enableControls();
            states.push_back(stateOf(t));
            return states;
        };

        NotificationLog recorder;
        const std::unique_ptr<Table> observed = makeTrTable();
        observed->addObserver(&recorder);
        const std::unique_ptr<Table> alone = makeTrTable();
        const std::vector<TableState> seen = run(*observed);
        const std::vector<TableState> unseen = run(*alone);
        ASSERT_EQ(seen.size(), unseen.size());
        for (std::size_t step = 0; step < seen.size(); ++step)
            EXPECT_TRUE(seen[step] == unseen[step]) << "after step " << step;
        EXPECT_FALSE(recorder.done(TableChange::Kind::Updated).empty());
    }
}

}  // namespace
}  // namespace vantrel::test
