// Edits through the grid models: every one runs the record rules (edit, set,
// post), lookups store their keys, and a failed edit leaves the record as it
// was, the table browsing, and its error shown.

#include <cstring>

#include <QSignalSpy>
#include <QTest>

#include "commandrunner.h"
#include "fakedialogs.h"
#include "modelfixture.h"
#include "qtestregistry.h"

using namespace vantrel;
using namespace Qt::StringLiterals;
using modeltest::attachTester;
using modeltest::sourceFor;

namespace
{

// Writes values into cells through TableModel::setData, then reads back the record, the cell and
// the signals sent. Most tests start from a fresh EditFixture and build a model over one of its
// data sources; failedPostCancelsTheEdit makes a small table whose rule can break the unique
// index. Two tests of failing edits copy the record's bytes with imageOf beforehand and expect the
// same bytes afterwards, with the table back in Browse.
std::vector<std::byte> imageOf(const RecordView &record)
{
    // Two pointers in the braces pick the range constructor, so the vector owns a copy of
    // recordSize() bytes that later edits do not touch.
    return {record.data(), record.data() + record.table()->recordSize()};
}

// Columns given to the timer models of two tests. Both look them up with columnOfField, so their
// order here does not matter to them.
QList<TableModel::Column> timerColumns()
{
    return {{u"alarmModeName"_s}, {u"SDate"_s},         {u"STime"_s},   {u"LongTime"_s},
            {u"ETime"_s, true},   {u"alarmDaysName"_s}, {u"SvcName"_s}, {u"alarmType"_s}};
}

// A database with one record in each table a test edits.
struct EditFixture
{
    // Declared before db, which receives its address: members are built in this order and
    // destroyed in reverse, so the clock outlives the database.
    modeltest::FixedClock clock;
    TDM_7zi db{nullptr, &clock};

    EditFixture()
    {
        const std::int32_t satellite = modeltest::addSatellite(db, "Astra", 19.2);
        modeltest::addTransponder(db, satellite, 11778, 0);
        // Their codes run from 0, so Третий has the key 2 that the timer channel row uses.
        for (const char *name : {"Первый", "Второй", "Третий"})
            modeltest::addService(db, name);
        modeltest::addLnb(db, 1, 9750);
        // The new timer takes its start from the clock, 10:00, and lasts an hour, so it ends at
        // 11:00.
        db.AlarmTable.append();
        db.AlarmTable.post();
    }
};

}  // namespace

class TableModelEditTest : public QObject
{
    Q_OBJECT

private slots:
    void cyrillicTextRoundTrips();
    void checkStateEditsABoolean();
    void renamedSatelliteShowsInItsTransponders();
    void timerEndFollowsStartAndDuration_data();
    void timerEndFollowsStartAndDuration();
    void lookupCellsStoreTheirKey_data();
    void lookupCellsStoreTheirKey();
    void badTextIsRefused_data();
    void badTextIsRefused();
    void failedPostCancelsTheEdit_data();
    void failedPostCancelsTheEdit();
    void unchangedValueIsNoEdit();
};

void TableModelEditTest::cyrillicTextRoundTrips()
{
    EditFixture f;
    TableModel model(f.db.SatelliteTable_DataSource);
    attachTester(&model);
    const QModelIndex name = model.index(0, model.columnOfField(u"Name"));

    QVERIFY(model.setData(name, u"Ямал 90E"_s));
    // The record keeps Windows-1251 text while the model hands out Unicode, so both sides are
    // checked.
    QCOMPARE(f.db.SatelliteTable.row(0).asText(SatF::Name), utf8ToCp1251("Ямал 90E"));
    QCOMPARE(name.data().toString(), u"Ямал 90E"_s);

    // Past the field's 32 characters the file would cut the name: refused,
    // the name stays as it was.
    QVERIFY(!model.setData(name, QString(40, u'Ж')));
    QCOMPARE(model.refusal(), u"the name has 40 characters: the field holds 32"_s);
    QCOMPARE(name.data().toString(), u"Ямал 90E"_s);
    // Exactly 32 fits. In Windows-1251 Ж is one byte, so it counts once, though it takes two bytes
    // in UTF-8.
    QVERIFY(model.setData(name, QString(32, u'Ж')));
    QCOMPARE(name.data().toString(), QString(32, u'Ж'));
    QCOMPARE(f.db.SatelliteTable.state(), Table::State::Browse);
}

void TableModelEditTest::checkStateEditsABoolean()
{
    EditFixture f;
    TableModel model(f.db.LnbTable_DataSource);
    attachTester(&model);
    // Counts what the first edit below announces: one signal, though setData goes through edit,
    // set and post.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex used = model.index(0, model.columnOfField(u"Used"));

    // The role makes this a click on the box: the value is a Qt::CheckState, which the record
    // stores as a boolean.
    QVERIFY(model.setData(used, int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(f.db.LnbTable.row(0).asBool(LnbF::Used));
    QCOMPARE(used.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(changed.count(), 1);

    QVERIFY(model.setData(used, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!f.db.LnbTable.row(0).asBool(LnbF::Used));
    // A check state means nothing to a column that is not a boolean.
    QVERIFY(!model.setData(model.index(0, model.columnOfField(u"Freq")), int(Qt::Checked), Qt::CheckStateRole));
}

void TableModelEditTest::renamedSatelliteShowsInItsTransponders()
{
    EditFixture f;
    // A second satellite with a transponder of its own gives a row the rename must leave alone.
    const std::int32_t other = modeltest::addSatellite(f.db, "Hotbird");
    modeltest::addTransponder(f.db, other, 12000);
    TableModel satellites(f.db.SatelliteTable_DataSource);
    TableModel transponders(f.db.TrTable_DataSource);
    attachTester(&satellites);
    attachTester(&transponders);
    const int satName = transponders.columnOfField(u"SatName");
    QSignalSpy changed(&transponders, &QAbstractItemModel::dataChanged);

    QVERIFY(satellites.setData(satellites.index(0, satellites.columnOfField(u"Name")), u"Астра"_s));
    // The name belongs to another table's record, so the transponder model is told to look again.
    // The single signal counted next covers both the rename and this call.
    transponders.refreshAll();

    QCOMPARE(changed.count(), 1);
    const QModelIndex topLeft = changed.last().at(0).toModelIndex();
    const QModelIndex bottomRight = changed.last().at(1).toModelIndex();
    // The announced block has to span both rows and include SatName; it may be wider in columns.
    QVERIFY(topLeft.row() == 0 && topLeft.column() <= satName);
    QVERIFY(bottomRight.row() == 1 && bottomRight.column() >= satName);
    QCOMPARE(transponders.index(0, satName).data().toString(), u"Астра"_s);
    QCOMPARE(transponders.index(1, satName).data().toString(), u"Hotbird"_s);
}

void TableModelEditTest::timerEndFollowsStartAndDuration_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("end");
    // The fixed clock starts a new timer at 10:00 for an hour.
    QTest::newRow("start") << u"STime"_s << u"12:30"_s << u"13:30"_s;
    // 23:30 and an hour make 24:30, shown as 00:30.
    QTest::newRow("start past midnight") << u"STime"_s << u"23:30"_s << u"00:30"_s;
    QTest::newRow("duration") << u"LongTime"_s << u"02:15"_s << u"12:15"_s;
    // 10:00 and 24 hours come round to 10:00 again, while the duration itself still reads 24:00.
    QTest::newRow("a whole day") << u"LongTime"_s << u"24:00"_s << u"10:00"_s;
}

void TableModelEditTest::timerEndFollowsStartAndDuration()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, end);
    EditFixture f;
    TableModel timers(f.db.AlarmTableSource, timerColumns());
    attachTester(&timers);
    QCOMPARE(timers.index(0, timers.columnOfField(u"ETime")).data().toString(), u"11:00"_s);

    QVERIFY(timers.setData(timers.index(0, timers.columnOfField(field)), text));
    QCOMPARE(timers.index(0, timers.columnOfField(field)).data().toString(), text);
    QCOMPARE(timers.index(0, timers.columnOfField(u"ETime")).data().toString(), end);
}

void TableModelEditTest::lookupCellsStoreTheirKey_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    // With the raw role the value is the key itself; with the edit role it is the shown text,
    // which has to be found in the lookup list first.
    const int raw = TableModel::RawValueRole;
    const int edit = Qt::EditRole;
    QTest::newRow("polarisation by key") << u"TrTable"_s << u"Polar_Lookup"_s << raw << QVariant(1) << u"Polar"_s << 1
                                         << u"H"_s;
    QTest::newRow("polarisation by text") << u"TrTable"_s << u"Polar_Lookup"_s << edit << QVariant(u"H"_s)
                                          << u"Polar"_s << 1 << u"H"_s;
    // The text is not read as a number: 3/4 is the entry with key 3.
    QTest::newRow("DiSEqC by text") << u"LnbTable"_s << u"Diseqc10Name"_s << edit << QVariant(u"3/4"_s)
                                    << u"Diseqc10"_s << 3 << u"3/4"_s;
    QTest::newRow("timer mode") << u"AlarmTable"_s << u"alarmModeName"_s << edit << QVariant(u"Ежедневно"_s)
                                << u"alarmMode"_s << 2 << u"Ежедневно"_s;
    QTest::newRow("timer channel") << u"AlarmTable"_s << u"SvcName"_s << raw << QVariant(2) << u"SvcIdx"_s << 2
                                   << u"Третий"_s;
}

void TableModelEditTest::lookupCellsStoreTheirKey()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QString, keyField);
    QFETCH(int, key);
    QFETCH(QString, shown);
    EditFixture f;
    DataSource &source = sourceFor(f.db, table);
    // A QObject cannot be copied or moved. Both branches make a temporary of the same type, so the
    // model is built in place, which C++17 guarantees.
    TableModel model = table == u"AlarmTable" ? TableModel(source, timerColumns()) : TableModel(source);
    attachTester(&model);
    const QModelIndex cell = model.index(0, model.columnOfField(column));

    QVERIFY(model.setData(cell, value, role));
    const Table &t = *source.table();
    // The key goes to the field behind the lookup: picking H in Polar_Lookup sets Polar to 1.
    QCOMPARE(t.row(0).asInt(t.fieldByName(keyField.toStdString())), key);
    QCOMPARE(cell.data(TableModel::RawValueRole), QVariant(key));
    QCOMPARE(cell.data().toString(), shown);
}

void TableModelEditTest::badTextIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("integer") << u"LnbTable"_s << u"Freq"_s << u"abc"_s << u"'abc' is not a valid integer value"_s;
    QTest::newRow("position") << u"SatelliteTable"_s << u"USALS"_s << u"east"_s
                              << u"'east' is not a valid floating point value"_s;
    QTest::newRow("time") << u"AlarmTable"_s << u"STime"_s << u"25:00"_s << u"'25:00' is not a valid time"_s;
    // Well formed, but February has no day 31.
    QTest::newRow("date") << u"AlarmTable"_s << u"SDate"_s << u"31/02/25"_s << u"'31/02/25' is not a valid date"_s;
    QTest::newRow("not in the list") << u"TrTable"_s << u"Polar_Lookup"_s << u"X"_s
                                     << u"'X' is not a valid value for field 'Polar_Lookup'"_s;
    // The file reads a blank service name back as SVC_ and the id.
    for (const QString &blank : {QString(), u"   "_s})
        QTest::newRow(blank.isEmpty() ? "empty service name" : "blank service name")
            << u"ServiceTable"_s << u"Name"_s << blank
            << (blank.isEmpty() ? u"a service name cannot be empty"_s
                                : u"a service name cannot be blank: it would be read back as SVC_ and the service's id"_s);
}

void TableModelEditTest::badTextIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    EditFixture f;
    FakeDialogs dialogs;
    CommandRunner runner(dialogs);
    DataSource &source = sourceFor(f.db, table);
    TableModel model(source);
    // Errors the runner reports end up in dialogs.errors, as failedPostCancelsTheEdit shows, so an
    // empty list below means no box came up.
    model.setCommandRunner(&runner);
    attachTester(&model);
    const Table &t = *source.table();
    const std::vector<std::byte> before = imageOf(t.row(0));

    // Refused at the cell, with the reason, and no box to dismiss.
    QSignalSpy refused(&model, &TableModel::editRefused);
    QVERIFY(!model.setData(model.index(0, model.columnOfField(column)), text));
    QCOMPARE(model.refusal(), message);
    QCOMPARE(refused.count(), 1);
    QVERIFY(dialogs.errors.isEmpty());
    QVERIFY(imageOf(t.row(0)) == before);
    QCOMPARE(t.state(), Table::State::Browse);
}

void TableModelEditTest::failedPostCancelsTheEdit_data()
{
    QTest::addColumn<bool>("withRunner");
    QTest::newRow("shown by the runner") << true;
    QTest::newRow("sent as a signal") << false;
}

void TableModelEditTest::failedPostCancelsTheEdit()
{
    QFETCH(bool, withRunner);
    // A table whose rule makes the Code follow the number, so a number
    // already taken fails the unique index at post.
    std::vector<FieldDef> fields(3);
    fields[0].name = "Code";
    fields[0].type = FieldType::AutoInc;
    fields[1].name = "N";
    fields[1].shown = true;
    fields[2].name = "Name";
    fields[2].type = FieldType::Text;
    fields[2].size = 10;
    fields[2].shown = true;
    Table numbers("Numbers", fields, TableOptions{"NumbersIndex", false});
    // Runs at each post and overwrites Code with N, so two records with the same N collide in the
    // unique index.
    numbers.beforePost = [](Table &t) { t.setInt(0, t.asInt(1)); };
    // Leaves row 0 with Code 0 and row 1 with Code 5.
    for (const std::int32_t n : {0, 5}) {
        numbers.append();
        numbers.setInt(1, n);
        numbers.post();
    }
    DataSource source("Numbers_DataSource", &numbers);
    TableModel model(source);
    attachTester(&model);
    FakeDialogs dialogs;
    CommandRunner runner(dialogs);
    if (withRunner)
        model.setCommandRunner(&runner);
    QSignalSpy failed(&model, &TableModel::editFailed);
    const std::vector<std::byte> before = imageOf(numbers.row(1));

    // Column 0 is N, as Code is not marked as shown. The rule turns Code 5 into 0, which row 0
    // already has, so post fails.
    QVERIFY(!model.setData(model.index(1, 0), u"0"_s));
    // value() returns an empty item when no signal came, so a missing report fails the comparison
    // below instead of reading out of range.
    const QStringList reported = withRunner ? dialogs.errors : QStringList{failed.value(0).value(0).toString()};
    QCOMPARE(reported, QStringList{u"Key violation"_s});
    // The error takes one way or the other: with a runner set, the signal stays silent.
    QCOMPARE(failed.isEmpty(), withRunner);
    QCOMPARE(numbers.state(), Table::State::Browse);
    // The rule had already changed Code when post failed, so the comparison covers that field as
    // well as N.
    QVERIFY(imageOf(numbers.row(1)) == before);

    // The table is usable again: the next edit posts.
    QVERIFY(model.setData(model.index(1, 0), u"7"_s));
    // The rule carried the new number over to Code, so this reads 7.
    QCOMPARE(model.index(1, 0).data(TableModel::CodeRole), QVariant(7));
}

void TableModelEditTest::unchangedValueIsNoEdit()
{
    EditFixture f;
    int posts = 0;
    // Kept aside so the counting wrapper can still run the table's own rule, if it has one.
    const auto rule = f.db.SatelliteTable.beforePost;
    f.db.SatelliteTable.beforePost = [&posts, rule](Table &t) {
        ++posts;
        if (rule)
            rule(t);
    };
    TableModel model(f.db.SatelliteTable_DataSource);
    attachTester(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex name = model.index(0, model.columnOfField(u"Name"));

    // What an editor commits when it loses focus without a change.
    QVERIFY(model.setData(name, name.data(Qt::EditRole)));
    // setData reports success though nothing was written: the equal value is caught before post.
    QCOMPARE(posts, 0);
    QCOMPARE(changed.count(), 0);

    QSignalSpy failed(&model, &TableModel::editFailed);
    QVERIFY2(model.setData(name, u"Astra 2"_s), qPrintable(failed.value(0).value(0).toString()));
    // A real change moves both counters by one, so the zeros above are not due to counters that
    // never count.
    QCOMPARE(posts, 1);
    QCOMPARE(changed.count(), 1);
}

VANTREL_QTEST(TableModelEditTest);

#include "tablemodel_edit_test.moc"
