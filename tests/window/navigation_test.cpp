// The linked grids through the widgets: tabs and the filter toggle, the
// number fields, bold rows, title-click sorting and row dragging.
#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include "datagrid.h"
#include "dockpanels.h"
#include "documentio.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "gridheader.h"
#include "maintoolbar.h"
#include "navigation.h"
#include "numberfield.h"
#include "qtestregistry.h"
#include "tablemodel.h"

namespace
{

namespace SatF = vantrel::SatF;
namespace SvcF = vantrel::SvcF;
namespace TrF = vantrel::TrF;

// Looks through the window's whole widget tree by object name. An unknown name gives null, which
// the tests don't check, so a grid renamed in the window has to be renamed here too.
DataGrid *grid(const Editor &editor, const char *name)
{
    return editor.window->findChild<DataGrid *>(QString::fromLatin1(name));
}

NumberField *numberField(const Editor &editor, const char *name)
{
    return editor.window->findChild<NumberField *>(QString::fromLatin1(name));
}

// Finds the column by its field name, so the tests don't depend on column order, and clicks the
// middle of its title. A title that starts at 100 and is 60 wide is clicked at 130. The position
// is relative to the visible part of the header and nothing is scrolled here, so the column must
// already be in view.
void clickTitle(QTableView *view, const char *field)
{
    auto *model = qobject_cast<TableModel *>(view->model());
    const int column = model->columnOfField(QString::fromLatin1(field));
    QHeaderView *header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Clicks the button the toolbar made for the action instead of triggering the action, so the way
// from mouse to filter is tested as well. A second click switches the filter off again.
void clickFilter(Editor &editor)
{
    QAction *filter = editor.window->toolbar().filterItem();
    QTest::mouseClick(editor.window->toolbar().toolBar()->widgetForAction(filter), Qt::LeftButton);
}

// Returns a std::string of its own, because QCOMPARE wants the same type on both sides and the
// tests compare with std::string.
std::string filterOf(const vantrel::Table &table)
{
    return table.filter();
}

}  // namespace

// Each test builds its own folder and Editor, the folder first so that it outlives the window. A
// slot ending in _data supplies rows to the test of the same name, which then runs once per row
// with a fresh window. Grids, tabs and fields are worked by mouse and keys, and the outcome is
// mostly read from the tables behind them.
class NavigationTest final : public QObject
{
    Q_OBJECT

private slots:
    void tabsFilterTheServices()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        const vantrel::Table &services = editor.db->ServiceTable;
        // Holds before any tab is clicked: a freshly opened file shows its TV services.
        QCOMPARE(filterOf(services), std::string("TypCh=1"));
        clickTab(editor, Navigation::RadioPage);
        QCOMPARE(filterOf(services), std::string("TypCh=0"));
        // recordCount counts the records the filter lets through, totalRecordCount the stored
        // ones; the grid has to follow the first.
        QCOMPARE(grid(editor, "SVC_Rd_Grid")->model()->rowCount(), services.recordCount());
        clickTab(editor, Navigation::FavouritesPage);
        QCOMPARE(filterOf(services), std::string());
        clickTab(editor, Navigation::TimersPage);
        QCOMPARE(filterOf(services), std::string());
        // Coming back from a tab without a filter must set the TV restriction anew.
        clickTab(editor, Navigation::TvPage);
        QCOMPARE(filterOf(services), std::string("TypCh=1"));
    }

    // Follows the chain from satellite to transponders to services, first with the toggle off,
    // then on, then off again. The filter texts are compared as they stand, blanks included: the
    // tab alone gives TypCh=1, a linked filter ends in TypCh = 1.
    void theToggleLinksSatelliteTransponderAndServices()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        DataGrid *satellites = grid(editor, "SatDBGrid");
        DataGrid *transponders = grid(editor, "TpDBGrid");

        clickRow(satellites, 1);
        // Off: choosing a satellite filters nothing.
        QCOMPARE(filterOf(db.TrTable), std::string());
        clickFilter(editor);
        QVERIFY(editor.window->toolbar().filterItem()->isChecked());
        // The code is read from the current record and not written into the test. For a code of 5
        // the two filters would be "SatIdx=5" and "SatIdx=5 and TypCh = 1".
        const std::string second = std::to_string(db.SatelliteTable.asInt(SatF::Code));
        QCOMPARE(filterOf(db.TrTable), "SatIdx=" + second);
        QCOMPARE(filterOf(db.ServiceTable), "SatIdx=" + second + " and TypCh = 1");
        // The right filter text alone doesn't show that the grid obeys it, so the remaining rows
        // are checked too.
        for (int row = 0; row < transponders->model()->rowCount(); ++row)
            QCOMPARE(std::to_string(db.TrTable.row(row).asInt(TrF::SatIdx)), second);

        clickRow(satellites, 2);
        const std::string third = std::to_string(db.SatelliteTable.asInt(SatF::Code));
        // The new satellite takes the place of the old one in the filter; conditions don't pile
        // up.
        QCOMPARE(filterOf(db.TrTable), "SatIdx=" + third);

        // The keyboard moves and filters when the key is released.
        QTest::keyClick(satellites, Qt::Key_Down);
        const std::string fourth = std::to_string(db.SatelliteTable.asInt(SatF::Code));
        // Makes sure the key really moved to another satellite, as otherwise the next comparison
        // would pass on the old filter.
        QVERIFY(fourth != third);
        QCOMPARE(filterOf(db.TrTable), "SatIdx=" + fourth);

        clickRow(transponders, 0);
        const std::string transponder = std::to_string(db.TrTable.asInt(TrF::Code));
        // A chosen transponder replaces the satellite in the services' filter, while the kind of
        // the tab stays.
        QCOMPARE(filterOf(db.ServiceTable), "TpIdx=" + transponder + " and TypCh = 1");
        for (int row = 0; row < db.ServiceTable.recordCount(); ++row)
            QCOMPARE(std::to_string(db.ServiceTable.row(row).asInt(SvcF::TpIdx)), transponder);

        // A page change replaces the restriction by the kind of the tab.
        clickTab(editor, Navigation::RadioPage);
        QCOMPARE(filterOf(db.ServiceTable), std::string("TypCh=0"));
        // The same transponder is clicked again: the choice takes effect a second time, now joined
        // with the radio kind.
        clickRow(transponders, 0);
        QCOMPARE(filterOf(db.ServiceTable), "TpIdx=" + transponder + " and TypCh = 0");

        // Off: every filter goes, so the radio grid shows every service.
        clickFilter(editor);
        QCOMPARE(filterOf(db.TrTable), std::string());
        QCOMPARE(filterOf(db.ServiceTable), std::string());
        // The radio tab is still in front, yet its own restriction has gone with the rest, so the
        // row count equals the stored total.
        QCOMPARE(grid(editor, "SVC_Rd_Grid")->model()->rowCount(), db.ServiceTable.totalRecordCount());
    }

    void onTheFavouritesTabServicesStayUnfiltered()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        // The toggle goes on while the TV tab is in front, so the change of tab has a filter on
        // the services to remove.
        clickFilter(editor);
        clickTab(editor, Navigation::FavouritesPage);
        clickRow(grid(editor, "SatDBGrid"), 3);
        // Transponders are still linked to the satellite here; the services alone are left out.
        QCOMPARE(filterOf(db.TrTable), "SatIdx=" + std::to_string(db.SatelliteTable.asInt(SatF::Code)));
        QCOMPARE(filterOf(db.ServiceTable), std::string());
        clickRow(grid(editor, "TpDBGrid"), 0);
        QCOMPARE(filterOf(db.ServiceTable), std::string());
    }

    void theSatelliteNumberMovesTheCurrentSatellite_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");  // where the third satellite ends up
        QTest::newRow("first") << "1" << 1;
        QTest::newRow("last") << "10" << 10;
        // Ten satellites are stored, so 11 and 0 lie just outside the valid positions 1 to 10.
        // Both must leave the third satellite where it is instead of moving it to the nearest end.
        QTest::newRow("past the end") << "11" << 3;
        QTest::newRow("zero") << "0" << 3;
        QTest::newRow("itself") << "3" << 3;
    }

    void theSatelliteNumberMovesTheCurrentSatellite()
    {
        QFETCH(QString, typed);
        QFETCH(int, position);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::Table &satellites = editor.db->SatelliteTable;
        // The rows "last" and "past the end" are right for exactly ten satellites; a changed
        // sample fails here with a clear cause.
        QCOMPARE(satellites.totalRecordCount(), 10);
        clickRow(grid(editor, "SatDBGrid"), 2);
        const int code = satellites.asInt(SatF::Code);
        QList<int> expected = storedCodes(satellites);
        // Positions count from 1 and list indexes from 0. Typing 10 moves index 2 to 9, and an
        // expected position of 3 moves index 2 onto itself, which leaves the list unchanged.
        expected.move(2, position - 1);

        typeNumber(numberField(editor, "TBXSpinEditItem3"), typed);
        QCOMPARE(storedCodes(satellites), expected);
        // The satellite that was moved stays the current one, wherever it lands.
        QCOMPARE(satellites.asInt(SatF::Code), code);
        QVERIFY(editor.dialogs.errors.isEmpty());
        // A refused number and the satellite's own number must not mark the document as changed.
        QCOMPARE(editor.window->isModified(), position != 3);
    }

    // Goes through what typeNumber does in separate steps, to look at the table between the typing
    // and the Return.
    void numberFieldsActOnConfirmedWholeNumbersOnly()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::Table &transponders = editor.db->TrTable;
        clickRow(grid(editor, "TpDBGrid"), 0);
        const QList<int> before = storedCodes(transponders);
        NumberField *field = numberField(editor, "TBXSpinEditItem4");

        // Typing "12" must not first move the record to 1.
        field->setFocus();
        // The shown number is selected so that the typed digits replace it instead of being added
        // to it.
        field->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(field->findChild<QLineEdit *>(), QStringLiteral("12"));
        QCOMPARE(storedCodes(transponders), before);
        QTest::keyClick(field->findChild<QLineEdit *>(), Qt::Key_Return);
        // The record is found again by the code it had in first place; its position must now be
        // 12.
        QCOMPARE(transponders.positionOf(transponders.findByCode(before.first())), 12);

        const QList<int> moved = storedCodes(transponders);
        typeNumber(field, QStringLiteral("abc"));
        // The whole list is compared, so this also shows that the valid 12 before it raised no
        // error.
        QCOMPARE(editor.dialogs.errors, QStringList{QStringLiteral("'abc' is not a valid integer value")});
        QCOMPARE(storedCodes(transponders), moved);

        // While a sort is in force nothing moves.
        clickTitle(grid(editor, "TpDBGrid"), "Freq");
        typeNumber(field, QStringLiteral("1"));
        QCOMPARE(storedCodes(transponders), moved);
    }

    void bothChannelNumberFieldsShowTheSameText()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        clickRow(grid(editor, "SVC_TVGridEh"), 4);
        typeNumber(numberField(editor, "TBXSpinEditItem1"), QStringLiteral("2"));
        QCOMPARE(editor.db->ServiceTable.recNo(), 2);
        // Both show the moved service's N, which the move leaves as it was.
        const QString n = QString::number(editor.db->ServiceTable.asInt(SvcF::N));
        QCOMPARE(numberField(editor, "TBXSpinEditItem1")->text(), n);
        QCOMPARE(numberField(editor, "TBXSpinEditItem2")->text(), n);
    }

    void channelNumbersAboveTheFieldsRangeShowAsTheyAre()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::Table &services = editor.db->ServiceTable;
        // The number is changed before the row is clicked, so both fields meet 3500 as the value
        // of a newly chosen record.
        services.modifyRecord(services.row(4), [](vantrel::Table::Editor &e) { e.setInt(SvcF::N, 3500); });
        clickRow(grid(editor, "SVC_TVGridEh"), 4);
        // Lets waiting events run, so that the fields are read after any update still in the
        // queue.
        QCoreApplication::processEvents();
        // Checks that the click reached the changed record and that the table holds 3500; a
        // failure further down then lies with the fields.
        QCOMPARE(services.asInt(SvcF::N), 3500);
        QCOMPARE(numberField(editor, "TBXSpinEditItem1")->text(), QStringLiteral("3500"));
        QCOMPARE(numberField(editor, "TBXSpinEditItem2")->text(), QStringLiteral("3500"));
    }

    void boldRowsFollowTheirRecords_data()
    {
        QTest::addColumn<int>("lnbIndex");
        QTest::addColumn<bool>("bold");
        // 66 and 67 are the two sides of the limit: the first is still bold, the second no longer.
        // 0 is on the bold side, 255 on the other.
        QTest::newRow("66") << 66 << true;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("67") << 67 << false;
        QTest::newRow("255") << 255 << false;
    }

    void boldRowsFollowTheirRecords()
    {
        QFETCH(int, lnbIndex);
        QFETCH(bool, bold);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::Table &satellites = editor.db->SatelliteTable;
        satellites.setCurrentRow(0);
        // A field is set between edit and post. The cell is read after post, so the grid must have
        // taken up the new value without being reloaded.
        satellites.edit();
        satellites.setInt(SatF::Lnb_Index, lnbIndex);
        satellites.post();
        const QModelIndex cell = grid(editor, "SatDBGrid")->model()->index(0, 1);
        // A model that returns no font for a row counts as not bold here, because value then
        // yields a default font.
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), bold);

        // A service in a group is bold, out of every group it is not.
        vantrel::Table &services = editor.db->ServiceTable;
        const QAbstractItemModel *tv = grid(editor, "SVC_TVGridEh")->model();
        // The same service first gets a group and then loses it, so the bold type has to go away
        // again as well as appear.
        for (int mask : {4, 0}) {
            services.setCurrentRow(0);
            services.edit();
            services.setInt(SvcF::FavIdx, mask);
            services.post();
            // The row is asked for after post and not assumed to be 0, since a row number depends
            // on the table's present view.
            const int row = services.rowOf(services.current());
            QCOMPARE(tv->index(row, 1).data(Qt::FontRole).value<QFont>().bold(), mask > 0);
        }
    }

    // Successive clicks on one title sort ascending, then descending, then not at all. A click on
    // another title adds its column behind the first. The table's sort and the header's markers
    // are checked side by side, as either could change without the other.
    void titleClicksCycleAndCombineColumns()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        const vantrel::Table &transponders = editor.db->TrTable;
        DataGrid *view = grid(editor, "TpDBGrid");
        auto *model = view->tableModel();
        const int freq = model->columnOfField(u"Freq");
        const int net = model->columnOfField(u"NetName");
        using Marker = GridHeader::Marker;

        clickTitle(view, "Freq");
        QCOMPARE(transponders.sortFields(), std::string("Freq"));
        QVERIFY(!transponders.sortDescending());
        QCOMPARE(view->gridHeader()->marker(freq), Marker::Ascending);
        // Compares neighbours with <=, since several transponders may share a frequency.
        for (int row = 1; row < transponders.recordCount(); ++row)
            QVERIFY(transponders.row(row - 1).asInt(TrF::Freq) <= transponders.row(row).asInt(TrF::Freq));
        clickTitle(view, "Freq");
        QVERIFY(transponders.sortDescending());
        QCOMPARE(view->gridHeader()->marker(freq), Marker::Descending);
        clickTitle(view, "Freq");
        QVERIFY(!transponders.isSorted());
        QCOMPARE(view->gridHeader()->marker(freq), Marker::None);

        clickTitle(view, "NetName");
        clickTitle(view, "Freq");
        // The order of the clicks is the order of the keys: NetName decides first, Freq among
        // equal names.
        QCOMPARE(transponders.sortFields(), std::string("NetName;Freq"));
        QCOMPARE(view->gridHeader()->marker(net), Marker::Ascending);
        QCOMPARE(view->gridHeader()->marker(freq), Marker::Ascending);
        // The direction belongs to the sort as a whole: the second click on Freq turns NetName's
        // marker round too.
        clickTitle(view, "Freq");
        QVERIFY(transponders.sortDescending());
        QCOMPARE(view->gridHeader()->marker(net), Marker::Descending);
        QCOMPARE(view->gridHeader()->marker(freq), Marker::Descending);

        // A lookup column sorts on its key, a calculated one on what it shows.
        clickTitle(view, "Freq");
        // Together with the click on Freq before it, this ends the combined sort, so the next part
        // starts from an unsorted table.
        clickTitle(view, "NetName");
        QVERIFY(!transponders.isSorted());
        clickTitle(view, "Polar_Lookup");
        QCOMPARE(transponders.sortFields(), std::string("Polar"));
        clickTitle(view, "SatName");
        QCOMPARE(transponders.sortFields(), std::string("Polar;SatName"));
    }

    void theServiceGridsShareOneSort()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        DataGrid *tv = grid(editor, "SVC_TVGridEh");
        DataGrid *radio = grid(editor, "SVC_Rd_Grid");
        clickTitle(tv, "Name");
        QCOMPARE(editor.db->ServiceTable.sortFields(), std::string("Name"));
        clickTab(editor, Navigation::RadioPage);
        clickTitle(radio, "SvcId");
        // Both grids show the same table, so the radio grid's click sets its sort. It starts a new
        // one and doesn't extend the TV grid's to "Name;SvcId".
        QCOMPARE(editor.db->ServiceTable.sortFields(), std::string("SvcId"));
        // Markers are kept per grid: the TV header still shows Name although the table now sorts
        // on SvcId.
        QCOMPARE(tv->gridHeader()->marker(tv->tableModel()->columnOfField(u"Name")), GridHeader::Marker::Ascending);
    }

    void draggingMovesARowInTheStoredOrder()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::Table &satellites = editor.db->SatelliteTable;
        DataGrid *view = grid(editor, "SatDBGrid");
        view->setMinimumHeight(400);
        // A floating panel can be given its own size, so the rows fit in view and the drag doesn't
        // scroll under the mouse. The events are processed before the first drag, because its
        // points are taken from the laid-out rows.
        editor.window->panels().dock(DockPanels::Satellite)->setFloating(true);
        editor.window->panels().dock(DockPanels::Satellite)->resize(400, 500);
        QCoreApplication::processEvents();
        const QList<int> codes = storedCodes(satellites);

        dragRow(view, 1, 4);  // row 2 onto row 5: 1, 3, 4, 5, 2, ...
        // The dragged row takes the place of the row it is dropped on, and those between move up
        // by one.
        QCOMPARE(storedCodes(satellites).mid(0, 5),
                 (QList<int>{codes[0], codes[2], codes[3], codes[4], codes[1]}));
        // The dragged satellite is current after the drop, no longer the one at its old row.
        QCOMPARE(satellites.asInt(SatF::Code), codes[1]);

        dragRow(view, 4, 0);  // row 5 onto row 1 puts it first
        QCOMPARE(storedCodes(satellites).mid(0, 5), (QList<int>{codes[1], codes[0], codes[2], codes[3], codes[4]}));

        dragRow(view, 0, 9);  // onto the last row
        QCOMPARE(storedCodes(satellites).last(), codes[1]);

        const QList<int> before = storedCodes(satellites);
        // Pressed and released on the same row, with one mouse move in between: a small movement
        // during a click must not change the order.
        dragRow(view, 2, 2);
        QCOMPARE(storedCodes(satellites), before);

        // Sorted, nothing moves; the third click on the title ends the sort.
        clickTitle(view, "Name");
        dragRow(view, 0, 3);
        QCOMPARE(storedCodes(satellites), before);
        clickTitle(view, "Name");
        clickTitle(view, "Name");
        // With the sort ended the same gesture moves a row again, which shows that it was the sort
        // that held the earlier drag back.
        dragRow(view, 0, 1);
        QVERIFY(storedCodes(satellites) != before);
    }

    // In the grids where several rows may be selected, a drag with Shift or
    // Ctrl held selects the rows it passes and moves nothing.
    void onlyAPlainDragMovesARow_data()
    {
        QTest::addColumn<QString>("gridName");
        // Kept as a plain int, a type QTest can store as it is; the test casts it back to the
        // panel.
        QTest::addColumn<int>("panel");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // Deduction turns both names into const char *, so the two pairs have one type although
        // the names differ in length.
        for (const auto &[name, panel] : {std::pair{"SatDBGrid", DockPanels::Satellite},
                                          std::pair{"TpDBGrid", DockPanels::Transponder}}) {
            const QString gridName = QString::fromLatin1(name);
            using Keys = Qt::KeyboardModifiers;
            QTest::addRow("%s, no key", name) << gridName << int(panel) << Keys();
            // The value is wrapped because a column takes exactly its declared type, and
            // Qt::ShiftModifier by itself is a single KeyboardModifier and not the set of them.
            QTest::addRow("%s, Shift", name) << gridName << int(panel) << Keys(Qt::ShiftModifier);
            QTest::addRow("%s, Ctrl", name) << gridName << int(panel) << Keys(Qt::ControlModifier);
        }
    }

    void onlyAPlainDragMovesARow()
    {
        QFETCH(QString, gridName);
        QFETCH(int, panel);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        DataGrid *view = editor.window->findChild<DataGrid *>(gridName);
        const vantrel::Table &table = view->tableModel()->table();
        QDockWidget *dock = editor.window->panels().dock(static_cast<DockPanels::Panel>(panel));
        dock->setFloating(true);
        dock->resize(400, 500);
        QCoreApplication::processEvents();
        // The drag ends on row index 5, so at least six rows are needed.
        QVERIFY(view->model()->rowCount() > 5);
        const QList<int> codes = storedCodes(table);
        // Starts from a plain selection of a row outside the drag, so rows 2 to 5 can't be
        // selected beforehand.
        clickRow(view, 0);

        dragRow(view, 2, 5, modifiers);
        QVERIFY(editor.dialogs.errors.isEmpty());
        if (modifiers == Qt::NoModifier) {
            // Index 2 is dropped on index 5: 3, 4 and 5 move up and 2 comes after them.
            QCOMPARE(storedCodes(table).mid(0, 6),
                     (QList<int>{codes[0], codes[1], codes[3], codes[4], codes[5], codes[2]}));
            return;
        }
        QCOMPARE(storedCodes(table), codes);
        // Rows 2 to 5 are checked, both ends included. Others aren't looked at, because Shift may
        // extend the selection from the row clicked before.
        for (int row = 2; row <= 5; ++row)
            QVERIFY2(view->selectionModel()->isRowSelected(row), qPrintable(QString::number(row)));
    }

    void typingSearchesTheCurrentColumn()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        DataGrid *view = grid(editor, "SatDBGrid");
        // The click lands in column 1, clickRow's default, and makes it the current column that
        // the typed letters search.
        clickRow(view, 0);
        QTest::keyClicks(view, QStringLiteral("Hot"));
        // The three letters must work together as one beginning; the rest of the name is left
        // open.
        QVERIFY(QString::fromStdString(editor.db->SatelliteTable.asText(SatF::Name)).startsWith(QStringLiteral("Hot")));
    }

    // Sorts the TV grid by name, saves, reads the file into new tables and compares the names in
    // order.
    void savingWritesTheSortedOrder()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        clickTitle(grid(editor, "SVC_TVGridEh"), "Name");
        std::vector<std::string> shown;
        const vantrel::Table &services = editor.db->ServiceTable;
        // The TV tab is in front, so these rows are the TV services in the order of the sort.
        for (int row = 0; row < services.recordCount(); ++row)
            shown.push_back(services.row(row).asText(SvcF::Name));
        QVERIFY(editor.window->fileCommands().save());

        // New tables are filled from the file, so the comparison concerns what was written and not
        // what the window holds in memory.
        vantrel::TDM_7zi reread;
        vantrel::CFdu doc(reread);
        QVERIFY(vantrel::OpenFduFile(reread, doc, path.toStdString()).loaded());
        std::vector<std::string> saved;
        for (int position = 1; position <= reread.ServiceTable.totalRecordCount(); ++position) {
            const vantrel::RecordView service = reread.ServiceTable.atPosition(position);
            // The new tables carry no tab filter and hold the other services as well, so the TV
            // ones are picked out here to match the shown rows.
            if (service.asInt(SvcF::TypCh) == 1)
                saved.push_back(service.asText(SvcF::Name));
        }
        QCOMPARE(saved, shown);
    }
};

VANTREL_QTEST(NavigationTest);

#include "navigation_test.moc"
