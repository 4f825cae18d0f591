// Filter texts, positions of records among hidden ones, and how posts and
// modifications move records across the filter.

#include <gtest/gtest.h>

#include <string>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// Sat and Freq of the records 0..5.
class TableFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::pair<std::int32_t, std::int32_t> rows[]
            = {{1, 10}, {1, 20}, {2, 10}, {3, -5}, {2, 20}, {1, 10}};
        for (const auto &[sat, freq] : rows)
            addTr(*t, "r", freq, sat);
        t->edit();
        t->setBool(Used, true);
        t->post();
    }

    std::unique_ptr<Table> t = makeTrTable();
};

TEST_F(TableFilter, TextsWithAndWithoutBlanks)
{
    const struct
    {
        const char *text;
        std::vector<std::int32_t> codes;
    } cases[] = {
        {"Sat=1", {0, 1, 5}},
        {"Sat = 2", {2, 4}},
        {"Sat=1 and Freq = 10", {0, 5}},
        {"Sat=2 AND Freq=20", {4}},
        {"  Sat =1   and  Freq=20  ", {1}},
        {"Freq=-5", {3}},
        {"sat=3", {3}},
        {"Used=1", {5}},
        {"Used = 0 and Sat=1", {0, 1}},
        {"Sat=9", {}},
        {"", {0, 1, 2, 3, 4, 5}},
        {"   ", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        t->setFilter(c.text);
        EXPECT_EQ(t->filter(), c.text);
        EXPECT_EQ(viewCodes(*t), c.codes) << '"' << c.text << '"';
        EXPECT_EQ(walkCodes(*t), c.codes) << '"' << c.text << '"';
        EXPECT_EQ(t->totalRecordCount(), 6);
    }
}

TEST_F(TableFilter, BadTextsAreRejectedWithTheProblemNamed)
{
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"Foo=1", "Filter: unknown field 'Foo'"},
        {"Name=1", "Filter: field 'Name' cannot be compared with a number"},
        {"Usals=1", "Filter: field 'Usals' cannot be compared with a number"},
        {"Sat", "Filter: expected '=' after 'Sat'"},
        {"Sat<1", "Filter: expected '=' after 'Sat'"},
        {"Sat=", "Filter: expected a whole number after 'Sat='"},
        {"Sat=x", "Filter: expected a whole number after 'Sat='"},
        {"Sat=1x", "Filter: expected a whole number after 'Sat='"},
        {"Sat=1 or Freq=2", "Filter: expected 'and' at 'or Freq=2'"},
        {"Sat=1 and", "Filter: a comparison is missing at the end"},
        {"=1", "Filter: expected a field name at '=1'"},
        {"Sat=99999999999", "Filter: number out of range for 'Sat'"},
    };
    t->setFilter("Sat=2");
    t->last();
    for (const auto &c : cases) {
        try {
            t->setFilter(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TableError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(t->filter(), "Sat=2");
        EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{2, 4}));
        EXPECT_EQ(t->asInt(Code), 4);  // the cursor did not move
    }
}

TEST_F(TableFilter, SettingTheFilterMakesTheFirstVisibleRecordCurrent)
{
    std::vector<std::int32_t> scrolledTo;
    t->afterScroll = [&](Table &table) { scrolledTo.push_back(table.asInt(Code)); };
    t->setFilter("Sat=2");
    t->setFilter("Sat=2");  // again: first again, rule runs again
    t->setFilter("Sat=9");  // nothing visible: no record to scroll to
    EXPECT_EQ(scrolledTo, (std::vector<std::int32_t>{2, 2}));
    EXPECT_TRUE(t->current().isNull());
    EXPECT_TRUE(t->eof());
}

TEST_F(TableFilter, PositionsCountHiddenRecords)
{
    // The first three records hidden: the first visible one is the fourth.
    t->setFilter("Freq=-5");
    t->first();
    EXPECT_EQ(t->recNo(), 4);
    t->setFilter("Sat=2");
    t->next();
    EXPECT_EQ(t->recNo(), 5);
    EXPECT_EQ(t->positionOf(t->row(0)), 3);
    EXPECT_EQ(t->rowOf(t->atPosition(5)), 1);
    EXPECT_EQ(t->rowOf(t->atPosition(1)), -1);
    EXPECT_FALSE(t->locate(0));  // hidden records cannot be located
    EXPECT_EQ(t->asInt(Code), 4);
    EXPECT_FALSE(t->findByCode(0).isNull());
}

TEST_F(TableFilter, UnfilteredTableKeepsTheTextButShowsEverything)
{
    auto plain = makeTrTable(false);
    addTr(*plain, "x", 1, 1);
    addTr(*plain, "y", 1, 2);
    plain->setFilter("Sat=2");
    EXPECT_EQ(plain->filter(), "Sat=2");
    EXPECT_EQ(plain->recordCount(), 2);
    EXPECT_THROW(plain->setFilter("Bogus=1"), TableError);
}

TEST_F(TableFilter, PostsAndModificationsCrossTheFilter)
{
    t->setFilter("Sat=2");
    t->first();

    // An insert that fails the filter is stored but not shown; the cursor
    // goes back to where it was.
    t->append();
    t->setInt(Sat, 1);
    t->post();
    EXPECT_EQ(t->totalRecordCount(), 7);
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(t->asInt(Code), 2);

    // An edit that leaves the filter hides the record; the next row is current.
    t->edit();
    t->setInt(Sat, 3);
    t->post();
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(t->asInt(Code), 4);

    // A modification of hidden records brings them in at their stored place.
    for (const std::int32_t code : {5, 0}) {
        t->modifyRecord(t->findByCode(code), [](Table::Editor &e) { e.setInt(Sat, 2); });
    }
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{0, 4, 5}));
    EXPECT_EQ(t->asInt(Code), 4);  // the cursor stayed on its record
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_EQ(t->recNo(), 5);
}

TEST(TableFilterBulk, DeletingEverythingAFilterShowsKeepsTheRestInPlace)
{
    // As the bulk deletions do it: filter, then delete from the first row
    // until the end. A long run of deleted records shifts the records after
    // it far beyond their remembered places.
    auto t = makeTrTable();
    std::vector<std::int32_t> kept;
    for (int i = 0; i < 1200; ++i) {
        const bool doomed = (i >= 200 && i < 700) || i % 7 == 0;
        const std::int32_t code = addTr(*t, "r", i, doomed ? 1 : 0);
        if (!doomed)
            kept.push_back(code);
    }
    t->setFilter("Sat=1");
    int deletions = 0;
    for (t->first(); !t->eof(); ++deletions)
        t->remove();
    EXPECT_EQ(deletions, 1200 - static_cast<int>(kept.size()));
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->filter(), "Sat=1");

    EXPECT_EQ(storedCodes(*t), kept);
    for (std::size_t i = 0; i < kept.size(); i += 13)
        EXPECT_EQ(t->positionOf(t->findByCode(kept[i])), static_cast<int>(i) + 1);
    t->setFilter("");
    EXPECT_EQ(viewCodes(*t), kept);
}

// A search narrows what the filter shows: it keeps the filter text, outlives
// a new one, follows records that change, and keeps the current record.
TEST_F(TableFilter, ANarrowingShowsWhatTheFilterAndItPass)
{
    const auto freqTen = [](const RecordView &r) { return r.asInt(Freq) == 10; };
    t->setFilter("Sat=1");
    t->setCurrentRow(2);  // record 5
    t->setNarrowing(freqTen);
    EXPECT_TRUE(t->isNarrowed());
    EXPECT_EQ(t->filter(), "Sat=1");
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(walkCodes(*t), (std::vector<std::int32_t>{0, 5}));
    t->setCurrentRow(1);
    EXPECT_EQ(t->asInt(Code), 5);

    t->setFilter("Sat=2");
    EXPECT_EQ(viewCodes(*t), std::vector<std::int32_t>{2});

    // A record changed into the search comes into view, one changed out of it goes.
    t->modifyRecord(t->findByCode(4), [](Table::Editor &e) { e.setInt(Freq, 10); });
    t->modifyRecord(t->findByCode(2), [](Table::Editor &e) { e.setInt(Freq, 30); });
    EXPECT_EQ(viewCodes(*t), std::vector<std::int32_t>{4});
    addTr(*t, "new", 10, 2);
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{4, 6}));

    t->setCurrentRow(1);
    t->setNarrowing(nullptr);
    EXPECT_FALSE(t->isNarrowed());
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{2, 4, 6}));
    EXPECT_EQ(t->asInt(Code), 6);
    EXPECT_EQ(t->totalRecordCount(), 7);
}

}  // namespace
}  // namespace vantrel::test
