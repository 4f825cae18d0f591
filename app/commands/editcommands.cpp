#include "editcommands.h"

#include <cstdint>
#include <string>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include "DataModule_7zi.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "dialogs.h"
#include "dockpanels.h"
#include "gridselection.h"
#include "tablemodel.h"
#include "navigation.h"
#include "servicepage.h"

namespace
{

using vantrel::Table;

// The grids stay away from the tables while a step deletes many records
// (each deletion would otherwise reach every view), and come back however
// the step ends: an error must not leave them showing nothing for good.
class DetachedControls
{
public:
    explicit DetachedControls(vantrel::TDM_7zi &db)
        : m_db(db)
    {
        m_db.DetachControls();
    }
    ~DetachedControls() { m_db.AttachControls(); }
    DetachedControls(const DetachedControls &) = delete;
    DetachedControls &operator=(const DetachedControls &) = delete;

private:
    vantrel::TDM_7zi &m_db;
};

// A current posted record the command can act on; none in an empty table
// or under a filter that shows nothing.
bool hasCurrent(const Table &table)
{
    return table.currentRow() >= 0;
}

// Posts the record pending in table after fill wrote it. A failed step
// drops the pending record: the table must not stay in insert or edit,
// where the next cursor move would post the half-made record.
template <typename Fill>
void postPending(Table &table, Fill &&fill)
{
    try {
        fill();
        table.post();
    } catch (...) {
        if (table.state() != Table::State::Browse)
            table.cancel();
        throw;
    }
}

std::string codeText(std::int32_t code)
{
    return std::to_string(code);
}

}  // namespace

struct EditCommands::Item
{
    const char *name;  // the object name: the item of the handler
    QString text;
    Command command;
    QString runName;  // what the command does, for the command runner
};

EditCommands::EditCommands(vantrel::TDM_7zi &db, Navigation &navigation, DockPanels &panels,
                           ServicePage *tvPage, ServicePage *radioPage, CommandRunner &runner,
                           QWidget *window)
    : QObject(window)
    , m_db(db)
    , m_navigation(navigation)
    , m_runner(runner)
{
    const Item addSatellite{"TBXItem16", QStringLiteral("Добавить спутник"),
                            &EditCommands::TBXItem16Click, QStringLiteral("Add satellite")};
    const Item addTransponder{"TBXItem7", QStringLiteral("Добавить транспондер"),
                              &EditCommands::TBXItem7Click, QStringLiteral("Add transponder")};
    const Item addService{"TBXItem12", QStringLiteral("Добавить канал"),
                          &EditCommands::TBXItem12Click, QStringLiteral("Add channel")};
    const Item deleteSatellite{"TBXItem17", QStringLiteral("Удалить спутник"),
                               &EditCommands::TBXItem17Click, QStringLiteral("Delete satellite")};
    const Item deleteTransponder{"TBXItem5", QStringLiteral("Удалить транспондер"),
                                 &EditCommands::TBXItem5Click, QStringLiteral("Delete transponder")};
    const Item deleteService{"TBXItem2", QStringLiteral("Удалить канал"),
                             &EditCommands::TBXItem2Click, QStringLiteral("Delete channel")};
    const Item deleteSatelliteServices{"TBXItem4", QStringLiteral("Удалить каналы"),
                                       &EditCommands::TBXItem4Click,
                                       QStringLiteral("Delete channels of the satellite")};
    const Item deleteTransponderServices{"TBXItem19", QStringLiteral("Удалить каналы"),
                                         &EditCommands::TBXItem19Click,
                                         QStringLiteral("Delete channels of the transponder")};
    const Item moveServices{"MoveToItem", QStringLiteral("Переместить в…"), &EditCommands::MoveToItemClick,
                            QStringLiteral("Move channels")};

    // Ctrl+Del of a grid runs its menu's delete item; the item shows the
    // key. The key belongs to the grid, so the item takes it only while
    // its menu is open and never competes with the other two menus.
    const auto deleteItemOf = [](DataGrid *grid, QMenu *menu, QAction *item) {
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setShortcutVisibleInContextMenu(true);
        grid->setContextMenu(menu);
        grid->setDeleteCommand([item] { item->trigger(); });
    };

    DataGrid *satellites = panels.grid(DockPanels::Satellite);
    m_satelliteMenu = newMenu(QStringLiteral("SatPopupMenu"), window);
    addItem(m_satelliteMenu, addSatellite);
    addItem(m_satelliteMenu, addTransponder);
    m_satelliteMenu->addSeparator();
    deleteItemOf(satellites, m_satelliteMenu, addItem(m_satelliteMenu, deleteSatellite));
    addItem(m_satelliteMenu, deleteSatelliteServices);

    DataGrid *transponders = panels.grid(DockPanels::Transponder);
    m_transponderMenu = newMenu(QStringLiteral("TpPopupMenu"), window);
    addItem(m_transponderMenu, addTransponder);
    addItem(m_transponderMenu, addService);
    m_transponderMenu->addSeparator();
    deleteItemOf(transponders, m_transponderMenu, addItem(m_transponderMenu, deleteTransponder));
    addItem(m_transponderMenu, deleteTransponderServices);

    m_serviceMenu = newMenu(QStringLiteral("SVCPopupMenu"), window);
    m_favouriteGroups = newMenu(QStringLiteral("TBXSubmenuItem2"), window);
    m_favouriteGroups->setTitle(QStringLiteral("Добавить в группу фаворитов"));
    m_favouriteGroups->menuAction()->setObjectName(m_favouriteGroups->objectName());
    m_serviceMenu->addMenu(m_favouriteGroups);
    m_serviceMenu->addSeparator();
    addItem(m_serviceMenu, addService);
    QAction *deleteServiceItem = addItem(m_serviceMenu, deleteService);
    m_moveServices = addItem(m_serviceMenu, moveServices);
    // Ctrl+M belongs to the service grids, where the selection is.
    m_moveServices->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_moveServices->setShortcutContext(Qt::WidgetShortcut);
    m_moveServices->setShortcutVisibleInContextMenu(true);
    for (ServicePage *page : {tvPage, radioPage}) {
        deleteItemOf(page->grid(), m_serviceMenu, deleteServiceItem);
        page->grid()->addAction(m_moveServices);
    }

    // Down on the last transponder row appends as the menu does; the
    // window keeps the record only once the user changed it.
    transponders->setAppendOnDown(true);

    QToolBar *satelliteBar = panels.toolBar(DockPanels::Satellite);
    m_clearLnb = new QAction(QStringLiteral("Clear LNB"), satelliteBar);
    const Item clearLnb{"TBXItem18", m_clearLnb->text(), &EditCommands::TBXItem18Click,
                        QStringLiteral("Clear LNB")};
    connectItem(m_clearLnb, clearLnb);
    satelliteBar->addAction(m_clearLnb);
    if (QWidget *button = satelliteBar->widgetForAction(m_clearLnb); button != nullptr)
        button->setObjectName(m_clearLnb->objectName());
}

QMenu *EditCommands::newMenu(const QString &name, QWidget *window)
{
    auto *menu = new QMenu(window);
    menu->setObjectName(name);
    menu->setAccessibleName(name);
    return menu;
}

QAction *EditCommands::addItem(QMenu *menu, const Item &item)
{
    auto *action = new QAction(item.text, menu);
    connectItem(action, item);
    menu->addAction(action);
    return action;
}

void EditCommands::connectItem(QAction *action, const Item &item)
{
    action->setObjectName(QString::fromLatin1(item.name));
    connect(action, &QAction::triggered, this, [this, command = item.command, runName = item.runName] {
        m_runner.run(runName, [this, command] { (this->*command)(); });
    });
}

void EditCommands::TBXItem16Click()
{
    Table &satellites = m_db.SatelliteTable;
    satellites.append();
    postPending(satellites, [] {});
}

void EditCommands::TBXItem7Click()
{
    Table &transponders = m_db.TrTable;
    transponders.append();
    const std::int32_t code = transponders.asInt(vantrel::TrF::Code);
    postPending(transponders, [] {});
    if (transponders.locate(code))
        return;
    // In filter mode the grid may still show the satellite chosen before
    // the current one (a satellite added since): it follows the current
    // satellite, which the new transponder belongs to.
    m_navigation.ApplySatelliteFilter();
    transponders.locate(code);
}

void EditCommands::TBXItem12Click()
{
    Table &services = m_db.ServiceTable;
    services.append();
    const std::int32_t code = services.asInt(vantrel::SvcF::Code);
    // The favourites and timer tabs list both kinds; TV is the default there.
    const int kind = m_navigation.activePage() == Navigation::RadioPage ? 0 : 1;
    postPending(services, [&services, kind] { services.setInt(vantrel::SvcF::TypCh, kind); });
    if (services.locate(code))
        return;
    // The filter still names the transponder or satellite chosen before
    // the current ones (one added since); the new service belongs to these.
    showServicesAgain(true);
    services.locate(code);
}

void EditCommands::TBXItem2Click()
{
    Table &services = m_db.ServiceTable;
    if (!hasCurrent(services))
        return;
    if (const DataGrid *grid = m_navigation.activeServiceGrid(); grid != nullptr && grid->selectedDataRows().size() > 1) {
        m_db.DeleteServices(selectedCodes(*grid));
        return;
    }
    services.remove();
    // The delete rule left the favourites filtered to the deleted service.
    if (m_navigation.activePage() == Navigation::FavouritesPage)
        m_navigation.ApplyFavouriteFilter();
}

void EditCommands::TBXItem5Click()
{
    Table &transponders = m_db.TrTable;
    if (!hasCurrent(transponders))
        return;
    const std::int32_t code = transponders.asInt(vantrel::TrF::Code);
    const DetachedControls detached(m_db);
    m_db.DeleteServicesWhere("TpIdx=" + codeText(code));
    // The services' delete rules may have moved cursors; the transponder is
    // found again by its Code before it goes.
    if (transponders.locate(code))
        transponders.remove();
    showServicesAgain(true);
}

void EditCommands::TBXItem17Click()
{
    Table &satellites = m_db.SatelliteTable;
    if (!hasCurrent(satellites))
        return;
    const std::int32_t code = satellites.asInt(vantrel::SatF::Code);
    const DetachedControls detached(m_db);
    m_db.DeleteTranspondersWhere("SatIdx=" + codeText(code));
    // A service counts by its own SatIdx, also one whose transponder sits
    // on another satellite.
    m_db.DeleteServicesWhere("SatIdx=" + codeText(code));
    if (satellites.locate(code))
        satellites.remove();
    // The transponder filter names the deleted satellite; without the
    // toggle it shows everything again, with it the next satellite's.
    m_db.TrTable.setFilter("");
    showServicesAgain(false);
}

void EditCommands::TBXItem4Click()
{
    deleteServicesOfCurrent(m_db.SatelliteTable, vantrel::SatF::Code, "SatIdx", false);
}

void EditCommands::TBXItem19Click()
{
    deleteServicesOfCurrent(m_db.TrTable, vantrel::TrF::Code, "TpIdx", true);
}

void EditCommands::deleteServicesOfCurrent(const Table &owner, int codeField, const char *link, bool ofTransponder)
{
    if (!hasCurrent(owner))
        return;
    const std::int32_t code = owner.asInt(codeField);
    const DetachedControls detached(m_db);
    m_db.DeleteServicesWhere(link + ("=" + codeText(code)));
    showServicesAgain(ofTransponder);
}

void EditCommands::MoveToItemClick()
{
    DataGrid *grid = m_navigation.activeServiceGrid();
    if (grid == nullptr || grid->tableModel()->table().isSorted())
        return;
    const std::vector<int> positions = selectedPositions(*grid);
    if (positions.empty())
        return;
    const int count = grid->tableModel()->table().totalRecordCount();
    const int position
        = m_runner.dialogs().askPosition(positions.front(), count - static_cast<int>(positions.size()) + 1);
    if (position > 0)
        m_navigation.MoveSelectedToPosition(grid, position);
}

void EditCommands::TBXItem18Click()
{
    Table &satellites = m_db.SatelliteTable;
    if (!hasCurrent(satellites))
        return;
    satellites.edit();
    postPending(satellites, [&satellites] { satellites.setInt(vantrel::SatF::Lnb_Index, 255); });
}

// The bulk deletions leave the service filter at their own expression,
// which matches nothing once they are done. The tab's view comes first (on
// the favourites tab its list too, which the services' delete rule
// disturbed), then the toggle narrows it to the current transponder or
// satellite. Where there is none, the wider view stays: a filter naming a
// record that is gone would show an empty grid.
void EditCommands::showServicesAgain(bool ofTransponder)
{
    m_navigation.PageControl1Change();
    if (!m_navigation.filterMode())
        return;
    if (ofTransponder && !m_db.TrTable.isEmpty())
        m_navigation.ApplyTransponderFilter();
    else
        m_navigation.ApplySatelliteFilter();
}
