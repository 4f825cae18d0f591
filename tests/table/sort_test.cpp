// Sort orders, walking them, and keeping them while records change.

#include <gtest/gtest.h>

#include <string>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

class TableSort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Code:        0       1       2       3       4       5       6
        addTr(*t, "Hotbird", 11200);
        addTr(*t, "astra", 10700);
        addTr(*t, "Hotbird", 10900);
        addTr(*t, "Astra", 10700);
        addTr(*t, "hotbird", 11200);
        addTr(*t, "Amos", 12000);
        addTr(*t, "astra", 10700);
    }

    std::unique_ptr<Table> t = makeTrTable();
};

TEST_F(TableSort, MultiFieldOrdersAreStableInBothDirections)
{
    const struct
    {
        const char *fields;
        bool descending;
        std::vector<std::int32_t> codes;
    } cases[] = {
        // Case-insensitive first; equal texts apart from case by their bytes
        // ("Astra" before "astra"); equal records in stored order.
        {"Name;Freq", false, {5, 3, 1, 6, 2, 0, 4}},
        {"Name;Freq", true, {4, 0, 2, 1, 6, 3, 5}},  // the whole order reversed, ties still stored
        {"Freq", false, {1, 3, 6, 2, 0, 4, 5}},
        {"Freq", true, {5, 0, 4, 2, 1, 3, 6}},
        {"Freq;Name", false, {3, 1, 6, 2, 0, 4, 5}},
        {" Freq ; Name ", true, {5, 4, 0, 2, 1, 6, 3}},
        {"", false, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        t->setSort(c.fields, c.descending);
        EXPECT_EQ(viewCodes(*t), c.codes) << c.fields << (c.descending ? " desc" : "");
        EXPECT_EQ(walkCodes(*t), c.codes) << c.fields << (c.descending ? " desc" : "");
        EXPECT_EQ(t->isSorted(), !std::string(c.fields).empty());
    }
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(TableSort, SettingASortMakesTheFirstRowCurrentAndReportsTheList)
{
    t->setCurrentRow(4);
    t->setSort("freq; name", true);
    EXPECT_EQ(t->sortFields(), "Freq;Name");
    EXPECT_TRUE(t->sortDescending());
    EXPECT_EQ(t->asInt(Code), 5);
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_EQ(t->recNo(), 6);  // positions stay those of the stored order
    EXPECT_THROW(t->setSort("Freq;Nope", false), TableError);
    EXPECT_EQ(t->sortFields(), "Freq;Name");
}

TEST(TableSortText, LettersCompareWithoutCaseInBothAlphabetsAndBeyondEightBytes)
{
    auto t = makeTrTable();
    // Windows-1251: "\xE1" б, "\xC1" Б, "\xC0" А, "\xFF" я, "\xDF" Я.
    const char *names[]
        = {"\xE1", "Channel 10", "\xC0", "b", "CHANNEL 1", "\xDF", "channel 9", "A", "\xFF", "\xC1"};
    for (const char *name : names)
        addTr(*t, name);
    t->setSort("Name", false);
    std::vector<std::string> sorted;
    for (int row = 0; row < t->recordCount(); ++row)
        sorted.push_back(t->row(row).asText(Name));
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "b", "CHANNEL 1", "Channel 10", "channel 9", "\xC0",
                                                "\xC1", "\xE1", "\xDF", "\xFF"}));
}

TEST_F(TableSort, PostsKeepTheSortedOrder)
{
    t->setSort("Freq;Name", false);
    ChangeRecorder recorder;
    t->addObserver(&recorder);

    t->append();  // lands at its sorted place, among equal ones last
    t->setText(Name, "Astra");
    t->setInt(Freq, 10700);
    t->post();
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{3, 7, 1, 6, 2, 0, 4, 5}));
    EXPECT_EQ(t->currentRow(), 1);

    ASSERT_TRUE(t->locate(5));
    t->edit();  // from the last row to the first
    t->setInt(Freq, 100);
    t->post();
    EXPECT_EQ(viewCodes(*t), (std::vector<std::int32_t>{5, 3, 7, 1, 6, 2, 0, 4}));
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_EQ(t->asInt(Code), 5);

    const auto inserted = recorder.done(TableChange::Kind::Inserted);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].newRow, 1);
    EXPECT_EQ(inserted[0].newPosition, 8);
    const auto updated = recorder.done(TableChange::Kind::Updated);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].oldRow, 7);
    EXPECT_EQ(updated[0].newRow, 0);
    t->removeObserver(&recorder);
}

TEST(TableSortComputed, CalculatedFieldsCanBeSortedOn)
{
    std::vector<FieldDef> fields = {field("Code", FieldType::AutoInc), field("Freq", FieldType::Integer),
                                    field("Band", FieldType::Text, 4, FieldKind::Calculated)};
    fields[2].calculate
        = [](const RecordView &r) -> Value { return std::string(r.asInt(1) < 11000 ? "low" : "high"); };
    Table bands("Bands", fields);
    for (const std::int32_t freq : {11500, 10800, 12000, 10600}) {
        bands.append();
        bands.setInt(1, freq);
        bands.post();
    }
    bands.setSort("Band;Freq", false);
    EXPECT_EQ(viewCodes(bands), (std::vector<std::int32_t>{0, 2, 3, 1}));
    EXPECT_EQ(bands.rowOf(bands.findByCode(3)), 2);
}

}  // namespace
}  // namespace vantrel::test
