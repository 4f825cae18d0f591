// The timer tab: its menu, the weekday boxes, the grid's own deletion, and
// what a save keeps of it.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "documentio.h"
#include "editorfixture.h"
#include "qtestregistry.h"
#include "tablemodel.h"
#include "timercommands.h"

namespace
{

namespace AlarmF = vantrel::AlarmF;

// 2026-12-15 20:30:00, as the timers read the clock.
class FixedClock final : public vantrel::Clock
{
public:
    // The first number is days since 1970-01-01 and the second is seconds since midnight: 20802
    // days lead to 2026-12-15, and 20 * 3600 + 30 * 60 = 73800 seconds is 20:30.
    vantrel::LocalDateTime now() const override { return {20802, 20 * 3600 + 30 * 60}; }
};

QTableView *timerGrid(const Editor &editor)
{
    return editor.window->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
}

// The day runs from 1 to 7 and is also the bit number in alarmDays, so the box for day 3 stands
// for 1 << 3 = 8.
QCheckBox *dayBox(const Editor &editor, int day)
{
    return editor.window->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxEh_%1").arg(day));
}

QAction *menuItem(const Editor &editor, const char *name)
{
    // The action is found below the popup menu, which need not be open; trigger() then runs it as
    // a click on the item would.
    return editor.window->findChild<QMenu *>(QStringLiteral("AlarmPopupMenu"))
        ->findChild<QAction *>(QString::fromLatin1(name));
}

void showTimerTab(Editor &editor)
{
    // The page is changed by a click on the fourth tab (index 3), so it goes the way a user's
    // click does. The tests call this after show().
    QTabBar *bar = editor.window->pageControl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(3).center());
}

QString cell(const QTableView *view, int row, const char *field)
{
    const auto *model = qobject_cast<const TableModel *>(view->model());
    // The column is looked up by field name, so the order of the grid's columns does not matter.
    // data() without a role gives the display text, not the stored value.
    return model->index(row, model->columnOfField(QString::fromLatin1(field))).data().toString();
}

int timersIn(const QString &path)
{
    // The file is loaded into a database of its own, so the count tells what is on disk and not
    // what the editor holds. A file that does not load gives -1, which no real count can equal.
    vantrel::TDM_7zi db;
    vantrel::CFdu doc(db);
    return vantrel::OpenFduFile(db, doc, path.toStdString()).loaded() ? db.AlarmTable.totalRecordCount() : -1;
}

}  // namespace

class TimersTest final : public QObject
{
    Q_OBJECT

private slots:
    void addingATimerShowsItsDefaults()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        FixedClock clock;
        // The clock must be in place before the timer is added, because the start time and date
        // checked below come from it.
        editor.db->setClock(&clock);
        editor.show();
        editor.openSampleCopy();
        showTimerTab(editor);
        const int before = editor.db->AlarmTable.totalRecordCount();
        menuItem(editor, "TBXItem20")->trigger();
        QCOMPARE(editor.db->AlarmTable.totalRecordCount(), before + 1);
        QTableView *view = timerGrid(editor);
        // The new timer is expected in the last row of the grid.
        const int row = view->model()->rowCount() - 1;
        QCOMPARE(cell(view, row, "alarmModeName"), QStringLiteral("Один раз"));
        QCOMPARE(cell(view, row, "STime"), QStringLiteral("20:30"));
        QCOMPARE(cell(view, row, "LongTime"), QStringLiteral("01:00"));
        // The end is the start plus the length: 20:30 + 01:00 = 21:30.
        QCOMPARE(cell(view, row, "ETime"), QStringLiteral("21:30"));
        QCOMPARE(cell(view, row, "SDate"), QStringLiteral("15/12/26"));
        QCOMPARE(cell(view, row, "alarmDaysName"), QString());
        const auto *model = qobject_cast<const TableModel *>(view->model());
        // The raw role is needed here to compare the stored number instead of a display text.
        QCOMPARE(model->index(row, model->columnOfField(u"alarmType")).data(TableModel::RawValueRole).toInt(), 1);
        // The clock is a local declared after the editor and so is destroyed before it; the
        // database must not keep its address.
        editor.db->setClock(nullptr);
    }

    void switchingOffKeepsTheTimerAndDeletingRemovesIt()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        showTimerTab(editor);
        QTableView *view = timerGrid(editor);
        const int timers = editor.db->AlarmTable.totalRecordCount();
        // With two timers or more, the file still holds one after the deletion below.
        QVERIFY(timers >= 2);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        menuItem(editor, "TBXItem21")->trigger();
        QCOMPARE(cell(view, 0, "alarmModeName"), QStringLiteral("Off"));
        QVERIFY(editor.window->fileCommands().save());
        // Switching off changes the mode of the record but not the number of records, also in the
        // saved file.
        QCOMPARE(timersIn(path), timers);

        // The save showed the TV page; the user goes back to the timers.
        showTimerTab(editor);
        // The answer is queued before the key press, because the question is asked while the key
        // is being handled.
        editor.dialogs.confirmAnswers.push_back(true);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(editor.dialogs.questions, QStringList{QStringLiteral("Delete record?")});
        QVERIFY(editor.window->fileCommands().save());
        QCOMPARE(timersIn(path), timers - 1);
    }

    // A grid on a page not shown does not follow its table's current record
    // until the page is shown; then it shows the record the table has.
    void aHiddenGridTakesTheCurrentRecordWhenShown()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        showTimerTab(editor);
        QTableView *view = timerGrid(editor);
        vantrel::Table &timers = editor.db->AlarmTable;
        QVERIFY(timers.recordCount() >= 2);
        timers.setCurrentRow(1);
        // While the page is shown, the grid follows the table at once.
        QCOMPARE(view->currentIndex().row(), 1);

        QTabBar *bar = editor.window->pageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        QVERIFY(!view->isVisible());
        timers.setCurrentRow(0);
        showTimerTab(editor);
        QVERIFY(view->isVisible());
        QCOMPARE(view->currentIndex().row(), 0);
        // Qt keeps the current index and the selection apart, so the selected row is checked as
        // well.
        QVERIFY(view->selectionModel()->isRowSelected(0));
    }

    void weekdayBoxesSetTheirBitOnly()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        showTimerTab(editor);
        vantrel::Table &timers = editor.db->AlarmTable;
        QTableView *view = timerGrid(editor);
        // Writes the mask through edit and post on the table itself, not through the boxes, and
        // leaves that row current.
        const auto setDays = [&timers](int row, int mask) {
            timers.setCurrentRow(row);
            timers.edit();
            timers.setInt(AlarmF::alarmDays, mask);
            timers.post();
        };
        setDays(1, 1);  // bit 0 is not a weekday, but it is kept
        setDays(0, 0);
        // The boxes show a timer's days when it becomes current.
        view->setFocus();
        // Row 0 is already current after setDays, so the grid goes to row 1 first; the step back
        // to row 0 is then a real change of record that the boxes must follow.
        view->setCurrentIndex(view->model()->index(1, 0));
        view->setCurrentIndex(view->model()->index(0, 0));
        for (int day = 1; day <= 7; ++day)
            QVERIFY(!dayBox(editor, day)->isChecked());

        QTest::mouseClick(dayBox(editor, 3), Qt::LeftButton);
        QCOMPARE(timers.asInt(AlarmF::alarmDays), 8);
        QCOMPARE(cell(view, 0, "alarmDaysName"), QString::fromStdString(vantrel::TDM_7zi::weekdayNames(8)));
        QTest::mouseClick(dayBox(editor, 7), Qt::LeftButton);
        // Box 7 adds 1 << 7 = 128 to the 8 already there, which makes 136; clearing box 3 below
        // takes 8 away again and leaves 128.
        QCOMPARE(timers.asInt(AlarmF::alarmDays), 8 | 128);
        QTest::mouseClick(dayBox(editor, 3), Qt::LeftButton);
        QCOMPARE(timers.asInt(AlarmF::alarmDays), 128);

        // Another timer becoming current shows its days and changes neither.
        view->setCurrentIndex(view->model()->index(1, 0));
        // Row 1 holds only bit 0, which has no box, so the tick left by row 0 must go.
        QVERIFY(!dayBox(editor, 7)->isChecked());
        QCOMPARE(timers.asInt(AlarmF::alarmDays), 1);
        QTest::mouseClick(dayBox(editor, 1), Qt::LeftButton);
        // Box 1 sets 1 << 1 = 2 and must leave bit 0 alone, so the mask becomes 3.
        QCOMPARE(timers.asInt(AlarmF::alarmDays), 1 | 2);
        view->setCurrentIndex(view->model()->index(0, 0));
        QVERIFY(dayBox(editor, 7)->isChecked());
        // Row 0 is current now, so the other timer is read through its Code; it must still hold
        // the 3 set above.
        QCOMPARE(timers.findByCode(timers.row(1).asInt(AlarmF::Code)).asInt(AlarmF::alarmDays), 3);
    }

    void withoutTimersTheCommandsChangeNothing()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        vantrel::Table &timers = editor.db->AlarmTable;
        while (!timers.isEmpty()) {
            // remove() works on the current record, so the first one is made current in each
            // round.
            timers.first();
            timers.remove();
        }
        showTimerTab(editor);
        menuItem(editor, "TBXItem21")->trigger();
        QTest::mouseClick(dayBox(editor, 2), Qt::LeftButton);
        // With no current record, neither the menu item nor the weekday box may create a timer or
        // raise an error box.
        QCOMPARE(timers.totalRecordCount(), 0);
        QVERIFY(editor.dialogs.errors.isEmpty());
    }
};

VANTREL_QTEST(TimersTest);

#include "timers_test.moc"
