/*
 * Connects the tabs, the filter toggle, the grids and the number fields to handlers that run
 * through the command runner. The filter handlers read the code of the current satellite or
 * transponder and write filter texts on the tables below it. A press on a row stores a position
 * that the later release reads, so the two must come in that order. Moves work on positions in the
 * stored order, not on rows of the view, and are skipped while a table is sorted. Block moves
 * share one path that notes the record codes first and selects them again afterwards.
 */
#include "navigation.h"

#include <stdexcept>
#include <string>

#include <QAction>
#include <QTabWidget>

#include "DataModule_7zi.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "dockpanels.h"
#include "gridselection.h"
#include "numberfield.h"
#include "servicepage.h"
#include "tablemodel.h"

namespace
{

// Changes several filter texts with the given tables' views suspended, so
// that they follow once, when every text of the step is set.
class SuspendedViews
{
public:
    SuspendedViews(vantrel::Table &first, vantrel::Table *second = nullptr)
        : m_first(first)
        , m_second(second)
    {
        m_first.disableControls();
        if (m_second != nullptr)
            m_second->disableControls();
    }
    // Enabling in the destructor gives the views back on every way out of the scope, also when
    // setting a filter throws. The tables are released in the reverse order of the constructor.
    ~SuspendedViews()
    {
        if (m_second != nullptr)
            m_second->enableControls();
        m_first.enableControls();
    }
    // A copy would enable the same tables a second time, without a matching disable.
    SuspendedViews(const SuspendedViews &) = delete;
    SuspendedViews &operator=(const SuspendedViews &) = delete;

private:
    vantrel::Table &m_first;
    vantrel::Table *m_second;
};

// Field 0 holds the record's code. It is read from the current record, so callers check first that
// the table is not empty.
std::string codeOf(const vantrel::Table &table)
{
    return std::to_string(table.asInt(0));
}

}  // namespace

Navigation::Navigation(vantrel::TDM_7zi &db, QTabWidget *pages, QAction *filterItem, DockPanels &panels,
                       ServicePage *tvPage, ServicePage *radioPage, CommandRunner &runner, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_pages(pages)
    , m_filterItem(filterItem)
    , m_tvPage(tvPage)
    , m_radioPage(radioPage)
    , m_runner(runner)
{
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this] { m_runner.run(QStringLiteral("Change page"), [this] { PageControl1Change(); }); });
    // Qt emits triggered for a click but not when code calls setChecked(), so setting the toggle
    // from code does not start this handler.
    connect(m_filterItem, &QAction::triggered, this,
            [this] { m_runner.run(QStringLiteral("Filter"), [this] { FilterItemClick(); }); });
    connectGrid(panels.grid(DockPanels::Satellite), &Navigation::ApplySatelliteFilter);
    connectGrid(panels.grid(DockPanels::Transponder), &Navigation::ApplyTransponderFilter);
    // The service grids have nothing below them to narrow, so they pass no filter and a press only
    // prepares a drag.
    connectGrid(tvPage->grid(), nullptr);
    connectGrid(radioPage->grid(), nullptr);
    for (DataGrid *grid : {tvPage->grid(), radioPage->grid()}) {
        // grid is captured by value; the loop variable itself is gone long before the signal
        // arrives.
        connect(grid, &DataGrid::blockStepRequested, this, [this, grid](int step) {
            m_runner.run(QStringLiteral("Move records"), [this, grid, step] { MoveSelectedStep(grid, step); });
        });
    }
    connectNumberField(panels.satelliteNumber(), db.SatelliteTable);
    connectNumberField(panels.transponderNumber(), db.TrTable);
    connectNumberField(tvPage->numberField(), db.ServiceTable);
    connectNumberField(radioPage->numberField(), db.ServiceTable);
}

void Navigation::connectGrid(DataGrid *grid, void (Navigation::*filter)())
{
    connect(grid, &DataGrid::dataRowPressed, this, [this, grid, filter](int row) {
        m_runner.run(QStringLiteral("Choose record"), [this, grid, filter, row] {
            rememberPressed(grid, row);
            if (filter != nullptr)
                (this->*filter)();
        });
    });
    connect(grid, &DataGrid::dataRowReleased, this, [this, grid](int row) {
        m_runner.run(QStringLiteral("Move record"), [this, grid, row] { MoveDraggedRecord(grid, row); });
        emit moveFinished();
    });
    if (filter != nullptr) {
        // Choosing a record with the keys gives no row press, so the filter also follows the
        // release of a key.
        connect(grid, &DataGrid::keyReleased, this,
                [this, filter] { m_runner.run(QStringLiteral("Choose record"), [this, filter] { (this->*filter)(); }); });
    }
}

void Navigation::connectNumberField(NumberField *field, vantrel::Table &table)
{
    // Capturing the reference parameter by reference binds to the table itself, so the handler
    // stays valid after this function returns, as long as the database lives.
    connect(field, &NumberField::confirmed, this, [this, &table](const QString &text) {
        m_runner.run(QStringLiteral("Move to number"), [this, &table, text] { MoveCurrentToPosition(table, text); });
        // Also after a number that moved nothing or did not convert: the
        // field shows where the record is, not what was typed.
        emit moveFinished();
    });
}

void Navigation::PageControl1Change()
{
    // TypCh is 1 for the services of the TV tab and 0 for those of the radio tab; the other tabs
    // work with the whole service table. On the favourites tab the service filter is cleared
    // before the favourites list is built.
    switch (m_pages->currentIndex()) {
    case TvPage:
        m_db.ServiceTable.setFilter("TypCh=1");
        break;
    case RadioPage:
        m_db.ServiceTable.setFilter("TypCh=0");
        break;
    case FavouritesPage:
        m_db.ServiceTable.setFilter("");
        ApplyFavouriteFilter();
        break;
    default:
        m_db.ServiceTable.setFilter("");
        break;
    }
}

void Navigation::ApplyFavouriteFilter()
{
    // Calling an empty std::function throws, so nothing runs until the favourites tab has set its
    // filter.
    if (m_applyFavouriteFilter)
        m_applyFavouriteFilter();
}

bool Navigation::filterMode() const
{
    return m_filterItem->isChecked();
}

int Navigation::activePage() const
{
    return m_pages->currentIndex();
}

void Navigation::FilterItemClick()
{
    if (m_filterItem->isChecked())
        ApplySatelliteFilter();
    else
        m_db.ClearFilters();
}

void Navigation::ApplySatelliteFilter()
{
    // Without a satellite there is no current code to filter by, and the filters stay as they
    // were.
    if (!m_filterItem->isChecked() || m_db.SatelliteTable.isEmpty())
        return;
    const std::string code = codeOf(m_db.SatelliteTable);
    // Both tables stay suspended to the end of the function. With satellite code 5 on the TV tab,
    // transponders get "SatIdx=5" and services "SatIdx=5 and TypCh = 1", and the views follow
    // once.
    const SuspendedViews suspended(m_db.TrTable, &m_db.ServiceTable);
    m_db.TrTable.setFilter("SatIdx=" + code);
    switch (m_pages->currentIndex()) {
    case FavouritesPage:
        m_db.ServiceTable.setFilter("");
        break;
    case TvPage:
        m_db.ServiceTable.setFilter("SatIdx=" + code + " and TypCh = 1");
        break;
    case RadioPage:
        m_db.ServiceTable.setFilter("SatIdx=" + code + " and TypCh = 0");
        break;
    // On the timers tab only the transponders are narrowed; the service filter is left alone.
    default:
        break;
    }
}

void Navigation::ApplyTransponderFilter()
{
    if (!m_filterItem->isChecked() || m_db.TrTable.isEmpty())
        return;
    if (m_pages->currentIndex() == FavouritesPage) {
        m_db.ServiceTable.setFilter("");
        return;
    }
    const std::string code = codeOf(m_db.TrTable);
    const SuspendedViews suspended(m_db.ServiceTable);
    if (m_pages->currentIndex() == TvPage)
        m_db.ServiceTable.setFilter("TpIdx=" + code + " and TypCh = 1");
    else if (m_pages->currentIndex() == RadioPage)
        m_db.ServiceTable.setFilter("TpIdx=" + code + " and TypCh = 0");
}

void Navigation::MoveCurrentToPosition(vantrel::Table &table, const QString &text)
{
    if (text.isEmpty())
        return;
    // The TV and radio pages each have a number field over this same table, so both are made to
    // show the typed text.
    if (&table == &m_db.ServiceTable) {
        m_tvPage->numberField()->showText(text);
        m_radioPage->numberField()->showText(text);
    }
    bool ok = false;
    // Spaces around the number are accepted, so " 12 " is 12, while "abc" and "1.5" throw. This
    // comes before the check for an empty table, so a bad text is reported there too.
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    if (table.isEmpty())
        return;
    // The code is noted before the move because the position changes with it; locate() uses it to
    // make the same record current again after the refresh.
    const std::int32_t code = table.asInt(0);
    const int position = table.recNo();
    // In a table of 10 records with record 4 current, typing 4, 0 or 11 moves nothing, but the
    // refresh and locate() below still run.
    if (n != position && !table.isSorted() && n >= 1 && n <= table.totalRecordCount())
        table.moveRecord(position, n);
    table.refresh();
    table.locate(code);
}

void Navigation::rememberPressed(DataGrid *grid, int row)
{
    const vantrel::Table &table = grid->tableModel()->table();
    // Under a filter the first row shown may be the 40th record stored, so the row is turned into
    // its stored position.
    m_rememberedPosition = table.positionOf(table.row(row));
}

void Navigation::MoveDraggedRecord(DataGrid *grid, int row)
{
    vantrel::Table &table = grid->tableModel()->table();
    const int target = table.positionOf(table.row(row));
    // Position 0 stands for no record, at either end of the drag. Equal positions mean a plain
    // click, which must not reorder anything.
    if (target == 0 || target == m_rememberedPosition || m_rememberedPosition == 0 || table.isSorted())
        return;
    // A plain press on a row outside the selection selects that row alone,
    // so several rows here are the block the press picked up.
    if (grid->selectedDataRows().size() > 1) {
        // The direction of the drag picks the side: pressed at 3 and released on 8, the block
        // lands below record 8; pressed at 8 and released on 3, above record 3.
        MoveSelectedBeside(grid, row, target > m_rememberedPosition);
        return;
    }
    table.moveRecord(m_rememberedPosition, target);
    table.refresh();
}

void Navigation::MoveSelectedBeside(DataGrid *grid, int row, bool below)
{
    moveSelected(grid, [row, below](vantrel::Table &table, const std::vector<int> &positions) {
        return table.moveRecordsBeside(positions, table.positionOf(table.row(row)), below);
    });
}

void Navigation::MoveSelectedStep(DataGrid *grid, int step)
{
    // A negative row means there is no neighbour on that side, so a block at the end of the view
    // stays put. A step down lands below the neighbour, a step up above it.
    if (const int neighbour = grid->rowBesideSelection(step); neighbour >= 0)
        MoveSelectedBeside(grid, neighbour, step > 0);
}

void Navigation::MoveSelectedToPosition(DataGrid *grid, int position)
{
    moveSelected(grid, [position](vantrel::Table &table, const std::vector<int> &positions) {
        return table.moveRecords(positions, position);
    });
}

void Navigation::moveSelected(DataGrid *grid,
                              const std::function<bool(vantrel::Table &, const std::vector<int> &)> &move)
{
    vantrel::Table &table = grid->tableModel()->table();
    const std::vector<int> positions = selectedPositions(*grid);
    if (positions.empty() || table.isSorted())
        return;
    // Positions tell the table what to move but no longer fit once it has moved, so the selection
    // is restored by code. When move returns false, the selection is left untouched.
    const std::vector<std::int32_t> codes = selectedCodes(*grid);
    if (move(table, positions))
        selectCodes(*grid, codes);
}

DataGrid *Navigation::activeServiceGrid() const
{
    switch (m_pages->currentIndex()) {
    case TvPage:
        return m_tvPage->grid();
    case RadioPage:
        return m_radioPage->grid();
    default:
        return nullptr;
    }
}
