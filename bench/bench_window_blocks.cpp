// A thousand services selected in the TV grid and handled as one block, each
// command run through the window's command runner (so its undo step is
// recorded) and timed until the grid is painted again, beside the same table
// operations on a bare database: the block dragged onto the first row, that
// move undone, and the block deleted with its favourite entries. Each
// should fit in one 60 Hz frame.
#include "bench_window_blocks.h"

#include <vector>

#include <QApplication>

#include "changerecorder.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "editcommands.h"
#include "navigation.h"
#include "servicepage.h"
#include "undohistory.h"
#include "windowbench.h"

namespace vantrel::bench
{

namespace
{

constexpr int BlockSize = 1000;

// Every seventh row from the middle of the view down: a block spread over
// the grid, none of it at the top.
QList<int> spreadRows(int rowCount)
{
    QList<int> rows;
    for (int row = rowCount / 2; row < rowCount && rows.size() < BlockSize; row += 7)
        rows << row;
    return rows;
}

std::vector<int> positionsOfRows(const Table &table, const QList<int> &rows)
{
    std::vector<int> positions;
    for (const int row : rows)
        positions.push_back(table.positionOf(table.row(row)));
    return positions;
}

// The rows of the TV services in favourite group 0, which lists 1,000 of them.
QList<int> groupRows(const Table &services)
{
    QList<int> rows;
    for (int row = 0; row < services.recordCount(); ++row) {
        if ((services.row(row).asInt(SvcF::FavIdx) & 1) != 0)
            rows << row;
    }
    return rows;
}

std::vector<std::int32_t> codesOfRows(const Table &table, const QList<int> &rows)
{
    std::vector<std::int32_t> codes;
    for (const int row : rows)
        codes.push_back(table.row(row).asInt(0));
    return codes;
}

bool atTheTop(const Table &services, const std::vector<std::int32_t> &codes)
{
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (services.row(static_cast<int>(k)).asInt(0) != codes[k])
            return false;
    }
    return true;
}

void dropOnFirstRow(Window &w, DataGrid *grid)
{
    w.window->commandRunner().run(QStringLiteral("Move records"),
                                  [&w, grid] { w.window->navigation().MoveSelectedBeside(grid, 0, false); });
}

}  // namespace

// The block dropped on the first row; the move is undone and the block
// selected again, untimed.
void MoveBlock(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    Table &services = w.db->ServiceTable;
    DataGrid *tv = w.window->tvPage()->grid();
    const QList<int> rows = spreadRows(services.recordCount());
    const std::vector<std::int32_t> codes = codesOfRows(services, rows);
    tv->selectDataRows(rows);
    PaintWatch painted(tv);
    for (auto _ : state) {
        dropOnFirstRow(w, tv);
        paintNow({&painted});
        state.PauseTiming();
        const bool moved = atTheTop(services, codes) && tv->selectedDataRows().size() == BlockSize;
        w.window->undoHistory().undo();
        tv->selectDataRows(rows);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!moved) {
            state.SkipWithError("the block did not reach the top, selected");
            break;
        }
    }
}

void MoveBlock_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    Table &services = core.db.ServiceTable;
    const std::vector<int> positions = positionsOfRows(services, spreadRows(services.recordCount()));
    for (auto _ : state) {
        state.PauseTiming();
        ChangeRecorder recorder(core.db.recordTables());
        recorder.begin();
        state.ResumeTiming();

        services.moveRecordsBeside(positions, services.positionOf(services.row(0)), false);

        state.PauseTiming();
        recorder.finish().undo();
        state.ResumeTiming();
    }
}

// The move of the block to the top made untimed; its undo timed.
void UndoMoveBlock(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    Table &services = w.db->ServiceTable;
    DataGrid *tv = w.window->tvPage()->grid();
    const QList<int> rows = spreadRows(services.recordCount());
    const std::vector<std::int32_t> codes = codesOfRows(services, rows);
    PaintWatch painted(tv);
    for (auto _ : state) {
        state.PauseTiming();
        tv->selectDataRows(rows);
        dropOnFirstRow(w, tv);
        QCoreApplication::processEvents();
        const bool moved = atTheTop(services, codes);
        state.ResumeTiming();

        w.window->undoHistory().undo();
        paintNow({&painted});

        if (!moved || services.row(rows.constFirst()).asInt(0) != codes.front()) {
            state.SkipWithError("the block did not move to the top and back");
            break;
        }
    }
}

void UndoMoveBlock_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    Table &services = core.db.ServiceTable;
    const std::vector<int> positions = positionsOfRows(services, spreadRows(services.recordCount()));
    for (auto _ : state) {
        state.PauseTiming();
        ChangeRecorder recorder(core.db.recordTables());
        recorder.begin();
        services.moveRecordsBeside(positions, services.positionOf(services.row(0)), false);
        const RecordedChanges move = recorder.finish();
        state.ResumeTiming();

        move.undo();
    }
}

// Each iteration opens the shaped file again and selects the 1,000 TV
// services of group 0, untimed; Ctrl+Del's command deletes them with their
// entries.
void DeleteSelected(benchmark::State &state)
{
    Window w;
    TDM_7zi &db = *w.db;
    DataGrid *tv = w.window->tvPage()->grid();
    PaintWatch painted(tv);
    for (auto _ : state) {
        state.PauseTiming();
        if (!openFile(state, w, editFilePath()))
            break;
        const QList<int> rows = groupRows(db.ServiceTable);
        tv->selectDataRows(rows);
        QCoreApplication::processEvents();
        const int services = db.ServiceTable.totalRecordCount();
        const int entries = db.FavTable.totalRecordCount();
        state.ResumeTiming();

        w.window->commandRunner().run(QStringLiteral("Delete channel"),
                                      [&w] { w.window->editCommands().TBXItem2Click(); });
        paintNow({&painted});

        if (rows.size() != EditGroupEntries || db.ServiceTable.totalRecordCount() != services - EditGroupEntries
            || db.FavTable.totalRecordCount() > entries - EditGroupEntries) {
            state.SkipWithError("the 1,000 services and their entries were not deleted");
            break;
        }
    }
}

void DeleteSelected_floor(benchmark::State &state)
{
    Core core;
    TDM_7zi &db = core.db;
    for (auto _ : state) {
        state.PauseTiming();
        if (!core.load(state, editFilePath()))
            break;
        std::vector<std::int32_t> codes = codesOfRows(db.ServiceTable, groupRows(db.ServiceTable));
        const int services = db.ServiceTable.totalRecordCount();
        state.ResumeTiming();

        db.DeleteServices(std::move(codes));

        if (db.ServiceTable.totalRecordCount() != services - EditGroupEntries) {
            state.SkipWithError("the 1,000 services were not deleted");
            break;
        }
    }
}

}  // namespace vantrel::bench
