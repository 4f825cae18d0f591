#pragma once

#include <cstdint>

#include <QList>
#include <QObject>
#include <QPointer>

class CommandRunner;
class DataGrid;
class FavouritesPage;
class Navigation;
class QMenu;

namespace vantrel
{
class CFdu;
class RecordView;
class Table;
class TDM_7zi;
}

// The favourite groups' commands: the list of the current group and kind,
// adding the current service to a group, deleting an entry, and moving an
// entry up, down or by dragging, its service moving alongside so the
// receiver's channel order follows the list.
//
// Kept true throughout: a service has bit g of FavIdx set exactly when
// FavTable holds an entry of group g for it. The document's FavCounts give
// a new entry of a group its number.
class Favourites final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Favourites)

public:
    // Wires the page's grids, toolbars and menu, registers the list filter
    // with navigation, and fills window's "TBXSubmenuItem2" menu, if it has
    // one, with the groups. Nothing is owned; all outlive this object.
    Favourites(vantrel::TDM_7zi &db, vantrel::CFdu &doc, FavouritesPage *page, Navigation &navigation,
               CommandRunner &runner, QWidget *window);

    // Makes menu list the groups each time it opens (TBXSubmenuItem2Popup);
    // an item adds the current service to its group, or the selected ones
    // when several rows of the TV or radio grid are selected. Attaching a
    // menu twice changes nothing. The menu must outlive this object or be
    // destroyed first.
    void attachGroupMenu(QMenu *menu);
    // Refills menu: one item per group, first to last, captioned with its
    // name, enabled while the current service (one of the selected ones) is
    // not in that group.
    void TBXSubmenuItem2Popup(QMenu *menu);

    // The entries of the current group of the kind shown: "ТВ" lists
    // TypCh=1, "Радио" TypCh=0. Nothing changes while there is no group.
    void ApplyFavouriteFilter();

    // Adds the current service to group (GrFavItemClick): a new entry
    // numbered after the group's count, and the group's bit in FavIdx.
    // Nothing happens for a group that does not exist, for a service already
    // in the group (with no stray bits above the sixteen groups), or while
    // there is no current service.
    void GrFavItemClick(std::int32_t group);
    // GrFavItemClick for each selected service of the TV or radio grid, in
    // the order of the rows; they stay selected, and the current service
    // stays current.
    void addSelectedToGroup(std::int32_t group);
    // Deletes the current entry of the list (TBXItem6Click), or the selected
    // ones when several rows are selected; the delete rule clears each one's
    // bit in its service's FavIdx. The other entries keep their numbers.
    // Nothing happens while the list is empty.
    void TBXItem6Click();
    // Moves the current entry above the one before it (UPItemClick) or
    // below the one after it (DownItemClick), and its service next to that
    // entry's service in the stored order, then renumbers the list. At either
    // end nothing moves. While the services are sorted they stay in place.
    void UPItemClick();
    void DownItemClick();
    // Several selected entries of a list move as one block, in their stored
    // order, with their services alongside, and stay selected: dropped on
    // row, just above its entry (below false) or just below it; or one row
    // up (step -1) or down (Ctrl+Up / Ctrl+Down, and Up and Down of the
    // toolbar while several are selected). The list is renumbered.
    void moveSelectedBeside(DataGrid *grid, int row, bool below);
    void moveSelectedStep(DataGrid *grid, int step);

    // A press on a list's row remembers that entry and its service; the
    // release moves them (MoveDraggedEntry) above the entry released on and
    // its service when dragged upwards, below them when dragged downwards.
    void rememberPressed(DataGrid *grid, int row);
    void MoveDraggedEntry(DataGrid *grid, int row);

    // Numbers the list's entries 1, 2, 3 ... in the order shown; the
    // current entry stays current.
    void Renumber();

private:
    enum class Side : std::uint8_t
    {
        Before
        , After
    };

    void connectList(DataGrid *grid);
    // The grid whose selected services the group menu adds: the TV or
    // radio grid with several rows selected; else null (the current service).
    DataGrid *serviceSelection() const;
    void connectGroupGrid(DataGrid *grid);
    void moveToNeighbour(int step);
    // The list of the kind shown, when several of its rows are selected.
    DataGrid *selectedList() const;
    // Moves the entry at entryFrom next to the entry at entryTarget, and the
    // service at serviceFrom next to the service at serviceTarget (stored
    // positions; 0 for none), then refreshes both tables.
    void moveEntryAndService(int entryFrom, int entryTarget, int serviceFrom, int serviceTarget, Side side);
    int servicePositionOf(const vantrel::RecordView &entry) const;
    static void moveNextTo(vantrel::Table &table, int from, int target, Side side);

    vantrel::TDM_7zi &m_db;
    vantrel::CFdu &m_doc;
    FavouritesPage *m_page;
    Navigation &m_navigation;
    CommandRunner &m_runner;
    QList<QPointer<QMenu>> m_groupMenus;
    int m_pressedEntry = 0;
    int m_pressedService = 0;
};
