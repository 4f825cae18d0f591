// Down below the last transponder or timer, and Insert in the timers: the
// new record stays only once the user changed it, and one left unchanged
// goes without a trace in the file or the undo history.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QUndoStack>

#include "DataModule_7zi.h"
#include "appendedrow.h"
#include "datagrid.h"
#include "documentio.h"
#include "dockpanels.h"
#include "editcommands.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "qtestregistry.h"
#include "undohistory.h"

namespace
{

namespace SatF = vantrel::SatF;
namespace TrF = vantrel::TrF;
using vantrel::Table;

enum class Leave
{
    Up  // the key above
    , Click  // a click on the first row
    , Page  // another tab
    , Panel  // a click into the satellite panel
    , CommitPoint  // "Сохранить" with the row still current
};

// How the user holds a key: count presses, the later ones repeats of a key
// held down.
void holdKey(QWidget *widget, Qt::Key key, int count)
{
    for (int i = 0; i < count; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(widget, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The record leaves the grid's current row from the event loop.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

int recordsInFile(const QString &path, Table vantrel::TDM_7zi::*table)
{
    vantrel::TDM_7zi db;
    vantrel::CFdu doc(db);
    return vantrel::OpenFduFile(db, doc, path.toStdString()).loaded() ? (db.*table).totalRecordCount() : -1;
}

// A satellite with an LNB, whose "Clear LNB" gives the history a step
// before the new row's.
int satelliteRowWithLnb(const vantrel::TDM_7zi &db)
{
    for (int row = 0; row < db.SatelliteTable.recordCount(); ++row) {
        if (db.SatelliteTable.row(row).asInt(SatF::Lnb_Index) < 67)
            return row;
    }
    return -1;
}

}  // namespace

Q_DECLARE_METATYPE(Leave)

class AppendedRowTest final : public QObject
{
    Q_OBJECT

private:
    struct Session
    {
        QTemporaryDir dir;
        Editor editor{dir.path()};
        QString path;
        DataGrid *grid = nullptr;
        Table *table = nullptr;
        Table vantrel::TDM_7zi::*member = nullptr;
        int lnbSatellite = -1;  // Code of the satellite whose LNB was cleared
    };

    // The sample opened, a first step made ("Clear LNB"), the grid's page
    // shown and its last row current, with the focus in the grid.
    static void start(Session &s, bool timers)
    {
        s.editor.show();
        s.editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.editor.window.get()));
        s.path = s.editor.openSampleCopy();
        vantrel::TDM_7zi &db = *s.editor.db;
        s.member = timers ? &vantrel::TDM_7zi::AlarmTable : &vantrel::TDM_7zi::TrTable;
        s.table = &(db.*s.member);
        s.grid = s.editor.window->findChild<DataGrid *>(timers ? QStringLiteral("DBGridEh1")
                                                               : QStringLiteral("TpDBGrid"));
        QVERIFY(s.table->totalRecordCount() > 0);

        const int satellite = satelliteRowWithLnb(db);
        QVERIFY(satellite >= 0);
        clickRow(s.editor.window->panels().grid(DockPanels::Satellite), satellite);
        s.lnbSatellite = db.SatelliteTable.asInt(SatF::Code);
        s.editor.window->editCommands().clearLnbItem()->trigger();
        QCOMPARE(db.SatelliteTable.findByCode(s.lnbSatellite).asInt(SatF::Lnb_Index), 255);

        if (timers)
            clickTab(s.editor, TfrmMain::TimersPage);
        clickRow(s.grid, 0);
        QTest::keyClick(s.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(s.grid->currentIndex().row(), s.grid->model()->rowCount() - 1);
    }

    // What the user changes in the new row: a frequency typed into its
    // cell, or a weekday ticked.
    static void changeNewRow(Session &s, bool timers)
    {
        if (timers) {
            QTest::mouseClick(s.editor.window->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxEh_3")),
                              Qt::LeftButton);
            QCOMPARE(s.table->asInt(vantrel::AlarmF::alarmDays), 8);
            return;
        }
        const int column = s.grid->tableModel()->columnOfField(u"Freq");
        s.grid->setCurrentIndex(s.grid->model()->index(s.grid->currentIndex().row(), column));
        QTest::keyClick(s.grid, Qt::Key_F2);
        QWidget *cellEditor = QApplication::focusWidget();
        QVERIFY(cellEditor != nullptr && cellEditor != s.grid);
        QTest::keySequence(cellEditor, QKeySequence::SelectAll);
        QTest::keyClicks(cellEditor, QStringLiteral("12345"));
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(s.table->asInt(TrF::Freq), 12345);
    }

    static void leave(Session &s, Leave how, bool timers)
    {
        switch (how) {
        case Leave::Up:
            QTest::keyClick(s.grid, Qt::Key_Up);
            break;
        case Leave::Click:
            clickRow(s.grid, 0);
            break;
        case Leave::Page:
            clickTab(s.editor, timers ? TfrmMain::TvPage : TfrmMain::RadioPage);
            break;
        case Leave::Panel:
            clickRow(s.editor.window->panels().grid(DockPanels::Satellite), 0);
            break;
        case Leave::CommitPoint:
            s.editor.window->toolbar().saveItem()->trigger();
            break;
        }
        settle();
    }

private slots:
    void aNewRowStaysOnlyWhenChanged_data()
    {
        QTest::addColumn<bool>("timers");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("change");
        QTest::addColumn<Leave>("leave");

        const int down = Qt::Key_Down;
        const int insert = Qt::Key_Insert;
        QTest::newRow("transponder, Down once, Up") << false << down << 1 << false << Leave::Up;
        QTest::newRow("transponder, Down twice, click") << false << down << 2 << false << Leave::Click;
        QTest::newRow("transponder, Down held, page") << false << down << 6 << false << Leave::Page;
        QTest::newRow("transponder, Down held, panel") << false << down << 6 << false << Leave::Panel;
        QTest::newRow("transponder, Down, commit point") << false << down << 1 << false << Leave::CommitPoint;
        QTest::newRow("transponder, Down held, changed, Up") << false << down << 6 << true << Leave::Up;
        QTest::newRow("transponder, Down, changed, commit point")
            << false << down << 1 << true << Leave::CommitPoint;
        QTest::newRow("timer, Down once, Up") << true << down << 1 << false << Leave::Up;
        QTest::newRow("timer, Down twice, page") << true << down << 2 << false << Leave::Page;
        QTest::newRow("timer, Down held, click") << true << down << 6 << false << Leave::Click;
        QTest::newRow("timer, Down held, panel") << true << down << 6 << false << Leave::Panel;
        QTest::newRow("timer, Insert, commit point") << true << insert << 1 << false << Leave::CommitPoint;
        QTest::newRow("timer, Insert twice, Up") << true << insert << 2 << false << Leave::Up;
        QTest::newRow("timer, Down, changed, page") << true << down << 1 << true << Leave::Page;
        QTest::newRow("timer, Insert held, changed, panel") << true << insert << 6 << true << Leave::Panel;
    }

    void aNewRowStaysOnlyWhenChanged()
    {
        QFETCH(bool, timers);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(bool, change);
        QFETCH(Leave, leave);
        Session s;
        start(s, timers);
        if (QTest::currentTestFailed())
            return;
        QUndoStack *stack = s.editor.window->undoHistory().stack();
        const int steps = stack->count();
        const int before = s.table->totalRecordCount();

        // The later presses leave the new row as it is: no row comes or goes.
        QSignalSpy inserted(s.grid->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(s.grid->model(), &QAbstractItemModel::rowsRemoved);
        holdKey(s.grid, static_cast<Qt::Key>(key), presses);
        QVERIFY(s.editor.dialogs.errors.isEmpty());
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(s.table->totalRecordCount(), before + 1);
        QCOMPARE(stack->count(), steps + 1);
        const std::int32_t added = s.table->current().asInt(0);
        QCOMPARE(s.grid->currentIndex().row(), s.table->rowOf(s.table->findByCode(added)));
        if (change)
            changeNewRow(s, timers);
        if (QTest::currentTestFailed())
            return;

        // The row is still current; a file command drops it all the same.
        if (leave == Leave::CommitPoint)
            QCOMPARE(s.table->current().asInt(0), added);
        this->leave(s, leave, timers);
        QVERIFY(s.editor.dialogs.errors.isEmpty());
        QCOMPARE(s.table->totalRecordCount(), before + (change ? 1 : 0));
        QCOMPARE(s.table->findByCode(added).isNull(), !change);
        QCOMPARE(stack->count(), steps + (change ? 2 : 0));
        QCOMPARE(stack->index(), stack->count());

        // Undo takes back the step before the new row's, redo makes it
        // again; neither brings a dropped row back.
        if (!change) {
            s.editor.window->toolbar().undoItem()->trigger();
            QVERIFY(s.editor.db->SatelliteTable.findByCode(s.lnbSatellite).asInt(SatF::Lnb_Index) < 67);
            QCOMPARE(s.table->totalRecordCount(), before);
            s.editor.window->toolbar().redoItem()->trigger();
            QCOMPARE(s.editor.db->SatelliteTable.findByCode(s.lnbSatellite).asInt(SatF::Lnb_Index), 255);
            QCOMPARE(s.table->totalRecordCount(), before);
            QVERIFY(!stack->canRedo());
            QVERIFY(s.editor.dialogs.errors.isEmpty());
        }

        QVERIFY(s.editor.window->fileCommands().save());
        QVERIFY2(s.editor.dialogs.errors.isEmpty(), qPrintable(s.editor.dialogs.errors.join(u'\n')));
        QCOMPARE(recordsInFile(s.path, s.member), before + (change ? 1 : 0));
    }

    // Down on a changed new row adds the next one, which goes again when
    // left unchanged; undo then takes back the change of the first.
    void downOnAChangedNewRowAddsTheNext()
    {
        Session s;
        start(s, false);
        if (QTest::currentTestFailed())
            return;
        QUndoStack *stack = s.editor.window->undoHistory().stack();
        const int before = s.table->totalRecordCount();
        QTest::keyClick(s.grid, Qt::Key_Down);
        const std::int32_t first = s.table->asInt(TrF::Code);
        changeNewRow(s, false);
        const int steps = stack->count();
        QTest::keyClick(s.grid, Qt::Key_Down);
        QCOMPARE(s.table->totalRecordCount(), before + 2);
        const std::int32_t second = s.table->asInt(TrF::Code);
        QVERIFY(second != first);

        QTest::keyClick(s.grid, Qt::Key_Up);
        settle();
        QCOMPARE(s.table->totalRecordCount(), before + 1);
        QVERIFY(s.table->findByCode(second).isNull());
        QCOMPARE(stack->count(), steps);

        s.editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(s.table->findByCode(first).asInt(TrF::Freq), 0);
        QCOMPARE(s.table->totalRecordCount(), before + 1);
        s.editor.window->toolbar().redoItem()->trigger();
        QCOMPARE(s.table->findByCode(first).asInt(TrF::Freq), 12345);
        QCOMPARE(s.table->totalRecordCount(), before + 1);
        QVERIFY(s.editor.dialogs.errors.isEmpty());
    }

    // A change taken back before the row is left leaves it as it came: it
    // goes, and the change undone with it cannot be redone onto nothing.
    void aChangeUndoneLeavesTheRowUnchanged()
    {
        Session s;
        start(s, true);
        if (QTest::currentTestFailed())
            return;
        QUndoStack *stack = s.editor.window->undoHistory().stack();
        const int steps = stack->count();
        const int before = s.table->totalRecordCount();
        QTest::keyClick(s.grid, Qt::Key_Insert);
        changeNewRow(s, true);
        s.editor.window->toolbar().undoItem()->trigger();
        QVERIFY(stack->canRedo());

        QTest::keyClick(s.grid, Qt::Key_Up);
        settle();
        QCOMPARE(s.table->totalRecordCount(), before);
        QCOMPARE(stack->count(), steps);
        QVERIFY(!stack->canRedo());
        QVERIFY(!s.editor.window->toolbar().redoItem()->isEnabled());
        QVERIFY(s.editor.dialogs.errors.isEmpty());
    }
};

VANTREL_QTEST(AppendedRowTest);

#include "appendedrow_test.moc"
