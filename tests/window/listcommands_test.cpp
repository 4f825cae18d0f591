// The "Список" submenu through its items: export, applying a list as one
// undo step (with bad lines named), the comparison and the check in the
// report panel whose lines lead to their records.
#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QUndoStack>

#include "editorfixture.h"
#include "gridinput.h"
#include "maintoolbar.h"
#include "navigation.h"
#include "qtestregistry.h"
#include "reportpanel.h"
#include "tablemodel.h"
#include "undohistory.h"

namespace
{

using vantrel::Table;
namespace SvcF = vantrel::SvcF;

// Gives back the path when the whole text was written and an empty string otherwise, so a caller
// can tell a failed setup from a failed test. A short write counts as failure too. The file is
// closed as the function returns, so the text is on disk before anybody opens the path.
QString writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// The private slots are the tests. Each one makes a temporary folder first and an Editor on it
// second; locals go in reverse order, so the window is gone before its folder is deleted. Q_OBJECT
// in a source file needs the .moc include at the end.
class ListCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void theSubmenuHoldsItsItems()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        MainToolbar &bar = editor.window->toolbar();
        QCOMPARE(bar.listItem()->text(), QStringLiteral("Список"));
        QCOMPARE(bar.listItem()->toolTip(), QStringLiteral("List"));
        // Captions are gathered in menu order, so a moved item fails as well as a renamed one. A
        // separator has no text, which is why an empty string stands between the check and the
        // duplicates.
        QStringList captions;
        for (const QAction *action : bar.listItem()->menu()->actions())
            captions << action->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("Экспорт..."), QStringLiteral("Применить список..."),
                                        QStringLiteral("Сравнить с файлом..."), QStringLiteral("Проверка"), QString(),
                                        QStringLiteral("Дубликаты"), QStringLiteral("Удалить дубликаты")}));
        QVERIFY(!bar.listItem()->isEnabled());  // no file yet
    }

    // Exports the stored order, disturbs it, applies the exported list and expects the first order
    // again. Codes identify the services throughout, since positions are the very thing that
    // changes.
    void anExportAppliedAfterMovesBringsTheOrderBackAsOneStep()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        Table &services = editor.db->ServiceTable;
        const QList<int> original = storedCodes(services);
        MainToolbar &bar = editor.window->toolbar();

        const QString list = QDir(dir.path()).filePath(QStringLiteral("order.csv"));
        // The name is queued before the item is triggered, because the command asks for it while
        // it runs and the result is checked right after.
        editor.dialogs.exportNames.push_back(list);
        bar.exportListItem()->trigger();
        QCOMPARE(editor.dialogs.messages.value(0), QStringLiteral("File is saved in ") + list);
        QVERIFY(readAll(list).startsWith(",1,,S"));

        // Two services change places, then the list puts them back.
        services.setCurrentRow(0);
        editor.window->commandRunner().run(QStringLiteral("Move to number"), [&] {
            editor.window->navigation().MoveCurrentToPosition(services, QStringLiteral("3"));
        });
        const QList<int> moved = storedCodes(services);
        // Guards the rest of the test: had the move changed nothing, the list would seem to
        // restore the order without doing any work.
        QVERIFY(moved != original);
        QUndoStack *stack = editor.window->undoHistory().stack();
        // Counted after the move, so that the later steps + 1 covers the applied list alone and
        // not the move before it.
        const int steps = stack->count();

        editor.dialogs.listNames.push_back(list);
        bar.applyListItem()->trigger();
        // The collected error texts are joined into the failure message, so a refused list shows
        // its reason in the test log.
        QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(QLatin1Char('\n'))));
        QCOMPARE(storedCodes(services), original);
        QVERIFY(editor.dialogs.messages.last().contains(QStringLiteral("order or flags changed")));
        QCOMPARE(stack->count(), steps + 1);

        // One undo must lead back to the moved order, not to the original one, and one redo to the
        // listed order; a list applied in several steps would stop somewhere between.
        editor.window->undoHistory().undo();
        QCOMPARE(storedCodes(services), moved);
        editor.window->undoHistory().redo();
        QCOMPARE(storedCodes(services), original);
    }

    // A list with a line that can't be read is still accepted and the line is reported, while a
    // damaged receiver file is refused with an error. The number of services stays the same in
    // both cases.
    void badListLinesAreNamedAndNothingIsLost()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        const int services = editor.db->ServiceTable.totalRecordCount();
        // The first line has three fields parted by semicolons, the second has no separator at
        // all. Lines count from 1, so the message must name bad.txt:2.
        const QString list = writeText(QDir(dir.path()).filePath(QStringLiteral("bad.txt")),
                                       QByteArray("1;Some channel;1-2-3\nnot a line at all\n"));
        QVERIFY(!list.isEmpty());
        editor.dialogs.listNames.push_back(list);
        editor.window->toolbar().applyListItem()->trigger();
        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY2(editor.dialogs.messages.last().contains(QStringLiteral("bad.txt:2:")),
                 qPrintable(editor.dialogs.messages.last()));
        QCOMPARE(editor.db->ServiceTable.totalRecordCount(), services);

        // A file that is no receiver file: an error, nothing applied.
        const QString broken = writeText(QDir(dir.path()).filePath(QStringLiteral("broken.fdu")), QByteArray("xx"));
        editor.dialogs.listNames.push_back(broken);
        editor.window->toolbar().applyListItem()->trigger();
        // The error list was found empty after the first file, so this single entry comes from the
        // broken one.
        QCOMPARE(editor.dialogs.errors.size(), 1);
        QCOMPARE(editor.db->ServiceTable.totalRecordCount(), services);
    }

    void aComparisonLineLeadsToItsService()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const QString other = QDir(dir.path()).filePath(QStringLiteral("other.fdu"));
        // Copied before the edit below: the copy keeps the old name while the open document gets
        // the new one, which leaves one difference to report.
        QVERIFY(QFile::copy(path, other));

        // The last TV service gets a new name in a cell.
        clickTab(editor, TfrmMain::TvPage);
        auto *grid = editor.window->findChild<QTableView *>(QStringLiteral("SVC_TVGridEh"));
        auto *model = qobject_cast<TableModel *>(grid->model());
        const int row = model->rowCount() - 1;
        // The service is remembered by its code, as its row number holds only for the present
        // filter and sort.
        const std::int32_t code = editor.db->ServiceTable.row(row).asInt(SvcF::Code);
        QVERIFY(model->setData(model->index(row, model->columnOfField(QStringLiteral("Name"))), QStringLiteral("Renamed"),
                               Qt::EditRole));
        // Takes the current record away from the renamed service, so that the final check depends
        // on the report line leading there.
        editor.db->ServiceTable.setCurrentRow(0);

        editor.dialogs.openNames.push_back(other);
        editor.window->toolbar().compareItem()->trigger();
        ReportPanel &panel = editor.window->reportPanel();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.lineCount(), 1);
        QListWidget *lines = panel.list();
        QVERIFY(lines->item(0)->text().contains(QStringLiteral("renamed")));
        // Selecting the line prepares the step; Return pressed on it is what leads to the record.
        lines->setCurrentRow(0);
        QTest::keyClick(lines, Qt::Key_Return);
        QCOMPARE(editor.db->ServiceTable.asInt(SvcF::Code), code);

        // The document compared with itself: no lines.
        editor.dialogs.openNames.push_back(other);
        // Undo takes the new name back, so document and copy agree again. The empty report also
        // proves that the line of the former comparison is gone.
        editor.window->undoHistory().undo();
        editor.window->toolbar().compareItem()->trigger();
        QCOMPARE(panel.lineCount(), 0);
    }

    void theCheckListsWhatItFinds()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        // A service whose transponder is missing is an error of its own.
        Table &services = editor.db->ServiceTable;
        const std::int32_t code = services.atPosition(1).asInt(SvcF::Code);
        // The first service is pointed at transponder 99999, a code the sample isn't expected to
        // hold.
        services.modifyRecord(services.atPosition(1), [](Table::Editor &e) { e.setInt(SvcF::TpIdx, 99999); });
        editor.window->toolbar().checkItem()->trigger();
        ReportPanel &panel = editor.window->reportPanel();
        // A lower bound, since the sample may give findings of its own; the loop below looks for
        // the wanted line by its beginning.
        QVERIFY(panel.lineCount() >= 1);
        int errorLine = -1;
        for (int i = 0; i < panel.lineCount(); ++i) {
            // The blank after the 1 belongs to the match: without it the lines of services 10 or
            // 12 would fit too. If nothing matches, errorLine stays -1 and the next check fails.
            if (panel.list()->item(i)->text().startsWith(QStringLiteral("error: ServiceTable 1 ")))
                errorLine = i;
        }
        QVERIFY(errorLine >= 0);
        panel.list()->setCurrentRow(errorLine);
        QTest::keyClick(panel.list(), Qt::Key_Return);
        QCOMPARE(services.asInt(SvcF::Code), code);
    }
};

}  // namespace

VANTREL_QTEST(ListCommandsTest);
#include "listcommands_test.moc"
