// What the grids show of the channel database: columns, titles, cells, and
// rows that follow every change of the core's view (filter, sort, edits,
// moves), the detached state of a load, and a whole sample file.

#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "documentio.h"
#include "modelfixture.h"
#include "qtestregistry.h"

using namespace vantrel;
using namespace Qt::StringLiterals;
using modeltest::attachTester;
using modeltest::sourceFor;
using modeltest::RowTracker;

namespace
{

// Asks the header for field names instead of titles, since a title may be a label: the LnbTable
// field Freq is titled "Freq\Single". The list keeps column order, so comparing it checks the
// order as well as the set of columns.
QStringList columnFields(const TableModel &model)
{
    QStringList fields;
    for (int column = 0; column < model.columnCount(); ++column)
        fields << model.headerData(column, Qt::Horizontal, TableModel::FieldNameRole).toString();
    return fields;
}

// Rows are read through model.index(), so the names come in view order, after sort and filter, and
// not in the order the records are stored. The model has to show a Name column, because
// columnOfField() gives -1 for a field without one.
QStringList namesInView(const TableModel &model)
{
    QStringList names;
    const int column = model.columnOfField(u"Name");
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, column).data().toString();
    return names;
}

}  // namespace

// A slot ending in _data fills the rows that Qt Test feeds, one at a time, to the slot of the same
// name without the suffix. Each test builds its own TDM_7zi, so no record, filter or sort carries
// over to the next. The class has Q_OBJECT inside a .cpp file, which is why the moc output is
// included at the end.
class TableModelViewTest : public QObject
{
    Q_OBJECT

private slots:
    void columnsAreTheShownFields_data();
    void columnsAreTheShownFields();
    void titlesAreLabelsOrNames_data();
    void titlesAreLabelsOrNames();
    void editableCellsFollowFieldKinds_data();
    void editableCellsFollowFieldKinds();
    void gridColumnListsOwnReadOnlyColumns();
    void cellsShowValuesAsTheGridShowsThem();
    void rowsFollowAppendFilterEditAndDelete();
    void sortedEditMovesItsRow_data();
    void sortedEditMovesItsRow();
    void moveRecordMovesItsRow_data();
    void moveRecordMovesItsRow();
    void currentRowIsReported();
    void detachedModelShowsNoRowsAndReadsNoRecord();
    void sampleLoadsUnderTheModels();
};

void TableModelViewTest::columnsAreTheShownFields_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("satellites") << QStringLiteral("SatelliteTable")
                                << QStringList{u"N"_s, u"Name"_s, u"USALS"_s};
    QTest::newRow("LNBs") << QStringLiteral("LnbTable")
                          << QStringList{u"N"_s, u"Freq"_s, u"LowFreq"_s, u"HighFreq"_s, u"Diseqc10Name"_s,
                                         u"Diseqc11Name"_s, u"LnbPower"_s, u"V12"_s, u"Kh22"_s, u"Used"_s};
    QTest::newRow("transponders") << QStringLiteral("TrTable")
                                  << QStringList{u"N"_s, u"NetName"_s, u"Freq"_s, u"Sr"_s, u"TsId"_s,
                                                 u"Polar_Lookup"_s, u"SatName"_s};
    QTest::newRow("services") << QStringLiteral("ServiceTable")
                              << QStringList{u"N"_s, u"Name"_s, u"SvcId"_s, u"PmtPid"_s, u"PcrPid"_s,
                                             u"VideoPid"_s, u"AudioPid"_s, u"SatName"_s, u"TpName"_s,
                                             u"CaSystem"_s};
    QTest::newRow("favourite groups") << QStringLiteral("GroupFavTable") << QStringList{u"N"_s, u"Name"_s};
}

void TableModelViewTest::columnsAreTheShownFields()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    TDM_7zi db;
    TableModel model(sourceFor(db, table));
    attachTester(&model);
    // QCOMPARE leaves the function on a mismatch, so once the two lists are equal, fields[column]
    // stays in range in the loop that follows.
    QCOMPARE(columnFields(model), fields);
    for (int column = 0; column < model.columnCount(); ++column)
        QCOMPARE(model.columnOfField(fields[column].toUpper()), column);
    // Both lookups answer -1 instead of failing: Code is a field that these five tables do not
    // show, and columnCount() is one past the last valid column.
    QCOMPARE(model.columnOfField(u"Code"), -1);
    QCOMPARE(model.fieldAt(model.columnCount()), -1);
}

void TableModelViewTest::titlesAreLabelsOrNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::newRow("label") << QStringLiteral("LnbTable") << QStringLiteral("Freq") << QStringLiteral("Freq\\Single");
    QTest::newRow("lookup label") << QStringLiteral("TrTable") << QStringLiteral("Polar_Lookup")
                                  << QStringLiteral("Polar");
    QTest::newRow("no label") << QStringLiteral("SatelliteTable") << QStringLiteral("Name") << QStringLiteral("Name");
    QTest::newRow("Cyrillic label") << QStringLiteral("AlarmTable") << QStringLiteral("STime")
                                    << QStringLiteral("Время начала");
}

void TableModelViewTest::titlesAreLabelsOrNames()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, title);
    TDM_7zi db;
    TableModel model(sourceFor(db, table));
    attachTester(&model);
    const int column = model.columnOfField(field);
    // Stops at a missing column, so that a field which is not shown fails here and not as a wrong
    // title below.
    QVERIFY(column >= 0);
    QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), title);
    QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), title);
    QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

// Text and lookup columns open an editor, calculated columns and Code offer neither way in, and a
// boolean is checkable without being editable, since its box is toggled directly in the cell.
void TableModelViewTest::editableCellsFollowFieldKinds_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("text") << QStringLiteral("SatelliteTable") << QStringLiteral("Name") << true << false;
    QTest::newRow("lookup edits its key") << QStringLiteral("TrTable") << QStringLiteral("Polar_Lookup") << true
                                          << false;
    QTest::newRow("calculated") << QStringLiteral("TrTable") << QStringLiteral("SatName") << false << false;
    QTest::newRow("calculated number") << QStringLiteral("ServiceTable") << QStringLiteral("TpName") << false
                                       << false;
    QTest::newRow("boolean") << QStringLiteral("LnbTable") << QStringLiteral("Used") << false << true;
    QTest::newRow("Code") << QStringLiteral("FavTable") << QStringLiteral("Code") << false << false;
}

void TableModelViewTest::editableCellsFollowFieldKinds()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, editable);
    QFETCH(bool, checkable);
    TDM_7zi db;
    DataSource &source = sourceFor(db, table);
    // One posted record gives the model a row 0. Without it index(0, ...) would be invalid and
    // flags() would have no cell to describe.
    source.table()->append();
    source.table()->post();
    TableModel model(source);
    attachTester(&model);
    const Qt::ItemFlags flags = model.flags(model.index(0, model.columnOfField(field)));
    QVERIFY(flags.testFlag(Qt::ItemIsEnabled));
    QCOMPARE(flags.testFlag(Qt::ItemIsEditable), editable);
    QCOMPARE(flags.testFlag(Qt::ItemIsUserCheckable), checkable);
}

// An explicit column list takes the place of the table's own choice of shown fields, and its order
// becomes the column order. The flag beside a name makes that column read-only: ETime refuses
// edits that way, while STime, listed without the flag, accepts them.
void TableModelViewTest::gridColumnListsOwnReadOnlyColumns()
{
    TDM_7zi db;
    modeltest::addService(db, "Channel");
    db.AlarmTable.append();
    db.AlarmTable.post();
    db.FavTable.append();
    db.FavTable.post();

    TableModel timers(db.AlarmTableSource,
                      {{u"alarmModeName"_s}, {u"SDate"_s}, {u"STime"_s}, {u"LongTime"_s}, {u"ETime"_s, true},
                       {u"alarmDaysName"_s}, {u"SvcName"_s}, {u"alarmType"_s}});
    attachTester(&timers);
    TableModel favourites(db.FavTable_DataSource, {{u"N"_s}, {u"SeviceName"_s, true}, {u"SatName"_s, true}});
    attachTester(&favourites);

    // Looks at row 0, so both models depend on the records posted above.
    const auto editable = [](const TableModel &model, int column) {
        return model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable);
    };
    QCOMPARE(timers.columnCount(), 8);
    QCOMPARE(timers.fieldAt(4), int(AlarmF::ETime));
    QVERIFY(editable(timers, 0));  // picks alarmMode
    QVERIFY(editable(timers, 2));
    QVERIFY(!editable(timers, 4));  // the rule keeps it
    QVERIFY(!editable(timers, 5));  // calculated
    QVERIFY(editable(timers, 6));  // picks SvcIdx
    QVERIFY(editable(favourites, 0));
    QVERIFY(!editable(favourites, 1));
    QVERIFY(!editable(favourites, 2));
    // setData() has to refuse on its own, because code can call it without asking flags() first.
    // Reading the field straight from the table shows that nothing was written.
    QVERIFY(!favourites.setData(favourites.index(0, 2), u"X"_s));
    QCOMPARE(db.FavTable.row(0).asText(FavF::SatName), std::string());

    // An unknown field name throws while the model is being built, so a mistyped column cannot
    // turn into a blank one.
    QVERIFY_THROWS_EXCEPTION(TableError, TableModel(db.FavTable_DataSource, {{u"NoSuchField"_s}}));
}

void TableModelViewTest::cellsShowValuesAsTheGridShowsThem()
{
    TDM_7zi db;
    const std::int32_t astra = modeltest::addSatellite(db, "Астра 19.2E", 19.2);
    modeltest::addSatellite(db, "Hotbird", 13.0);
    const std::int32_t tp = modeltest::addTransponder(db, astra, 11778, 1);
    modeltest::addLnb(db, 1, 9750);
    db.LnbTable.edit();
    db.LnbTable.setBool(LnbF::Used, true);
    db.LnbTable.post();

    TableModel satellites(db.SatelliteTable_DataSource);
    TableModel transponders(db.TrTable_DataSource);
    TableModel lnbs(db.LnbTable_DataSource);
    for (TableModel *model : {&satellites, &transponders, &lnbs})
        attachTester(model);

    const QModelIndex name = satellites.index(0, satellites.columnOfField(u"Name"));
    QCOMPARE(name.data().toString(), QStringLiteral("Астра 19.2E"));
    QCOMPARE(name.data(Qt::EditRole).toString(), QStringLiteral("Астра 19.2E"));
    QCOMPARE(name.data(TableModel::FieldNameRole).toString(), QStringLiteral("Name"));
    QCOMPARE(satellites.index(0, satellites.columnOfField(u"USALS")).data().toString(), QStringLiteral("19.2"));
    // The text drops a zero fraction, 13.0 becoming "13", while RawValueRole still hands out the
    // double.
    QCOMPARE(satellites.index(1, satellites.columnOfField(u"USALS")).data().toString(), QStringLiteral("13"));
    QCOMPARE(satellites.index(1, satellites.columnOfField(u"USALS")).data(TableModel::RawValueRole), QVariant(13.0));
    QCOMPARE(satellites.index(0, satellites.columnOfField(u"N")).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    // The mask keeps just the horizontal bits, so a vertical alignment in the same value does not
    // disturb the comparison.
    QCOMPARE(name.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));

    // A lookup cell shows the text that belongs to its key: polarisation 1 reads "H", while
    // RawValueRole keeps the 1. CodeRole gives the Code of the record in that row, even though the
    // cell belongs to another field.
    const int polar = transponders.columnOfField(u"Polar_Lookup");
    QCOMPARE(transponders.index(0, polar).data().toString(), QStringLiteral("H"));
    QCOMPARE(transponders.index(0, polar).data(TableModel::RawValueRole), QVariant(1));
    QCOMPARE(transponders.index(0, polar).data(TableModel::CodeRole), QVariant(tp));
    QCOMPARE(transponders.index(0, transponders.columnOfField(u"SatName")).data().toString(),
             QStringLiteral("Астра 19.2E"));
    // The expected variant holds a string: the display role gives text for a numeric field too.
    QCOMPARE(transponders.index(0, transponders.columnOfField(u"Freq")).data(), QVariant(u"11778"_s));

    const QModelIndex used = lnbs.index(0, lnbs.columnOfField(u"Used"));
    QCOMPARE(used.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A boolean cell is its box alone; valid display data would put text beside it.
    QVERIFY(!used.data().isValid());
    QCOMPARE(lnbs.index(0, lnbs.columnOfField(u"V12")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Qt's views draw a check box wherever CheckStateRole is valid, so an ordinary cell must
    // answer with an invalid variant.
    QVERIFY(!lnbs.index(0, lnbs.columnOfField(u"Freq")).data(Qt::CheckStateRole).isValid());
}

void TableModelViewTest::rowsFollowAppendFilterEditAndDelete()
{
    TDM_7zi db;
    // Satellites alternate 0 1 0 1 0 1 over the frequencies 10700 to 10705. The later filter on
    // satellite 1 therefore keeps 10701, 10703 and 10705, plus the 12000 added below: four rows.
    for (int i = 0; i < 6; ++i)
        modeltest::addTransponder(db, i % 2, 10700 + i);
    Table &t = db.TrTable;
    TableModel model(db.TrTable_DataSource);
    attachTester(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    RowTracker before(model);
    const std::int32_t added = modeltest::addTransponder(db, 1, 12000);
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row. Six records fill rows 0 to 5, so the
    // seventh arrives at 6.
    QCOMPARE(inserted.last().at(1).toInt(), 6);
    QCOMPARE(model.index(6, 0).data(TableModel::CodeRole), QVariant(added));
    QVERIFY2(before.mismatch().isEmpty(), qPrintable(before.mismatch()));

    t.setFilter("SatIdx = 1");
    // A filter change is reported as one reset and not as a series of removals, which is why the
    // removal count below starts from zero.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 4);

    // A record that an edit hides leaves the rows; one it shows joins them.
    RowTracker filtered(model);
    // Row 1 of the filtered view is 10703. Posting satellite 0 makes it fail the filter, so the
    // edit has to surface as the removal of row 1, leaving 10701, 10705 and 12000.
    t.setCurrentRow(1);
    t.edit();
    t.setInt(TrF::SatIdx, 0);
    t.post();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.last().at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(filtered.validCount(), 3);
    QVERIFY2(filtered.mismatch().isEmpty(), qPrintable(filtered.mismatch()));

    modeltest::addTransponder(db, 0, 12100);  // hidden by the filter
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 3);

    RowTracker beforeDelete(model);
    t.setCurrentRow(0);
    t.remove();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.last().at(1).toInt(), 0);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY2(beforeDelete.mismatch().isEmpty(), qPrintable(beforeDelete.mismatch()));

    t.setFilter("");
    t.setSort("Freq", true);
    // Clearing the filter and sorting cost one reset each, on top of the one from setting the
    // filter. Seven records, plus the hidden 12100, less the deleted one, leave seven, and the
    // descending sort puts 12100 first.
    QCOMPARE(resets.count(), 3);
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(model.index(0, model.columnOfField(u"Freq")).data().toString(), QStringLiteral("12100"));
}

void TableModelViewTest::sortedEditMovesItsRow_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("oldRow");
    QTest::addColumn<int>("newRow");
    // Sorted, the names read A C E G I. Changing C to H gives A E G H I, so row 1 ends at row 3.
    // newRow counts rows after the move; the destination that rowsMoved carries for a downward
    // move is one higher, here 4, because Qt counts it before the row is taken out.
    QTest::newRow("down") << QStringLiteral("C") << QStringLiteral("H") << 1 << 3;
    QTest::newRow("up") << QStringLiteral("G") << QStringLiteral("B") << 3 << 1;
    QTest::newRow("to the end") << QStringLiteral("A") << QStringLiteral("Z") << 0 << 4;
    QTest::newRow("to the top") << QStringLiteral("I") << QStringLiteral("0") << 4 << 0;
    QTest::newRow("stays") << QStringLiteral("E") << QStringLiteral("F") << 2 << 2;
}

void TableModelViewTest::sortedEditMovesItsRow()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, oldRow);
    QFETCH(int, newRow);
    TDM_7zi db;
    // Added out of order, so that view rows differ from stored positions: A is stored fourth but
    // shown in row 0. A model that mixed up the two would edit the wrong satellite.
    for (const char *name : {"I", "C", "G", "A", "E"})
        modeltest::addSatellite(db, name);
    db.SatelliteTable.setSort("Name", false);
    TableModel model(db.SatelliteTable_DataSource);
    attachTester(&model);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const int name = model.columnOfField(u"Name");
    QCOMPARE(model.index(oldRow, name).data().toString(), from);

    RowTracker tracker(model);
    // The edit goes in through the model, as a cell editor would send it. Posting it re-sorts the
    // record, so by the time setData() returns the index passed in may name a different one.
    QVERIFY(model.setData(model.index(oldRow, name), to));

    // In the "stays" case no move may be announced, since Qt's beginMoveRows() rejects a move of a
    // row onto its own place.
    QCOMPARE(moved.count(), oldRow == newRow ? 0 : 1);
    QCOMPARE(model.index(newRow, name).data().toString(), to);
    QVERIFY2(tracker.mismatch().isEmpty(), qPrintable(tracker.mismatch()));
    QCOMPARE(tracker.validCount(), 5);
    QStringList sorted = namesInView(model);
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(namesInView(model), sorted);
    QVERIFY(!changed.isEmpty());
    // The last dataChanged has to name the row where the record ended up; with the old row a view
    // would repaint the wrong line.
    QCOMPARE(changed.last().at(0).toModelIndex().row(), newRow);
}

// from and to are positions in the stored order counted from 1, while newRowOfMoved is a view row
// counted from 0, or -1 when the filter hides the record.
void TableModelViewTest::moveRecordMovesItsRow_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("newRowOfMoved");
    // Six transponders, satellites 1 0 0 1 1 0 in stored order.
    QTest::newRow("down") << QString() << 2 << 5 << 4;
    QTest::newRow("up") << QString() << 6 << 1 << 0;
    // Satellite 1 sits at positions 1, 4 and 5. Moving the first to 5 gives 0 0 1 1 1 0 with the
    // moved record last of the three visible ones, hence row 2.
    QTest::newRow("filtered, down") << QStringLiteral("SatIdx = 1") << 1 << 5 << 2;
    // Moved to 3, the record passes just the two hidden ones and is still the first visible row,
    // so the stored order changes but the view must stay silent.
    QTest::newRow("filtered, past hidden only") << QStringLiteral("SatIdx = 1") << 1 << 3 << 0;
    QTest::newRow("hidden record") << QStringLiteral("SatIdx = 1") << 2 << 6 << -1;
}

void TableModelViewTest::moveRecordMovesItsRow()
{
    QFETCH(QString, filter);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, newRowOfMoved);
    TDM_7zi db;
    for (const int satellite : {1, 0, 0, 1, 1, 0})
        modeltest::addTransponder(db, satellite, 11000);
    db.TrTable.setFilter(filter.toStdString());
    // Code and row are taken before the move, because afterwards position from belongs to another
    // record.
    const std::int32_t movedCode = db.TrTable.atPosition(from).asInt(TrF::Code);
    const int oldRow = db.TrTable.rowOf(db.TrTable.atPosition(from));
    TableModel model(db.TrTable_DataSource);
    attachTester(&model);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    RowTracker tracker(model);
    QVERIFY(db.TrTable.moveRecord(from, to));

    QCOMPARE(moved.count(), oldRow != newRowOfMoved ? 1 : 0);
    QVERIFY2(tracker.mismatch().isEmpty(), qPrintable(tracker.mismatch()));
    QCOMPARE(tracker.validCount(), model.rowCount());
    if (newRowOfMoved >= 0)
        QCOMPARE(model.index(newRowOfMoved, 0).data(TableModel::CodeRole), QVariant(movedCode));
}

void TableModelViewTest::currentRowIsReported()
{
    TDM_7zi db;
    for (const char *name : {"C", "A", "B"})
        modeltest::addSatellite(db, name);
    TableModel model(db.SatelliteTable_DataSource);
    attachTester(&model);
    QSignalSpy current(&model, &TableModel::currentRowChanged);

    db.SatelliteTable.setCurrentRow(1);
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), 1);

    // A refresh keeps the current record without telling anyone it did.
    current.clear();
    db.SatelliteTable.refresh();
    // The row number is unchanged, yet the model reports it once more, so a listener that follows
    // this signal can set its selection again after a refresh.
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), 1);

    db.SatelliteTable.append();
    // A record that is appended but not yet posted has no row, hence -1. Posting it places it
    // after rows 0 to 2.
    QCOMPARE(current.last().at(0).toInt(), -1);
    db.SatelliteTable.post();
    QCOMPARE(current.last().at(0).toInt(), 3);
}

void TableModelViewTest::detachedModelShowsNoRowsAndReadsNoRecord()
{
    TDM_7zi db;
    const std::int32_t satellite = modeltest::addSatellite(db, "Astra");
    for (int i = 0; i < 5; ++i)
        modeltest::addTransponder(db, satellite, 11000 + i);
    int reads = 0;
    // SatName is a shown, calculated column, so painting a transponder row runs this function.
    // That makes the counter a measure of how often the view reaches for records.
    db.TrTable.mutableFieldDef(TrF::SatName).calculate = [&reads](const RecordView &) -> Value {
        ++reads;
        return std::string("Astra");
    };
    TableModel model(db.TrTable_DataSource);
    attachTester(&model);
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();
    // Proves that painting does reach the counter; otherwise the later check for zero reads would
    // pass without showing anything.
    QVERIFY(reads > 0);

    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    db.DetachControls();
    // With no rows left the view has no valid index to ask about, so a repaint cannot lead back
    // into tables that are being reloaded.
    model.sourceDetached();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());

    // What a load does meanwhile reaches neither the model nor its view.
    reads = 0;
    // Drops whatever the detaching itself emitted, so that the counts below cover the load and the
    // attaching alone.
    resets.clear();
    aboutToReset.clear();
    db.ReopenTables();
    modeltest::addSatellite(db, "Hotbird");
    for (int i = 0; i < 40; ++i)
        modeltest::addTransponder(db, 0, 12000 + i);
    view.viewport()->repaint();
    // Delivers queued events before counting, so that a delayed repaint or update would show up as
    // a read.
    QCoreApplication::processEvents();
    QCOMPARE(reads, 0);
    QCOMPARE(resets.count(), 0);

    db.AttachControls();
    // Attaching brings everything in with one reset instead of 40 insertions. The five
    // transponders from before the reopening are gone, so the rows number 40 and not 45.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 40);
    QCOMPARE(model.index(39, model.columnOfField(u"Freq")).data().toString(), QStringLiteral("12039"));
    view.viewport()->repaint();
    QVERIFY(reads > 0);
}

void TableModelViewTest::sampleLoadsUnderTheModels()
{
    TDM_7zi db;
    CFdu doc(db);
    // Held by pointer because a QObject can be neither copied nor moved, and the tester keeps
    // watching the model at its address. The models exist before the load, so they live through
    // its detaching and attaching.
    std::vector<std::unique_ptr<TableModel>> models;
    for (const QString &table : {u"SatelliteTable"_s, u"LnbTable"_s, u"TrTable"_s, u"ServiceTable"_s,
                                 u"GroupFavTable"_s, u"FavTable"_s, u"AlarmTable"_s}) {
        models.push_back(std::make_unique<TableModel>(sourceFor(db, table)));
        attachTester(models.back().get());
    }

    const FduLoadOutcome outcome = OpenFduFile(db, doc, VANTREL_SAMPLES_DIR "/demo.fdu");
    QVERIFY2(outcome.loaded(), outcome.message.c_str());

    for (const auto &model : models) {
        QCOMPARE(model->rowCount(), model->table().recordCount());
        QVERIFY(model->rowCount() > 0);
    }
    // The indices follow the list of tables above: 0 is SatelliteTable, 2 is TrTable and 3 is
    // ServiceTable. Reordering that list breaks these checks.
    QCOMPARE(models[0]->rowCount(), 10);
    QCOMPARE(models[2]->rowCount(), 2025);
    QCOMPARE(models[3]->rowCount(), 5304);

    // Every transponder names its satellite through the cache the load filled.
    const TableModel &transponders = *models[2];
    const int satName = transponders.columnOfField(u"SatName");
    // A sample is enough: steps of 97 over 2025 rows visit 21 of them, from row 0 to row 1940.
    for (int row = 0; row < transponders.rowCount(); row += 97)
        QVERIFY(!transponders.index(row, satName).data().toString().isEmpty());
}

VANTREL_QTEST(TableModelViewTest);

#include "tablemodel_view_test.moc"
