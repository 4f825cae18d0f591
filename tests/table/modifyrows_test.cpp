// Changing every row of a table in one call.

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
    ChangeRecorder recorder;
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

}  // namespace
}  // namespace vantrel::test
