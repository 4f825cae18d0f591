// Saves from the window: the backup each one keeps, the question when none
// can be made, the restore from the "Резервные копии" submenu, and faults of
// the file layer reaching the user as one error and nothing else.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "backups.h"
#include "editorfixture.h"
#include "faultyfiles.h"
#include "filecommands.h"
#include "maintoolbar.h"
#include "qtestregistry.h"
#include "schema.h"

namespace
{

// Edits the record in the table itself, not through a grid. The change needs edit() before
// setText() and post() after it, and the table's cursor is left on the first row.
void renameFirstService(vantrel::TDM_7zi &db, const char *name)
{
    db.ServiceTable.first();
    db.ServiceTable.edit();
    db.ServiceTable.setText(vantrel::SvcF::Name, name);
    db.ServiceTable.post();
}

// Position 1 is the first stored record, as positions count from 1. The restore case needs it to
// be the record renameFirstService changed, which holds while the first row shown is also the
// first stored.
QString firstServiceName(const vantrel::TDM_7zi &db)
{
    return QString::fromStdString(db.ServiceTable.atPosition(1).asText(vantrel::SvcF::Name));
}

}  // namespace

// Each case works on its own copy of the sample in a temporary folder, and most compare whole
// files byte by byte, so a partial or altered write shows up as well as a wrong name.
class BackupCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void saveKeepsABackupThatTheSubmenuRestores()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        // Read before the rename: these bytes are what both the first backup and the file after
        // the restore must equal.
        const QByteArray original = readAll(path);
        const QString name = firstServiceName(*editor.db);
        renameFirstService(*editor.db, "Renamed");
        QVERIFY(editor.window->isModified());
        QVERIFY(editor.window->fileCommands().save());

        // fdutool sees the same backups in the same folder.
        const auto listed = vantrel::ListBackups(editor.backupFolder().toStdString(), path.toStdString());
        QCOMPARE(listed.size(), std::size_t{1});
        QCOMPARE(readAll(QString::fromStdString(listed[0].path)), original);

        QMenu *menu = editor.window->toolbar().backupsMenu();
        QVERIFY(editor.window->toolbar().backupsItem()->isEnabled());
        // The submenu gets its items when it is about to show. It is never popped up here, so the
        // signal is emitted by hand, and again after the next save to pick up the new backup.
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 1);
        QAction *item = menu->actions().at(0);
        QVERIFY2(item->text().startsWith(QString::fromStdString(listed[0].when)), qPrintable(item->text()));
        QVERIFY2(item->text().endsWith(QStringLiteral("TV 4284, radio 1020")), qPrintable(item->text()));

        item->trigger();
        QCOMPARE(firstServiceName(*editor.db), name);
        // The restored records keep the name of the opened file, not that of the backup, so the
        // next save writes to path. They count as modified because the file on disk still holds
        // the renamed service.
        QCOMPARE(QString::fromStdString(editor.window->document().FileName), path);
        QVERIFY(editor.window->isModified());
        QVERIFY(editor.window->windowTitle().contains(path));
        QVERIFY(editor.dialogs.errors.isEmpty());

        // Save puts it back, keeping what it replaces.
        QVERIFY(editor.window->fileCommands().save());
        QCOMPARE(readAll(path), original);
        emit menu->aboutToShow();
        // One backup holds the original, the other the renamed file that the last save replaced.
        // The newer comes first, so item 0 brings "Renamed" back.
        QCOMPARE(menu->actions().size(), 2);
        editor.window->fileCommands().restoreBackup(menu->actions().at(0)->data().toString());
        QCOMPARE(firstServiceName(*editor.db), QStringLiteral("Renamed"));
    }

    void withoutABackupTheUserDecides()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const QByteArray original = readAll(path);
        // A file where the backup folder should be.
        QFile blocker(editor.backupFolder());
        // Opening for writing creates the empty file, and a folder of the same name can then not
        // be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        renameFirstService(*editor.db, "Renamed");

        // Refusing makes save() return false with the file untouched and the change still pending.
        // It was the user's choice, so no error is shown.
        editor.dialogs.confirmAnswers = {false};
        QVERIFY(!editor.window->fileCommands().save());
        QCOMPARE(editor.dialogs.questions.size(), 1);
        QVERIFY2(editor.dialogs.questions[0].startsWith(QStringLiteral("Save without a backup?\n")),
                 qPrintable(editor.dialogs.questions[0]));
        QVERIFY(editor.dialogs.questions[0].contains(QStringLiteral("backup folder")));
        QCOMPARE(readAll(path), original);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(editor.window->isModified());

        editor.dialogs.confirmAnswers = {true};
        QVERIFY(editor.window->fileCommands().save());
        QVERIFY(readAll(path) != original);
        QVERIFY(!editor.window->isModified());
    }

    void faultsShowOneErrorAndLeaveTheFile()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const QByteArray original = readAll(path);
        renameFirstService(*editor.db, "Renamed");
        fdutest::FaultyFiles files;
        editor.window->fileCommands().setSaveFiles(&files);

        files.fail(fdutest::FaultyFiles::Op::Rename, 2, EACCES);
        QVERIFY(!editor.window->fileCommands().save());
        QCOMPARE(editor.dialogs.errors.size(), 1);
        QVERIFY(editor.dialogs.errors[0].startsWith(QStringLiteral("Cannot replace")));
        QVERIFY(!editor.dialogs.errors[0].contains(QLatin1Char('\n')));
        QCOMPARE(readAll(path), original);
        // The wildcard would also match a file with something added after the name, so this shows
        // that the failed save leaves no working file behind.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("channels.fdu*")}, QDir::Files),
                 QStringList{QStringLiteral("channels.fdu")});
        QVERIFY(editor.window->isModified());
        QVERIFY(editor.dialogs.messages.isEmpty());
    }

    void driveCopyIsReadBackFromTheStick()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("stick")));
        const QString stick = dir.filePath(QStringLiteral("stick"));
        editor.drives.list = {stick};
        // A fixed date makes the name of the copy predictable: 1 March 2008 gives FDU_010308.fdu,
        // day first.
        editor.window->fileCommands().setToday([] { return QDate(2008, 3, 1); });
        fdutest::FaultyFiles files;
        files.keepOnly = 50000;  // pulled part way, the writes reported as done
        editor.window->fileCommands().setSaveFiles(&files);

        QMenu *menu = editor.window->toolbar().flashMenu();
        emit menu->aboutToShow();
        menu->actions().at(0)->trigger();
        QCOMPARE(editor.dialogs.errors.size(), 1);
        QVERIFY2(editor.dialogs.errors[0].contains(QStringLiteral("reads back different")),
                 qPrintable(editor.dialogs.errors[0]));
        QVERIFY(editor.dialogs.messages.isEmpty());
        // The copy that failed the comparison is removed, so the stick holds no broken file under
        // a good name.
        QVERIFY(QDir(stick).isEmpty());

        // Assigned in place: the window keeps using the same object through its pointer, now
        // without the fault.
        files = fdutest::FaultyFiles();
        menu->actions().at(0)->trigger();
        const QString copy = stick + QStringLiteral("/FDU_010308.fdu");
        QCOMPARE(editor.dialogs.messages, QStringList{QStringLiteral("File is saved in ") + copy});
        // Still the one error of the first attempt; the second adds none.
        QCOMPARE(editor.dialogs.errors.size(), 1);
    }
};

VANTREL_QTEST(BackupCommandsTest);
#include "backups_test.moc"
