// Lookup and calculated fields.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fieldvalue.h"
#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// A value list, as the data module fills them.
std::unique_ptr<Table> makeValueList(std::vector<std::pair<std::int32_t, std::string>> rows)
{
    // Code is a plain Integer here, not an AutoInc field, so each row keeps the code it is given
    // and two rows may share a name.
    auto list
        = std::make_unique<Table>("PolarName", std::vector<FieldDef>{field("Code", FieldType::Integer),
                                                                     field("Name", FieldType::Text, 10)});
    for (const auto &[code, name] : rows) {
        list->append();
        list->setInt(0, code);
        list->setText(1, name);
        list->post();
    }
    return list;
}

// The tests read and write the fields by index: 1 is Polar, 2 its looked-up name, 3 ByName, 4
// Label, 5 Twice and 6 Unset. A new field has to go at the end, or these numbers and the ones in
// SetUp shift.
class TableLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<FieldDef> fields = {
            field("Code", FieldType::AutoInc),
            field("Polar", FieldType::Integer),
            field("Polar_Lookup", FieldType::Text, 10, FieldKind::Lookup),
            field("ByName", FieldType::Integer, 0, FieldKind::Lookup),
            field("Label", FieldType::Text, 10),
            field("Twice", FieldType::Integer, 0, FieldKind::Calculated),
            field("Unset", FieldType::Text, 8, FieldKind::Calculated),
        };
        // A lookup takes the value of keyField in this record, finds the record of lookupTable
        // whose lookupKeyField equals it, and gives that record's lookupResultField. Polar 1 finds
        // Code 1 and reads "H".
        fields[2].lookupTable = polar.get();
        fields[2].keyField = "Polar";
        fields[2].lookupKeyField = "Code";
        fields[2].lookupResultField = "Name";
        // Keyed on a field other than Code: the first match in stored order.
        fields[3].lookupTable = polar.get();
        fields[3].keyField = "Label";
        fields[3].lookupKeyField = "Name";
        fields[3].lookupResultField = "Code";
        fields[5].calculate = [](const RecordView &r) -> Value { return r.asInt(1) * 2; };
        t = std::make_unique<Table>("TrTable", std::move(fields),
                                    TableOptions{.codeIndexName = "I", .filtered = true});
    }

    void add(std::int32_t polar, std::string_view label)
    {
        t->append();
        t->setInt(1, polar);
        t->setText(4, label);
        t->post();
    }

    // Two rows are named "H" so that a lookup by name has a choice: it has to give 1, not 2. The
    // list is declared before t and so destroyed after it, because the field definitions in t hold
    // a plain pointer to it.
    std::unique_ptr<Table> polar = makeValueList({{0, "V"}, {1, "H"}, {2, "H"}});
    std::unique_ptr<Table> t;
};

// Record 0 has Polar 0 and Label "H", which gives "V" and 1. Record 2 matches nothing, so its text
// is empty and its number reads 0. The 0 of record 1 is a real match, since "V" has Code 0.
TEST_F(TableLookup, ResultOfTheMatchingRecordOrEmpty)
{
    add(0, "H");
    add(1, "V");
    add(7, "X");
    const struct
    {
        std::int32_t code;
        const char *polarName;
        std::int32_t byName;
    } expected[] = {{0, "V", 1}, {1, "H", 0}, {2, "", 0}};
    for (const auto &e : expected) {
        const RecordView r = t->findByCode(e.code);
        EXPECT_EQ(r.asText(2), e.polarName) << e.code;
        EXPECT_EQ(r.asInt(3), e.byName) << e.code;
    }
    EXPECT_EQ(t->findByCode(2).value(2), Value(std::string()));

    // Lookups read the other table live, whatever its filter or cursor.
    polar->setFilter("Code=0");
    // The record with Code 1 has to be reached although the filter text just set names Code 0,
    // because the edit below renames the row that record 1 looks up.
    ASSERT_TRUE(polar->locate(1));
    polar->edit();
    polar->setText(1, "Horiz");
    polar->post();
    EXPECT_EQ(t->findByCode(1).asText(2), "Horiz");

    // And the pending buffer shows the lookup of what is being typed.
    ASSERT_TRUE(t->locate(2));
    // Record 2 was stored with Polar 7, which matches nothing, so "V" can only come from the 0 in
    // the unposted buffer.
    t->edit();
    t->setInt(1, 0);
    EXPECT_EQ(t->asText(2), "V");
    EXPECT_THROW(t->setText(2, "H"), TableError);
}

// Twice is never stored: 21 reads as 42, an unposted 5 reads as 10, and cancelling brings 42 back
// with the old Polar. Writing to the field throws.
TEST_F(TableLookup, CalculatedFieldsAreComputedOnEveryRead)
{
    add(21, "a");
    EXPECT_EQ(t->asInt(5), 42);
    EXPECT_EQ(t->asText(5), "42");
    EXPECT_EQ(t->asText(6), "");  // no calculation: the empty value
    t->edit();
    t->setInt(1, 5);
    EXPECT_EQ(t->asInt(5), 10);
    EXPECT_THROW(t->setInt(5, 1), TableError);
    t->cancel();
    EXPECT_EQ(t->asInt(5), 42);
}

TEST_F(TableLookup, BrokenLookupDefinitionIsReported)
{
    // The bad name must not stop the record from being posted; the error comes when the lookup is
    // read. Once the name is put back, the same record reads correctly without being posted again.
    t->mutableFieldDef(2).lookupResultField = "Nope";
    add(0, "a");
    EXPECT_THROW(t->asText(2), TableError);
    t->mutableFieldDef(2).lookupResultField = "Name";
    EXPECT_EQ(t->asText(2), "V");
}

TEST(CalculatedFields, GiveTheirValueAsAValueOfTheFieldsType)
{
    // Each field's calculation returns the value given; reading the field
    // gives it converted to the field's own type, or as it is when it
    // already has that type.
    struct Case
    {
        FieldType type;
        Value returned;
        Value read;
    };
    const Case cases[] = {
        {FieldType::Text, std::int32_t{7}, std::string("7")},
        {FieldType::Text, std::string("Astra 19.2E"), std::string("Astra 19.2E")},
        {FieldType::Integer, std::string(" 12"), std::int32_t{12}},
        {FieldType::Integer, std::int32_t{-5}, std::int32_t{-5}},
        {FieldType::Float, true, 1.0},
        {FieldType::Boolean, std::int32_t{0}, false},
        {FieldType::Boolean, true, true},
    };
    std::vector<FieldDef> fields{field("Code", FieldType::AutoInc)};
    for (const Case &c : cases) {
        FieldDef def = field("Calc" + std::to_string(fields.size()), c.type, 20, FieldKind::Calculated);
        // The calculation ignores its record and returns its own copy of the value, so the only
        // thing under test is the conversion.
        def.calculate = [value = c.returned](const RecordView &) { return value; };
        fields.push_back(std::move(def));
    }
    Table t("Calculated", std::move(fields));
    t.append();
    t.post();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Field 0 is Code, so the field made from case i has index i + 1.
        const int field = static_cast<int>(i) + 1;
        EXPECT_EQ(t.current().value(field), cases[i].read) << "case " << i;
        EXPECT_EQ(t.current().asText(field), valueToText(cases[i].read)) << "case " << i;
    }
}

}  // namespace
}  // namespace vantrel::test
