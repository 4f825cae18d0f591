/*
 * Lays out a search field above a splitter that holds a grid of groups and a tab widget with two
 * lists. The constructor creates the tab widget before buildList() fills its pages, and
 * buildList() hands back the toolbars that then receive the move actions. Other code reaches the
 * controls through the accessors and attaches the behaviour. The page itself handles just one key,
 * Esc in the search field.
 */
#include "favouritespage.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "datagrid.h"

namespace
{

// These widths also set the splitter's first pane in the constructor, so the pane and the columns
// stay in step.
constexpr int GroupNumberWidth = 30;
constexpr int GroupNameWidth = 98;

// Adds an action to the bar and names both it and the button the toolbar makes for it. The button
// gets the suffix "Button", as in UPItemButton, so that a lookup by name can tell the two apart.
QAction *addItem(QToolBar *bar, const QString &name, const QString &caption, const QString &hint)
{
    QAction *item = bar->addAction(caption);
    item->setObjectName(name);
    item->setToolTip(hint);
    if (QWidget *button = bar->widgetForAction(item)) {
        button->setObjectName(name + QStringLiteral("Button"));
        // The hint is used rather than the caption because the caption may be empty, as it is for
        // the arrow buttons.
        button->setAccessibleName(hint);
    }
    return item;
}

}  // namespace

FavouritesPage::FavouritesPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *findBar = new QToolBar(this);
    findBar->setObjectName(QStringLiteral("FavFindBar"));
    m_find = new QLineEdit(findBar);
    m_find->setObjectName(QStringLiteral("FavFind"));
    m_find->setAccessibleName(QStringLiteral("Найти"));
    m_find->setPlaceholderText(QStringLiteral("Найти (Ctrl+F)"));
    m_find->setToolTip(QStringLiteral("Part of a name, a SvcId, N or key of the entries' services; Esc shows every entry again"));
    m_find->setClearButtonEnabled(true);
    m_find->setMinimumWidth(120);
    m_find->setMaximumWidth(360);
    // Lets eventFilter() see Esc before the line edit does.
    m_find->installEventFilter(this);
    findBar->addWidget(new QLabel(QStringLiteral(" Найти "), findBar));
    findBar->addWidget(m_find);
    layout->addWidget(findBar);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("FavSplitter"));
    m_groups = new DataGrid(QStringLiteral("DBGridEh6"), splitter);
    m_kinds = new QTabWidget(splitter);
    m_kinds->setObjectName(QStringLiteral("glPageControl2"));
    m_kinds->setAccessibleName(m_kinds->objectName());
    // The tab order must match TvKind (0) and RadioKind (1), because currentListGrid() compares
    // the tab index with them. buildList() uses m_kinds as the parent, so the tab widget has to
    // exist by now.
    m_kinds->addTab(buildList(m_tv, QStringLiteral("DBGridEh9"), m_tvBar), QStringLiteral("ТВ"));
    m_kinds->addTab(buildList(m_radio, QStringLiteral("DBGridEh7"), m_radioBar), QStringLiteral("Радио"));
    // Adding the groups first makes them index 0 and the tabs index 1, which the stretch factors
    // and sizes below rely on.
    splitter->addWidget(m_groups);
    splitter->addWidget(m_kinds);
    // The groups keep their narrow column when the window widens.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The first pane starts at 30 + 98 + 24 = 152 pixels: both columns and some room to spare.
    splitter->setSizes({GroupNumberWidth + GroupNameWidth + 24, 600});
    layout->addWidget(splitter);

    m_tvUp = addItem(m_tvBar, QStringLiteral("UPItem"), QStringLiteral("Up"), QStringLiteral("Up"));
    m_tvDown = addItem(m_tvBar, QStringLiteral("DownItem"), QStringLiteral("Down"), QStringLiteral("Down"));
    // The radio list's buttons show arrows only; the hints name them.
    m_radioUp = addItem(m_radioBar, QStringLiteral("RdUPItem"), QString(), QStringLiteral("Up"));
    m_radioUp->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowUp));
    m_radioDown = addItem(m_radioBar, QStringLiteral("RdDownItem"), QString(), QStringLiteral("Down"));
    m_radioDown->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));

    m_favouriteMenu = new QMenu(this);
    m_favouriteMenu->setObjectName(QStringLiteral("FavPopupMenu"));
    m_deleteFavourite = m_favouriteMenu->addAction(QStringLiteral("Удалить фаворит"));
    m_deleteFavourite->setObjectName(QStringLiteral("TBXItem6"));
    // Shown in the menu only: the lists run the same command for the keys
    // themselves, which an application-wide shortcut would take from them.
    m_deleteFavourite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_deleteFavourite->setShortcutContext(Qt::WidgetShortcut);
    // Both lists share one menu and one action, so a handler of the action has to find out which
    // list is meant, for instance through currentListGrid().
    m_tv->setContextMenu(m_favouriteMenu);
    m_radio->setContextMenu(m_favouriteMenu);
}

// Returns a tab page and sets the caller's grid and toolbar pointers through the reference
// parameters. Qt's parent chain owns all three.
QWidget *FavouritesPage::buildList(DataGrid *&grid, const QString &gridName, QToolBar *&toolBar)
{
    auto *list = new QWidget(m_kinds);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    toolBar = new QToolBar(list);
    toolBar->setObjectName(gridName + QStringLiteral("ToolBar"));
    toolBar->setIconSize(QSize(16, 16));
    grid = new DataGrid(gridName, list);
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
    return list;
}

// Any index other than RadioKind, including -1 for no tab, gives the TV list, so the result is not
// null once the page is built.
DataGrid *FavouritesPage::currentListGrid() const
{
    return m_kinds->currentIndex() == RadioKind ? m_radio : m_tv;
}

void FavouritesPage::applyGroupColumnWidths()
{
    // Does nothing before a model is set or if it has fewer than two columns, so an early call is
    // harmless but has no effect.
    if (m_groups->model() == nullptr || m_groups->model()->columnCount() < 2)
        return;
    m_groups->setColumnWidth(0, GroupNumberWidth);
    m_groups->setColumnWidth(1, GroupNameWidth);
}

bool FavouritesPage::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in an empty field is not caught here and keeps its normal meaning for the widgets around
    // it.
    if (watched == m_find && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_find->text().isEmpty()) {
        // Clearing emits textChanged, so whatever listens to the field sees the empty text before
        // the focus moves to the list. Returning true ends the key's journey here.
        m_find->clear();
        currentListGrid()->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
