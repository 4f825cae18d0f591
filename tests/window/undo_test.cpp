// Undo and redo of the editor's commands: a few hundred random commands
// taken back restore every table and the favourite counters exactly, made
// again restore the state after them, and saves of both are byte for byte
// the saves made before; through the keys, a deleted satellite comes back
// with everything that went with it.
#include <functional>
#include <random>

#include <QAction>
#include <QTabWidget>
#include <QUndoStack>

#include "datagrid.h"
#include "editcommands.h"
#include "editorfixture.h"
#include "favourites.h"
#include "gridinput.h"
#include "navigation.h"
#include "qtestregistry.h"
#include "tablemodel.h"
#include "timercommands.h"
#include "undohistory.h"

namespace
{

using vantrel::Table;
using vantrel::TDM_7zi;
namespace SatF = vantrel::SatF;
namespace SvcF = vantrel::SvcF;
namespace TrF = vantrel::TrF;

DataGrid *grid(const Editor &editor, const char *name)
{
    return editor.window->findChild<DataGrid *>(QString::fromLatin1(name));
}

// Window shortcuts reach only the active window.
void activate(Editor &editor)
{
    editor.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
}

// Every record of the seven tables, byte for byte in stored order, and the
// favourite counters.
struct DatabaseState
{
    // Nested as table, record, bytes, in the order of recordTables(). The bytes are copies, so
    // commands run later do not change a state already taken.
    std::vector<std::vector<std::vector<std::byte>>> tables;
    std::array<int, 16> favCounts{};
    // The defaulted comparison covers both members and would take in one added later.
    bool operator==(const DatabaseState &) const = default;
};

DatabaseState stateOf(Editor &editor)
{
    DatabaseState state;
    for (Table *table : editor.db->recordTables()) {
        std::vector<std::vector<std::byte>> records;
        // Goes by stored position from 1 to the total count, not by the rows a grid shows, so
        // records hidden by a filter are compared too.
        for (int position = 1; position <= table->totalRecordCount(); ++position) {
            const std::byte *data = table->atPosition(position).data();
            records.emplace_back(data, data + table->recordSize());
        }
        state.tables.push_back(std::move(records));
    }
    // The counters belong to the document and not to a table, so they are copied separately.
    state.favCounts = editor.window->document().FavCounts;
    return state;
}

// Which table first differs, for a readable failure.
QString firstDifference(const DatabaseState &a, const DatabaseState &b, Editor &editor)
{
    // The editor serves only to name the tables; what is compared comes from the two states.
    const std::vector<Table *> tables = editor.db->recordTables();
    for (std::size_t t = 0; t < a.tables.size(); ++t) {
        // The sizes are compared first, so the loop below can use the same index in both states.
        // It reports the record number counted from 1.
        if (a.tables[t].size() != b.tables[t].size())
            return QStringLiteral("%1: %2 records against %3")
                .arg(QString::fromStdString(tables[t]->name()))
                .arg(a.tables[t].size())
                .arg(b.tables[t].size());
        for (std::size_t r = 0; r < a.tables[t].size(); ++r) {
            if (a.tables[t][r] != b.tables[t][r])
                return QStringLiteral("%1: record %2 differs").arg(QString::fromStdString(tables[t]->name())).arg(r + 1);
        }
    }
    // An empty text means that no difference was found.
    return a.favCounts == b.favCounts ? QString() : QStringLiteral("FavCounts differ");
}

// The commands a user gives, each through the runner as the window's
// items run them, on random records.
class RandomCommands
{
public:
    // The seed fixes the run: the same seed on the same sample gives the same row of commands, so
    // a failure that names its seed can be repeated.
    RandomCommands(Editor &editor, unsigned seed)
        : m_editor(editor)
        , m_db(*editor.db)
        , m_rng(seed)
    {
    }

    void runOne()
    {
        TfrmMain &w = *m_editor.window;
        EditCommands &edit = w.editCommands();
        Favourites &favourites = w.favourites();
        TimerCommands &timers = w.timerCommands();
        Navigation &navigation = w.navigation();
        // Gives 0 to 23. Some commands have two or three numbers and so come up more often; 22 and
        // 23 fall to the default, which changes the page.
        const int choice = pick(24);
        switch (choice) {
        case 0:
            run("Add satellite", [&] { edit.TBXItem16Click(); });
            break;
        case 1:
            pickRow(m_db.SatelliteTable);
            run("Add transponder", [&] { edit.TBXItem7Click(); });
            // A transponder needs a frequency before the file can keep it.
            typeFrequency();
            break;
        case 2:
        case 3:
            pickRow(m_db.ServiceTable);
            run("Add service", [&] { edit.TBXItem12Click(); });
            break;
        case 4:
            pickRow(m_db.ServiceTable);
            run("Delete service", [&] { edit.TBXItem2Click(); });
            break;
        case 5:
            // A second draw makes this rarer: 1/24 * 1/3 is about one pick in 72. Deletions that
            // take other records with them would otherwise soon empty the tables.
            if (pick(3) == 0) {
                pickRow(m_db.TrTable);
                run("Delete transponder", [&] { edit.TBXItem5Click(); });
            }
            break;
        case 6:
            // The rarest command, about one pick in 96, or two to three in a run of 250, since a
            // satellite takes its services with it.
            if (pick(4) == 0) {
                pickRow(m_db.SatelliteTable);
                run("Delete satellite", [&] { edit.TBXItem17Click(); });
            }
            break;
        case 7:
            if (pick(3) == 0) {
                pickRow(m_db.TrTable);
                run("Delete services", [&] { edit.TBXItem19Click(); });
            }
            break;
        case 8:
            pickRow(m_db.SatelliteTable);
            run("Clear LNB", [&] { edit.TBXItem18Click(); });
            break;
        case 9:
        case 10:
            editServiceCell();
            break;
        case 11:
            pickRow(m_db.ServiceTable);
            run("Add to favourite group", [&] { favourites.GrFavItemClick(pick(4)); });
            break;
        case 12:
        case 13:
        case 14:
            // A list must be chosen first, because the rows of FavTable counted on the next line
            // depend on the filter that this sets.
            chooseFavouriteList();
            if (m_db.FavTable.recordCount() > 0) {
                pickRow(m_db.FavTable);
                const int what = pick(3);
                if (what == 0)
                    run("Delete favourite", [&] { favourites.TBXItem6Click(); });
                else if (what == 1)
                    run("Move favourite up", [&] { favourites.UPItemClick(); });
                else
                    run("Move favourite down", [&] { favourites.DownItemClick(); });
            }
            break;
        case 15:
        case 16:
            dragService();
            break;
        case 17:
            pickRow(m_db.ServiceTable);
            if (m_db.ServiceTable.recordCount() > 0) {
                // The number is passed as text, as a user would type it, and counts from 1: with
                // 40 rows, pick gives 0 to 39 and the target is 1 to 40.
                const QString target = QString::number(1 + pick(m_db.ServiceTable.recordCount()));
                run("Move to number", [&] { navigation.MoveCurrentToPosition(m_db.ServiceTable, target); });
            }
            break;
        case 18:
            run("Add timer", [&] { timers.TBXItem20Click(); });
            break;
        case 19:
            pickRow(m_db.AlarmTable);
            if (m_db.AlarmTable.recordCount() > 0)
                run("Switch timer off", [&] { timers.TBXItem21Click(); });
            break;
        case 20:
            pickRow(m_db.AlarmTable);
            if (m_db.AlarmTable.recordCount() > 0) {
                const int day = 1 + pick(7);
                // The state is drawn without looking at the timer, so the command may ask for what
                // is already set and then has nothing to change.
                const bool checked = pick(2) == 0;
                run("Weekday", [&] { timers.DBCheckBoxEh_1Click(day, checked); });
            }
            break;
        case 21:
            pickRow(m_db.AlarmTable);
            if (m_db.AlarmTable.recordCount() > 0)
                QTest::keyClick(grid(m_editor, "DBGridEh1"), Qt::Key_Delete, Qt::ControlModifier);
            break;
        default:
            // Another page: the commands then work on its filters.
            clickTab(m_editor, pick(4));
            break;
        }
    }

private:
    // n must be greater than 0, as the remainder by zero is undefined; callers that pass a row
    // count check first that it is not zero. The result is 0 to n - 1.
    int pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    void pickRow(Table &table)
    {
        // An empty table is left as it is, so a command may also run with no current record.
        if (table.recordCount() > 0)
            table.setCurrentRow(pick(table.recordCount()));
    }

    void run(const char *name, const std::function<void()> &command)
    {
        // Going through the runner is what makes the command a step in the history; a direct call
        // to the handler would bypass it.
        m_editor.window->commandRunner().run(QString::fromLatin1(name), command);
    }

    QAbstractItemModel *serviceModel() { return grid(m_editor, "SVC_TVGridEh")->model(); }

    // A name typed into a cell, or the lock box clicked.
    void editServiceCell()
    {
        auto *model = qobject_cast<TableModel *>(serviceModel());
        // The model has only the rows of the current filter, so there may be none although the
        // table holds services.
        if (model->rowCount() == 0)
            return;
        const int row = pick(model->rowCount());
        if (pick(2) == 0) {
            const QModelIndex name = model->index(row, model->columnOfField(QStringLiteral("Name")));
            // Gives "Имя 0" to "Имя 999", names without "ё", so the cell can accept them.
            model->setData(name, QStringLiteral("Имя %1").arg(pick(1000)), Qt::EditRole);
        } else {
            const QModelIndex lock = model->index(row, model->columnOfField(QStringLiteral("IsLock")));
            // Reads the box and writes the opposite state, as a click does, so this edit is a real
            // change each time.
            const bool locked = model->data(lock, Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(lock, locked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
    }

    void typeFrequency()
    {
        auto *model = qobject_cast<TableModel *>(grid(m_editor, "TpDBGrid")->model());
        // Relies on the new transponder being current after the add. If there is no current row,
        // or the current one has a frequency already, nothing was added that needs one.
        const int row = m_db.TrTable.currentRow();
        if (row < 0 || m_db.TrTable.asInt(TrF::Freq) != 0)
            return;
        // A value from 10700 to 12699, never 0, so the check above will not take this transponder
        // for a new one again.
        model->setData(model->index(row, model->columnOfField(QStringLiteral("Freq"))), 10700 + pick(2000), Qt::EditRole);
    }

    void chooseFavouriteList()
    {
        pickRow(m_db.GroupFavTable);
        // The new current group has an effect on the favourites shown only once the filter is
        // applied.
        m_editor.window->commandRunner().run(QStringLiteral("Choose favourite group"),
                                             [this] { m_editor.window->favourites().ApplyFavouriteFilter(); });
    }

    void dragService()
    {
        // The drag is done with the mouse, so the grid has to be on the page shown.
        if (m_editor.window->pageControl()->currentIndex() != 0)
            clickTab(m_editor, 0);
        DataGrid *services = grid(m_editor, "SVC_TVGridEh");
        const int rows = services->model()->rowCount();
        // With fewer than two rows there is nowhere to drag to, and a sorted list is left alone.
        if (rows < 2 || m_db.ServiceTable.isSorted())
            return;
        // Both ends are taken from the first 12 rows, which keeps the drag near the top of the
        // list.
        const int from = pick(std::min(rows, 12));
        const int to = pick(std::min(rows, 12));
        if (from != to)
            dragRow(services, from, to);
    }

    Editor &m_editor;
    TDM_7zi &m_db;
    std::mt19937 m_rng;
};

class UndoTest final : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandIsTakenBackAndMadeAgainExactly()
    {
        // Each seed starts with its own directory, editor and history, so one run leaves nothing
        // behind for the next.
        for (unsigned seed : {1u, 2u, 3u}) {
            QTemporaryDir dir;
            Editor editor(dir.path());
            editor.show();
            editor.openSampleCopy();
            UndoHistory &history = editor.window->undoHistory();
            QUndoStack *stack = history.stack();

            // Saved first, so that the start is what a save renumbered.
            const QString startFile = QDir(dir.path()).filePath(QStringLiteral("start.fdu"));
            editor.dialogs.saveNames.push_back(startFile);
            QVERIFY(editor.window->fileCommands().saveAs());
            const DatabaseState start = stateOf(editor);

            RandomCommands commands(editor, seed);
            for (int i = 0; i < 250; ++i)
                commands.runOne();
            // Some picks change nothing or do not run a command, so fewer than 250 steps are
            // expected; more than 60 shows that there is a real history to take back.
            QVERIFY2(stack->count() > 60, qPrintable(QString::number(stack->count())));
            // The index is the number of steps now applied. After everything is undone and redone
            // it must be the same again.
            const int steps = stack->index();

            // A save in the middle of the history changes nothing of what
            // undo brings back.
            editor.dialogs.saveNames.push_back(QDir(dir.path()).filePath(QStringLiteral("end.fdu")));
            QVERIFY2(editor.window->fileCommands().saveAs(), qPrintable(editor.dialogs.errors.join(QLatin1Char('\n'))));
            // Taken after the save, like the start state, so both include whatever a save
            // renumbers.
            const DatabaseState end = stateOf(editor);

            while (stack->canUndo())
                history.undo();
            QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(QLatin1Char('\n'))));
            const DatabaseState undone = stateOf(editor);
            QVERIFY2(undone == start, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(firstDifference(undone, start, editor))));
            // The records are those of the start, but the last save was made at the end of the
            // history, so the document here differs from what was last saved.
            QVERIFY(editor.window->isModified());
            editor.dialogs.saveNames.push_back(QDir(dir.path()).filePath(QStringLiteral("undone.fdu")));
            QVERIFY(editor.window->fileCommands().saveAs());
            // Comparing whole files also covers what the save writes beyond the seven tables and
            // the counters.
            QCOMPARE(readAll(QDir(dir.path()).filePath(QStringLiteral("undone.fdu"))), readAll(startFile));

            while (stack->canRedo())
                history.redo();
            // The save made with everything undone must not have dropped the steps still to be
            // redone; otherwise the index would stop short.
            QCOMPARE(stack->index(), steps);
            const DatabaseState redone = stateOf(editor);
            QVERIFY2(redone == end, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(firstDifference(redone, end, editor))));
            editor.dialogs.saveNames.push_back(QDir(dir.path()).filePath(QStringLiteral("redone.fdu")));
            QVERIFY(editor.window->fileCommands().saveAs());
            QCOMPARE(readAll(QDir(dir.path()).filePath(QStringLiteral("redone.fdu"))),
                     readAll(QDir(dir.path()).filePath(QStringLiteral("end.fdu"))));
            QVERIFY(editor.dialogs.errors.isEmpty());
        }
    }

    void aDeletedSatelliteComesBackWithEverythingThatWentWithIt()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        activate(editor);
        editor.openSampleCopy();
        TDM_7zi &db = *editor.db;
        const DatabaseState before = stateOf(editor);

        // The satellite with the most services, chosen with the mouse.
        DataGrid *satellites = grid(editor, "SatDBGrid");
        int row = 0;
        // Starting at -1 lets the first satellite be taken even if it has no services. On equal
        // counts the earlier one stays, because only a greater count replaces it.
        int most = -1;
        for (int r = 0; r < db.SatelliteTable.recordCount(); ++r) {
            const std::int32_t code = db.SatelliteTable.row(r).asInt(SatF::Code);
            int count = 0;
            // Counts over the whole table and not over the rows shown; SatIdx of a service holds
            // the Code of its satellite.
            for (int p = 1; p <= db.ServiceTable.totalRecordCount(); ++p)
                count += db.ServiceTable.atPosition(p).asInt(SvcF::SatIdx) == code ? 1 : 0;
            if (count > most) {
                most = count;
                row = r;
            }
        }
        // Without a service on it, the deletion would take no service along and the test would
        // show little.
        QVERIFY(most > 0);
        clickRow(satellites, row);
        // Read from the current record of the table, so it relies on the click having moved the
        // table as well as the grid.
        const std::int32_t code = db.SatelliteTable.asInt(SatF::Code);
        const int services = db.ServiceTable.totalRecordCount();
        const int entries = db.FavTable.totalRecordCount();
        const int tvRows = grid(editor, "SVC_TVGridEh")->model()->rowCount();

        QTest::keyClick(satellites, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(db.SatelliteTable.findByCode(code).isNull());
        // The services of the satellite must go with it, and no others.
        QCOMPARE(db.ServiceTable.totalRecordCount(), services - most);
        QAction *undo = editor.window->toolbar().undoItem();
        QAction *redo = editor.window->toolbar().redoItem();
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("Undo"));

        QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(editor.dialogs.errors.isEmpty());
        // The whole state is compared, so records that come back in another order or with another
        // Code would fail.
        QVERIFY(stateOf(editor) == before);
        QCOMPARE(db.FavTable.totalRecordCount(), entries);
        // The grids show it all again, the satellite current.
        QCOMPARE(db.SatelliteTable.asInt(SatF::Code), code);
        QCOMPARE(satellites->currentIndex().row(), db.SatelliteTable.currentRow());
        QCOMPARE(grid(editor, "SVC_TVGridEh")->model()->rowCount(), tvRows);
        // The deletion was the only step, so there is nothing more to undo, and the document is
        // again as it was opened and not modified.
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QVERIFY(!editor.window->isModified());

        QTest::keyClick(editor.window.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(db.SatelliteTable.findByCode(code).isNull());
        QCOMPARE(db.ServiceTable.totalRecordCount(), services - most);
        QVERIFY(editor.window->isModified());
        // Ctrl+Shift+Z is sent with no step to redo. It must do nothing, and above all must not
        // act as Ctrl+Z, which would bring the satellite back.
        QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(db.SatelliteTable.findByCode(code).isNull());  // nothing left to redo
        QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
        // A second undo of the same step must restore as exactly as the first one did.
        QVERIFY(stateOf(editor) == before);
    }

    void theUnsavedMarkFollowsTheStackAndOpenClearsIt()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        activate(editor);
        const QString path = editor.openSampleCopy();
        TDM_7zi &db = *editor.db;
        UndoHistory &history = editor.window->undoHistory();
        QVERIFY(!editor.window->isModified());

        clickRow(grid(editor, "SatDBGrid"), 0);
        // Run through the runner and not called directly, so that it makes the step which the rest
        // of the test undoes and redoes.
        editor.window->commandRunner().run(QStringLiteral("Add satellite"),
                                           [&] { editor.window->editCommands().TBXItem16Click(); });
        QVERIFY(editor.window->isModified());
        QTest::keyClick(editor.window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!editor.window->isModified());
        // The count includes the added satellite, so one step back must give saved - 1.
        const int saved = db.SatelliteTable.totalRecordCount();

        // Back before the save: unsaved again; forward to it: saved.
        history.undo();
        QCOMPARE(db.SatelliteTable.totalRecordCount(), saved - 1);
        QVERIFY(editor.window->isModified());
        history.redo();
        // The mark depends on the place in the history and not on the last action: redo reaches
        // the saved place again, so nothing is unsaved.
        QVERIFY(!editor.window->isModified());
        QCOMPARE(db.SatelliteTable.totalRecordCount(), saved);

        // A command that changes nothing makes no step.
        const int count = history.stack()->count();
        // The filter changes what is shown but no record, so the runner must leave the stack as it
        // is.
        editor.window->commandRunner().run(QStringLiteral("Filter"), [&] { editor.window->navigation().FilterItemClick(); });
        QCOMPARE(history.stack()->count(), count);

        // Only a file name is queued: the document is not modified at this point, so no answer
        // about saving is prepared.
        editor.dialogs.openNames.push_back(path);
        QTest::keyClick(editor.window.get(), Qt::Key_O, Qt::ControlModifier);
        // Opening empties the history, since its steps belong to the records held before; undo
        // must then be disabled and the new document unmodified.
        QCOMPARE(history.stack()->count(), 0);
        QVERIFY(!editor.window->toolbar().undoItem()->isEnabled());
        QVERIFY(!editor.window->isModified());
    }
};

}  // namespace

VANTREL_QTEST(UndoTest);
#include "undo_test.moc"
