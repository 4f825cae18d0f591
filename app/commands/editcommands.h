#pragma once

#include <QObject>
#include <QString>

class CommandRunner;
class DockPanels;
class Navigation;
class QAction;
class QMenu;
class QWidget;
class ServicePage;

namespace vantrel
{
class TDM_7zi;
class Table;
}

// The editing commands of the satellite, transponder and service grids:
// their context menus, Ctrl+Del on those grids (the delete item of the
// grid's menu, asked nothing), "Clear LNB" on the satellite panel and a new
// transponder when Down is pressed on the last transponder row. A satellite
// or transponder goes together with what belongs to it; afterwards the
// grids show the view of the active tab and the filter toggle again, since
// the bulk deletions leave the filters at their own expressions.
class EditCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditCommands)

public:
    // Builds the menus (children of window), hangs them on the grids and
    // puts "Clear LNB" on the satellite panel's toolbar. Nothing is owned;
    // all outlive the commands.
    EditCommands(vantrel::TDM_7zi &db, Navigation &navigation, DockPanels &panels, ServicePage *tvPage,
                 ServicePage *radioPage, CommandRunner &runner, QWidget *window);

    // The context menu of the satellite grid.
    QMenu *satelliteMenu() const { return m_satelliteMenu; }
    // The context menu of the transponder grid.
    QMenu *transponderMenu() const { return m_transponderMenu; }
    // The context menu of both service grids.
    QMenu *serviceMenu() const { return m_serviceMenu; }
    // "Добавить в группу фаворитов" of the service menu. Left empty here:
    // the favourites commands fill it each time it opens.
    QMenu *favouriteGroupsMenu() const { return m_favouriteGroups; }
    // The "Clear LNB" button of the satellite panel.
    QAction *clearLnbItem() const { return m_clearLnb; }
    // "Переместить в…" of the service menu.
    QAction *moveServicesItem() const { return m_moveServices; }

    // The commands themselves, as the items run them inside the command
    // runner. Those that delete or clear do nothing without a current
    // record in their table.

    // "Добавить спутник": a satellite with the record rules' defaults, posted.
    void TBXItem16Click();
    // "Добавить транспондер": a transponder of the current satellite,
    // posted and made current; in filter mode the transponder grid is
    // narrowed to that satellite if it showed another one.
    void TBXItem7Click();
    // "Добавить канал": a service on the current transponder, TV unless the
    // radio tab is active, posted and made current; the service view is set
    // again when its filter would hide the new record.
    void TBXItem12Click();
    // "Удалить канал": the current service with its favourite entries; on
    // the TV or radio tab with several rows selected, all of them.
    void TBXItem2Click();
    // "Переместить в…" (Ctrl+M): asks for a place and moves the selected
    // services of the TV or radio tab there as one block.
    void MoveToItemClick();
    // "Удалить транспондер": the current transponder and its services.
    void TBXItem5Click();
    // "Удалить спутник": the current satellite, its transponders and its
    // services. LNBs stay.
    void TBXItem17Click();
    // "Удалить каналы" of the satellite menu: the services of the current
    // satellite; the satellite stays.
    void TBXItem4Click();
    // "Удалить каналы" of the transponder menu: the services of the current
    // transponder; the transponder stays.
    void TBXItem19Click();
    // "Clear LNB": the current satellite uses no LNB (Lnb_Index 255).
    void TBXItem18Click();

private:
    using Command = void (EditCommands::*)();

    struct Item;

    static QMenu *newMenu(const QString &name, QWidget *window);
    QAction *addItem(QMenu *menu, const Item &item);
    void connectItem(QAction *action, const Item &item);
    // "Удалить каналы" of a satellite or transponder: the services whose
    // link field names the current record of owner.
    void deleteServicesOfCurrent(const vantrel::Table &owner, int codeField, const char *link, bool ofTransponder);
    void showServicesAgain(bool ofTransponder);

    vantrel::TDM_7zi &m_db;
    Navigation &m_navigation;
    CommandRunner &m_runner;
    QMenu *m_satelliteMenu = nullptr;
    QMenu *m_transponderMenu = nullptr;
    QMenu *m_serviceMenu = nullptr;
    QMenu *m_favouriteGroups = nullptr;
    QAction *m_clearLnb = nullptr;
    QAction *m_moveServices = nullptr;
};
