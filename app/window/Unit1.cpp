/*
 * Builds the main window of a channel-list editor and wires its grids, menus and dialogs to one
 * document. The constructor lays out the widgets and reads the settings, then setDatabase()
 * creates the document, table models and command objects, which stay null until then. Toolbar
 * commands mostly run through the shared command runner, which is given commitOpenEdits() so that
 * a half-typed cell is stored first. File commands call back into the window to reset the view,
 * refilter the page and update the title. The first show restores the grid layouts and queues the
 * opening of the startup file; closing commits edits, settles unsaved changes and saves the
 * layout.
 */
#include "Unit1.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QUndoStack>
#include <QTimer>
#include <QToolBar>

#include "DataModule_7zi.h"
#include "accessiblebutton.h"
#include "appendedrow.h"
#include "changetracker.h"
#include "listcommands.h"
#include "reportpanel.h"
#include "undohistory.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "dockpanels.h"
#include "editcommands.h"
#include "editorsettings.h"
#include "favourites.h"
#include "favouritespage.h"
#include "filecommands.h"
#include "maintoolbar.h"
#include "navigation.h"
#include "servicesearch.h"
#include "fileassociation.h"
#include "linuxremovabledrives.h"
#include "qtdialogs.h"
#include "servicepage.h"
#include "tablemodel.h"
#include "timercommands.h"
#include "timerdelegates.h"
#include "timerpage.h"
#include "trayicon.h"
#include "windowdisplay.h"

using vantrel::SpinEdit;

// The order matters: the dialogs exist before the runner that refers to them, the display before
// the controls registered with it, and the tray icon before a saved placement is applied.
TfrmMain::TfrmMain(EditorEnvironment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(std::move(environment))
{
    // Before any button is made: a screen reader's toggle or press is a click.
    AccessibleButton::install();
    setObjectName(QStringLiteral("frmMain"));
    setAccessibleName(QStringLiteral("frmMain"));
    setWindowIcon(QIcon(QStringLiteral(":/vantrel.png")));
    setDockNestingEnabled(true);
    // The size for a start with no saved placement; a stored one replaces it further down.
    resize(1023, 473);

    // A caller's dialogs are borrowed, while the fallback is owned through m_ownDialogs. The rest
    // of the class uses m_dialogs and need not know which it got.
    m_dialogs = m_environment.dialogs;
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // Same scheme as for the dialogs: m_ownDrives is filled only when the environment brings no
    // drives of its own.
    m_drives = m_environment.drives;
    if (m_drives == nullptr) {
        m_ownDrives = std::make_unique<LinuxRemovableDrives>();
        m_drives = m_ownDrives.get();
    }
    // Holds a reference to the dialogs. m_runner is declared after m_ownDialogs in the class, so
    // it is destroyed first.
    m_runner = std::make_unique<CommandRunner>(*m_dialogs);
    // Capturing this is enough here: the window owns the runner, so the callback cannot outlive
    // the window.
    m_runner->setCommitOpenEdits([this] { return commitOpenEdits(); });
    // Must exist before the panels, pages and status bar are built, since their number fields,
    // weekday boxes and labels are registered with it.
    m_display = new WindowDisplay(this);

    m_toolbar = new MainToolbar(this);
    addToolBar(Qt::TopToolBarArea, m_toolbar->toolBar());
    m_panels = new DockPanels(this);
    m_panels->fillViewMenu(m_toolbar->viewMenu(), m_toolbar->viewDefaultsItem());
    m_display->setSpinBox(SpinEdit::TBXSpinEditItem3, m_panels->satelliteNumber());
    m_display->setSpinBox(SpinEdit::TBXSpinEditItem4, m_panels->transponderNumber());
    buildPages();
    buildStatusBar();
    // Must come before applyPlacement(): restoring a minimised window sends a state change at
    // once, and changeEvent() then uses m_tray.
    m_tray = new TrayIcon(this, FileCommands::PlainTitle);
    // Works before there is a tracker, because isModified() answers false while m_tracker is null.
    setTitleText(FileCommands::PlainTitle);

    m_programFolder = QCoreApplication::applicationDirPath();
    // Kept for the window's lifetime: FormShow() reads the same file again and FormClose() writes
    // it.
    m_settingsPath = m_environment.settingsPath.isEmpty() ? EditorSettings::settingsFilePath(m_programFolder)
                                                          : m_environment.settingsPath;
    {
        // The newer placement wins. The older geometry blob is tried only when there is none, and
        // FormClose() removes it, so it serves at most until the first regular close.
        const QSettings settings(m_settingsPath, QSettings::IniFormat);
        if (const auto placement = EditorSettings::readPlacement(settings))
            applyPlacement(*placement);
        else if (const QByteArray legacy = EditorSettings::LegacyPlacement.read(settings); !legacy.isEmpty())
            restoreGeometry(legacy);
        // Runs after the window has its size, so that the docks are laid out within the final
        // geometry.
        m_panels->restore(settings);
    }

    FileAssociation association(m_environment.associationFolder.isEmpty() ? FileAssociation::defaultDataFolder()
                                                                         : m_environment.associationFolder);
    // Has to precede write(). An unset optional keeps the defaults, whereas a list that is set but
    // empty is still passed on.
    if (m_environment.systemDataFolders)
        association.setSystemDataFolders(*m_environment.systemDataFolders);
    association.write();
    connectCommands();
}

// The unique_ptr members are destroyed when this body ends, before QWidget deletes the child
// objects. Children that keep a reference to the runner or the document must therefore not use it
// in their destructors.
TfrmMain::~TfrmMain()
{
    // Children torn down after this point may still change a table (an open
    // cell editor commits); the window must no longer hear of it.
    if (m_tracker != nullptr)
        disconnect(m_tracker, nullptr, this, nullptr);
    // The history is a child object and the runner a member, so the link between them is cut
    // explicitly before either goes.
    m_runner->setSteps(nullptr);
}

vantrel::Display &TfrmMain::display()
{
    return *m_display;
}

// The tabs must be added in the order of TvPage, RadioPage, FavouritesPageIndex and TimersPage (0
// to 3), because other methods compare and set the tab index by these constants.
void TfrmMain::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setAccessibleName(QStringLiteral("PageControl1"));
    m_tvPage = new ServicePage(QStringLiteral("SVC_TVGridEh"), QStringLiteral("TBXSpinEditItem1"), m_pages);
    m_radioPage = new ServicePage(QStringLiteral("SVC_Rd_Grid"), QStringLiteral("TBXSpinEditItem2"), m_pages);
    m_favouritesPage = new FavouritesPage(m_pages);
    m_timerPage = new TimerPage(m_pages);
    m_pages->addTab(m_tvPage, QStringLiteral("ТВ Каналы"));
    m_pages->addTab(m_radioPage, QStringLiteral("Радио Каналы"));
    m_pages->addTab(m_favouritesPage, QStringLiteral("Фавориты"));
    m_pages->addTab(m_timerPage, QStringLiteral("Таймеры событий"));
    // Nothing can be edited until a file is open; setFileOpened() enables the pages.
    m_pages->setEnabled(false);
    setCentralWidget(m_pages);
    // The TV and radio pages have a number field each, registered under separate ids so the
    // display can address them apart.
    m_display->setSpinBox(SpinEdit::TBXSpinEditItem1, m_tvPage->numberField());
    m_display->setSpinBox(SpinEdit::TBXSpinEditItem2, m_radioPage->numberField());
    m_display->setWeekdayPanel(m_timerPage->weekdayPanel(), m_timerPage->weekdayBoxes());
}

// Makes three caption and value pairs: even indexes hold fixed captions, odd ones start empty and
// are filled through the display.
void TfrmMain::buildStatusBar()
{
    // Texts and widths run in parallel and must match m_statusPanels in length: index 2 is "Tp:"
    // with width 30, and index 3 is its value with width 60.
    const std::array<QString, 6> texts{QStringLiteral("Sat:"), QString(), QStringLiteral("Tp:"),
                                       QString(), QStringLiteral("Ch:"), QString()};
    const std::array<int, 6> widths{25, 60, 30, 60, 30, 60};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts[i], statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // An empty value panel would have no name for a screen reader, so it falls back to its
        // object name; index 1 becomes "StatusPanel1".
        panel->setAccessibleName(texts[i].isEmpty() ? panel->objectName() : texts[i]);
        panel->setMinimumWidth(widths[i]);
        // The labels stand bare; the values sit in a sunken frame.
        if (i % 2 == 1)
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(panel);
        m_statusPanels[i] = panel;
        // The display addresses panels by position, so inserting one in the middle shifts the
        // numbers it has to use.
        m_display->setStatusLabel(static_cast<int>(i), panel);
    }
}

// Called from the constructor, before m_fileCommands exists. The lambdas read the members when
// they fire, so setDatabase() must have run before a file command is used.
void TfrmMain::connectCommands()
{
    connect(m_toolbar->openItem(), &QAction::triggered, this,
            [this] { m_runner->run(QStringLiteral("Open"), [this] { m_fileCommands->open(); }); });
    connect(m_toolbar->saveItem(), &QAction::triggered, this,
            [this] { m_runner->run(QStringLiteral("Save"), [this] { m_fileCommands->save(); }); });
    connect(m_toolbar->saveAsItem(), &QAction::triggered, this,
            [this] { m_runner->run(QStringLiteral("Save As"), [this] { m_fileCommands->saveAs(); }); });
    // Filled when the menu is about to open, so the list reflects the folder at that moment and
    // not at startup.
    connect(m_toolbar->backupsMenu(), &QMenu::aboutToShow, this, [this] {
        m_runner->run(QStringLiteral("Backup list"),
                      [this] { m_fileCommands->rebuildBackupMenu(m_toolbar->backupsMenu()); });
    });
    connect(m_toolbar->flashMenu(), &QMenu::aboutToShow, this, [this] {
        m_runner->run(QStringLiteral("Drive list"), [this] { m_fileCommands->rebuildDriveMenu(m_toolbar->flashMenu()); });
    });
    // Resets the panels through the runner like a file command, though it needs no database
    // object.
    connect(m_toolbar->viewDefaultsItem(), &QAction::triggered, this,
            [this] { m_runner->run(QStringLiteral("View defaults"), [this] { m_panels->viewDefaults(); }); });
    // Goes straight to the dialogs without the runner, so showing it does not commit an open cell
    // editor.
    connect(m_toolbar->aboutItem(), &QAction::triggered, this, [this] { m_dialogs->showAbout(); });
}

// Needs m_doc, m_tracker and m_fileCommands, so setDatabase() calls it after making those and
// before the objects that take the history.
void TfrmMain::connectUndoHistory(vantrel::TDM_7zi &db)
{
    m_history = new UndoHistory(db, *m_doc, *m_display, *m_dialogs, this);
    m_runner->setSteps(m_history);
    m_fileCommands->setHistory(m_history);
    // The unsaved mark follows the stack: undoing back to the saved step clears it.
    connect(m_history, &UndoHistory::modifiedChanged, m_tracker, &ChangeTracker::setModified);
    // The menu items follow the stack's own signals, so no command has to update them after adding
    // a step.
    QUndoStack *stack = m_history->stack();
    QAction *undo = m_toolbar->undoItem();
    QAction *redo = m_toolbar->redoItem();
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // An open cell editor is committed first, as for every command, so
    // that undo takes back what was typed last.
    connect(undo, &QAction::triggered, m_history, [this] {
        if (commitOpenEdits())
            m_history->undo();
    });
    // If the commit is refused nothing is redone. A commit that records a new step also empties
    // the redo side of the stack, as QUndoStack does on every push.
    connect(redo, &QAction::triggered, m_history, [this] {
        if (commitOpenEdits())
            m_history->redo();
    });
}

// Second half of the setup. Call it once, as a call creates its own set of models, commands and
// connections. The order follows the constructor arguments: document and tracker, then file
// commands and history, then models and grids, then navigation and what depends on it.
void TfrmMain::setDatabase(vantrel::TDM_7zi &db)
{
    m_db = &db;
    // The window is passed as the document's message sink; its messages arrive in showMessage().
    m_doc = std::make_unique<vantrel::CFdu>(db, this);
    m_tracker = new ChangeTracker(db, this);
    // Only the " *" mark depends on this signal; the title text itself is set through
    // setTitleText().
    connect(m_tracker, &ChangeTracker::modifiedChanged, this, [this] { updateTitle(); });
    m_fileCommands = new FileCommands(db, *m_doc, *this, *m_runner, *m_tracker, *m_drives, this);
    // An empty folder leaves the default of FileCommands in place.
    if (!m_environment.backupFolder.isEmpty())
        m_fileCommands->setBackupFolder(m_environment.backupFolder);
    connectUndoHistory(db);

    // Shared by the four models that need no column list. The models below name their columns and
    // so are constructed directly, getting the runner in the loop after them.
    auto model = [this](vantrel::DataSource &source) {
        auto *m = new TableModel(source, this);
        m->setCommandRunner(m_runner.get());
        return m;
    };
    // The grids share these models: one services model feeds both the TV and the radio grid, and
    // one favourites model feeds both favourites grids. A filter or search on the table therefore
    // shows in both.
    TableModel *satellites = model(db.SatelliteTable_DataSource);
    TableModel *lnbs = model(db.LnbTable_DataSource);
    TableModel *transponders = model(db.TrTable_DataSource);
    TableModel *services = model(db.ServiceTable_DataSource);
    TableModel *groups = new TableModel(db.GroupFavTable_DataSource,
                                        {{QStringLiteral("N"), true}, {QStringLiteral("Name"), false}}, this);
    TableModel *favourites = new TableModel(db.FavTable_DataSource,
                                            {{QStringLiteral("N"), true},
                                             {QStringLiteral("SeviceName"), true},
                                             {QStringLiteral("SatName"), true}},
                                            this);
    TableModel *timers = new TableModel(db.AlarmTableSource,
                                        {{QStringLiteral("alarmModeName"), false},
                                         {QStringLiteral("SDate"), false},
                                         {QStringLiteral("STime"), false},
                                         {QStringLiteral("LongTime"), false},
                                         {QStringLiteral("ETime"), true},
                                         {QStringLiteral("alarmDaysName"), false},
                                         {QStringLiteral("SvcName"), false},
                                         {QStringLiteral("alarmType"), false}},
                                        this);
    // Completes the three models that did not go through the helper above.
    for (TableModel *m : {groups, favourites, timers})
        m->setCommandRunner(m_runner.get());

    // Calculated and lookup columns show other tables' records: an edit of a
    // record (not a move) redraws what shows it.
    connect(satellites, &TableModel::recordEdited, transponders, &TableModel::refreshAll);
    // The links run from the referenced table to the one showing it. Editing a service, for
    // example, redraws the favourites and timers, whose columns include its name. A new lookup
    // column needs a link of its own here.
    connect(satellites, &TableModel::recordEdited, services, &TableModel::refreshAll);
    connect(transponders, &TableModel::recordEdited, services, &TableModel::refreshAll);
    connect(services, &TableModel::recordEdited, favourites, &TableModel::refreshAll);
    connect(services, &TableModel::recordEdited, timers, &TableModel::refreshAll);

    using vantrel::RecordView;
    // The limit is exclusive: a satellite with index 66 is bold, one with 67 is not.
    satellites->setBoldRule([](const RecordView &r) { return r.asInt(vantrel::SatF::Lnb_Index) < 67; });
    lnbs->setBoldRule([](const RecordView &r) { return r.asBool(vantrel::LnbF::Used); });
    transponders->setBoldRule([](const RecordView &r) { return r.asBool(vantrel::TrF::Used); });
    // A service is bold once its FavIdx is above zero; 0 and negative values stay plain.
    services->setBoldRule([](const RecordView &r) { return r.asInt(vantrel::SvcF::FavIdx) > 0; });

    // One row per grid, so that what a grid permits is read in one place. The three flags are
    // positional: deleting, sorting together with row dragging, and multiple selection.
    struct Binding
    {
        DataGrid *grid;
        TableModel *model;
        bool deletes;
        bool sortsAndDrags;
        bool multiSelect;
    };
    // Nine grids over seven models. Timers can be deleted but not sorted or dragged; LNBs and the
    // favourites grids allow none of the three.
    for (const Binding &b : {Binding{m_panels->grid(DockPanels::Satellite), satellites, true, true, true},
                             Binding{m_panels->grid(DockPanels::Lnb), lnbs, false, false, false},
                             Binding{m_panels->grid(DockPanels::Transponder), transponders, true, true, true},
                             Binding{m_tvPage->grid(), services, true, true, true},
                             Binding{m_radioPage->grid(), services, true, true, true},
                             Binding{m_favouritesPage->groupGrid(), groups, false, false, false},
                             Binding{m_favouritesPage->tvGrid(), favourites, false, false, false},
                             Binding{m_favouritesPage->radioGrid(), favourites, false, false, false},
                             Binding{m_timerPage->grid(), timers, true, false, false}}) {
        // The runner and the permissions are set before bindModel(), so a grid is configured by
        // the time it gets its model.
        b.grid->setCommandRunner(m_runner.get());
        b.grid->setDeleteAllowed(b.deletes);
        b.grid->setTitleSortEnabled(b.sortsAndDrags);
        b.grid->setRowDragEnabled(b.sortsAndDrags);
        b.grid->setMultiSelect(b.multiSelect);
        b.grid->bindModel(b.model);
    }
    // Channels are sorted by hand in blocks; satellites and transponders
    // are selected in several rows but move one at a time.
    m_tvPage->grid()->setBlockDragEnabled(true);
    m_radioPage->grid()->setBlockDragEnabled(true);
    {
        // Delegates are attached by column number, looked up from the field name so that
        // reordering the column list above does not misplace them. A Qt view does not own its
        // delegates, so the grid is passed as their parent to free them.
        DataGrid *timerGrid = m_timerPage->grid();
        timerGrid->setItemDelegateForColumn(timers->columnOfField(u"alarmType"),
                                            new TimerTypeDelegate(db.AlarmType, timerGrid));
        timerGrid->setItemDelegateForColumn(timers->columnOfField(u"SvcName"),
                                            new ServicePickDelegate(db.ServiceTable, timerGrid));
    }
    m_tvPage->bind(db, services, m_runner.get());
    m_radioPage->bind(db, services, m_runner.get());
    m_panels->bind(db, lnbs, m_runner.get());
    m_timerCommands = new TimerCommands(db, m_timerPage, *m_runner, this);
    // The weekday display is refreshed on arrival at the timers page, as the current timer may
    // have changed while another page was shown.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == TimersPage)
            m_timerCommands->showCurrentDays();
    });
    // Comes before the edit commands, the appended-row handling and the favourites, which use or
    // take a reference to it.
    m_navigation = new Navigation(db, m_pages, m_toolbar->filterItem(), *m_panels, m_tvPage, m_radioPage,
                                  *m_runner, this);
    m_editCommands = new EditCommands(db, *m_navigation, *m_panels, m_tvPage, m_radioPage, *m_runner, this);
    m_search = new ServiceSearch(db, this);
    // An empty text means there is no search to report; clearing the message brings the six panels
    // back.
    connect(m_search, &ServiceSearch::status, this, [this](const QString &text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
    // Both pages drive the one search object over the shared services table, so a change on the
    // page not shown is ignored; that page's text is applied when its tab becomes current.
    for (ServicePage *page : {m_tvPage, m_radioPage}) {
        const auto searchAgain = [this, page] {
            // What was typed into a cell belongs to the list before it narrows.
            if (m_pages->currentWidget() == page && commitOpenEdits())
                applyPageSearch();
        };
        // Typing and the toggle lead to the same handler, since the search takes the text and the
        // toggle state together.
        connect(page->findField(), &QLineEdit::textChanged, this, searchAgain);
        connect(page->goToItem(), &QAction::toggled, this, searchAgain);
    }
    // Another filter, or records added or deleted, change what a search shows.
    for (TableModel *model : {services, favourites}) {
        // The search is told only that its rows changed; the recount is left to recountLater().
        // Both searched models are watched, as either may be the one shown.
        connect(model, &QAbstractItemModel::modelReset, m_search, &ServiceSearch::recountLater);
        connect(model, &QAbstractItemModel::rowsInserted, m_search, &ServiceSearch::recountLater);
        connect(model, &QAbstractItemModel::rowsRemoved, m_search, &ServiceSearch::recountLater);
    }
    connect(m_favouritesPage->findField(), &QLineEdit::textChanged, this, [this] {
        if (m_pages->currentWidget() == m_favouritesPage && commitOpenEdits())
            applyPageSearch();
    });
    // Connected after the timers handler above; Qt calls slots in the order they were connected.
    // It makes the arriving page's search replace that of the page left.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { applyPageSearch(); });
    auto *find = new QShortcut(QKeySequence::Find, this);
    // The shortcut serves the whole window, so the field is chosen by the current page. The timers
    // page has none: field stays null and the key does nothing.
    connect(find, &QShortcut::activated, this, [this] {
        QLineEdit *field = nullptr;
        if (auto *page = qobject_cast<ServicePage *>(m_pages->currentWidget()))
            field = page->findField();
        else if (m_pages->currentWidget() == m_favouritesPage)
            field = m_favouritesPage->findField();
        if (field != nullptr) {
            field->setFocus(Qt::ShortcutFocusReason);
            // With the old text selected, typing replaces it at once.
            field->selectAll();
        }
    });
    // One loop makes both shortcuts; direction is +1 for the next hit and -1 for the previous one.
    for (const auto &[keys, direction] : {std::pair{QKeySequence::FindNext, 1}, {QKeySequence::FindPrevious, -1}}) {
        auto *step = new QShortcut(keys, this);
        // Stepping works on the TV and radio pages only, and a refused cell edit keeps the current
        // row where it is.
        connect(step, &QShortcut::activated, this, [this, direction] {
            if (qobject_cast<ServicePage *>(m_pages->currentWidget()) != nullptr && commitOpenEdits())
                m_search->step(direction);
        });
    }
    // Undo, redo and a move leave the record current, so no rule shows it
    // again: the number fields and weekday boxes read it anew.
    const auto showCurrentRecords = [this] { m_display->showCurrentRecords(*m_db); };
    connect(m_navigation, &Navigation::moveFinished, m_display, showCurrentRecords);
    connect(m_history->stack(), &QUndoStack::indexChanged, m_display, showCurrentRecords);
    // Down below the last transponder or timer, and Insert in the timers,
    // add a record as the menus do; it stays only once the user changed it.
    m_appendedRow = new AppendedRow(*m_history, *m_runner, this);
    // The arguments are the grid, the widget around it, the command name and the action that adds
    // the record. The action is the menu's own handler, so both ways create the record alike.
    m_appendedRow->watch(m_panels->grid(DockPanels::Transponder), m_panels->dock(DockPanels::Transponder),
                         QStringLiteral("Add transponder"), [this] { m_editCommands->TBXItem7Click(); });
    m_appendedRow->watch(m_timerPage->grid(), m_timerPage, QStringLiteral("Add timer"),
                         [this] { m_timerCommands->TBXItem20Click(); });
    m_appendedRow->watchPages(m_pages);
    m_favourites = new Favourites(db, *m_doc, m_favouritesPage, *m_navigation, *m_runner, this);
    // Last, because the list commands need the document and refilter the page through
    // applyPageFilter(), which relies on the navigation and search made above.
    connectListCommands(db);
}

// Creates the report dock hidden and connects the list menu. The list commands get the report
// panel to work with, and a record chosen there comes back through showRecord().
void TfrmMain::connectListCommands(vantrel::TDM_7zi &db)
{
    m_report = new ReportPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_report);
    m_report->hide();
    // Gets the refiltering as a callback, so the list commands need not know the window.
    m_listCommands = new ListCommands(db, *m_doc, *m_runner, *m_report, [this] { applyPageFilter(); }, this);
    struct ListItem
    {
        QAction *action;
        QString name;
        bool (ListCommands::*command)();
    };
    const ListItem items[] = {
        {m_toolbar->exportListItem(), QStringLiteral("Export list"), &ListCommands::exportList}
        , {m_toolbar->applyListItem(), QStringLiteral("Apply list"), &ListCommands::applyList}
        , {m_toolbar->compareItem(), QStringLiteral("Compare with file"), &ListCommands::compareWithFile}
    };
    // The three commands share one signature, so a member pointer per row is enough. Their bool
    // result is not used here.
    for (const ListItem &item : items) {
        connect(item.action, &QAction::triggered, this,
                [runner = m_runner.get(), commands = m_listCommands, name = item.name, command = item.command] {
                    runner->run(name, [commands, command] { (commands->*command)(); });
                });
    }
    connect(m_toolbar->checkItem(), &QAction::triggered, this,
            [this] { m_runner->run(QStringLiteral("Check"), [this] { m_listCommands->checkDocument(); }); });
    connect(m_toolbar->duplicatesItem(), &QAction::triggered, this,
            [this] { m_runner->run(QStringLiteral("Duplicates"), [this] { m_listCommands->showDuplicates(); }); });
    connect(m_toolbar->dedupeItem(), &QAction::triggered, this, [this] {
        m_runner->run(QStringLiteral("Remove duplicates"), [this] { m_listCommands->removeDuplicates(); });
    });
    // The report names a record by table and code rather than by row, so a choice can be resolved
    // after rows have moved.
    connect(m_report, &ReportPanel::recordChosen, this, [this](const QString &table, int code) {
        m_runner->run(QStringLiteral("Show record"), [this, table, code] { showRecord(table.toStdString(), code); });
    });
}

// Finds the table by name, turns to the page that shows it and makes the record current. An
// unknown table or a code no longer present leaves the view untouched.
void TfrmMain::showRecord(const std::string &tableName, std::int32_t code)
{
    vantrel::Table *table = nullptr;
    for (vantrel::Table *t : m_db->recordTables()) {
        if (t->name() == tableName)
            table = t;
    }
    // Checked before the page changes, so that a record deleted since the report was made does not
    // switch tabs.
    if (table == nullptr || table->findByCode(code).isNull())
        return;
    // Services, favourite entries and timers are shown on their pages.
    int page = m_pages->currentIndex();
    // TypCh decides the page: 0 goes to radio, any other value to TV. Tables not named here, such
    // as satellites, keep the current page, as their grids are in the docks.
    if (table == &m_db->ServiceTable)
        page = table->findByCode(code).asInt(vantrel::SvcF::TypCh) != 0 ? TvPage : RadioPage;
    else if (table == &m_db->FavTable)
        page = FavouritesPageIndex;
    else if (table == &m_db->AlarmTable)
        page = TimersPage;
    // Switching emits currentChanged, so the new page's filtering and search are in place before
    // the record is located.
    if (page != m_pages->currentIndex())
        m_pages->setCurrentIndex(page);
    // When the record is found, or the filter mode is off and so not the cause, there is nothing
    // more to try.
    if (table->locate(code) || !m_navigation->filterMode())
        return;
    // The filter mode hides what is not on the current satellite.
    m_toolbar->filterItem()->trigger();
    // Second try, now without the satellite filter.
    table->locate(code);
}

// Also answers before setDatabase() has made the tracker; a window without a document counts as
// unmodified.
bool TfrmMain::isModified() const
{
    return m_tracker != nullptr && m_tracker->isModified();
}

// The plain title is stored without the mark, so updateTitle() can add or drop " *" repeatedly
// without piling it up.
void TfrmMain::setTitleText(const QString &title)
{
    m_titleText = title;
    updateTitle();
}

void TfrmMain::updateTitle()
{
    setWindowTitle(isModified() ? m_titleText + QStringLiteral(" *") : m_titleText);
}

void TfrmMain::showBusyLine(const QString &text)
{
    // The line stands in for the six panels only while the work runs.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
    // Painted at once: while the work blocks the event loop, an ordinary update would not appear
    // until it was over.
    statusBar()->repaint();
}

// Switches the toolbar and pages together. Without a file the filter toggle is cleared too, so the
// next file starts unfiltered.
void TfrmMain::setFileOpened(bool opened)
{
    m_toolbar->setFileOpened(opened);
    m_pages->setEnabled(opened);
    if (!opened)
        m_toolbar->filterItem()->setChecked(false);
}

// Prepares the view for a load or save. The find fields keep their text, so the applyPageFilter()
// that follows puts the page's search back.
void TfrmMain::resetViewForFile()
{
    // Neither change may run its own handling here.
    const QSignalBlocker pages(m_pages);
    // With the tab widget's signals blocked, currentChanged does not fire, so the handlers
    // connected in setDatabase() stay idle. The page itself still changes.
    m_pages->setCurrentIndex(TvPage);
    m_toolbar->filterItem()->setChecked(false);
    // A load or save reads every record: no search may sit in the way.
    if (m_search != nullptr) {
        // Both searches are cleared, for services and for favourite entries, since the page shown
        // before may have used either.
        m_search->search(QString());
        m_search->searchEntries(QString());
    }
}

// Rebuilds what the current page shows: first the navigation's filter, then the search within it,
// then the display's pending updates. The list commands use it as their callback too.
void TfrmMain::applyPageFilter()
{
    PageControl1Change();
    applyPageSearch();
    m_display->flush();
}

// Does nothing before setDatabase(). At most one of the two searches is active afterwards, and on
// the timers page both are empty.
void TfrmMain::applyPageSearch()
{
    if (m_search == nullptr)
        return;
    // Each page keeps its own search; the others' step aside first, so the
    // status bar ends with the page's own count.
    if (m_pages->currentWidget() == m_favouritesPage) {
        m_search->search(QString());
        m_search->searchEntries(m_favouritesPage->findField()->text());
        return;
    }
    m_search->searchEntries(QString());
    // The cast tells the TV and radio pages from the timers page, which has no search; the
    // favourites page has already returned.
    const auto *page = qobject_cast<ServicePage *>(m_pages->currentWidget());
    if (page == nullptr)
        m_search->search(QString());
    else
        m_search->search(page->findField()->text(), page->goToItem()->isChecked());
}

// This and the three methods below forward to the navigation, and do nothing while setDatabase()
// has not created it.
void TfrmMain::PageControl1Change()
{
    if (m_navigation != nullptr)
        m_navigation->PageControl1Change();
}

void TfrmMain::FilterItemClick()
{
    if (m_navigation != nullptr)
        m_navigation->FilterItemClick();
}

void TfrmMain::ApplySatelliteFilter()
{
    if (m_navigation != nullptr)
        m_navigation->ApplySatelliteFilter();
}

void TfrmMain::ApplyTransponderFilter()
{
    if (m_navigation != nullptr)
        m_navigation->ApplyTransponderFilter();
}

void TfrmMain::showMessage(std::string_view text)
{
    // A string_view need not end in a null character, so the length is passed along; the bytes are
    // read as UTF-8.
    m_dialogs->showMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Pairs a grid with its section in the settings file. Reading and writing both go through this
// list, which keeps them in step; changing a section name makes the layouts saved under the old
// one unread. The favourites and timer grids are not in it.
std::vector<std::pair<DataGrid *, QString>> TfrmMain::layoutGrids() const
{
    return {{m_panels->grid(DockPanels::Satellite), QStringLiteral("Sat")},
            {m_panels->grid(DockPanels::Lnb), QStringLiteral("LNB")},
            {m_panels->grid(DockPanels::Transponder), QStringLiteral("Tp")},
            {m_tvPage->grid(), QStringLiteral("SVC_Ch")},
            {m_radioPage->grid(), QStringLiteral("SVC_R")}};
}

// Qt sends this on later showings too, for instance after the window was hidden, so m_shown lets
// the startup work run once.
void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmMain::FormShow()
{
    {
        // Layouts are read here rather than in the constructor, because by now setDatabase() can
        // have bound the models whose columns they describe.
        const QSettings settings(m_settingsPath, QSettings::IniFormat);
        for (const auto &[grid, section] : layoutGrids())
            grid->readLayout(settings, section);
        m_panels->applyNamedValues(EditorSettings::readNamedValues(settings));
    }
    // Once the layout requests that this showing posted have run.
    QTimer::singleShot(0, m_panels, &DockPanels::settle);
    // The file is opened once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires, not when it is set, so setDatabase() may still follow
        // show() as long as it comes before the event loop runs.
        if (m_fileCommands != nullptr)
            m_runner->run(QStringLiteral("Open"), [this] { m_fileCommands->startupOpen(m_environment.arguments); });
    });
}

bool TfrmMain::commitOpenEdits()
{
    // Searches all descendants, so the grids in the docks are found as well as those on the pages.
    const QList<DataGrid *> grids = findChildren<DataGrid *>();
    // Stops at the first refusal, leaving the remaining grids as they are. With no grid or no open
    // editor refusing, the answer is true.
    return std::all_of(grids.begin(), grids.end(), [](DataGrid *grid) { return grid->commitOpenEditor(); });
}

void TfrmMain::dropUnchangedNewRecord()
{
    // Only a file command drops it: any other command may be the change
    // the user is making to it (a weekday ticked on a new timer).
    if (m_appendedRow != nullptr)
        m_appendedRow->dropUnchangedAppendedRow();
}

// The steps run from what can still stop the closing to what cannot: commit, question about
// unsaved changes, then saving the layout. Ignoring the event keeps the window open and writes no
// settings.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    // What was typed last counts as a change the question is about.
    if (!commitOpenEdits()) {
        event->ignore();
        return;
    }
    if (m_fileCommands != nullptr && !m_fileCommands->settleUnsavedChanges()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    QMainWindow::closeEvent(event);
}

// Writes what the constructor and FormShow() read back: grid layouts, panel values, window
// placement and docks.
void TfrmMain::FormClose()
{
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    for (const auto &[grid, section] : layoutGrids())
        grid->writeLayout(settings, section);
    EditorSettings::writeNamedValues(settings, m_panels->namedValues());
    EditorSettings::WindowPlacement placement;
    // The size outside the maximised or minimised state, so that restoring a maximised window
    // later returns it to its former rectangle.
    placement.normal = normalGeometry();
    // A window minimised from the maximised state has both flags in Qt; testing this first stores
    // it as minimised.
    if (isMinimized())
        placement.state = EditorSettings::WindowPlacement::State::Minimised;
    else if (isMaximized())
        placement.state = EditorSettings::WindowPlacement::State::Maximised;
    EditorSettings::writePlacement(settings, placement);
    // The older entries go once the new placement is written, so a later start cannot fall back to
    // outdated values.
    settings.remove(EditorSettings::LegacyPlacement.key());
    settings.remove(EditorSettings::LegacyDockLayoutKey);
    m_panels->save(settings);
    // Writes the file now, while the window is still closing, instead of leaving it to the
    // destructor.
    settings.sync();
}

void TfrmMain::applyPlacement(const EditorSettings::WindowPlacement &placement)
{
    // The inside of the window is placed, not its frame: the frame is the
    // window manager's, unknown before the window is shown, and absent
    // without one. Qt's own geometry restoring pushes an inside that starts
    // less than a title bar's height below the screen's top down to that
    // height, so a window without a frame came back lower than it was left.
    QRect normal = placement.normal;
    // Any overlap with the usable area of one screen counts. A window left at x = 2000 on a second
    // monitor overlaps nothing once only a 1920-wide screen at the origin remains, and moves to
    // that screen's top left with its size unchanged.
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(normal);
    // A screen that is gone must not take the window with it.
    if (!onScreen && QGuiApplication::primaryScreen() != nullptr)
        normal.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    // Set before the state, so that the maximised or minimised window has this rectangle to return
    // to.
    setGeometry(normal);
    if (placement.state == EditorSettings::WindowPlacement::State::Maximised)
        setWindowState(Qt::WindowMaximized);
    else if (placement.state == EditorSettings::WindowPlacement::State::Minimised)
        setWindowState(Qt::WindowMinimized);
}

void TfrmMain::changeEvent(QEvent *event)
{
    // The base class handles the event first; the tray is told only about a change that ends in
    // the minimised state, not about restoring or maximising.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        m_tray->windowMinimised();
}
