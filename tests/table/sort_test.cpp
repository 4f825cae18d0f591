// Sort orders, walking them, and keeping them while records change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tablefixture.h"
#include "tablesort.h"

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
    NotificationLog recorder;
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

// --- the order of any list against a plain reference ---

// The text order spelled out byte by byte, for the letters the cases below
// use: ASCII, the Russian alphabet and Ё.
int referenceText(std::string_view a, std::string_view b)
{
    const auto upper = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            return static_cast<unsigned char>(c - 32);
        if (c >= 0xE0)
            return static_cast<unsigned char>(c - 0x20);
        return c == 0xB8 ? static_cast<unsigned char>(0xA8) : c;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (upper(a[i]) != upper(b[i]))
            return upper(a[i]) < upper(b[i]) ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return 0;
}

int referenceValue(const Value &a, const Value &b)
{
    if (const auto *s = std::get_if<std::string>(&a))
        return referenceText(*s, std::get<std::string>(b));
    if (const auto *d = std::get_if<double>(&a)) {
        const double e = std::get<double>(b);
        return *d < e ? -1 : (e < *d ? 1 : 0);  // -0.0 and 0.0 tie
    }
    if (const auto *f = std::get_if<bool>(&a))
        return static_cast<int>(*f) - static_cast<int>(std::get<bool>(b));
    const std::int32_t x = std::get<std::int32_t>(a);
    const std::int32_t y = std::get<std::int32_t>(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Codes of the stored records that `shown` lets through, stable-sorted the
// straightforward way: field by field, the direction reversing each field's
// comparison, equal records in stored order.
template <typename Shown>
std::vector<std::int32_t> referenceOrder(const Table &t, const std::vector<std::string> &fields,
                                         bool descending, Shown shown)
{
    std::vector<RecordView> rows;
    for (int pos = 1; pos <= t.totalRecordCount(); ++pos) {
        if (shown(t.atPosition(pos)))
            rows.push_back(t.atPosition(pos));
    }
    std::vector<int> indexes;
    for (const std::string &name : fields)
        indexes.push_back(t.fieldByName(name));
    std::stable_sort(rows.begin(), rows.end(), [&](const RecordView &a, const RecordView &b) {
        for (const int f : indexes) {
            if (const int c = referenceValue(a.value(f), b.value(f)))
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<std::int32_t> codes;
    for (const RecordView &r : rows)
        codes.push_back(r.asInt(0));
    return codes;
}

std::string joined(const std::vector<std::string> &fields)
{
    std::string text;
    for (const std::string &f : fields)
        text += (text.empty() ? "" : ";") + f;
    return text;
}

// Names sharing their first eight bytes or more, equal but for case, in both
// alphabets, empty, at the field's full twelve characters, with a zero byte.
const std::vector<std::string> &mixedNames()
{
    static const std::vector<std::string> names = {
        "Astra", "astra", "ASTRA", "Hotbird 13E", "HOTBIRD 13E", "hotbird 13e", "Hotbird 13",
        "Hotbird 130", "Channel 1", "CHANNEL 10", "channel 100", "Channel 1000",
        "\xC0\xF1\xF2\xF0\xE0", "\xE0\xF1\xF2\xF0\xE0", "\xB8\xEB\xEA\xE0", "\xA8\xCB\xCA\xC0", "",
        std::string("astra\0", 6), "Eurosport", "EUROSPORT 2",
    };
    return names;
}

// Many records, most of them equal to others on one or two fields.
void addMixedRecords(Table &t, int count, int salt)
{
    const std::vector<std::string> &names = mixedNames();
    const double usals[] = {0.0, -0.0, 1.5, -2.25};
    for (int i = 0; i < count; ++i) {
        const std::uint32_t x = static_cast<std::uint32_t>(i + salt) * 2654435761U;
        t.append();
        t.setText(Name, names[(x >> 8) % names.size()]);
        t.setInt(Freq, 10700 + 250 * static_cast<std::int32_t>((x >> 16) % 3));
        t.setInt(Sat, static_cast<std::int32_t>((x >> 20) % 2));
        t.setBool(Used, ((x >> 22) & 1) != 0);
        t.setFloat(Usals, usals[(x >> 24) % 4]);
        t.post();
    }
}

TEST(TableSortOrder, EveryChangeOfTheListGivesTheOrderOfAFullSort)
{
    // Each list follows the one before: a field added (Name, then Name;Freq,
    // which reorders only among equal names), the same list again, the
    // direction turned, a list cut short or changed after its first field,
    // and lists that share nothing with the one in force.
    const struct
    {
        std::vector<std::string> fields;
        bool descending;
    } steps[] = {
        {{"Name"}, false},
        {{"Name", "Freq"}, false},
        {{"Name", "Freq", "Sat"}, false},
        {{"Name", "Freq", "Sat"}, false},
        {{"Name", "Freq", "Sat"}, true},
        {{"Name", "Freq"}, true},
        {{"Name", "Sat", "Usals"}, true},
        {{"Name"}, false},
        {{"Freq"}, false},
        {{"Freq", "Usals", "Name"}, false},
        {{"Freq", "Usals", "Used"}, true},
        {{"Used", "Name"}, true},
        {{"Usals", "Name", "Freq"}, false},
        {{"Usals", "Name", "Freq"}, true},
    };
    auto t = makeTrTable();
    addMixedRecords(*t, 240, 0);
    const auto run = [&](const char *filter, auto shown) {
        t->setFilter(filter);
        for (const auto &step : steps) {
            t->setSort(joined(step.fields), step.descending);
            EXPECT_EQ(viewCodes(*t), referenceOrder(*t, step.fields, step.descending, shown))
                << joined(step.fields) << (step.descending ? " desc" : "") << " filter '" << filter << "'";
        }
    };
    run("", [](const RecordView &) { return true; });
    run("Sat=1", [](const RecordView &r) { return r.asInt(Sat) == 1; });

    // Changes made while a sort is in force: posts that rename records,
    // records appended (the last in stored order among equal ones) and
    // deleted. The next list still orders the records as a full sort does.
    t->setFilter("");
    t->setSort("Name", false);
    for (int row = 0; row < t->recordCount(); row += 7) {
        t->setCurrentRow(row);
        t->edit();
        t->setText(Name, mixedNames()[static_cast<std::size_t>(row) % mixedNames().size()]);
        t->post();
    }
    addMixedRecords(*t, 40, 1000);
    for (int row = 3; row < t->recordCount(); row += 11) {
        t->setCurrentRow(row);
        t->remove();
    }
    const auto all = [](const RecordView &) { return true; };
    ASSERT_EQ(viewCodes(*t), referenceOrder(*t, {"Name"}, false, all));
    t->setSort("Name;Freq", false);
    EXPECT_EQ(viewCodes(*t), referenceOrder(*t, {"Name", "Freq"}, false, all));
    t->setSort("Name;Freq;Usals", true);
    EXPECT_EQ(viewCodes(*t), referenceOrder(*t, {"Name", "Freq", "Usals"}, true, all));

    // Unsorted under a filter, records moved in the stored order and edited
    // into and out of the filter; a sort set afterwards sees them all.
    t->setSort("", false);
    t->setFilter("Sat=1");
    const int total = t->totalRecordCount();
    ASSERT_TRUE(t->moveRecord(total, 1));
    ASSERT_TRUE(t->moveRecord(2, total - 5));
    for (int pos = 1; pos <= total; pos += 5) {
        t->modifyRecord(t->atPosition(pos), [pos](Table::Editor &e) {
            e.setInt(Sat, 1 - e.view().asInt(Sat));
            e.setText(Name, mixedNames()[static_cast<std::size_t>(pos) % mixedNames().size()]);
        });
    }
    const auto satOne = [](const RecordView &r) { return r.asInt(Sat) == 1; };
    t->setSort("Name;Freq", false);
    EXPECT_EQ(viewCodes(*t), referenceOrder(*t, {"Name", "Freq"}, false, satOne));
}

TEST(TableSortOrder, TextsCompareAsSpelledOutByteByByte)
{
    // Texts from a few letters in both cases and alphabets, a zero byte and
    // a space, so that pairs often share long beginnings, differ only in
    // case, or only in length, on both sides of eight bytes.
    const char letters[] = {'a', 'A', 'b', 'B', '\xFF', '\xDF', '\xB8', '\xA8', '\0', ' '};
    std::vector<std::string> texts;
    std::uint32_t x = 1;
    for (int i = 0; i < 400; ++i) {
        x = x * 1664525U + 1013904223U;
        std::string text(texts.empty() ? std::string() : texts[(x >> 8) % texts.size()]);
        text.resize(std::min<std::size_t>(text.size(), (x >> 16) % 20));
        const std::size_t extra = (x >> 24) % 4;
        for (std::size_t k = 0; k < extra; ++k) {
            x = x * 1664525U + 1013904223U;
            text += letters[(x >> 16) % sizeof letters];
        }
        texts.push_back(text);
    }
    int differing = 0;
    for (const std::string &a : texts) {
        for (const std::string &b : texts) {
            const int expected = referenceText(a, b);
            const int c = compareText(a, b);
            if ((c > 0) - (c < 0) != expected) {
                ADD_FAILURE() << "compareText of '" << a << "' and '" << b << "' gave " << c;
                if (++differing == 10)
                    return;
            }
        }
    }
}

TEST(TableSortOrder, CalculatedValuesThatChangedAreSortedAfresh)
{
    // The band limit is read whenever a band is: moving it changes the
    // calculated values of records already placed in the sorted view.
    std::int32_t limit = 11000;
    std::vector<FieldDef> fields = {field("Code", FieldType::AutoInc), field("Freq", FieldType::Integer),
                                    field("Band", FieldType::Text, 4, FieldKind::Calculated),
                                    field("Step", FieldType::Integer, 0, FieldKind::Calculated)};
    fields[2].calculate = [&limit](const RecordView &r) -> Value {
        return std::string(r.asInt(1) < limit ? (r.asInt(1) % 2 == 0 ? "low" : "LOW") : "high");
    };
    fields[3].calculate = [&limit](const RecordView &r) -> Value { return (r.asInt(1) - limit) / 500; };
    Table bands("Bands", fields);
    for (std::uint32_t i = 0; i < 60; ++i) {
        bands.append();
        bands.setInt(1, 10000 + static_cast<std::int32_t>((i * 2654435761U >> 8) % 2500));
        bands.post();
    }
    const auto all = [](const RecordView &) { return true; };
    const struct
    {
        std::int32_t limit;
        std::vector<std::string> fields;
        bool descending;
    } steps[] = {
        {11000, {"Band"}, false},
        {11000, {"Band", "Freq"}, false},
        {10500, {"Band", "Freq"}, false},  // the same list, values changed
        {11800, {"Band", "Step", "Freq"}, false},
        {11800, {"Band", "Step"}, true},
        {10200, {"Band", "Step", "Freq"}, true},
        {10200, {"Step"}, false},
        {11500, {"Step", "Band"}, false},
    };
    for (const auto &step : steps) {
        limit = step.limit;
        bands.setSort(joined(step.fields), step.descending);
        EXPECT_EQ(viewCodes(bands), referenceOrder(bands, step.fields, step.descending, all))
            << joined(step.fields) << (step.descending ? " desc" : "") << " limit " << step.limit;
    }
}

}  // namespace
}  // namespace vantrel::test
