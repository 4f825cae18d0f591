// The window as a user meets it: named widgets, the toolbar, tabs and status
// bar, editing and deleting in a grid with the keyboard, the tray menu.
#include <QAbstractItemView>
#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "datagrid.h"
#include "editorfixture.h"
#include "qtestregistry.h"
#include "tablemodel.h"

namespace
{

// Drives the editor's main window through widgets looked up by object name and checks the outcome
// in those widgets, in the tables of editor.db or in the recorded dialogs. Each test builds its
// own Editor on a new temporary directory, so no records or settings pass from one test to the
// next. Tests that need records call show() and then openSampleCopy(). Questions and save prompts
// take their answers from lists in editor.dialogs, so an answer must be pushed before the key
// press or menu action that leads to it.
QTableView *grid(const Editor &editor, const char *name)
{
    return editor.window->findChild<QTableView *>(QString::fromLatin1(name));
}

// Titles are read from the model, not from the header widget, so a hidden or moved column still
// counts, at its model position.
QStringList headerTitles(const QTableView *view)
{
    QStringList titles;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        titles << view->model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

// Makes row, column current and the grid focused, as a click would.
void focusCell(QTableView *view, int row, int column)
{
    view->setFocus();
    // Row and column are model positions counted from 0: (2, 1) is the third row, second column.
    view->setCurrentIndex(view->model()->index(row, column));
}

}  // namespace

class WindowTest final : public QObject
{
    Q_OBJECT

private slots:
    void namedWidgetsCarryTheirNameForAssistiveTools()
    {
        // Declared before the editor so that it is destroyed after it; the folder still exists
        // while the editor shuts down.
        QTemporaryDir dir;
        Editor editor(dir.path());
        const char *names[] = {"frmMain", "SatDBGrid", "LNBDBGrid", "TpDBGrid", "SVC_TVGridEh", "SVC_Rd_Grid",
                               "DBGridEh6", "DBGridEh9", "DBGridEh7", "DBGridEh1", "TBXSpinEditItem1",
                               "TBXSpinEditItem2", "TBXSpinEditItem3", "TBXSpinEditItem4", "TBXDockablePanel4",
                               "TBXDockablePanel1", "TBXDockablePanel2", "TBXDockablePanel3", "PageControl1",
                               "DBCheckBoxEh_1", "DBCheckBoxEh_7"};
        for (const char *name : names) {
            const QString objectName = QString::fromLatin1(name);
            // findChild() searches only below the window, so the window's own name, the first in
            // the list, needs this branch.
            const QWidget *widget = objectName == editor.window->objectName()
                ? editor.window.get()
                : editor.window->findChild<QWidget *>(objectName);
            // The name is printed on failure, as the line alone would not tell which widget is
            // absent. A failed check also ends the loop, so later names stay untested in that run.
            QVERIFY2(widget != nullptr, name);
            QCOMPARE(widget->accessibleName(), objectName);
        }
    }

    // Qt Test calls this first and then runs the test of the same name once for each row.
    void toolbarItemsHaveTheirCaptionsHintsAndStates_data()
    {
        // The values in a row follow the order of these columns, and QFETCH below must use the
        // same names and types.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open") << "TBXItem1" << "Открыть" << "Open" << true;
        // The last value is the state before any sample file is opened, as the test only calls
        // show(). Open, view and about are enabled then, the other five are not.
        QTest::newRow("save") << "SaveItem" << "Сохранить" << "Save" << false;
        QTest::newRow("save as") << "SaveAsItem" << "Сохранить как..." << "Save As..." << false;
        QTest::newRow("flash") << "TBXSubmenuItem3" << "Записать на флешку" << "Записать на флешку" << false;
        QTest::newRow("backups") << "BackupsItem" << "Резервные копии" << "Backups" << false;
        QTest::newRow("filter") << "FilterItem" << "Фильтр" << "Filter" << false;
        QTest::newRow("view") << "TBXSubmenuItem1" << "Вид" << "View" << true;
        QTest::newRow("about") << "TBXItem9" << "?" << "?" << true;
    }

    void toolbarItemsHaveTheirCaptionsHintsAndStates()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        // The action and its toolbar button share one object name. The type given to findChild()
        // picks between them, since a QAction is not a QWidget.
        const auto *action = editor.window->findChild<QAction *>(item);
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->toolTip(), hint);
        QCOMPARE(action->isEnabled(), enabled);
        QVERIFY(!action->icon().isNull());
        // The button on the toolbar shows the caption in full and is found by it.
        const auto *button = editor.window->findChild<QWidget *>(item);
        QVERIFY(button != nullptr);
        QCOMPARE(button->accessibleName(), caption);
    }

    void viewMenuFollowsThePanels()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        QMenu *view = editor.window->findChild<QMenu *>(QStringLiteral("TBXSubmenuItem1Menu"));
        QVERIFY(view != nullptr);
        QStringList captions;
        // A separator is written as "-", so the comparison covers its place in the menu as well as
        // the captions.
        for (const QAction *action : view->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("Спутники:"), QStringLiteral("LNB"),
                                        QStringLiteral("Транспондеры:"), QStringLiteral("-"),
                                        QStringLiteral("По умолчанию")}));
        // Index 2 is the transponders entry in the list just compared. A new entry above it shifts
        // this index too.
        QAction *transponders = view->actions().at(2);
        QVERIFY(transponders->isChecked());
        transponders->trigger();
        // isHidden() is about the panel itself being hidden, so the check does not depend on
        // whether its parent is on screen.
        QVERIFY(editor.window->findChild<QDockWidget *>(QStringLiteral("TBXDockablePanel2"))->isHidden());
        QVERIFY(!transponders->isChecked());
    }

    void pagesStatusBarAndColumnsAreLaidOut()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        QTabWidget *pages = editor.window->pageControl();
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("ТВ Каналы"), QStringLiteral("Радио Каналы"),
                                    QStringLiteral("Фавориты"), QStringLiteral("Таймеры событий")}));

        QStringList panels;
        // Only labels placed directly in the status bar count, in the order they were added.
        // Captions and values alternate, and the values are empty while no file is open.
        for (const QLabel *label : editor.window->statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            panels << label->text();
        QCOMPARE(panels, (QStringList{QStringLiteral("Sat:"), QString(), QStringLiteral("Tp:"), QString(),
                                      QStringLiteral("Ch:"), QString()}));

        QCOMPARE(headerTitles(grid(editor, "SatDBGrid")),
                 (QStringList{QStringLiteral("N"), QStringLiteral("Name"), QStringLiteral("USALS")}));
        QCOMPARE(headerTitles(grid(editor, "TpDBGrid")),
                 (QStringList{QStringLiteral("N"), QStringLiteral("NetName"), QStringLiteral("Freq"),
                              QStringLiteral("Sr"), QStringLiteral("TsId"), QStringLiteral("Polar"),
                              QStringLiteral("SatName")}));
        QCOMPARE(headerTitles(grid(editor, "DBGridEh1")).first(), QStringLiteral("Режим"));
        const QTableView *lnb = grid(editor, "LNBDBGrid");
        // The doubled backslash is C++ escaping; the title holds a single one, Freq\Single.
        QCOMPARE(lnb->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Freq\\Single"));
        // The role returns combined flags and may include a vertical alignment, so the horizontal
        // centre bit is masked out before comparing.
        QCOMPARE(lnb->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter,
                 int(Qt::AlignHCenter));
    }

    void statusAndNumberFieldsShowWhatTheLoadAdded()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        const vantrel::Table &satellites = editor.db->SatelliteTable;
        // The record count itself is passed, not the count less one, because positions start at 1.
        // N is a field of that record and need not equal its position.
        const int lastN = satellites.atPosition(satellites.totalRecordCount()).asInt(vantrel::SatF::N);
        // QTRY_COMPARE keeps running the event loop until the text matches or time runs out, so
        // the label may be updated after the load has returned.
        QTRY_COMPARE(editor.window->findChild<QLabel *>(QStringLiteral("StatusPanel1"))->text(),
                     QString::number(lastN));
        QCOMPARE(editor.window->findChild<QSpinBox *>(QStringLiteral("TBXSpinEditItem3"))->value(),
                 editor.db->SatelliteTable.recNo());
    }

    void typingInAGridEditsThroughTheRecordRules()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        QTableView *satellites = grid(editor, "SatDBGrid");
        // Column 1 is Name, as the header order N, Name, USALS shows.
        focusCell(satellites, 0, 1);
        // Read from the table's current record, which has to be the one in row 0 that was just
        // focused. The code finds the same record again after the edit, whatever row it is in
        // then.
        const std::int32_t code = editor.db->SatelliteTable.asInt(vantrel::SatF::Code);
        QTest::keyClick(satellites, Qt::Key_F2);
        // F2 opens an editor inside the cell and the focus moves to it. Were the grid still
        // focused, the keys below would go to the grid, so the test stops here in that case.
        QWidget *editor1 = QApplication::focusWidget();
        QVERIFY(editor1 != nullptr && editor1 != satellites);
        // Selecting the old name makes the typed text replace it instead of being added to it.
        QTest::keySequence(editor1, QKeySequence::SelectAll);
        QTest::keyClicks(editor1, QStringLiteral("Yamal 402"));
        QTest::keyClick(editor1, Qt::Key_Return);
        // The delegate commits a confirmed entry from the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(editor.db->SatelliteTable.findByCode(code).asText(vantrel::SatF::Name),
                 std::string("Yamal 402"));
        // The transponders of that satellite show the new name.
        QCOMPARE(editor.db->satNameCache(code), std::string("Yamal 402"));
        QVERIFY(editor.window->isModified());
    }

    void ctrlDeleteAsksBeforeDeletingARecord()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        QTableView *transponders = grid(editor, "TpDBGrid");
        // The window gives this grid's Ctrl+Del to its menu's delete item;
        // without it the grid deletes on its own, after asking.
        qobject_cast<DataGrid *>(transponders)->setDeleteCommand({});
        const int before = editor.db->TrTable.totalRecordCount();
        focusCell(transponders, 2, 1);
        // Taken before the deletion, because row 2 no longer shows this record afterwards. With
        // the code the test can tell that the focused record went and not some other one.
        const std::int32_t code = transponders->model()->index(2, 0).data(TableModel::CodeRole).toInt();

        editor.dialogs.confirmAnswers.push_back(false);
        QTest::keyClick(transponders, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(editor.dialogs.questions, QStringList{QStringLiteral("Delete record?")});
        QCOMPARE(editor.db->TrTable.totalRecordCount(), before);

        // The cell is not focused again, so the refused deletion must have left it current;
        // otherwise the second key press would remove a different record and the lookup by code
        // would still find this one.
        editor.dialogs.confirmAnswers.push_back(true);
        QTest::keyClick(transponders, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(editor.db->TrTable.totalRecordCount(), before - 1);
        QVERIFY(editor.db->TrTable.findByCode(code).isNull());

        // The LNB grid does not delete.
        QTableView *lnbs = grid(editor, "LNBDBGrid");
        const int lnbCount = editor.db->LnbTable.totalRecordCount();
        focusCell(lnbs, 0, 1);
        // A yes is waiting on purpose: if this grid did ask, the record would go and the count
        // would drop. An unchanged count can therefore not come from a refusal.
        editor.dialogs.confirmAnswers.push_back(true);
        QTest::keyClick(lnbs, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(editor.db->LnbTable.totalRecordCount(), lnbCount);
    }

    void trayMenuOpensAndClosesTheWindow()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        QMenu *tray = editor.window->findChild<QMenu *>(QStringLiteral("TrayPopupMenu"));
        QVERIFY(tray != nullptr);
        QStringList captions;
        for (const QAction *action : tray->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("Открыть"), QStringLiteral("-"), QStringLiteral("Закрыть")}));

        // Without a notification area, minimising keeps the window reachable.
        editor.window->showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(editor.window->isVisible());
        // Entry 0 opens and entry 2 closes; the separator takes index 1.
        tray->actions().at(0)->trigger();
        QVERIFY(!editor.window->isMinimized());

        editor.openSampleCopy();
        // A posted change to one record leaves the file with unsaved changes, which makes closing
        // ask about saving. The order matters: edit() opens the record for writing and post()
        // stores it.
        editor.db->SatelliteTable.first();
        editor.db->SatelliteTable.edit();
        editor.db->SatelliteTable.setText(vantrel::SatF::Name, "X");
        editor.db->SatelliteTable.post();
        // Cancel must keep both the window and the unsaved change, since the next close has to ask
        // again to use the Discard answer.
        editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Cancel);
        tray->actions().at(2)->trigger();
        QVERIFY(editor.window->isVisible());
        editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Discard);
        tray->actions().at(2)->trigger();
        QVERIFY(!editor.window->isVisible());
    }
};

VANTREL_QTEST(WindowTest);

#include "window_test.moc"
