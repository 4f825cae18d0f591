// The editing commands through the widgets: the grids' context menus,
// Ctrl+Del, "Clear LNB" and Down below the last transponder.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "datagrid.h"
#include "dockpanels.h"
#include "documentio.h"
#include "editcommands.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "maintoolbar.h"
#include "navigation.h"
#include "qtestregistry.h"
#include "servicepage.h"
#include "tablemodel.h"

namespace
{

namespace FavF = vantrel::FavF;
namespace SatF = vantrel::SatF;
namespace SvcF = vantrel::SvcF;
namespace TrF = vantrel::TrF;
using vantrel::Table;

// Null when no grid has this object name. The tests use the result unchecked, so a renamed grid
// has to be renamed here too.
DataGrid *grid(const Editor &editor, const QString &name)
{
    return editor.window->findChild<DataGrid *>(name);
}

// Each click flips the filter mode. The tests click once, after the sample is open, and so count
// on the mode being off at the start.
void clickFilter(Editor &editor)
{
    QAction *filter = editor.window->toolbar().filterItem();
    QTest::mouseClick(editor.window->toolbar().toolBar()->widgetForAction(filter), Qt::LeftButton);
}

// A right click on row (or on the empty grid when row is -1) and the
// context menu request the platform makes of it: the menu that opened,
// null when none did.
QMenu *openMenu(QTableView *view, int row)
{
    QWidget *viewport = view->viewport();
    // A row past the end falls back to the fixed point as well, so asking for row 0 of an empty
    // grid still opens the menu of the grid.
    const QPoint at = row >= 0 && row < view->model()->rowCount() ? rowCentre(view, row) : QPoint(10, 10);
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    // The simulated click does not bring a context menu event with it, so one is sent by hand, at
    // the same point in the viewport's and in screen coordinates.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    // This works because the menu opens without a loop of its own: otherwise sendEvent would
    // return only after the menu had closed, and no popup would be left to find.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Searches by object name, not by the text shown, and only among the menu's own items: those
// inside a submenu are not found.
QAction *menuItem(const QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Right click on row of the grid, then a click on the menu item named.
// False when the menu or the item was not there or the menu stayed open.
[[nodiscard]] bool runFromMenu(const Editor &editor, const QString &gridName, int row, const QString &item)
{
    QMenu *menu = openMenu(grid(editor, gridName), row);
    QAction *action = menu != nullptr ? menuItem(menu, item) : nullptr;
    // The caller only sees false, so the warning says which item was looked for and where. A menu
    // that opened without the item is left open on this path.
    if (action == nullptr) {
        qWarning("no item %s in the menu of %s", qPrintable(item), qPrintable(gridName));
        return false;
    }
    // The click lands in the middle of the item's rectangle, so it passes through the menu as a
    // user's would: a disabled item does not run, and the menu stays open.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    // The menu is asked after the click, so it has to outlive its own closing.
    return !menu->isVisible();
}

// Codes of the records whose field holds value, every record counted.
QList<int> codesWhere(const Table &table, int field, int value)
{
    QList<int> codes;
    // Positions count from 1 and run over totalRecordCount, so records hidden by a filter are
    // included. The grids' rows count from 0 and run over recordCount, which leaves the hidden
    // ones out.
    for (int position = 1; position <= table.totalRecordCount(); ++position) {
        const vantrel::RecordView record = table.atPosition(position);
        if (record.asInt(field) == value)
            codes << record.asInt(0);
    }
    return codes;
}

// The favourite entries of these services.
QList<int> favouritesOf(const Table &favourites, const QList<int> &services)
{
    QList<int> codes;
    for (int position = 1; position <= favourites.totalRecordCount(); ++position) {
        const vantrel::RecordView entry = favourites.atPosition(position);
        // One service may have several entries, and each adds its own code. With two services, one
        // of them in two groups, the result has three codes, which is why the tests compare with
        // the size of this list and not with the number of services.
        if (services.contains(entry.asInt(FavF::Service_Code)))
            codes << entry.asInt(0);
    }
    return codes;
}

// Every field of every record, to see that a table was left alone.
QStringList contentOf(const Table &table)
{
    // One string for each record, in position order, so comparing two such lists reveals a changed
    // field, a missing record and a changed order alike.
    QStringList rows;
    for (int position = 1; position <= table.totalRecordCount(); ++position) {
        const vantrel::RecordView record = table.atPosition(position);
        QStringList fields;
        for (int field = 0; field < table.fieldCount(); ++field)
            fields << QString::fromStdString(record.asText(field));
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// The grid's current row shows the record of this Code.
bool gridShowsCurrent(const DataGrid *view, int code)
{
    // The row is compared by the Code it carries, since a row number says nothing about which
    // record sits there once a filter changes. No current row gives false.
    const QModelIndex current = view->currentIndex();
    return current.isValid() && current.data(TableModel::CodeRole).toInt() == code;
}

// The first satellite row, counted from 0, that has at least this many transponders, or -1. The
// transponders are counted through codesWhere, so a filter on their table does not lower the
// result.
int satelliteRowWithTransponders(const vantrel::TDM_7zi &db, int atLeast)
{
    for (int row = 0; row < db.SatelliteTable.recordCount(); ++row) {
        const int satellite = db.SatelliteTable.row(row).asInt(SatF::Code);
        if (codesWhere(db.TrTable, TrF::SatIdx, satellite).size() >= atLeast)
            return row;
    }
    return -1;
}

}  // namespace

// Each test starts its own editor in a temporary directory, acts through clicks and keys, and then
// compares the tables, the dialogs that were recorded and the rows in the grids. Codes and counts
// are collected before a command runs, because afterwards the records they describe are gone.
class EditCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void eachGridOpensItsMenu_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QStringList>("items");  // name:text:shortcut, "-" a separator
        // An item without a shortcut ends in a bare colon, as the test below always joins three
        // parts: "TBXItem16:Добавить спутник:" against "TBXItem17:Удалить спутник:Ctrl+Del".
        const QStringList satellite{QStringLiteral("TBXItem16:Добавить спутник:"),
                                    QStringLiteral("TBXItem7:Добавить транспондер:"), QStringLiteral("-"),
                                    QStringLiteral("TBXItem17:Удалить спутник:Ctrl+Del"),
                                    QStringLiteral("TBXItem4:Удалить каналы:")};
        const QStringList transponder{QStringLiteral("TBXItem7:Добавить транспондер:"),
                                      QStringLiteral("TBXItem12:Добавить канал:"), QStringLiteral("-"),
                                      QStringLiteral("TBXItem5:Удалить транспондер:Ctrl+Del"),
                                      QStringLiteral("TBXItem19:Удалить каналы:")};
        // The TV and radio grids expect the same items in the same order, so one list serves both
        // rows.
        const QStringList service{QStringLiteral("TBXSubmenuItem2:Добавить в группу фаворитов:"),
                                  QStringLiteral("-"),
                                  QStringLiteral("TBXItem12:Добавить канал:"),
                                  QStringLiteral("TBXItem2:Удалить канал:Ctrl+Del"),
                                  QStringLiteral("MoveToItem:Переместить в…:Ctrl+M")};
        QTest::newRow("satellites") << "SatDBGrid" << 0 << "SatPopupMenu" << satellite;
        QTest::newRow("transponders") << "TpDBGrid" << 0 << "TpPopupMenu" << transponder;
        QTest::newRow("TV") << "SVC_TVGridEh" << 0 << "SVCPopupMenu" << service;
        QTest::newRow("radio") << "SVC_Rd_Grid" << 1 << "SVCPopupMenu" << service;
    }

    // Compares the whole menu as a list of strings, so an item too many, a missing separator or a
    // changed order fails as well as a wrong text or shortcut.
    void eachGridOpensItsMenu()
    {
        QFETCH(QString, gridName);
        QFETCH(int, page);
        QFETCH(QString, menuName);
        QFETCH(QStringList, items);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        clickTab(editor, page);
        QMenu *menu = openMenu(grid(editor, gridName), 2);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), menuName);
        QCOMPARE(menu->accessibleName(), menuName);
        QStringList shown;
        for (const QAction *action : menu->actions()) {
            const QString described = action->objectName() + QLatin1Char(':') + action->text()
                + QLatin1Char(':') + action->shortcut().toString();
            shown << (action->isSeparator() ? QStringLiteral("-") : described);
            // Qt can leave shortcuts out of context menus, so having the key set is not enough:
            // the item must also be marked to show it.
            if (!action->shortcut().isEmpty())
                QVERIFY(action->isShortcutVisibleInContextMenu());
        }
        QCOMPARE(shown, items);
        // The menu acts on the record under the pointer.
        QCOMPARE(grid(editor, gridName)->currentIndex().row(), 2);
        // openMenu leaves the popup open. Here no item is clicked that would close it, so the test
        // does so itself.
        menu->close();

        // The groups submenu is the favourites commands' to fill.
        QMenu *groups = editor.window->editCommands().favouriteGroupsMenu();
        QCOMPARE(groups->objectName(), QStringLiteral("TBXSubmenuItem2"));
        QCOMPARE(groups->accessibleName(), QStringLiteral("TBXSubmenuItem2"));
        QVERIFY(groups->actions().isEmpty());
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    // Both modes are run because with the filter on the tables show only part of their records,
    // while the deletion has to reach hidden ones too.
    void deletingASatelliteTakesItsRecordsAlong_data()
    {
        QTest::addColumn<bool>("filterMode");
        QTest::newRow("filter off") << false;
        QTest::newRow("filter on") << true;
    }

    // Checks that the deletion reaches from the satellite to its transponders, its services and
    // their favourite entries, and no further. Each table is checked twice: nothing of the
    // satellite is left, and the total fell by exactly the number collected before.
    void deletingASatelliteTakesItsRecordsAlong()
    {
        QFETCH(bool, filterMode);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        if (filterMode)
            clickFilter(editor);
        clickRow(grid(editor, QStringLiteral("SatDBGrid")), 1);
        // Kept now, because the deletion makes another satellite current.
        const int satellite = db.SatelliteTable.asInt(SatF::Code);

        // A service that names the satellite itself but sits on another
        // satellite's transponder goes too.
        int stray = -1;
        // Looks on another satellite, the one in row 2, for a service that has a favourite entry,
        // so that the entry has to go along with the moved service too.
        for (int code : codesWhere(db.ServiceTable, SvcF::SatIdx, db.SatelliteTable.row(2).asInt(0))) {
            if (!favouritesOf(db.FavTable, {code}).isEmpty()) {
                stray = code;
                break;
            }
        }
        QVERIFY(stray >= 0);
        // Only SatIdx changes; TpIdx still names a transponder that stays. A deletion that found
        // services only through the deleted transponders would miss this one. The change comes
        // before the lists below are collected, so they include it.
        db.ServiceTable.modifyRecord(db.ServiceTable.findByCode(stray),
                                     [satellite](Table::Editor &e) { e.setInt(SvcF::SatIdx, satellite); });

        const QList<int> transponders = codesWhere(db.TrTable, TrF::SatIdx, satellite);
        const QList<int> services = codesWhere(db.ServiceTable, SvcF::SatIdx, satellite);
        const QList<int> favourites = favouritesOf(db.FavTable, services);
        // With any of these lists empty the checks after the deletion would pass without proving
        // anything.
        QVERIFY(!transponders.isEmpty() && services.contains(stray) && !favourites.isEmpty());
        const int satellitesBefore = db.SatelliteTable.totalRecordCount();
        const int transpondersBefore = db.TrTable.totalRecordCount();
        const int servicesBefore = db.ServiceTable.totalRecordCount();
        const int favouritesBefore = db.FavTable.totalRecordCount();
        // Satellites refer to LNBs, but an LNB does not belong to a satellite, so this table has
        // to come through unchanged.
        const QStringList lnbs = contentOf(db.LnbTable);

        QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), 1, QStringLiteral("TBXItem17")));

        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(editor.dialogs.questions.isEmpty());
        QVERIFY(db.SatelliteTable.findByCode(satellite).isNull());
        // Together with the check above this rules out extra losses: the record is gone, and it is
        // the only one.
        QCOMPARE(db.SatelliteTable.totalRecordCount(), satellitesBefore - 1);
        QVERIFY(codesWhere(db.TrTable, TrF::SatIdx, satellite).isEmpty());
        QCOMPARE(db.TrTable.totalRecordCount(), transpondersBefore - transponders.size());
        QVERIFY(codesWhere(db.ServiceTable, SvcF::SatIdx, satellite).isEmpty());
        QCOMPARE(db.ServiceTable.totalRecordCount(), servicesBefore - services.size());
        QVERIFY(favouritesOf(db.FavTable, services).isEmpty());
        QCOMPARE(db.FavTable.totalRecordCount(), favouritesBefore - favourites.size());
        QCOMPARE(contentOf(db.LnbTable), lnbs);
        QVERIFY(editor.window->isModified());

        // The grids show the view of the tab and the toggle again.
        const std::string next = std::to_string(db.SatelliteTable.asInt(SatF::Code));
        // The code is read after the deletion, so it is that of the satellite now current. If it
        // is 5, filter mode expects "SatIdx=5" here and "SatIdx=5 and TypCh = 1" for the services;
        // with the filter off there is none here and "TypCh=1" there. The text is compared
        // exactly, spaces included.
        QCOMPARE(db.TrTable.filter(), filterMode ? "SatIdx=" + next : std::string());
        QCOMPARE(db.ServiceTable.filter(),
                 filterMode ? "SatIdx=" + next + " and TypCh = 1" : std::string("TypCh=1"));
        // Without this the row counts below could agree at zero, which a grid that was never
        // filled again would also give.
        QVERIFY(db.TrTable.recordCount() > 0);
        QCOMPARE(grid(editor, QStringLiteral("TpDBGrid"))->model()->rowCount(), db.TrTable.recordCount());
        QCOMPARE(editor.window->tvPage()->grid()->model()->rowCount(), db.ServiceTable.recordCount());
        QVERIFY(gridShowsCurrent(grid(editor, QStringLiteral("SatDBGrid")), db.SatelliteTable.asInt(0)));
    }

    void deletingChannelsKeepsTheirOwner_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("item");
        // The field by which a service names its owner: TpIdx for the rows on the transponder
        // grid, SatIdx for those on the satellite grid.
        QTest::addColumn<int>("serviceField");
        QTest::addColumn<bool>("filterMode");
        // The braces make the value a plain int, the type the column was added with.
        QTest::newRow("transponder") << "TpDBGrid" << "TBXItem19" << int{SvcF::TpIdx} << false;
        QTest::newRow("transponder, filter on") << "TpDBGrid" << "TBXItem19" << int{SvcF::TpIdx} << true;
        QTest::newRow("satellite") << "SatDBGrid" << "TBXItem4" << int{SvcF::SatIdx} << false;
        QTest::newRow("satellite, filter on") << "SatDBGrid" << "TBXItem4" << int{SvcF::SatIdx} << true;
    }

    // Runs the same steps for both kinds of owner: the table comes from the grid and the linking
    // field from the data row. The services and their favourite entries have to go, the owner has
    // to stay and stay current.
    void deletingChannelsKeepsTheirOwner()
    {
        QFETCH(QString, gridName);
        QFETCH(QString, item);
        QFETCH(int, serviceField);
        QFETCH(bool, filterMode);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        if (filterMode)
            clickFilter(editor);
        DataGrid *owners = grid(editor, gridName);
        Table &ownerTable = owners->tableModel()->table();
        clickRow(owners, 3);
        const int owner = ownerTable.asInt(0);
        const QStringList ownerBefore = contentOf(ownerTable);
        // For the transponder rows this is the owner's table again. For the satellite rows it is
        // what shows that the command leaves the satellite's transponders in place.
        const QStringList transpondersBefore = contentOf(db.TrTable);
        const QList<int> services = codesWhere(db.ServiceTable, serviceField, owner);
        const QList<int> favourites = favouritesOf(db.FavTable, services);
        // The owner in row 3 has to have services, and they favourite entries, or the deletion
        // would have nothing to prove itself on.
        QVERIFY(!services.isEmpty() && !favourites.isEmpty());
        const int servicesBefore = db.ServiceTable.totalRecordCount();
        const int favouritesBefore = db.FavTable.totalRecordCount();

        QVERIFY(runFromMenu(editor, gridName, 3, item));

        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(codesWhere(db.ServiceTable, serviceField, owner).isEmpty());
        QCOMPARE(db.ServiceTable.totalRecordCount(), servicesBefore - services.size());
        QCOMPARE(db.FavTable.totalRecordCount(), favouritesBefore - favourites.size());
        // The owner stays as it was (a transponder's Used too), and so do the transponders.
        QCOMPARE(contentOf(ownerTable), ownerBefore);
        QCOMPARE(contentOf(db.TrTable), transpondersBefore);
        // The owner was not deleted, so the current record must not move either.
        QCOMPARE(ownerTable.asInt(0), owner);
        QVERIFY(editor.window->isModified());

        const std::string code = std::to_string(owner);
        const std::string field = serviceField == SvcF::TpIdx ? "TpIdx=" : "SatIdx=";
        // For a transponder with code 12 filter mode expects "TpIdx=12 and TypCh = 1", for a
        // satellite with that code "SatIdx=12 and TypCh = 1". The owner is the same as before, so
        // the filter still names it.
        QCOMPARE(db.ServiceTable.filter(),
                 filterMode ? field + code + " and TypCh = 1" : std::string("TypCh=1"));
        QCOMPARE(editor.window->tvPage()->grid()->model()->rowCount(), db.ServiceTable.recordCount());
        // In filter mode an empty list is right, as the owner has just lost its services. With the
        // filter off the services of the other owners have to show.
        if (!filterMode)
            QVERIFY(db.ServiceTable.recordCount() > 0);
    }

    void ctrlDelRunsTheMenuCommandWithoutAQuestion_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<int>("page");
        QTest::newRow("satellites") << "SatDBGrid" << 0;
        QTest::newRow("transponders") << "TpDBGrid" << 0;
        QTest::newRow("TV") << "SVC_TVGridEh" << 0;
        QTest::newRow("radio") << "SVC_Rd_Grid" << 1;
    }

    // Tells the menu's command from a plain deletion of the row by what goes along with the
    // record: the key has to remove the dependent records as well, and neither way may ask first.
    void ctrlDelRunsTheMenuCommandWithoutAQuestion()
    {
        QFETCH(QString, gridName);
        QFETCH(int, page);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        clickTab(editor, page);
        DataGrid *view = grid(editor, gridName);
        Table &table = view->tableModel()->table();
        clickRow(view, 1);
        const int code = table.asInt(0);
        const int before = table.totalRecordCount();
        // What only the menu's command takes along: a satellite's
        // transponders, a transponder's services.
        std::function<QList<int>()> belonging = [] { return QList<int>(); };
        // The table is recognised by its address. The functions keep the code by value and search
        // the tables anew on each call, so the same call serves before and after the deletion.
        if (&table == &db.SatelliteTable)
            belonging = [&db, code] { return codesWhere(db.TrTable, TrF::SatIdx, code); };
        else if (&table == &db.TrTable)
            belonging = [&db, code] { return codesWhere(db.ServiceTable, SvcF::TpIdx, code); };
        // A satellite or transponder must start with dependent records, or the check after the key
        // would be empty of meaning. For the two service grids the list is empty from the start.
        QCOMPARE(belonging().isEmpty(), &table == &db.ServiceTable);

        // The key goes straight to the grid with no menu open, so the shortcut shown in the menu
        // has to work without it.
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);

        QVERIFY(editor.dialogs.questions.isEmpty());
        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(table.findByCode(code).isNull());
        QCOMPARE(table.totalRecordCount(), before - 1);
        QVERIFY(belonging().isEmpty());
        QVERIFY(editor.window->isModified());
        // The table and the grid are counted separately, so a grid that still showed the deleted
        // row would fail here.
        QCOMPARE(view->model()->rowCount(), table.recordCount());
    }

    // Clicks the same button twice: first with no satellite in the table, where nothing may
    // happen, then on a satellite with an LNB, where only that satellite's field may change.
    void clearLnbLeavesTheSatelliteWithoutLnb()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        QToolBar *bar = editor.window->panels().toolBar(DockPanels::Satellite);
        QAction *clear = editor.window->editCommands().clearLnbItem();
        QCOMPARE(clear->objectName(), QStringLiteral("TBXItem18"));
        QCOMPARE(clear->text(), QStringLiteral("Clear LNB"));
        // At its default width the panel keeps the button behind the
        // toolbar's extension arrow; a wider panel shows it.
        QDockWidget *panel = editor.window->panels().dock(DockPanels::Satellite);
        panel->setFloating(true);
        panel->resize(520, 300);
        // The new size takes effect through events. Until they are handled the toolbar keeps its
        // old layout and the button may still be hidden.
        QCoreApplication::processEvents();
        QWidget *button = bar->widgetForAction(clear);
        QVERIFY(button != nullptr && button->isVisible());

        // No satellite yet: nothing to clear, and nothing goes wrong.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(!editor.window->isModified());
        // Makes sure that the click really found an empty table and added no record to it.
        QCOMPARE(editor.db->SatelliteTable.totalRecordCount(), 0);

        editor.openSampleCopy();
        Table &satellites = editor.db->SatelliteTable;
        clickRow(grid(editor, QStringLiteral("SatDBGrid")), 3);
        // The satellite has to start with an LNB, or clearing it would not show as a change.
        QCOMPARE(satellites.asInt(SatF::Lnb_Index), 3);
        const QStringList lnbs = contentOf(editor.db->LnbTable);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(editor.dialogs.errors.isEmpty());
        // The command has to finish its edit: a record left in edit mode would hold the change
        // without having stored it.
        QCOMPARE(satellites.state(), Table::State::Browse);
        // The cleared field holds 255, not 0. It is read from the row in the table and then from
        // the current record, and the two have to agree.
        QCOMPARE(satellites.row(3).asInt(SatF::Lnb_Index), 255);
        QCOMPARE(satellites.asInt(SatF::Lnb_Index), 255);
        QCOMPARE(contentOf(editor.db->LnbTable), lnbs);
        QVERIFY(editor.window->isModified());
    }

    // Goes from nothing to one satellite with one transponder and back to nothing, with no file
    // opened. The deletions come first, so that the additions after them show whether the grids
    // still work.
    void beforeAFileTheCommandsWorkOnEmptyTables()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        vantrel::TDM_7zi &db = *editor.db;
        // With row -1 the right click lands on the empty part of the grid, so the menu has to open
        // and its items have to be enabled even without a record.
        for (const char *item : {"TBXItem17", "TBXItem4"})
            QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), -1, QString::fromLatin1(item)));
        for (const char *item : {"TBXItem5", "TBXItem19"})
            QVERIFY(runFromMenu(editor, QStringLiteral("TpDBGrid"), -1, QString::fromLatin1(item)));
        QTest::keyClick(grid(editor, QStringLiteral("SatDBGrid")), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(grid(editor, QStringLiteral("TpDBGrid")), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(editor.dialogs.questions.isEmpty());
        // A command that found nothing to delete must not mark the document as changed.
        QVERIFY(!editor.window->isModified());

        // The grids still follow their tables: what is added shows.
        QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), -1, QStringLiteral("TBXItem16")));
        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(db.SatelliteTable.totalRecordCount(), 1);
        QCOMPARE(db.SatelliteTable.asText(SatF::Name), std::string("New_Satellite"));
        // The same grid is looked at again at the end, when the satellite has been deleted.
        DataGrid *satellites = grid(editor, QStringLiteral("SatDBGrid"));
        QCOMPARE(satellites->model()->rowCount(), 1);
        QVERIFY(gridShowsCurrent(satellites, db.SatelliteTable.asInt(0)));
        QVERIFY(editor.window->isModified());

        // There is a row to click now, so the row is 0 and no longer -1.
        QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), 0, QStringLiteral("TBXItem7")));
        QCOMPARE(db.TrTable.totalRecordCount(), 1);
        // The transponder has to carry the code of the satellite clicked, since that link is what
        // makes it go along in the deletion below.
        QCOMPARE(db.TrTable.asInt(TrF::SatIdx), db.SatelliteTable.asInt(0));
        QCOMPARE(grid(editor, QStringLiteral("TpDBGrid"))->model()->rowCount(), 1);

        // And the satellite goes with its transponder.
        QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), 0, QStringLiteral("TBXItem17")));
        QCOMPARE(db.SatelliteTable.totalRecordCount(), 0);
        QCOMPARE(db.TrTable.totalRecordCount(), 0);
        QCOMPARE(satellites->model()->rowCount(), 0);
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    // Here the transponder table is full but its filter hides every record. The commands have to
    // go by what is shown, and must not fall back on a hidden record.
    void aFilterShowingNothingLeavesNothingToDelete()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        clickFilter(editor);
        // A new satellite has no transponders: the filtered grid is empty.
        QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), 0, QStringLiteral("TBXItem16")));
        DataGrid *satellites = grid(editor, QStringLiteral("SatDBGrid"));
        // The added satellite is last, and rows count from 0, hence the count less one. Clicking
        // it makes the transponder filter name it.
        clickRow(satellites, db.SatelliteTable.recordCount() - 1);
        QCOMPARE(db.TrTable.recordCount(), 0);
        // Comparing contents rather than a count also shows a hidden record that was changed
        // instead of deleted.
        const QStringList transponders = contentOf(db.TrTable);
        const int services = db.ServiceTable.totalRecordCount();

        // The two items are deleting the transponder and deleting its channels. Without a
        // transponder neither has anything to work on, and the service count at the end covers the
        // second.
        for (const char *item : {"TBXItem5", "TBXItem19"})
            QVERIFY(runFromMenu(editor, QStringLiteral("TpDBGrid"), -1, QString::fromLatin1(item)));
        QTest::keyClick(grid(editor, QStringLiteral("TpDBGrid")), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(contentOf(db.TrTable), transponders);
        QCOMPARE(db.ServiceTable.totalRecordCount(), services);
    }

    void anAddedChannelShowsWhereItWasAddedAndIsSaved_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("filterMode");
        QTest::addColumn<QString>("gridName");  // whose menu adds it
        // The expected TypCh of the new service: 1 on the TV tab, 0 on the radio tab. The
        // favourites and timers tabs, which belong to neither kind, expect 1.
        QTest::addColumn<int>("kind");
        QTest::newRow("TV tab") << 0 << false << "SVC_TVGridEh" << 1;
        QTest::newRow("radio tab") << 1 << false << "SVC_Rd_Grid" << 0;
        QTest::newRow("radio tab, transponder menu") << 1 << false << "TpDBGrid" << 0;
        QTest::newRow("favourites tab") << 2 << false << "TpDBGrid" << 1;
        QTest::newRow("timers tab") << 3 << false << "TpDBGrid" << 1;
        QTest::newRow("TV tab, filter on") << 0 << true << "TpDBGrid" << 1;
        QTest::newRow("radio tab, filter on") << 1 << true << "SVC_Rd_Grid" << 0;
    }

    // Follows a new service all the way: added from a menu, current and visible in the grid, named
    // by the filter, written to the file and found again in a second database read from that file.
    void anAddedChannelShowsWhereItWasAddedAndIsSaved()
    {
        QFETCH(int, page);
        QFETCH(bool, filterMode);
        QFETCH(QString, gridName);
        QFETCH(int, kind);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        clickTab(editor, page);
        if (filterMode)
            clickFilter(editor);
        clickRow(grid(editor, QStringLiteral("TpDBGrid")), 4);
        if (filterMode) {
            // The service filter names the transponder clicked; a new
            // transponder becomes current, and from a service grid's menu
            // the filter still names the one before.
            QVERIFY(runFromMenu(editor, QStringLiteral("TpDBGrid"), 4, QStringLiteral("TBXItem7")));
        }
        // Read after the transponder that filter mode adds, so that it is the new one the service
        // has to belong to, not the one clicked.
        const int transponder = db.TrTable.asInt(TrF::Code);
        const int satellite = db.SatelliteTable.asInt(SatF::Code);
        const int before = db.ServiceTable.totalRecordCount();

        const bool fromTransponders = gridName == QStringLiteral("TpDBGrid");
        // The right click selects the row it hits. From the transponder grid it therefore has to
        // hit the current row, or it would choose another transponder. From a service grid row 0
        // will do, as the service under the pointer does not decide the transponder.
        const int row = fromTransponders ? db.TrTable.currentRow() : 0;
        QVERIFY(runFromMenu(editor, gridName, row, QStringLiteral("TBXItem12")));

        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(db.ServiceTable.totalRecordCount(), before + 1);
        QCOMPARE(db.ServiceTable.state(), Table::State::Browse);
        // The new service is current and shown.
        QVERIFY(db.ServiceTable.currentRow() >= 0);
        const int code = db.ServiceTable.asInt(SvcF::Code);
        // New records go to the end: with 100 services before, the new one is at position 101, and
        // the current record has to be that one.
        QCOMPARE(code, db.ServiceTable.atPosition(before + 1).asInt(SvcF::Code));
        QCOMPARE(db.ServiceTable.asText(SvcF::Name), std::string("New Channel"));
        QCOMPARE(db.ServiceTable.asInt(SvcF::TypCh), kind);
        QCOMPARE(db.ServiceTable.asInt(SvcF::TpIdx), transponder);
        QCOMPARE(db.ServiceTable.asInt(SvcF::SatIdx), satellite);
        // The first two pages are the ones with a service grid. On the favourites and timers tabs
        // only the table is checked.
        if (page <= Navigation::RadioPage) {
            const ServicePage *shown =
                page == Navigation::TvPage ? editor.window->tvPage() : editor.window->radioPage();
            QVERIFY(gridShowsCurrent(shown->grid(), code));
        }
        // The filter has to have moved on to the new transponder, since one that still named the
        // old would hide the service just added.
        if (filterMode) {
            QCOMPARE(db.ServiceTable.filter(), "TpIdx=" + std::to_string(transponder) + " and TypCh = "
                                                   + std::to_string(kind));
        }
        QVERIFY(editor.window->isModified());

        if (filterMode) {
            // The file keeps no transponder without a frequency: the save
            // refuses the new one until it has one.
            QVERIFY(!editor.window->fileCommands().save());
            // One message for the one bad record, naming the table and the field at fault.
            QCOMPARE(editor.dialogs.errors.size(), 1);
            QVERIFY2(editor.dialogs.errors[0].contains(QStringLiteral("Transponders, N "))
                         && editor.dialogs.errors[0].contains(QStringLiteral("Freq: 0 is out of range")),
                     qPrintable(editor.dialogs.errors[0]));
            // Emptied so that the check after the second save speaks for that save alone.
            editor.dialogs.errors.clear();
            // The frequency is set in the table directly, since this test is about the service and
            // not about editing the transponder.
            db.TrTable.modifyRecord(db.TrTable.findByCode(transponder),
                                    [](Table::Editor &e) { e.setInt(TrF::Freq, 11000); });
        }
        QVERIFY(editor.window->fileCommands().save());
        QVERIFY(editor.dialogs.errors.isEmpty());
        // A fresh database, so that what is found below can only have come from the file.
        vantrel::TDM_7zi reread;
        vantrel::CFdu doc(reread);
        QVERIFY(vantrel::OpenFduFile(reread, doc, path.toStdString()).loaded());
        QCOMPARE(reread.ServiceTable.totalRecordCount(), before + 1);
        // The transponder is looked up by the code it had before the save, so this also relies on
        // codes coming back from the file unchanged.
        const QList<int> added = codesWhere(reread.ServiceTable, SvcF::TpIdx, transponder);
        int found = 0;
        for (int saved : added) {
            const vantrel::RecordView service = reread.ServiceTable.findByCode(saved);
            if (service.asText(SvcF::Name) == "New Channel") {
                ++found;
                QCOMPARE(service.asInt(SvcF::TypCh), kind);
            }
        }
        // The transponder may have other services, which the name sorts out. Exactly one match
        // shows that the new service was neither lost nor written twice.
        QCOMPARE(found, 1);
    }

    void anAddedTransponderShowsInFilterMode_data()
    {
        QTest::addColumn<bool>("newSatellite");
        QTest::addColumn<QString>("gridName");  // whose menu adds it
        QTest::newRow("chosen satellite") << false << "SatDBGrid";
        QTest::newRow("chosen satellite, transponder menu") << false << "TpDBGrid";
        // The transponder grid still shows the satellite chosen before.
        QTest::newRow("satellite just added, transponder menu") << true << "TpDBGrid";
    }

    // In filter mode a record can be added and yet stay hidden. The new transponder has to belong
    // to the current satellite, and the filter has to name that satellite for the grid to show it.
    void anAddedTransponderShowsInFilterMode()
    {
        QFETCH(bool, newSatellite);
        QFETCH(QString, gridName);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        clickFilter(editor);
        clickRow(grid(editor, QStringLiteral("SatDBGrid")), 4);
        if (newSatellite)
            QVERIFY(runFromMenu(editor, QStringLiteral("SatDBGrid"), 4, QStringLiteral("TBXItem16")));
        // Read after the satellite that may just have been added, so it is the owner expected for
        // the transponder.
        const int satellite = db.SatelliteTable.asInt(SatF::Code);
        const int before = db.TrTable.totalRecordCount();

        const bool fromSatellites = gridName == QStringLiteral("SatDBGrid");
        // The right click must not change the current satellite, so in its own grid it hits the
        // current row. In the transponder grid it hits row 0, which in the last data row belongs
        // to the satellite chosen before and must not decide the owner.
        const int row = fromSatellites ? db.SatelliteTable.currentRow() : 0;
        QVERIFY(runFromMenu(editor, gridName, row, QStringLiteral("TBXItem7")));

        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(db.TrTable.totalRecordCount(), before + 1);
        // Being current is not enough: a record that the filter hides would have no row.
        QVERIFY(db.TrTable.currentRow() >= 0);
        QCOMPARE(db.TrTable.asInt(TrF::Code), db.TrTable.atPosition(before + 1).asInt(TrF::Code));
        QCOMPARE(db.TrTable.asInt(TrF::SatIdx), satellite);
        QCOMPARE(db.TrTable.filter(), "SatIdx=" + std::to_string(satellite));
        DataGrid *transponders = grid(editor, QStringLiteral("TpDBGrid"));
        QVERIFY(gridShowsCurrent(transponders, db.TrTable.asInt(TrF::Code)));
        // One count comes from the filtered grid, the other from a search through all records, so
        // the filter has to let through all transponders of the satellite and no others.
        QCOMPARE(transponders->model()->rowCount(), codesWhere(db.TrTable, TrF::SatIdx, satellite).size());
        QVERIFY(editor.window->isModified());
    }

    void deletingATransponderShowsTheTabsServicesAgain_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("filterMode");
        QTest::newRow("TV tab") << 0 << false;
        QTest::newRow("radio tab") << 1 << false;
        QTest::newRow("TV tab, filter on") << 0 << true;
    }

    // The deletion changes the services while a tab is showing them. Afterwards the filter has to
    // be that of the tab again, built with the transponder that is now current when filter mode is
    // on.
    void deletingATransponderShowsTheTabsServicesAgain()
    {
        QFETCH(int, page);
        QFETCH(bool, filterMode);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        clickTab(editor, page);
        if (filterMode)
            clickFilter(editor);
        clickRow(grid(editor, QStringLiteral("TpDBGrid")), 2);
        const int transponder = db.TrTable.asInt(TrF::Code);
        const QList<int> services = codesWhere(db.ServiceTable, SvcF::TpIdx, transponder);
        const int servicesBefore = db.ServiceTable.totalRecordCount();
        const int transpondersBefore = db.TrTable.totalRecordCount();

        QVERIFY(runFromMenu(editor, QStringLiteral("TpDBGrid"), 2, QStringLiteral("TBXItem5")));

        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(db.TrTable.findByCode(transponder).isNull());
        QCOMPARE(db.TrTable.totalRecordCount(), transpondersBefore - 1);
        // The size may be 0 here, as this test does not ask for a transponder with services; the
        // count must then stay as it was.
        QCOMPARE(db.ServiceTable.totalRecordCount(), servicesBefore - services.size());
        const std::string kind = page == 0 ? "1" : "0";
        const std::string next = std::to_string(db.TrTable.asInt(TrF::Code));
        // With transponder 7 current afterwards, the TV tab expects "TpIdx=7 and TypCh = 1" in
        // filter mode and "TypCh=1" otherwise; the radio tab has 0 in place of 1.
        QCOMPARE(db.ServiceTable.filter(),
                 filterMode ? "TpIdx=" + next + " and TypCh = " + kind : "TypCh=" + kind);
        DataGrid *shown = page == 0 ? editor.window->tvPage()->grid() : editor.window->radioPage()->grid();
        // An empty list would make the comparison of the two counts below worthless.
        QVERIFY(db.ServiceTable.recordCount() > 0);
        QCOMPARE(shown->model()->rowCount(), db.ServiceTable.recordCount());
    }

    void deletionsOnTheFavouritesTabShowItsListAgain_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("item");
        QTest::newRow("satellite") << "SatDBGrid" << "TBXItem17";
        QTest::newRow("channels of the satellite") << "SatDBGrid" << "TBXItem4";
        QTest::newRow("transponder") << "TpDBGrid" << "TBXItem5";
        QTest::newRow("channels of the transponder") << "TpDBGrid" << "TBXItem19";
    }

    // The deletion has to reach favourite entries of every group, while the tab shows those of one
    // group. Whatever it does to the filters on the way, the tab's own have to be back at the end.
    void deletionsOnTheFavouritesTabShowItsListAgain()
    {
        QFETCH(QString, gridName);
        QFETCH(QString, item);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        // What the favourites tab shows, as its own commands set it.
        editor.window->navigation().setFavouriteFilter([&db] { db.FavTable.setFilter("GroupFav_Code=2"); });
        // The filter function has to be set before the tab is opened, as opening the tab is what
        // runs it; the check below makes sure that it did.
        clickTab(editor, Navigation::FavouritesPage);
        QCOMPARE(db.FavTable.filter(), std::string("GroupFav_Code=2"));
        clickRow(grid(editor, gridName), 0);
        const int before = db.FavTable.totalRecordCount();

        QVERIFY(runFromMenu(editor, gridName, 0, item));

        QVERIFY(editor.dialogs.errors.isEmpty());
        // How many entries go depends on the item, so the test only asks that some did. That is
        // enough to show that the command got past the services to the favourites.
        QVERIFY(db.FavTable.totalRecordCount() < before);
        QCOMPARE(db.FavTable.filter(), std::string("GroupFav_Code=2"));
        // The services have no filter on this tab, so the "TypCh=1" of the TV tab must not come
        // back here.
        QCOMPARE(db.ServiceTable.filter(), std::string());
    }

    // The key has two meanings: above the last row it moves, on the last row it adds a transponder
    // to the current satellite. Both are tried on one grid in filter mode, where the last row
    // shown need not be the last record of the table.
    void downOnTheLastTransponderAppendsOne()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::TDM_7zi &db = *editor.db;
        clickFilter(editor);
        // Two transponders are the least that will do: the first Down needs a row 1 to move to.
        const int row = satelliteRowWithTransponders(db, 2);
        QVERIFY(row >= 0);
        clickRow(grid(editor, QStringLiteral("SatDBGrid")), row);
        const int satellite = db.SatelliteTable.asInt(SatF::Code);
        DataGrid *transponders = grid(editor, QStringLiteral("TpDBGrid"));
        const int before = db.TrTable.totalRecordCount();
        // Rows of this satellite only, while the number above counts the transponders of all
        // satellites. Each has to grow by one.
        const int shown = transponders->model()->rowCount();

        // Down above the last row only moves.
        clickRow(transponders, 0);
        QTest::keyClick(transponders, Qt::Key_Down);
        QCOMPARE(transponders->currentIndex().row(), 1);
        QCOMPARE(db.TrTable.totalRecordCount(), before);

        // Ctrl+End goes to the last row, which is checked before the next Down so that the key is
        // known to be pressed there.
        QTest::keyClick(transponders, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(transponders->currentIndex().row(), shown - 1);
        QTest::keyClick(transponders, Qt::Key_Down);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(db.TrTable.totalRecordCount(), before + 1);
        // The new record is stored at once and not left in an open edit.
        QCOMPARE(db.TrTable.state(), Table::State::Browse);
        QCOMPARE(transponders->model()->rowCount(), shown + 1);
        const int added = db.TrTable.asInt(TrF::Code);
        QCOMPARE(db.TrTable.asInt(TrF::SatIdx), satellite);
        // Rows count from 0, so the old row count is the index of the new row: with 5 rows, 0 to
        // 4, the added one is row 5.
        QCOMPARE(transponders->currentIndex().row(), shown);
        QVERIFY(gridShowsCurrent(transponders, added));
        // Its services are what the filter shows now: none yet.
        QCOMPARE(db.ServiceTable.filter(), "TpIdx=" + std::to_string(added) + " and TypCh = 1");
        QVERIFY(editor.window->isModified());
    }
};

VANTREL_QTEST(EditCommandsTest);

#include "editcommands_test.moc"
