// Whole-record appends, and the typed writes they share with the setters.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

// The values a test writes into one record. Code and N are left out: the table numbers Code, and
// the insert rule of RuledTable derives N from it.
struct Values
{
    const char *name;
    std::int32_t freq;
    std::int32_t sat;
    bool used;
    double usals;
};

// One notification as a row of plain numbers, so two tables' streams compare.
struct Step
{
    bool about;
    TableChange::Kind kind;
    std::int32_t code;
    int oldPosition, newPosition, oldRow, newRow;
    friend bool operator==(const Step &, const Step &) = default;
};

std::vector<Step> steps(const NotificationLog &recorder)
{
    std::vector<Step> out;
    for (const auto &e : recorder.entries) {
        const TableChange &c = e.change;
        out.push_back({e.about, c.kind, c.code, c.oldPosition, c.newPosition, c.oldRow, c.newRow});
    }
    return out;
}

// A table with every kind of rule, each leaving a line in log.
struct RuledTable
{
    // The rules capture this and the table is given the recorder's address, so a RuledTable has to
    // stay where it was built.
    RuledTable()
    {
        // The rule writes through the table's own setters while the insert is open. The test
        // overwrites Name afterwards, but nothing else writes N, so N shows that the rule's value
        // survives the append.
        t->afterInsert = [this](Table &table) {
            log.push_back("afterInsert " + std::to_string(table.asInt(Code)));
            table.setInt(N, table.asInt(Code) + 1);
            table.setText(Name, "new");
        };
        t->beforePost = [this](Table &table) { log.push_back("beforePost " + table.asText(Name)); };
        t->afterPost = [this](Table &table, RecordView posted) {
            // Logs the position as seen from inside the rule, so the comparison of logs also
            // covers when the record got its place.
            log.push_back("afterPost " + posted.asText(Name) + " at " + std::to_string(table.positionOf(posted)));
        };
        t->afterScroll = [this](Table &table) { log.push_back("afterScroll " + std::to_string(table.asInt(Code))); };
        t->onFieldChange = [this](Table &, int field) { fieldChanges.push_back(field); };
        t->setFilter("Sat=1");
        t->addObserver(&recorder);
    }

    std::unique_ptr<Table> t = makeTrTable();
    std::vector<std::string> log;
    std::vector<int> fieldChanges;
    NotificationLog recorder;
};

// Writes the same three records into two tables with the same rules, one by append, setters and
// post, the other by appendRecord. Stored values, the current record, the rule log and the
// notifications must then agree; the field change events are the one expected difference.
TEST(AppendRecord, DoesWhatAppendSettersAndPostDoSaveTheFieldChanges)
{
    // The second record is hidden by the filter; the third is visible again.
    const Values records[] = {
        {"first", 11000, 1, true, 13.1},
        {"hidden", 12000, 2, false, -5.0},
        {"third", 10700, 1, false, 0.5},
    };
    RuledTable single;
    RuledTable whole;
    std::vector<RecordView> returned;
    for (const Values &v : records) {
        single.t->append();
        single.t->setText(Name, v.name);
        single.t->setInt(Freq, v.freq);
        single.t->setInt(Sat, v.sat);
        single.t->setBool(Used, v.used);
        single.t->setFloat(Usals, v.usals);
        single.t->post();

        returned.push_back(whole.t->appendRecord([&](Table::Editor &e) {
            e.setText(Name, v.name);
            e.setInt(Freq, v.freq);
            e.setInt(Sat, v.sat);
            e.setBool(Used, v.used);
            e.setFloat(Usals, v.usals);
        }));
    }

    // An ASSERT, because the loop below reads positions 1 to 3 and would have nothing to compare
    // if a record were missing.
    ASSERT_EQ(whole.t->totalRecordCount(), 3);
    for (int pos = 1; pos <= 3; ++pos) {
        const RecordView a = single.t->atPosition(pos);
        const RecordView b = whole.t->atPosition(pos);
        for (int f = 0; f < whole.t->fieldCount(); ++f)
            EXPECT_EQ(a.value(f), b.value(f)) << "position " << pos << " field " << f;
        // The view returned by each append must still denote its record after the later appends.
        EXPECT_EQ(returned[static_cast<std::size_t>(pos - 1)], b) << pos;
    }
    // Positions count from 1 and include hidden records, while rows count from 0 over the visible
    // ones, so row 1 is the third record.
    EXPECT_EQ(whole.t->row(1).asText(Name), "third");
    EXPECT_EQ(whole.t->asText(Name), single.t->asText(Name));  // the same record is current
    EXPECT_EQ(whole.log, single.log);
    EXPECT_EQ(steps(whole.recorder), steps(single.recorder));

    // Only what the insert rule set went through onFieldChange; the values
    // written in one step did not.
    EXPECT_EQ(whole.fieldChanges, (std::vector<int>{N, Name, N, Name, N, Name}));
    // Seven changes per record: N and Name from the insert rule, then the five setters.
    EXPECT_EQ(single.fieldChanges.size(), 3u * 7u);
}

// Covers the two ways a rule can leave appendRecord without a record to return: cancelling before
// the fill runs, and removing the record after it was posted. Both give a null view instead of an
// exception.
TEST(AppendRecord, GivesNoRecordWhenARuleEndsTheInsertOrDeletesIt)
{
    auto t = makeTrTable(false);
    addTr(*t, "kept");
    bool filled = false;
    t->afterInsert = [](Table &table) { table.cancel(); };
    EXPECT_TRUE(t->appendRecord([&](Table::Editor &) { filled = true; }).isNull());
    EXPECT_FALSE(filled);
    EXPECT_EQ(t->totalRecordCount(), 1);

    // The cancelling rule has to go first, or the second append would never reach afterPost.
    t->afterInsert = nullptr;
    t->afterPost = [](Table &table, RecordView) { table.remove(); };
    EXPECT_TRUE(t->appendRecord([](Table::Editor &e) { e.setText(Name, "gone"); }).isNull());
    // The first record of a table gets Code 0, so this list means that just "kept" is left.
    EXPECT_EQ(storedCodes(*t), (std::vector<std::int32_t>{0}));
}

// Each fill writes Freq before it fails, so the value 9750 in the current record proves that the
// writes made before the failure are kept. The caller decides what becomes of the pending insert;
// here it is cancelled.
TEST(AppendRecord, AFailureLeavesTheInsertPendingWithWhatWasWritten)
{
    struct Case
    {
        const char *what;
        std::function<void(Table::Editor &)> fill;
    };
    const Case cases[] = {
        {"the fill throws", [](Table::Editor &e) {
             e.setInt(Freq, 9750);
             throw std::runtime_error("bad record");
         }},
        {"the Code is taken", [](Table::Editor &e) {
             e.setInt(Freq, 9750);
             // Code 0 already belongs to "kept", so this record cannot be stored.
             e.setInt(Code, 0);
         }},
        {"a value does not convert", [](Table::Editor &e) {
             e.setInt(Freq, 9750);
             e.setText(Sat, "east");
         }},
    };
    for (const Case &c : cases) {
        auto t = makeTrTable(false);
        addTr(*t, "kept");
        // Accepts any exception type, since the first case throws a plain runtime_error from the
        // fill itself.
        EXPECT_ANY_THROW(t->appendRecord(c.fill)) << c.what;
        EXPECT_EQ(t->state(), Table::State::Insert) << c.what;
        EXPECT_EQ(t->asInt(Freq), 9750) << c.what;
        t->cancel();
        EXPECT_EQ(t->totalRecordCount(), 1) << c.what;
    }
}

// A table with a field of each kind the writes treat differently.
std::unique_ptr<Table> makeWriteTable()
{
    // The tests below address these fields by index, from 0 for Code to 6 for Twice, so a new
    // field must go at the end. Even there it would take index 7, which the tests use as a field
    // that does not exist.
    std::vector<FieldDef> fields = {
        field("Code", FieldType::AutoInc),
        field("Count", FieldType::Integer),
        field("Ratio", FieldType::Float),
        field("On", FieldType::Boolean),
        field("Label", FieldType::Text, 4),
        field("Day", FieldType::Date),
        field("Twice", FieldType::Integer, 0, FieldKind::Calculated),
    };
    // Has to be set before the list is moved into the table. The rule reads Count by its index 1.
    fields[6].calculate = [](const RecordView &r) -> Value { return r.asInt(1) * 2; };
    return std::make_unique<Table>("Writes", std::move(fields));
}

// Writes one value through a setter of the table or of an editor.
struct Write
{
    // The field is passed in at the call instead of being captured, so one number drives the
    // write, the label and the read of the result.
    const char *what;
    int field;
    std::function<void(Table &, int)> viaTable;
    std::function<void(Table::Editor &, int)> viaEditor;
};

Write writeInt(int field, std::int32_t v)
{
    return {"int", field, [v](Table &t, int f) { t.setInt(f, v); }, [v](Table::Editor &e, int f) { e.setInt(f, v); }};
}
Write writeFloat(int field, double v)
{
    return {"float", field, [v](Table &t, int f) { t.setFloat(f, v); },
            [v](Table::Editor &e, int f) { e.setFloat(f, v); }};
}
Write writeBool(int field, bool v)
{
    return {"bool", field, [v](Table &t, int f) { t.setBool(f, v); },
            [v](Table::Editor &e, int f) { e.setBool(f, v); }};
}
// Both lambdas hold their own copy of the text, because they run long after this function has
// returned.
Write writeText(int field, std::string v)
{
    return {"text", field, [v](Table &t, int f) { t.setText(f, v); },
            [v](Table::Editor &e, int f) { e.setText(f, v); }};
}

// Sends each write through a table setter, an editor on an existing record and an editor on a new
// one, and expects the same stored value or the same refusal from all three.
TEST(TypedWrites, TableSettersAndBothEditorsStoreOrRefuseAlike)
{
    struct Case
    {
        Write write;
        std::optional<Value> stored;  // none: every path throws TableError
    };
    // Expected values are spelled in the field's type, so the int 3 written to Ratio is 3.0.
    // Conversions worth knowing: 2.5 becomes 3 in an integer field, any shown nonzero int becomes
    // true, spaces around a number are ignored, and text is cut to Label's 4 characters, which
    // turns 123456 into "1234" and False into "Fals".
    const Case cases[] = {
        {writeInt(1, -7), std::int32_t{-7}},
        {writeInt(2, 3), 3.0},
        {writeInt(3, 2), true},
        {writeInt(4, 123456), std::string("1234")},
        {writeInt(5, 20000), std::int32_t{20000}},
        {writeFloat(1, 2.5), std::int32_t{3}},
        {writeFloat(2, -0.25), -0.25},
        {writeFloat(3, 0.0), false},
        {writeBool(1, true), std::int32_t{1}},
        {writeBool(3, true), true},
        {writeBool(4, false), std::string("Fals")},
        {writeText(1, " 42 "), std::int32_t{42}},
        {writeText(2, "1.5"), 1.5},
        {writeText(3, "true"), true},
        {writeText(4, "ABCDEF"), std::string("ABCD")},
        {writeText(1, "many"), std::nullopt},
        {writeText(3, "maybe"), std::nullopt},
        {writeInt(6, 1), std::nullopt},  // calculated
        {writeText(6, "1"), std::nullopt},
        {writeInt(7, 1), std::nullopt},  // no such field
        {writeBool(-1, true), std::nullopt},
    };
    for (const Case &c : cases) {
        const Write &w = c.write;
        const std::string label = std::string(w.what) + " into field " + std::to_string(w.field);

        // Fresh tables for each case, so an insert left open by a refused write cannot affect the
        // next one.
        auto viaTable = makeWriteTable();
        viaTable->append();
        auto viaModify = makeWriteTable();
        viaModify->append();
        // modifyRecord needs a stored record, so an empty one is posted first; viaTable stays in
        // its open insert instead, where the setter can write.
        viaModify->post();
        auto viaAppend = makeWriteTable();
        if (!c.stored) {
            EXPECT_THROW(w.viaTable(*viaTable, w.field), TableError) << label;
            EXPECT_THROW(viaModify->modifyRecord(viaModify->row(0), [&](Table::Editor &e) { w.viaEditor(e, w.field); }),
                         TableError)
                << label;
            EXPECT_THROW(viaAppend->appendRecord([&](Table::Editor &e) { w.viaEditor(e, w.field); }), TableError)
                << label;
            continue;
        }
        w.viaTable(*viaTable, w.field);
        // The setter path must be posted by hand before its row is read; the two editor calls
        // return with the record already stored.
        viaTable->post();
        viaModify->modifyRecord(viaModify->row(0), [&](Table::Editor &e) { w.viaEditor(e, w.field); });
        viaAppend->appendRecord([&](Table::Editor &e) { w.viaEditor(e, w.field); });
        EXPECT_EQ(viaTable->row(0).value(w.field), *c.stored) << label;
        EXPECT_EQ(viaModify->row(0).value(w.field), *c.stored) << label;
        EXPECT_EQ(viaAppend->row(0).value(w.field), *c.stored) << label;
    }
}

// Checks which fields can be taken as typed fields, and that writing through them leaves the same
// record as the table's setters do.
TEST(TypedFields, AreTakenOnlyForDataFieldsOfTheirTypeAndStoreAsTheSetters)
{
    // Fields of makeWriteTable: Code (AutoInc), Count, Ratio (Float), On,
    // Label (4 characters), Day (Date), Twice (calculated); then two that
    // do not exist.
    struct Case
    {
        int field;
        bool isInt, isBool, isText;
    };
    // Day and the AutoInc Code count as integer fields, Ratio fits none of the three types, and
    // Twice is refused although it is an Integer because it is calculated.
    const Case cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, false, false, false},
        {3, false, true, false}, {4, false, false, true}, {5, true, false, false},
        {6, false, false, false}, {7, false, false, false}, {-1, false, false, false},
    };
    const auto t = makeWriteTable();
    // Only a TableError counts as a refusal; any other exception leaves the lambda and fails the
    // test.
    const auto takes = [](const auto &take) {
        try {
            take();
            return true;
        } catch (const TableError &) {
            return false;
        }
    };
    for (const Case &c : cases) {
        EXPECT_EQ(takes([&] { t->intField(c.field); }), c.isInt) << "integer, field " << c.field;
        EXPECT_EQ(takes([&] { t->boolField(c.field); }), c.isBool) << "boolean, field " << c.field;
        EXPECT_EQ(takes([&] { t->textField(c.field); }), c.isText) << "text, field " << c.field;
    }

    // Writes through taken fields store what the setters of the table store.
    const Table::IntField count = t->intField(1);
    const Table::IntField day = t->intField(5);
    const Table::BoolField on = t->boolField(3);
    const Table::TextField label = t->textField(4);
    const RecordView written = t->appendRecord([&](Table::Editor &e) {
        e.set(count, -7);
        e.set(day, 20000);
        e.set(on, true);
        e.set(label, "ABCDEF");
    });
    const auto bySetters = makeWriteTable();
    bySetters->append();
    bySetters->setInt(1, -7);
    bySetters->setInt(5, 20000);
    bySetters->setBool(3, true);
    bySetters->setText(4, "ABCDEF");
    bySetters->post();
    ASSERT_FALSE(written.isNull());
    const RecordView expected = bySetters->row(0);
    // Compares the raw bytes of the two records, so fields that were not written count too. Code
    // agrees because each record is the first of its table.
    EXPECT_TRUE(std::equal(written.data(), written.data() + t->recordSize(), expected.data()));
    // Pins the cut to 4 characters itself, which two equally wrong records would not reveal.
    EXPECT_EQ(written.asText(4), "ABCD");
}

}  // namespace
}  // namespace vantrel::test
