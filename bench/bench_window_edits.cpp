// The editing commands that touch the most records, on a file shaped for
// them, each timed until the grids it changes are painted again, beside the
// same table operations made on a bare database: deleting a satellite that
// carries 10,000 services (their favourite entries go with them), and moving
// an entry up in a favourite group of 1,000. Each should fit in one 60 Hz
// frame.
#include "bench_window_edits.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTabWidget>

#include "datagrid.h"
#include "dockpanels.h"
#include "editcommands.h"
#include "favourites.h"
#include "favouritespage.h"
#include "changerecorder.h"
#include "commandrunner.h"
#include "undohistory.h"
#include "servicepage.h"
#include "windowbench.h"

namespace vantrel::bench
{

namespace
{

constexpr std::int32_t BigSatellite = 0;

bool satelliteGone(const TDM_7zi &db, int servicesBefore)
{
    return db.SatelliteTable.findByCode(BigSatellite).isNull()
        && servicesBefore - db.ServiceTable.totalRecordCount() == EditSatelliteServices;
}

// Stored place of the service an entry names.
int servicePosition(const TDM_7zi &db, const RecordView &entry)
{
    return db.ServiceTable.positionOf(db.ServiceTable.findByCode(entry.asInt(FavF::Service_Code)));
}

// What the window's command does to the tables, made on a bare database.
void deleteBigSatellite(TDM_7zi &db)
{
    const std::string where = "SatIdx=" + std::to_string(BigSatellite);
    db.DeleteTranspondersWhere(where);
    db.DeleteServicesWhere(where);
    if (db.SatelliteTable.locate(BigSatellite))
        db.SatelliteTable.remove();
}

// Deletes the big satellite as its context menu item does, through the
// runner, so that the undo step is recorded on the way.
void runDeleteSatellite(Window &w)
{
    w.window->commandRunner().run(QStringLiteral("Delete satellite"),
                                  [&w] { w.window->editCommands().TBXItem17Click(); });
}

// Moves the record at stored place `from` above the one at `target`.
void moveAbove(Table &table, int from, int target)
{
    if (from > 0 && target > 0 && from != target)
        table.moveRecord(from, from > target ? target : target - 1);
}

}  // namespace

// Each iteration opens the file again, untimed, and deletes satellite 0
// with its context menu's command.
void DeleteSatellite(benchmark::State &state)
{
    Window w;
    TDM_7zi &db = *w.db;
    PaintWatch satellites(w.window->panels().grid(DockPanels::Satellite));
    PaintWatch transponders(w.window->panels().grid(DockPanels::Transponder));
    PaintWatch tv(w.window->tvPage()->grid());
    for (auto _ : state) {
        state.PauseTiming();
        if (!openFile(state, w, editFilePath()))
            break;
        db.SatelliteTable.locate(BigSatellite);
        QCoreApplication::processEvents();
        const int before = db.ServiceTable.totalRecordCount();
        state.ResumeTiming();

        runDeleteSatellite(w);
        paintNow({&satellites, &transponders, &tv});

        if (!satelliteGone(db, before)) {
            state.SkipWithError("the satellite and its 10,000 services were not deleted");
            break;
        }
    }
}

void DeleteSatellite_floor(benchmark::State &state)
{
    Core core;
    TDM_7zi &db = core.db;
    for (auto _ : state) {
        state.PauseTiming();
        if (!core.load(state, editFilePath()))
            break;
        const int before = db.ServiceTable.totalRecordCount();
        state.ResumeTiming();

        deleteBigSatellite(db);

        if (!satelliteGone(db, before)) {
            state.SkipWithError("the satellite and its 10,000 services were not deleted");
            break;
        }
    }
}

// Each iteration opens the file again and deletes satellite 0 through the
// command runner, untimed; the undo that brings the satellite, its 10,000
// services and their favourite entries back is timed until the grids show
// them. The step's memory is reported beside it.
void UndoDeleteSatellite(benchmark::State &state)
{
    Window w;
    TDM_7zi &db = *w.db;
    PaintWatch satellites(w.window->panels().grid(DockPanels::Satellite));
    PaintWatch transponders(w.window->panels().grid(DockPanels::Transponder));
    PaintWatch tv(w.window->tvPage()->grid());
    UndoHistory &history = w.window->undoHistory();
    std::size_t stepBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openFile(state, w, editFilePath()))
            break;
        db.SatelliteTable.locate(BigSatellite);
        const int before = db.ServiceTable.totalRecordCount();
        const int entries = db.FavTable.totalRecordCount();
        runDeleteSatellite(w);
        QCoreApplication::processEvents();
        if (!satelliteGone(db, before)) {
            state.SkipWithError("the satellite and its 10,000 services were not deleted");
            break;
        }
        stepBytes = history.memoryBytes();
        state.ResumeTiming();

        history.undo();
        paintNow({&satellites, &transponders, &tv});

        if (db.SatelliteTable.findByCode(BigSatellite).isNull() || db.ServiceTable.totalRecordCount() != before
            || db.FavTable.totalRecordCount() != entries) {
            state.SkipWithError("the undo did not bring everything back");
            break;
        }
    }
    state.counters["step_MiB"] = static_cast<double>(stepBytes) / (1024.0 * 1024.0);
}

// The same records put back straight into the tables from the recorded
// deletion, with no window.
void UndoDeleteSatellite_floor(benchmark::State &state)
{
    Core core;
    TDM_7zi &db = core.db;
    for (auto _ : state) {
        state.PauseTiming();
        if (!core.load(state, editFilePath()))
            break;
        const int before = db.ServiceTable.totalRecordCount();
        ChangeRecorder recorder(db.recordTables());
        recorder.begin();
        deleteBigSatellite(db);
        const RecordedChanges deletion = recorder.finish();
        state.ResumeTiming();

        deletion.undo();

        if (db.ServiceTable.totalRecordCount() != before) {
            state.SkipWithError("the records did not come back");
            break;
        }
    }
}

// The entry at the end of group 0's TV list moves up one row per
// iteration ("Up" of the list's toolbar); back at the top, it starts again
// from the end, untimed.
void FavouriteUp(benchmark::State &state)
{
    Window w;
    if (!openFile(state, w, editFilePath()))
        return;
    TDM_7zi &db = *w.db;
    w.window->pageControl()->setCurrentIndex(TfrmMain::FavouritesPageIndex);
    auto *page = w.window->findChild<FavouritesPage *>();
    DataGrid *list = page->tvGrid();
    page->groupGrid()->setCurrentIndex(page->groupGrid()->model()->index(0, 0));
    QCoreApplication::processEvents();
    const int last = db.FavTable.recordCount() - 1;
    if (db.GroupFavTable.currentRow() != 0 || last + 1 != EditGroupEntries) {
        state.SkipWithError("group 0 does not list 1,000 TV services");
        return;
    }
    PaintWatch painted(list);
    const auto toLast = [&] {
        list->setCurrentIndex(list->model()->index(last, 0));
        QCoreApplication::processEvents();
    };
    toLast();
    for (auto _ : state) {
        const int row = db.FavTable.currentRow();
        page->tvUpItem()->trigger();
        paintNow({&painted});

        state.PauseTiming();
        const bool moved = db.FavTable.currentRow() == row - 1 && db.FavTable.asInt(FavF::N) == row;
        if (db.FavTable.currentRow() == 0)
            toLast();
        state.ResumeTiming();
        if (!moved) {
            state.SkipWithError("Up did not move the entry up one row and renumber the list");
            break;
        }
    }
}

void FavouriteUp_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state, editFilePath()))
        return;
    TDM_7zi &db = core.db;
    db.ServiceTable.setFilter("");
    db.FavTable.setFilter("GroupFav_Code=0 and TypCh=1");
    const int last = db.FavTable.recordCount() - 1;
    int row = last;
    for (auto _ : state) {
        const RecordView entry = db.FavTable.row(row);
        const RecordView above = db.FavTable.row(row - 1);
        const int entryFrom = db.FavTable.positionOf(entry);
        const int entryTarget = db.FavTable.positionOf(above);
        moveAbove(db.ServiceTable, servicePosition(db, entry), servicePosition(db, above));
        db.ServiceTable.refresh();
        moveAbove(db.FavTable, entryFrom, entryTarget);
        db.FavTable.refresh();
        std::int32_t n = 0;
        db.FavTable.modifyRows([&n](Table::Editor &e) {
            e.setInt(FavF::N, ++n);
            return true;
        });
        row = row > 1 ? row - 1 : last;
    }
}

}  // namespace vantrel::bench
