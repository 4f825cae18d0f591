/*
 * Keeps the favourites table, the group bits in a service's FavIdx and the document's count per
 * group in step as the user adds, deletes and moves favourites. The page's tabs, grids and buttons
 * and the service menu's group list lead here through the command runner. Adding works on the
 * current service and group, so a selection is handled by making its services current in turn. A
 * move shifts the entry and the service it names the same way, then numbers the shown list again
 * from 1. Dragging needs a press before the release, since the press notes what is being moved.
 */
#include "favourites.h"

#include <string>
#include <vector>
#include <utility>

#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "favouritespage.h"
#include "fieldtext.h"
#include "gridselection.h"
#include "navigation.h"
#include "tablemodel.h"

namespace FavF = vantrel::FavF;
namespace GroupF = vantrel::GroupF;
namespace SvcF = vantrel::SvcF;
using vantrel::RecordView;
using vantrel::Table;

namespace
{

// FavIdx and the document's FavCounts have room for sixteen groups.
constexpr std::int32_t GroupCount = 16;
// Bits 0 to 15, one for each group.
constexpr std::uint32_t GroupBits = 0xFFFFu;

// Guards the shifts in a group mask as well as the index into FavCounts: codes 0 to 15 pass, -1
// and 16 do not.
bool holdsGroup(std::int32_t group)
{
    return group >= 0 && group < GroupCount;
}

// The range is tested first because a shift by a negative count, or by 32 and more, is undefined.
// With favIdx 5 (binary 101) groups 0 and 2 are in and group 1 is not.
bool inGroup(std::int32_t favIdx, std::int32_t group)
{
    return holdsGroup(group) && ((static_cast<std::uint32_t>(favIdx) >> group) & 1u) != 0;
}

// Names the 32-bit integer type outright, so the choice of the value's type is not left to
// overload resolution.
vantrel::Value intValue(std::int32_t value)
{
    return vantrel::Value(std::in_place_type<std::int32_t>, value);
}

// Suspends a table's controls for a walk over its records, so the grids
// follow once, at the end, however the walk ends.
class SuspendedControls
{
public:
    explicit SuspendedControls(Table &table)
        : m_table(table)
    {
        m_table.disableControls();
    }
    ~SuspendedControls() { m_table.enableControls(); }
    // A copy would enable the controls a second time when it is destroyed.
    SuspendedControls(const SuspendedControls &) = delete;
    SuspendedControls &operator=(const SuspendedControls &) = delete;

private:
    Table &m_table;
};

}  // namespace

Favourites::Favourites(vantrel::TDM_7zi &db, vantrel::CFdu &doc, FavouritesPage *page, Navigation &navigation,
                       CommandRunner &runner, QWidget *window)
    : QObject(window)
    , m_db(db)
    , m_doc(doc)
    , m_page(page)
    , m_navigation(navigation)
    , m_runner(runner)
{
    // The callback is not wrapped in the runner: an error in it goes on to whoever invokes it.
    navigation.setFavouriteFilter([this] { ApplyFavouriteFilter(); });
    m_page->applyGroupColumnWidths();
    connectGroupGrid(m_page->groupGrid());
    connectList(m_page->tvGrid());
    connectList(m_page->radioGrid());
    // The active tab decides the TypCh part of the filter, so a switch of tabs has to set the
    // filter anew.
    connect(m_page->kindTabs(), &QTabWidget::currentChanged, this, [this] {
        m_runner.run(QStringLiteral("Change favourites list"), [this] { ApplyFavouriteFilter(); });
    });
    for (QAction *up : {m_page->tvUpItem(), m_page->radioUpItem()}) {
        connect(up, &QAction::triggered, this,
                [this] { m_runner.run(QStringLiteral("Move favourite up"), [this] { UPItemClick(); }); });
    }
    for (QAction *down : {m_page->tvDownItem(), m_page->radioDownItem()}) {
        connect(down, &QAction::triggered, this,
                [this] { m_runner.run(QStringLiteral("Move favourite down"), [this] { DownItemClick(); }); });
    }
    connect(m_page->deleteFavouriteItem(), &QAction::triggered, this,
            [this] { m_runner.run(QStringLiteral("Delete favourite"), [this] { TBXItem6Click(); }); });
    // The services' menu may already be there; made later, its owner attaches it.
    if (window != nullptr) {
        if (auto *menu = window->findChild<QMenu *>(QStringLiteral("TBXSubmenuItem2")))
            attachGroupMenu(menu);
    }
}

void Favourites::connectGroupGrid(DataGrid *grid)
{
    // The group becomes current before the press or the key release is
    // reported, so the list follows the group chosen.
    connect(grid, &DataGrid::dataRowPressed, this, [this] {
        m_runner.run(QStringLiteral("Choose favourite group"), [this] { ApplyFavouriteFilter(); });
    });
    connect(grid, &DataGrid::keyReleased, this, [this] {
        m_runner.run(QStringLiteral("Choose favourite group"), [this] { ApplyFavouriteFilter(); });
    });
}

void Favourites::connectList(DataGrid *grid)
{
    // The order of a list is the receiver's order: it changes by moving
    // entries, never by sorting on a title.
    grid->setTitleSortEnabled(false);
    // Deleting goes through the delete command set below, which also lowers the group's count.
    grid->setDeleteAllowed(false);
    grid->setAppendOnDown(false);
    grid->setRowDragEnabled(true);
    grid->setMultiSelect(true);
    grid->setBlockDragEnabled(true);
    connect(grid, &DataGrid::blockStepRequested, this, [this, grid](int step) {
        m_runner.run(QStringLiteral("Move favourites"), [this, grid, step] { moveSelectedStep(grid, step); });
    });
    grid->setDeleteCommand(
        [this] { m_runner.run(QStringLiteral("Delete favourite"), [this] { TBXItem6Click(); }); });
    // Press and release work as a pair: the press stores the positions that the release then moves
    // from.
    connect(grid, &DataGrid::dataRowPressed, this, [this, grid](int row) {
        m_runner.run(QStringLiteral("Choose favourite"), [this, grid, row] { rememberPressed(grid, row); });
    });
    connect(grid, &DataGrid::dataRowReleased, this, [this, grid](int row) {
        m_runner.run(QStringLiteral("Move favourite"), [this, grid, row] { MoveDraggedEntry(grid, row); });
    });
}

// May be called again for the same menu, by the constructor's search and by the menu's owner. A
// second connection would rebuild the list twice at each opening.
void Favourites::attachGroupMenu(QMenu *menu)
{
    if (menu == nullptr)
        return;
    // A destroyed menu leaves a null QPointer behind; these are swept out before the search.
    m_groupMenus.removeIf([](const QPointer<QMenu> &attached) { return attached.isNull(); });
    if (m_groupMenus.contains(menu))
        return;
    m_groupMenus.append(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        m_runner.run(QStringLiteral("List favourite groups"), [this, menu] { TBXSubmenuItem2Popup(menu); });
    });
}

// Null when fewer than two rows are selected, which tells the callers to act on the current
// service instead.
DataGrid *Favourites::serviceSelection() const
{
    DataGrid *grid = m_navigation.activeServiceGrid();
    return grid != nullptr && grid->selectedDataRows().size() > 1 ? grid : nullptr;
}

// Builds the list anew at each opening, so it follows the groups and memberships of that moment.
// For a selection the FavIdx masks are ANDed: services with 3 (groups 0 and 1) and 6 (groups 1 and
// 2) leave 2, so group 1 is greyed out while 0 and 2 are still offered.
void Favourites::TBXSubmenuItem2Popup(QMenu *menu)
{
    // Also deletes the actions the menu owns, and their connections with them.
    menu->clear();
    // A group is offered while one of the services would join it: the
    // groups all of them are in, as a mask.
    std::uint32_t inAll = GroupBits;
    if (const DataGrid *grid = serviceSelection(); grid != nullptr) {
        for (const std::int32_t code : selectedCodes(*grid))
            inAll &= static_cast<std::uint32_t>(m_db.ServiceTable.findByCode(code).asInt(SvcF::FavIdx));
    } else {
        const RecordView service = m_db.ServiceTable.current();
        // Without a current service the mask is 0 and the groups stay enabled; GrFavItemClick then
        // returns without adding anything.
        inAll = service.isNull() ? 0 : static_cast<std::uint32_t>(service.asInt(SvcF::FavIdx));
    }
    const auto favIdx = static_cast<std::int32_t>(inAll);
    const Table &groups = m_db.GroupFavTable;
    for (int row = 0; row < groups.recordCount(); ++row) {
        const RecordView group = groups.row(row);
        const std::int32_t code = group.asInt(GroupF::Code);
        QAction *item = menu->addAction(FieldText::decode(group.asText(GroupF::Name)));
        item->setObjectName(QStringLiteral("GrFavItem%1").arg(code));
        item->setData(code);
        // A group the mask has no bit for could never take the service.
        item->setEnabled(holdsGroup(code) && !inGroup(favIdx, code));
        connect(item, &QAction::triggered, this, [this, code] {
            m_runner.run(QStringLiteral("Add to favourite group"), [this, code] { addSelectedToGroup(code); });
        });
    }
}

// Narrows the entries to the current group and the kind of the active tab: group 3 on the TV tab
// gives "GroupFav_Code=3 and TypCh=1". Without a current group the filter stays as it was.
void Favourites::ApplyFavouriteFilter()
{
    const RecordView group = m_db.GroupFavTable.current();
    if (group.isNull())
        return;
    const bool radio = m_page->kindTabs()->currentIndex() == FavouritesPage::RadioKind;
    m_db.FavTable.setFilter("GroupFav_Code=" + std::to_string(group.asInt(GroupF::Code))
                            + (radio ? " and TypCh=0" : " and TypCh=1"));
}

// Adds the current service to a group: first the entry with its count, then the service's FavIdx.
// The mask is written last so that an entry that fails to post leaves the service's FavIdx
// untouched. A group outside 0 to 15, a group that cannot be located or a missing service ends it
// before anything is written.
void Favourites::GrFavItemClick(std::int32_t group)
{
    Table &services = m_db.ServiceTable;
    if (!holdsGroup(group) || services.current().isNull())
        return;
    // The insert rule takes the entry's group from the current group.
    if (!m_db.GroupFavTable.locate(group))
        return;
    const std::int32_t favIdx = services.asInt(SvcF::FavIdx);
    // Bits above the sixteen groups mean nothing to the receiver; adding
    // clears them.
    const auto mask = static_cast<std::int32_t>((static_cast<std::uint32_t>(favIdx) & GroupBits) | (1u << group));
    // FavIdx 5 with group 1 gives 7 and goes on; FavIdx 7 with group 1 stays 7, so there is
    // nothing to add.
    if (favIdx == mask)
        return;

    Table &favourites = m_db.FavTable;
    // A reference, so the increment and its rollback act on the document's own count.
    int &count = m_doc.FavCounts[static_cast<std::size_t>(group)];
    favourites.append();
    // Raised before it is used as the entry's number: in a group counting 4 the new entry gets
    // number 5.
    ++count;
    try {
        favourites.setInt(FavF::N, count);
        favourites.post();
    } catch (...) {
        --count;
        // The failure may come before or after the table left insert; only a record still pending
        // is dropped, so that no later cursor move posts it.
        if (favourites.state() == Table::State::Insert)
            favourites.cancel();
        // Passed on so that the runner shows it; in addSelectedToGroup it also ends the loop over
        // the selection.
        throw;
    }
    TableModel::postField(services, SvcF::FavIdx, intValue(mask));
}

// GrFavItemClick works on the current service, so each selected one is made current in turn;
// afterwards the former current service and the selection are put back.
void Favourites::addSelectedToGroup(std::int32_t group)
{
    DataGrid *grid = serviceSelection();
    if (grid == nullptr) {
        GrFavItemClick(group);
        return;
    }
    Table &services = m_db.ServiceTable;
    // Codes still name the same services when the cursor moves or rows change places.
    const std::vector<std::int32_t> codes = selectedCodes(*grid);
    // -1 marks that no service was current, and then none is located again after the loop.
    const std::int32_t current = services.current().isNull() ? -1 : services.asInt(SvcF::Code);
    {
        // The grids follow once, not at every service made current.
        const SuspendedControls suspendedServices(services);
        const SuspendedControls suspendedEntries(m_db.FavTable);
        for (const std::int32_t code : codes) {
            if (services.locate(code))
                GrFavItemClick(group);
        }
        if (current >= 0)
            services.locate(current);
    }
    // Comes after the inner block because the controls are enabled again at its end, and the grid
    // has to follow the table before rows can be selected.
    selectCodes(*grid, codes);
}

// The list of the active kind tab, or null when fewer than two of its rows are selected.
DataGrid *Favourites::selectedList() const
{
    DataGrid *list = m_page->kindTabs()->currentIndex() == FavouritesPage::RadioKind ? m_page->radioGrid()
                                                                                       : m_page->tvGrid();
    return list->selectedDataRows().size() > 1 ? list : nullptr;
}

// Deletes the selected entries, or the current one when fewer than two are selected. The group is
// read while the entry is still current, because after remove the table's fields no longer belong
// to it. An entry with a group outside 0 to 15 has no count to lower and is just removed.
void Favourites::TBXItem6Click()
{
    Table &favourites = m_db.FavTable;
    if (favourites.isEmpty() || favourites.currentRow() < 0)
        return;
    if (const DataGrid *list = selectedList(); list != nullptr) {
        // Read before the grid lets go of the table (its rows go with it).
        const std::vector<std::int32_t> codes = selectedCodes(*list);
        const SuspendedControls suspended(favourites);
        for (const std::int32_t code : codes) {
            if (!favourites.locate(code))
                continue;
            const std::int32_t group = favourites.asInt(FavF::GroupFav_Code);
            if (holdsGroup(group))
                --m_doc.FavCounts[static_cast<std::size_t>(group)];
            favourites.remove();
        }
        return;
    }
    const std::int32_t group = favourites.asInt(FavF::GroupFav_Code);
    if (holdsGroup(group))
        --m_doc.FavCounts[static_cast<std::size_t>(group)];
    favourites.remove();
}

// A selection of two or more entries moves as one block; otherwise the current entry moves alone.
void Favourites::UPItemClick()
{
    if (DataGrid *list = selectedList(); list != nullptr)
        moveSelectedStep(list, -1);
    else
        moveToNeighbour(-1);
}

void Favourites::DownItemClick()
{
    if (DataGrid *list = selectedList(); list != nullptr)
        moveSelectedStep(list, 1);
    else
        moveToNeighbour(1);
}

// A negative neighbour means there is no row to move past on that side; nothing is moved or
// renumbered then.
void Favourites::moveSelectedStep(DataGrid *grid, int step)
{
    if (const int neighbour = grid->rowBesideSelection(step); neighbour >= 0)
        moveSelectedBeside(grid, neighbour, step > 0);
}

// Moves the selected entries beside the entry at row, and their services beside that entry's
// service, so both tables change order alike. The entries go first: when their move is refused,
// the services stay put too.
void Favourites::moveSelectedBeside(DataGrid *grid, int row, bool below)
{
    Table &favourites = m_db.FavTable;
    const RecordView target = favourites.row(row);
    if (target.isNull())
        return;
    const std::vector<std::int32_t> codes = selectedCodes(*grid);
    std::vector<int> services;
    for (const std::int32_t code : codes) {
        // An entry whose service is not found adds no position; the entry itself still moves with
        // the block.
        if (const int position = servicePositionOf(favourites.findByCode(code)); position > 0)
            services.push_back(position);
    }
    // A sorted service table refuses the move; the entries still move. A
    // target inside the block moves neither.
    if (!favourites.moveRecordsBeside(selectedPositions(*grid), favourites.positionOf(target), below))
        return;
    m_db.ServiceTable.moveRecordsBeside(services, servicePositionOf(target), below);
    Renumber();
    // The rows have changed places, so the selection is restored by code.
    selectCodes(*grid, codes);
}

// The neighbour is a row of the filtered list, while the move needs positions in the whole table,
// where entries of other groups may lie between. With rows 0 and 1 at positions 3 and 7, a step
// down takes the entry from 3 to 7. At either end of the list nothing moves, but the numbers are
// still written again.
void Favourites::moveToNeighbour(int step)
{
    const Table &favourites = m_db.FavTable;
    const int row = favourites.currentRow();
    const int neighbour = row + step;
    if (row >= 0 && neighbour >= 0 && neighbour < favourites.recordCount()) {
        const RecordView entry = favourites.row(row);
        const RecordView other = favourites.row(neighbour);
        moveEntryAndService(favourites.positionOf(entry), favourites.positionOf(other), servicePositionOf(entry),
                            servicePositionOf(other), step < 0 ? Side::Before : Side::After);
    }
    Renumber();
}

// Keeps table positions instead of the row, with 0 for nothing pressed. The service's position is
// noted as well, for the move that follows a drag.
void Favourites::rememberPressed(DataGrid *grid, int row)
{
    const Table &favourites = grid->tableModel()->table();
    const RecordView entry = favourites.row(row);
    m_pressedEntry = favourites.positionOf(entry);
    m_pressedService = entry.isNull() ? 0 : servicePositionOf(entry);
}

// Finishes a drag. Dragging down puts the entry after the target and dragging up puts it before,
// so it takes the target's place either way: 2 dropped on 5 ends at 5, and 5 dropped on 2 ends at
// 2.
void Favourites::MoveDraggedEntry(DataGrid *grid, int row)
{
    const Table &favourites = grid->tableModel()->table();
    // Taking the stored positions clears them, so a release without a new press moves nothing.
    const int pressedEntry = std::exchange(m_pressedEntry, 0);
    const int pressedService = std::exchange(m_pressedService, 0);
    const RecordView target = favourites.row(row);
    const int targetEntry = favourites.positionOf(target);
    // A plain click ends here, as press and release are on the same entry.
    if (pressedEntry == 0 || targetEntry == 0 || targetEntry == pressedEntry)
        return;
    // A plain press outside the selection selects that row alone, so
    // several rows here are the block the press picked up.
    if (grid->selectedDataRows().size() > 1) {
        moveSelectedBeside(grid, row, targetEntry > pressedEntry);
        return;
    }
    moveEntryAndService(pressedEntry, targetEntry, pressedService, servicePositionOf(target),
                        targetEntry < pressedEntry ? Side::Before : Side::After);
    Renumber();
}

// The callers work out the four positions before anything moves. Both tables get the same side, so
// the service lands beside the target's service just as the entry lands beside the target.
void Favourites::moveEntryAndService(int entryFrom, int entryTarget, int serviceFrom, int serviceTarget, Side side)
{
    Table &services = m_db.ServiceTable;
    Table &favourites = m_db.FavTable;
    // A sorted service table refuses the move; the entries still move.
    moveNextTo(services, serviceFrom, serviceTarget, side);
    services.refresh();
    moveNextTo(favourites, entryFrom, entryTarget, side);
    favourites.refresh();
}

// Turns "beside target" into the record's final position, counted from 1. Before: 2 to target 6
// gives 5, 6 to target 2 gives 2. After: 2 to target 6 gives 6, 6 to target 2 gives 3.
void Favourites::moveNextTo(Table &table, int from, int target, Side side)
{
    // A position of 0 means there is no such record; an entry without a service thus moves alone.
    if (from <= 0 || target <= 0 || from == target)
        return;
    // Taking the record out shifts every later one up by one, so a place
    // past the record's own is one lower once it is gone.
    int to = 0;
    if (side == Side::Before)
        to = from > target ? target : target - 1;
    else
        to = from > target ? target + 1 : target;
    // A record already in place is left alone: 5 before 6 works out as 5.
    if (to != from)
        table.moveRecord(from, to);
}

// Follows the entry's Service_Code to the service; the callers take a result of 0 or less as no
// service.
int Favourites::servicePositionOf(const RecordView &entry) const
{
    const Table &services = m_db.ServiceTable;
    return services.positionOf(services.findByCode(entry.asInt(FavF::Service_Code)));
}

// Writes 1, 2, 3 and so on into the rows the filter shows, so the TV and the radio list of a group
// are each numbered from 1. Call it after the entries have moved, since the numbers follow the
// order of that moment.
void Favourites::Renumber()
{
    Table &favourites = m_db.FavTable;
    const int current = favourites.currentRow();
    const SuspendedControls suspended(favourites);
    for (int row = 0; row < favourites.recordCount(); ++row) {
        // postField is given no row and writes to the current record, so the cursor has to walk
        // along.
        favourites.setCurrentRow(row);
        TableModel::postField(favourites, FavF::N, intValue(row + 1));
    }
    // Puts the cursor back on its row after the walk; without a current row at the start there is
    // none to return to.
    if (current >= 0 && current < favourites.recordCount())
        favourites.setCurrentRow(current);
}
