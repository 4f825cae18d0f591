#pragma once

#include <functional>

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class ChangeTracker;
class CommandRunner;
class FileWindow;
class QMenu;
class RemovableDrives;
class UndoHistory;

namespace vantrel
{
class CFdu;
class SaveFiles;
class TDM_7zi;
struct FduSaveOutcome;
}

// Open, Save, Save As and the dated copy on a removable drive: moving the
// whole channel database between a file and the tables.
class FileCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileCommands)

public:
    static const QString PlainTitle;

    // None of the references is owned; all outlive the commands.
    FileCommands(vantrel::TDM_7zi &db, vantrel::CFdu &doc, FileWindow &window, CommandRunner &runner,
                 ChangeTracker &tracker, RemovableDrives &drives, QObject *parent = nullptr);

    // Today's date for the name of the copy on a drive (tests fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // Where the dated backups of replaced files go; fdutool keeps its own
    // there too (defaultBackupFolder()).
    void setBackupFolder(const QString &folder) { m_backupFolder = folder; }
    const QString &backupFolder() const { return m_backupFolder; }
    // The file layer of every save (tests fake it); not owned, null for the system's.
    void setSaveFiles(vantrel::SaveFiles *files) { m_saveFiles = files; }
    static QString defaultBackupFolder();

    // Loads path into the tables. true when it loaded; after a failure the
    // message was shown and the window is in its no-file state.
    bool OpenFile(const QString &path);
    // The start-up open: exactly one argument naming an existing file.
    // Returns whether a file was opened.
    bool startupOpen(const QStringList &arguments);

    // Toolbar commands. Each returns whether it did its work; every failure
    // has been shown to the user.
    bool open();  // TBXItem1Click
    // The undo stack to clear at each open and mark at each save; not owned.
    void setHistory(UndoHistory *history) { m_history = history; }

    // Writes to the document's file; with none yet, runs saveAs().
    bool save();  // SaveItemClick
    bool saveAs();  // SaveAsItemClick
    // Writes "FDU_" + ddmmyy + ".fdu" at the drive's root (SaveInFleshItemClick).
    bool saveToDrive(const QString &root);
    // Fills menu with one item per removable drive (TBXSubmenuItem3Popup).
    void rebuildDriveMenu(QMenu *menu);
    // Fills menu with the backups of the current file, newest first.
    void rebuildBackupMenu(QMenu *menu);
    // Loads the backup at path as the current document: it keeps the
    // current file's name and counts as unsaved, so Save puts it back.
    // Returns whether it loaded; unsaved changes are settled first.
    bool restoreBackup(const QString &path);

    // The name of the copy for root on date.
    static QString drivePath(const QString &root, const QDate &date);

    // Asks "Save changes?" when the tables changed since the last open or
    // save. false when the user cancelled or the save failed: keep working.
    bool settleUnsavedChanges();

private:
    bool writeFile(const QString &path);
    vantrel::FduSaveOutcome writeVerified(const QString &path, bool backup);
    void enterNoFileState();

    vantrel::TDM_7zi &m_db;
    vantrel::CFdu &m_doc;
    FileWindow &m_window;
    CommandRunner &m_runner;
    ChangeTracker &m_tracker;
    UndoHistory *m_history = nullptr;
    RemovableDrives &m_drives;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    QString m_backupFolder = defaultBackupFolder();
    vantrel::SaveFiles *m_saveFiles = nullptr;
};
