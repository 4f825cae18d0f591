// Open, Save, Save As, the drive copy, the start-up open and the question
// about unsaved changes, driven through the real window with fake dialogs.
#include <functional>

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>

#include "documentio.h"
#include "editorfixture.h"
#include "faultyfiles.h"
#include "filecommands.h"
#include "maintoolbar.h"
#include "qtestregistry.h"
#include "tablemodel.h"

namespace
{

// Walks positions 1 to totalRecordCount() inclusive, since record positions start at 1 and not at
// 0. An empty table never enters the loop and gives 0.
int countWhere(const vantrel::Table &table, int field, int value)
{
    int count = 0;
    for (int position = 1; position <= table.totalRecordCount(); ++position)
        count += table.atPosition(position).asInt(field) == value ? 1 : 0;
    return count;
}

// Has the fdutool binary resave `in` to `out` in a process of its own, so the expected bytes are
// made without the window or its commands.
QString resavedByTool(const QString &in, const QString &out)
{
    QProcess tool;
    tool.start(QStringLiteral(VANTREL_BIN_DIR "/fdutool"), {QStringLiteral("resave"), in, out});
    // start() returns at once, so this blocks for up to 60000 ms. The exit code is read only after
    // the wait succeeds, as it means nothing while the process still runs.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QString::fromUtf8(tool.readAllStandardError());
    return {};
}

// The system's files, telling when a file is created.
class WatchedFiles final : public fdutest::FaultyFiles
{
public:
    // May stay empty. Calling an empty std::function throws, hence the test before the call.
    std::function<void()> created;

    // The hook runs before the base class creates the file, so it sees the window in the middle of
    // a save, and it is told of an attempt even when the creation then fails.
    int createNew(const std::string &path, int &handle) override
    {
        if (created)
            created();
        return FaultyFiles::createNew(path, handle);
    }
};

}  // namespace

// Each test builds its own temporary folder and Editor, so no test relies on what another left
// behind. The fake dialogs take their answers from lists: a test fills saveNames or saveChoices
// before it runs a command, then checks messages, errors and questions to see what the user would
// have been shown.
class FileCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void openShowsTheTvListUnfiltered()
    {
        // Declared before the Editor here and in the other tests: locals are destroyed in reverse
        // order, so the window is gone before its folder is deleted.
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        // Opening while the radio tab and the filter are on starts from the TV list anyway.
        editor.window->pageControl()->setEnabled(true);
        // Leaves the radio page in front, so finding TvPage after the open proves that opening
        // switched pages and did not just keep the first one.
        editor.window->pageControl()->setCurrentIndex(TfrmMain::RadioPage);
        const QString path = editor.openSampleCopy();

        const vantrel::TDM_7zi &db = *editor.db;
        // After an open the title carries two bracketed parts, the path and then the version text
        // read into the document.
        QCOMPARE(editor.window->windowTitle(),
                 QStringLiteral("Channel Editor for Velmora 7R0 [") + path + QStringLiteral("][")
                     + QString::fromStdString(editor.window->document().VersionText) + QLatin1Char(']'));
        QCOMPARE(editor.window->pageControl()->currentIndex(), TfrmMain::TvPage);
        QVERIFY(editor.window->pageControl()->isEnabled());
        QVERIFY(!editor.window->toolbar().filterItem()->isChecked());
        QVERIFY(editor.window->toolbar().filterItem()->isEnabled());
        QVERIFY(editor.window->toolbar().saveItem()->isEnabled());
        // The expected row count is taken from the table itself, as the services whose TypCh is 1,
        // so it holds for whatever the sample contains.
        const int tv = countWhere(db.ServiceTable, vantrel::SvcF::TypCh, 1);
        // Both bounds matter. With no TV services, or with nothing but TV services, the row count
        // below could not tell a grid limited to TV from an empty one or from one showing every
        // record.
        QVERIFY(tv > 0 && tv < db.ServiceTable.totalRecordCount());
        const auto *grid = editor.window->findChild<QAbstractItemView *>(QStringLiteral("SVC_TVGridEh"));
        QVERIFY(grid != nullptr);
        QCOMPARE(grid->model()->rowCount(), tv);
        QVERIFY(editor.dialogs.messages.isEmpty() && editor.dialogs.errors.isEmpty());
        // Loading fills the tables, and that must not count as a change by the user.
        QVERIFY(!editor.window->isModified());
    }

    void aFailedOpenLeavesNothingToSave()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        // A good file is opened first, so the checks below show that the failed open clears a
        // loaded list and its title, not merely that an empty window stays empty.
        const QString good = editor.openSampleCopy();
        const QByteArray goodBytes = readAll(good);
        const QString bad = dir.filePath(QStringLiteral("bad.fdu"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
        file.close();

        QVERIFY(!editor.window->fileCommands().OpenFile(bad));
        // The sum accepts the report as either a message or an error, but insists on exactly one,
        // so a failure is neither silent nor told twice.
        QCOMPARE(editor.dialogs.messages.size() + editor.dialogs.errors.size(), 1);
        QCOMPARE(editor.window->windowTitle(), QStringLiteral("Channel Editor for Velmora 7R0"));
        QVERIFY(!editor.window->toolbar().saveItem()->isEnabled());
        QVERIFY(!editor.window->toolbar().saveAsItem()->isEnabled());
        QVERIFY(!editor.window->toolbar().flashItem()->isEnabled());
        QVERIFY(!editor.window->toolbar().filterItem()->isEnabled());
        QVERIFY(!editor.window->pageControl()->isEnabled());
        // The tables are emptied as well: records of the earlier file must not remain in a window
        // that no longer names a file.
        QCOMPARE(editor.db->ServiceTable.totalRecordCount(), 0);
        QCOMPARE(editor.db->SatelliteTable.totalRecordCount(), 0);
        // Even a Save that got past the toolbar writes nothing over either file.
        QVERIFY(!editor.window->fileCommands().save());
        QCOMPARE(readAll(good), goodBytes);
    }

    void aMissingFileIsReported()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        QVERIFY(!editor.window->fileCommands().OpenFile(dir.filePath(QStringLiteral("gone.fdu"))));
        QCOMPARE(editor.dialogs.messages.size() + editor.dialogs.errors.size(), 1);
        QVERIFY(!editor.window->toolbar().saveItem()->isEnabled());
    }

    void saveAndSaveAsWriteWhatTheToolWrites()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const QString expected = dir.filePath(QStringLiteral("expected.fdu"));
        // The tool works from the original sample while the window works on its copy. Both start
        // from the same content, so their output can be compared byte for byte.
        const QString toolError = resavedByTool(samplePath(), expected);
        QVERIFY2(toolError.isEmpty(), qPrintable(toolError));

        // No file name is queued for this one: save() writes back to the path that was opened.
        QVERIFY(editor.window->fileCommands().save());
        QCOMPARE(readAll(path), readAll(expected));

        const QString other = dir.filePath(QStringLiteral("other.fdu"));
        // The name has to be queued before saveAs() runs, because the fake dialog answers during
        // the call.
        editor.dialogs.saveNames.push_back(other);
        QVERIFY(editor.window->fileCommands().saveAs());
        QCOMPARE(readAll(other), readAll(expected));
        // After Save As the title shows the new path alone, without the version part that follows
        // it after an open.
        QCOMPARE(editor.window->windowTitle(), QStringLiteral("Channel Editor for Velmora 7R0 [") + other + QLatin1Char(']'));
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), other);
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    void aFailedSaveAsKeepsTheOpenedFile()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const QString title = editor.window->windowTitle();
        // The folder is never created, so writing there fails. The document may take over the new
        // name only once the write has succeeded; otherwise a later Save would go to a file that
        // does not exist.
        editor.dialogs.saveNames.push_back(dir.filePath(QStringLiteral("no-such-folder/x.fdu")));
        QVERIFY(!editor.window->fileCommands().saveAs());
        QCOMPARE(editor.dialogs.errors.size(), 1);
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), path);
        QCOMPARE(editor.window->windowTitle(), title);
    }

    void cancelledDialogsChangeNothing()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        // Neither saveNames nor any other answer is filled here, which the commands see as a
        // cancelled dialog, so both return false.
        QVERIFY(!editor.window->fileCommands().saveAs());
        QVERIFY(!editor.window->fileCommands().open());
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), path);
        QVERIFY(editor.db->ServiceTable.totalRecordCount() > 0);
    }

    void driveCopyIsDatedAndLeavesTheOpenedFile()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("stick")));
        const QString stick = dir.filePath(QStringLiteral("stick"));
        // This folder is listed as a drive but never created, like a stick pulled out after the
        // menu was built.
        const QString pulled = dir.filePath(QStringLiteral("pulled-stick"));
        editor.drives.list = {stick, pulled};
        // A fixed day makes the file name predictable: 1 March 2008 becomes 010308, that is day,
        // month and two-digit year, giving FDU_010308.fdu.
        editor.window->fileCommands().setToday([] { return QDate(2008, 3, 1); });

        QMenu *menu = editor.window->toolbar().flashMenu();
        // The drive entries are filled in when the menu is about to show. The menu is never popped
        // up here, so the signal is emitted by hand.
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), stick);

        menu->actions().at(0)->trigger();
        const QString copy = stick + QStringLiteral("/FDU_010308.fdu");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(editor.dialogs.messages, QStringList{QStringLiteral("File is saved in ") + copy});
        // A drive copy is not a Save As: the document keeps its own file name, so the next Save
        // still goes to the opened file.
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), path);

        menu->actions().at(1)->trigger();
        QCOMPARE(editor.dialogs.errors.size(), 1);
        // Still the one message from the first copy, so the failed copy did not also claim
        // success.
        QCOMPARE(editor.dialogs.messages.size(), 1);
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), path);

        // Showing the menu again rebuilds it from the current drives; entries of the earlier list
        // must not linger.
        editor.drives.list.clear();
        emit menu->aboutToShow();
        QVERIFY(menu->actions().isEmpty());
    }

    void fileCommandsWaitForAFile()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        // Everything that needs a document is off at first, while Open stays on as the way to get
        // one.
        QVERIFY(!editor.window->toolbar().saveItem()->isEnabled());
        QVERIFY(!editor.window->toolbar().saveAsItem()->isEnabled());
        QVERIFY(!editor.window->toolbar().flashItem()->isEnabled());
        QVERIFY(!editor.window->toolbar().filterItem()->isEnabled());
        QVERIFY(editor.window->toolbar().openItem()->isEnabled());
        QVERIFY(!editor.window->pageControl()->isEnabled());
        QCOMPARE(editor.window->windowTitle(), QStringLiteral("Channel Editor for Velmora 7R0"));
    }

    void startupOpenNeedsExactlyOneExistingFile_data()
    {
        // Qt Test calls this first and then runs the test of the same name once for each row,
        // where QFETCH picks up the columns by name.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("one") << QStringList{samplePath()} << true;
        // The same existing file twice: the number of arguments decides, not whether the files can
        // be opened.
        QTest::newRow("two") << QStringList{samplePath(), samplePath()} << false;
        QTest::newRow("missing") << QStringList{QStringLiteral("/nonexistent/x.fdu")} << false;
    }

    void startupOpenNeedsExactlyOneExistingFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        Editor editor(dir.path(), arguments);
        editor.show();
        // QTRY_COMPARE keeps the event loop running until the value matches, so the start-up open
        // may happen after show() has returned.
        QTRY_COMPARE(editor.window->toolbar().saveItem()->isEnabled(), opens);
        QCOMPARE(editor.db->ServiceTable.totalRecordCount() > 0, opens);
        // Holds for the missing file too: at start-up it is passed over quietly, whereas
        // OpenFile() on a missing file reports it.
        QVERIFY(editor.dialogs.messages.isEmpty() && editor.dialogs.errors.isEmpty());
    }

    void unsavedChangesAreAskedAbout()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const QByteArray before = readAll(path);

        // A change through the grid's model marks the document.
        auto *grid = editor.window->findChild<QAbstractItemView *>(QStringLiteral("SatDBGrid"));
        auto *satellites = qobject_cast<TableModel *>(grid->model());
        QVERIFY(satellites != nullptr);
        // The column is looked up by field name, so the test does not depend on the order of the
        // grid's columns.
        const int nameColumn = satellites->columnOfField(u"Name");
        QVERIFY(satellites->setData(satellites->index(0, nameColumn), QStringLiteral("Astra Ост")));
        QVERIFY(editor.window->isModified());
        QVERIFY(editor.window->windowTitle().endsWith(QStringLiteral(" *")));

        // The answer is queued first because the question is asked inside close(), which returns
        // false when the window refuses to close.
        editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Cancel);
        QVERIFY(!editor.window->close());
        QVERIFY(editor.window->isVisible());
        QCOMPARE(editor.dialogs.questions, QStringList{QStringLiteral("Save changes?")});

        // Cancel keeps the list; Open asks as well.
        editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Cancel);
        QVERIFY(!editor.window->fileCommands().open());
        // The list of questions keeps growing over the test: one from the close, a second from
        // Open.
        QCOMPARE(editor.dialogs.questions.size(), 2);
        QVERIFY(editor.window->isModified());

        editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Discard);
        QVERIFY(editor.window->close());
        // Discard lets the window go without writing, so the file still has the bytes it had
        // before the edit.
        QCOMPARE(readAll(path), before);
    }

    void savingAnswersTheQuestion()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        // Here the change goes straight to the table, not through a grid model: make a record
        // current, edit, set the field, post. The window must count it as a change all the same.
        editor.db->SatelliteTable.first();
        editor.db->SatelliteTable.edit();
        editor.db->SatelliteTable.setText(vantrel::SatF::Name, "Renamed");
        editor.db->SatelliteTable.post();
        QVERIFY(editor.window->isModified());

        editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Save);
        QVERIFY(editor.window->close());
        // Reads the file back into fresh tables, so the name found comes from the disk and not
        // from the editor's memory.
        vantrel::TDM_7zi reread;
        vantrel::CFdu doc(reread);
        QVERIFY(vantrel::OpenFduFile(reread, doc, path.toStdString()).loaded());
        reread.SatelliteTable.first();
        QCOMPARE(reread.SatelliteTable.asText(vantrel::SatF::Name), std::string("Renamed"));
    }

    void savingWithNoFileAsksWhereTo_data()
    {
        QTest::addColumn<bool>("afterAFailedOpen");
        QTest::addColumn<bool>("byClosing");  // else by Open
        QTest::newRow("before any open, Open") << false << false;
        QTest::newRow("before any open, close") << false << true;
        QTest::newRow("after a failed open, Open") << true << false;
        QTest::newRow("after a failed open, close") << true << true;
    }

    // A satellite added with no file open: "Save changes?" -> Save asks
    // for a file; cancelling that keeps the change and the window.
    void savingWithNoFileAsksWhereTo()
    {
        QFETCH(bool, afterAFailedOpen);
        QFETCH(bool, byClosing);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        if (afterAFailedOpen)
            QVERIFY(!editor.window->fileCommands().OpenFile(dir.filePath(QStringLiteral("gone.fdu"))));
        // Drops the report of the failed open, so that the check for errors at the end sees only
        // what the save produced.
        editor.dialogs.errors.clear();
        QVERIFY(!editor.window->toolbar().saveItem()->isEnabled());
        // Adds a satellite to the empty table, taking the count from 0 to 1 and marking the
        // document as changed though it has no file.
        editor.window->findChild<QAction *>(QStringLiteral("TBXItem16"))->trigger();
        QCOMPARE(editor.db->SatelliteTable.totalRecordCount(), 1);
        QVERIFY(editor.window->isModified());
        const auto command = [&] {
            if (byClosing)
                editor.window->close();
            else
                editor.window->toolbar().openItem()->trigger();
        };

        // Save is chosen but no file name is queued, so the dialog asking where to save counts as
        // cancelled, and the close or open that raised the question must stop as well.
        editor.dialogs.saveChoices = {Dialogs::SaveChoice::Save};
        command();
        QCOMPARE(editor.dialogs.questions, QStringList{QStringLiteral("Save changes?")});
        QVERIFY(editor.window->isVisible());
        QVERIFY(editor.window->isModified());
        QCOMPARE(editor.db->SatelliteTable.totalRecordCount(), 1);

        const QString path = dir.filePath(QStringLiteral("made.fdu"));
        editor.dialogs.saveChoices = {Dialogs::SaveChoice::Save};
        editor.dialogs.saveNames = {path};
        command();
        QCOMPARE(editor.dialogs.questions.size(), 2);
        // An empty list shows that the queued name was used, so the file dialog was really
        // reached.
        QVERIFY(editor.dialogs.saveNames.empty());
        QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(QLatin1Char('\n'))));
        // Once saved, the interrupted command goes on: closing hides the window, while Open leaves
        // it visible and, with no file picked, keeps the document just saved.
        QCOMPARE(editor.window->isVisible(), !byClosing);
        QVERIFY(!editor.window->isModified());
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), path);
        QCOMPARE(editor.window->windowTitle(),
                 QStringLiteral("Channel Editor for Velmora 7R0 [") + path + QLatin1Char(']'));
        QVERIFY(editor.window->toolbar().saveItem()->isEnabled());
        vantrel::TDM_7zi reread;
        vantrel::CFdu doc(reread);
        QVERIFY(vantrel::OpenFduFile(reread, doc, path.toStdString()).loaded());
        QCOMPARE(reread.SatelliteTable.totalRecordCount(), 1);
        reread.SatelliteTable.first();
        QCOMPARE(reread.SatelliteTable.asText(vantrel::SatF::Name), std::string("New_Satellite"));
    }

    // Ctrl+S on a list of some size holds the window for a moment: the
    // cursor and the status bar say so while the files are written, and the
    // six panels come back after.
    void aSaveSaysThatItRuns()
    {
        QTemporaryDir dir;
        // Declared before the Editor so that it outlives it, since the file commands are given a
        // pointer to it.
        WatchedFiles files;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        QStatusBar *bar = editor.window->statusBar();
        QStringList seen;
        // Runs inside the save, once for each file created, and notes the status bar text and the
        // cursor at that moment. Afterwards both are back to normal and there would be nothing to
        // see.
        files.created = [&] {
            const QCursor *cursor = QApplication::overrideCursor();
            const bool busy = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            seen << bar->currentMessage() + (busy ? QStringLiteral(", busy") : QStringLiteral(", idle"));
        };
        editor.window->fileCommands().setSaveFiles(&files);
        // keyClick delivers the key directly, so the save is over when it returns and `seen` is
        // complete.
        QTest::keyClick(editor.window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(editor.dialogs.errors.isEmpty());
        // The backup of the file replaced, then the new file.
        QCOMPARE(seen, QStringList(2, QStringLiteral("Saving ") + path + QStringLiteral("..., busy")));
        // QStatusBar hides its ordinary widgets while a temporary message is shown, so the message
        // must be cleared before the panels can be visible again.
        QVERIFY(bar->currentMessage().isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        for (int panel = 0; panel < 6; ++panel)
            QVERIFY(editor.window->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(panel))->isVisible());
        editor.window->fileCommands().setSaveFiles(nullptr);
    }

    // Ctrl+S shows the TV page from its start again, with the user's
    // satellite, transponder and service still current and in view.
    void aSaveKeepsTheUsersPlace()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        const vantrel::TDM_7zi &db = *editor.db;
        auto *tv = editor.window->findChild<QAbstractItemView *>(QStringLiteral("SVC_TVGridEh"));
        auto *satellites = editor.window->findChild<QAbstractItemView *>(QStringLiteral("SatDBGrid"));
        // Scrolls first: a row outside the viewport has a rectangle beyond its edges, and a click
        // at that centre would miss the row.
        const auto click = [](QAbstractItemView *view, int row) {
            const QModelIndex index = view->model()->index(row, 1);
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        };
        click(satellites, 3);
        // Row 40 is far enough from the start that a list which just jumps back to the top would
        // fail the checks on row and view.
        click(tv, 40);
        // Field 0 of the current record is noted for both tables, so the checks after the save
        // compare records and not only grid rows.
        const std::int32_t satellite = db.SatelliteTable.asInt(0);
        const std::int32_t service = db.ServiceTable.asInt(0);

        QTest::keyClick(editor.window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(db.SatelliteTable.asInt(0), satellite);
        QCOMPARE(db.ServiceTable.asInt(0), service);
        QCOMPARE(tv->currentIndex().row(), 40);
        // The row being current is not enough; its centre must also lie inside the viewport, so
        // the user sees it without scrolling.
        QVERIFY(tv->viewport()->rect().contains(tv->visualRect(tv->currentIndex()).center()));
    }

    void nothingIsAskedWithoutAChange()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        // Saving renumbers records: that is not the user's change.
        QVERIFY(editor.window->fileCommands().save());
        QVERIFY(!editor.window->isModified());
        QVERIFY(editor.window->close());
        // No answer was queued and no question was recorded, so the close went through without
        // asking.
        QVERIFY(editor.dialogs.questions.isEmpty());
    }
};

VANTREL_QTEST(FileCommandsTest);

#include "filecommands_test.moc"
