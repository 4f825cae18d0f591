#include "filecommands.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QStandardPaths>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "backups.h"
#include "changetracker.h"
#include "commandrunner.h"
#include "dialogs.h"
#include "documentio.h"
#include "filewindow.h"
#include "removabledrives.h"
#include "text1251.h"
#include "undohistory.h"

const QString FileCommands::PlainTitle = QStringLiteral("Channel Editor for Velmora 7R0");

namespace
{

// Loading and saving the largest lists takes a noticeable moment.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// What runs, said in the status bar for as long as it runs.
class BusyLine
{
public:
    BusyLine(FileWindow &window, const QString &text)
        : m_window(window)
    {
        m_window.showBusyLine(text);
    }
    ~BusyLine() { m_window.showBusyLine(QString()); }
    BusyLine(const BusyLine &) = delete;
    BusyLine &operator=(const BusyLine &) = delete;

private:
    FileWindow &m_window;
};

// Neither the tracker nor the undo history may count what a load or a save
// does to the tables. A save renumbers records, though: the undo history
// keeps what it changed with the step the document is at.
class TrackerPause
{
public:
    enum class For : std::uint8_t
    {
        Load
        , Save
    };
    TrackerPause(ChangeTracker &tracker, UndoHistory *history, For what = For::Load)
        : m_tracker(tracker)
        , m_history(history)
        , m_what(what)
    {
        m_tracker.setPaused(true);
        if (m_history == nullptr)
            return;
        if (m_what == For::Save)
            m_history->beginSave();
        else
            m_history->setPaused(true);
    }
    ~TrackerPause()
    {
        m_tracker.setPaused(false);
        if (m_history == nullptr)
            return;
        if (m_what == For::Save)
            m_history->endSave();
        else
            m_history->setPaused(false);
    }
    TrackerPause(const TrackerPause &) = delete;
    TrackerPause &operator=(const TrackerPause &) = delete;

private:
    ChangeTracker &m_tracker;
    UndoHistory *m_history;
    For m_what;
};

QString fromPath(const std::string &path)
{
    return QString::fromStdString(path);
}

}  // namespace

FileCommands::FileCommands(vantrel::TDM_7zi &db, vantrel::CFdu &doc, FileWindow &window, CommandRunner &runner,
                           ChangeTracker &tracker, RemovableDrives &drives, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_doc(doc)
    , m_window(window)
    , m_runner(runner)
    , m_tracker(tracker)
    , m_drives(drives)
{
}

bool FileCommands::OpenFile(const QString &path)
{
    m_window.resetViewForFile();
    vantrel::FduLoadOutcome outcome;
    {
        const BusyCursor busy;
        const TrackerPause pause(m_tracker, m_history);
        // The filters are cleared on the emptied tables: cleared first, they
        // would rebuild the old views of the largest lists only to drop them.
        m_db.DetachControls();
        m_db.ReopenTables();
        m_db.ClearFilters();
        m_doc.Reset();
        outcome = m_doc.Load(path.toStdString());
        // The TV list is filtered before the grids follow the tables again,
        // so they are reset once, not twice, on the largest lists.
        if (outcome.loaded())
            m_window.applyPageFilter();
        m_db.AttachControls();
    }
    if (m_history != nullptr)
        m_history->clear();
    m_tracker.setModified(false);
    if (!outcome.loaded()) {
        // Load shows the messages of the result codes it reports itself.
        const bool shownByLoad = outcome.status == vantrel::FduLoadOutcome::Status::ReadFailed && outcome.result > 4;
        if (!shownByLoad)
            m_runner.dialogs().showError(QString::fromStdString(outcome.message));
        enterNoFileState();
        return false;
    }
    m_window.setTitleText(PlainTitle + QStringLiteral(" [") + fromPath(m_doc.FileName) + QStringLiteral("][")
                          + QString::fromStdString(vantrel::cp1251ToUtf8(m_doc.VersionText)) + QLatin1Char(']'));
    m_window.setFileOpened(true);
    return true;
}

void FileCommands::enterNoFileState()
{
    // Whatever a failed load left must not be saved over any file: the
    // tables go empty and the save commands away until the next open.
    const TrackerPause pause(m_tracker, m_history);
    m_db.DetachControls();
    m_db.ReopenTables();
    m_db.AttachControls();
    m_doc.FileName.clear();
    m_window.setTitleText(PlainTitle);
    m_window.setFileOpened(false);
}

bool FileCommands::startupOpen(const QStringList &arguments)
{
    if (arguments.size() != 1 || !QFileInfo(arguments.constFirst()).isFile())
        return false;
    return OpenFile(arguments.constFirst());
}

bool FileCommands::settleUnsavedChanges()
{
    m_window.dropUnchangedNewRecord();
    if (!m_tracker.isModified())
        return true;
    switch (m_runner.dialogs().askSaveChanges()) {
    case Dialogs::SaveChoice::Save:
        return save();
    case Dialogs::SaveChoice::Discard:
        return true;
    case Dialogs::SaveChoice::Cancel:
        break;
    }
    return false;
}

bool FileCommands::open()
{
    if (!settleUnsavedChanges())
        return false;
    const QString folder = m_doc.FileName.empty() ? QString() : QFileInfo(fromPath(m_doc.FileName)).absolutePath();
    const QString path = m_runner.dialogs().openFileName(folder);
    if (path.isEmpty())
        return false;
    return OpenFile(path);
}

QString FileCommands::defaultBackupFolder()
{
    // fdutool's folder (DefaultBackupRoot): $XDG_DATA_HOME or
    // ~/.local/share, then Vantrel/backups, so both list the same backups.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Vantrel/backups"));
}

vantrel::FduSaveOutcome FileCommands::writeVerified(const QString &path, bool backup)
{
    vantrel::SafeSaveOptions options;
    options.files = m_saveFiles;
    options.backupRoot = m_backupFolder.toStdString();
    options.backup = backup;
    const BusyCursor busy;
    const BusyLine line(m_window, QStringLiteral("Saving ") + path + QStringLiteral("..."));
    const TrackerPause pause(m_tracker, m_history, TrackerPause::For::Save);
    return vantrel::SaveFduFileSafely(m_db, m_doc, path.toStdString(), options);
}

bool FileCommands::writeFile(const QString &path)
{
    m_window.dropUnchangedNewRecord();
    // The save shows the TV page from its first row again; the user's place
    // is kept where that page still shows it.
    std::vector<std::pair<vantrel::Table *, std::int32_t>> current;
    for (vantrel::Table *table : {&m_db.SatelliteTable, &m_db.TrTable, &m_db.ServiceTable}) {
        if (!table->current().isNull())
            current.emplace_back(table, table->asInt(0));
    }
    m_window.resetViewForFile();
    vantrel::FduSaveOutcome outcome = writeVerified(path, true);
    // Nothing was written: the user decides whether the file may be
    // replaced with no copy of what it held.
    if (outcome.backupFailed
        && m_runner.dialogs().confirm(QStringLiteral("Save without a backup?\n")
                                      + QString::fromStdString(outcome.error)))
        outcome = writeVerified(path, false);
    m_window.applyPageFilter();
    for (const auto &[table, code] : current)
        table->locate(code);
    if (outcome.backupFailed)
        return false;
    if (!outcome.saved()) {
        const std::string text = outcome.error.empty() ? vantrel::CFdu::ResultMessage(outcome.result) : outcome.error;
        m_runner.dialogs().showError(QString::fromStdString(text));
        return false;
    }
    return true;
}

bool FileCommands::save()
{
    // Before the first open, or after a failed one, the tables may still
    // hold what the user made there: it goes where the user says.
    if (m_doc.FileName.empty())
        return saveAs();
    if (!writeFile(fromPath(m_doc.FileName)))
        return false;
    if (m_history != nullptr)
        m_history->markSaved();
    m_tracker.setModified(false);
    return true;
}

bool FileCommands::saveAs()
{
    const QString folder = m_doc.FileName.empty() ? QString()
                                                  : QFileInfo(fromPath(m_doc.FileName)).absolutePath();
    const QString path = m_runner.dialogs().saveFileName(folder);
    if (path.isEmpty())
        return false;
    // A failed write leaves the document where it was: Save still writes to
    // the file that was opened (or asks again when there was none).
    const std::string previous = m_doc.FileName;
    m_doc.FileName = path.toStdString();
    if (!save()) {
        m_doc.FileName = previous;
        return false;
    }
    m_window.setTitleText(PlainTitle + QStringLiteral(" [") + path + QLatin1Char(']'));
    // A list made without a file has one now, and the commands that need it.
    m_window.setFileOpened(true);
    return true;
}

QString FileCommands::drivePath(const QString &root, const QDate &date)
{
    return QDir(root).filePath(QStringLiteral("FDU_") + date.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".fdu"));
}

bool FileCommands::saveToDrive(const QString &root)
{
    if (m_doc.FileName.empty())
        return false;
    const QString path = drivePath(root, m_today());
    const std::string opened = m_doc.FileName;
    m_doc.FileName = path.toStdString();
    // The copy on the stick is not the user's file: unsaved changes stay unsaved.
    const bool written = writeFile(path);
    m_doc.FileName = opened;
    if (written)
        m_runner.dialogs().showMessage(QStringLiteral("File is saved in ") + path);
    return written;
}

void FileCommands::rebuildDriveMenu(QMenu *menu)
{
    menu->clear();
    for (const QString &root : m_drives.roots()) {
        QAction *item = menu->addAction(root);
        item->setObjectName(QStringLiteral("SaveInFleshItem"));
        connect(item, &QAction::triggered, this, [this, root] {
            m_runner.run(QStringLiteral("Write to flash drive"), [this, root] { saveToDrive(root); });
        });
    }
}

void FileCommands::rebuildBackupMenu(QMenu *menu)
{
    menu->clear();
    if (m_doc.FileName.empty())
        return;
    const QLocale locale;
    for (const vantrel::BackupEntry &b : vantrel::ListBackups(m_backupFolder.toStdString(), m_doc.FileName)) {
        const QString channels = b.tvCount < 0 ? QStringLiteral("does not load")
                                               : QStringLiteral("TV %1, radio %2").arg(b.tvCount).arg(b.radioCount);
        const QString text = QString::fromStdString(b.when) + QStringLiteral("  ")
                             + locale.formattedDataSize(static_cast<qint64>(b.size)) + QStringLiteral("  ") + channels;
        QAction *item = menu->addAction(text);
        item->setObjectName(QStringLiteral("BackupItem"));
        item->setEnabled(b.tvCount >= 0);
        const QString path = QString::fromStdString(b.path);
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] {
            m_runner.run(QStringLiteral("Restore backup"), [this, path] { restoreBackup(path); });
        });
    }
}

bool FileCommands::restoreBackup(const QString &path)
{
    if (m_doc.FileName.empty() || !settleUnsavedChanges())
        return false;
    const std::string original = m_doc.FileName;
    if (!OpenFile(path))
        return false;
    m_doc.FileName = original;
    m_window.setTitleText(PlainTitle + QStringLiteral(" [") + fromPath(original) + QStringLiteral("][")
                          + QString::fromStdString(vantrel::cp1251ToUtf8(m_doc.VersionText)) + QLatin1Char(']'));
    // Unsaved whatever the undo stack does: only a save puts it back.
    if (m_history != nullptr)
        m_history->markUnsaved();
    m_tracker.setModified(true);
    return true;
}
