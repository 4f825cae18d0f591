#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "Fdu.h"
#include "display.h"
#include "filewindow.h"

class AppendedRow;
class ChangeTracker;
class CommandRunner;
class DataGrid;
class Dialogs;
class DockPanels;
class EditCommands;
class Favourites;
class FavouritesPage;
class FileCommands;
class MainToolbar;
class Navigation;
class ServiceSearch;
class QLabel;
class QTabWidget;
class RemovableDrives;
class ServicePage;
class TableModel;
class TimerCommands;
class TimerPage;
class ListCommands;
class ReportPanel;
class TrayIcon;
class UndoHistory;
class WindowDisplay;

namespace vantrel
{
class TDM_7zi;
}
namespace EditorSettings
{
struct WindowPlacement;
}

// What the window is started with. Tests replace the dialogs, the drives
// and the folders; the program leaves them empty for the real ones.
struct EditorEnvironment
{
    Dialogs *dialogs = nullptr;  // null: real message boxes and file dialogs
    RemovableDrives *drives = nullptr;  // null: the machine's removable drives
    QString settingsPath;  // empty: "Vantrel.ini" beside the program, or in the user's config folder
    QString associationFolder;  // empty: the user's XDG data folder
    // Where an installed menu entry is looked for; unset: $XDG_DATA_DIRS.
    std::optional<QStringList> systemDataFolders;
    QString backupFolder;  // empty: FileCommands::defaultBackupFolder()
    QStringList arguments;  // the command line after the program name
};

// The main window: toolbar, the three dockable panels, the page control of
// services, favourites and timers, the status bar and the tray icon. It owns
// the FDU document and runs every command through one command runner.
class TfrmMain final : public QMainWindow, public FileWindow, public vantrel::FduMessages
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    static const int TvPage = 0;
    static const int RadioPage = 1;
    static const int FavouritesPageIndex = 2;
    static const int TimersPage = 3;

    // FormCreate: lays the window out, reads the settings file and writes
    // the file association. Touches no table: the database comes later.
    explicit TfrmMain(EditorEnvironment environment, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // What the record rules show goes here; give it to the database.
    vantrel::Display &display();
    WindowDisplay &windowDisplay() const { return *m_display; }

    // Binds the grids and controls to db (not owned; it outlives the window's
    // use of it) and makes the document.
    void setDatabase(vantrel::TDM_7zi &db);

    vantrel::CFdu &document() const { return *m_doc; }
    FileCommands &fileCommands() const { return *m_fileCommands; }
    UndoHistory &undoHistory() const { return *m_history; }
    ReportPanel &reportPanel() const { return *m_report; }
    // Makes the record of the table named tableName with this Code current,
    // on its page, leaving the filter mode when that hides it.
    void showRecord(const std::string &tableName, std::int32_t code);
    Navigation &navigation() const { return *m_navigation; }
    Favourites &favourites() const { return *m_favourites; }
    EditCommands &editCommands() const { return *m_editCommands; }
    TimerCommands &timerCommands() const { return *m_timerCommands; }
    // The record Down or Insert appended in the transponder or timer grid,
    // until the user changed it.
    AppendedRow &appendedRow() const { return *m_appendedRow; }
    CommandRunner &commandRunner() const { return *m_runner; }
    MainToolbar &toolbar() const { return *m_toolbar; }
    DockPanels &panels() const { return *m_panels; }
    QTabWidget *pageControl() const { return m_pages; }
    ServicePage *tvPage() const { return m_tvPage; }
    ServicePage *radioPage() const { return m_radioPage; }
    bool isModified() const;
    QString settingsPath() const { return m_settingsPath; }
    // Commits the cell editor open in any grid of the window, as every
    // command does first. False when its value was refused: the editor
    // stays open and says why.
    bool commitOpenEdits();

    // Navigation: the service filter of the active tab, the "Фильтр"
    // toggle and the satellite and transponder filters.
    void PageControl1Change();
    // The search of the TV or radio page shown, or none on the other pages.
    void applyPageSearch();
    void FilterItemClick();
    void ApplySatelliteFilter();
    void ApplyTransponderFilter();

    // FileWindow
    void resetViewForFile() override;
    void applyPageFilter() override;
    void setFileOpened(bool opened) override;
    void setTitleText(const QString &title) override;
    void dropUnchangedNewRecord() override;
    void showBusyLine(const QString &text) override;

    // FduMessages
    void showMessage(std::string_view text) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPages();
    void buildStatusBar();
    void connectUndoHistory(vantrel::TDM_7zi &db);
    void connectListCommands(vantrel::TDM_7zi &db);
    void connectCommands();
    void FormShow();
    void FormClose();
    void applyPlacement(const EditorSettings::WindowPlacement &placement);
    void updateTitle();
    std::vector<std::pair<DataGrid *, QString>> layoutGrids() const;

    EditorEnvironment m_environment;
    std::unique_ptr<Dialogs> m_ownDialogs;
    std::unique_ptr<RemovableDrives> m_ownDrives;
    Dialogs *m_dialogs = nullptr;
    RemovableDrives *m_drives = nullptr;
    std::unique_ptr<CommandRunner> m_runner;
    QString m_programFolder;
    QString m_settingsPath;
    QString m_titleText;

    WindowDisplay *m_display = nullptr;
    MainToolbar *m_toolbar = nullptr;
    DockPanels *m_panels = nullptr;
    QTabWidget *m_pages = nullptr;
    ServicePage *m_tvPage = nullptr;
    ServicePage *m_radioPage = nullptr;
    FavouritesPage *m_favouritesPage = nullptr;
    TimerPage *m_timerPage = nullptr;
    TrayIcon *m_tray = nullptr;
    std::array<QLabel *, 6> m_statusPanels{};

    vantrel::TDM_7zi *m_db = nullptr;
    std::unique_ptr<vantrel::CFdu> m_doc;
    ChangeTracker *m_tracker = nullptr;
    UndoHistory *m_history = nullptr;
    ReportPanel *m_report = nullptr;
    ListCommands *m_listCommands = nullptr;
    FileCommands *m_fileCommands = nullptr;
    Navigation *m_navigation = nullptr;
    ServiceSearch *m_search = nullptr;
    Favourites *m_favourites = nullptr;
    EditCommands *m_editCommands = nullptr;
    TimerCommands *m_timerCommands = nullptr;
    AppendedRow *m_appendedRow = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};
