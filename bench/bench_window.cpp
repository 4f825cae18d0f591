// Opening the largest receiver file in the editor window, beside the core
// load of the same file: the grids are detached while the tables fill and
// reset once, so the window should add little. Scrolling the service grid to
// its last page beside its first shows whether reading a row depends on
// where it is in a 60,000-service list.
//
// Then the everyday commands on that file, each timed until the grids it
// changes are painted again, beside the same filter, sort or move calls made
// on a bare database: switching TV and radio, the satellite and transponder
// filters, sorting on two titles, dragging the last service to the top and
// typing a satellite number. Each should fit in one 60 Hz frame. The
// deletions and favourite moves are in bench_window_edits.cpp, the saves
// (beside the core's verified save) in bench_window_save.cpp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "Unit1.h"
#include "benchmain.h"
#include "datagrid.h"
#include "dialogs.h"
#include "dockpanels.h"
#include "documentio.h"
#include "filecommands.h"
#include "gridheader.h"
#include "maintoolbar.h"
#include "maxdatabase.h"
#include "navigation.h"
#include "ratioreporter.h"
#include "removabledrives.h"
#include "servicepage.h"
#include "tablemodel.h"
#include "windowbench.h"
#include "bench_window_edits.h"
#include "bench_window_save.h"
#include "bench_window_blocks.h"
#include "bench_window_find.h"

namespace
{

using namespace vantrel::bench;

// Opening a file in a window that has had one open: what a user waits for
// each time after the first. The first open of a process also faults in the
// tables' memory and fills the font and style caches; FirstOpen measures it.
void OpenWindow(benchmark::State &state)
{
    Window w;
    const QString file = QString::fromStdString(maxFilePath());
    if (!openMaxFile(state, w))
        return;
    for (auto _ : state) {
        if (!w.window->fileCommands().OpenFile(file)) {
            state.SkipWithError("the window did not open the file");
            break;
        }
        // The repaint of the grids after the reset belongs to opening.
        QCoreApplication::processEvents();
    }
}

void OpenWindow_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    for (auto _ : state) {
        if (!vantrel::OpenFduFile(core.db, core.doc, maxFilePath()).loaded()) {
            state.SkipWithError("the core did not load the file");
            break;
        }
    }
}

// The first open of a fresh window, made untimed for each iteration.
void FirstOpen(benchmark::State &state)
{
    const QString file = QString::fromStdString(maxFilePath());
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        state.ResumeTiming();
        const bool opened = w->window->fileCommands().OpenFile(file);
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the window did not open the file");
            break;
        }
    }
}

void FirstOpen_floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto core = std::make_unique<Core>();
        state.ResumeTiming();
        const bool loaded = vantrel::OpenFduFile(core->db, core->doc, maxFilePath()).loaded();
        state.PauseTiming();
        core.reset();
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the core did not load the file");
            break;
        }
    }
}

// Paints the TV grid scrolled to its first or its last page.
void paintServicePage(benchmark::State &state, bool last)
{
    const std::string &path = maxFilePath();
    if (path.empty()) {
        state.SkipWithError("the maximum file could not be written");
        return;
    }
    Window w;
    if (!w.window->fileCommands().OpenFile(QString::fromStdString(path))) {
        state.SkipWithError("the window did not open the file");
        return;
    }
    auto *grid = w.window->findChild<QAbstractItemView *>(QStringLiteral("SVC_TVGridEh"));
    QScrollBar *bar = grid->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(last ? bar->maximum() : bar->minimum());
        grid->viewport()->repaint();
        bar->setValue(last ? bar->maximum() - 1 : bar->minimum() + 1);
        grid->viewport()->repaint();
    }
}

void ScrollGrid(benchmark::State &state)
{
    paintServicePage(state, true);
}

void ScrollGrid_floor(benchmark::State &state)
{
    paintServicePage(state, false);
}


// TV -> radio -> TV through the page control: each switch refilters the
// 60,000 services and resets both service grids, which share one model.
void TabSwitch(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    QTabWidget *pages = w.window->pageControl();
    PaintWatch tv(w.window->tvPage()->grid());
    PaintWatch radio(w.window->radioPage()->grid());
    const vantrel::Table &services = w.db->ServiceTable;
    for (auto _ : state) {
        pages->setCurrentIndex(TfrmMain::RadioPage);
        paintNow({&radio});
        const bool radioShown = services.filter() == "TypCh=0";
        pages->setCurrentIndex(TfrmMain::TvPage);
        paintNow({&tv});
        if (!radioShown || services.filter() != "TypCh=1") {
            state.SkipWithError("the page switch did not change the service filter");
            break;
        }
    }
}

void TabSwitch_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    for (auto _ : state) {
        core.db.ServiceTable.setFilter("TypCh=0");
        core.db.ServiceTable.setFilter("TypCh=1");
    }
}

// With "Фильтр" on, a satellite chosen narrows the transponders and the TV
// services to it, then the first of its transponders narrows the services
// further. Iterations alternate between the first and the last satellite,
// so every filter text really changes.
void SatelliteFilter(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    vantrel::TDM_7zi &db = *w.db;
    Navigation &navigation = w.window->navigation();
    PaintWatch transponders(w.window->panels().grid(DockPanels::Transponder));
    PaintWatch tv(w.window->tvPage()->grid());
    // Checking the toggle from the program does not run its click; the
    // click's own work (the first satellite's filter) is done once here.
    w.window->toolbar().filterItem()->setChecked(true);
    navigation.FilterItemClick();
    QCoreApplication::processEvents();
    const int lastSatellite = db.SatelliteTable.recordCount() - 1;
    bool last = true;
    for (auto _ : state) {
        db.SatelliteTable.setCurrentRow(last ? lastSatellite : 0);
        navigation.ApplySatelliteFilter();
        db.TrTable.setCurrentRow(0);
        navigation.ApplyTransponderFilter();
        paintNow({&transponders, &tv});
        last = !last;
        if (db.TrTable.isEmpty() || db.ServiceTable.filter().rfind("TpIdx=", 0) != 0) {
            state.SkipWithError("the filters did not narrow to a transponder");
            break;
        }
    }
}

void SatelliteFilter_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    vantrel::TDM_7zi &db = core.db;
    const int lastSatellite = db.SatelliteTable.recordCount() - 1;
    bool last = true;
    for (auto _ : state) {
        db.SatelliteTable.setCurrentRow(last ? lastSatellite : 0);
        const std::string satellite = std::to_string(db.SatelliteTable.asInt(0));
        db.TrTable.setFilter("SatIdx=" + satellite);
        db.ServiceTable.setFilter("SatIdx=" + satellite + " and TypCh = 1");
        db.TrTable.setCurrentRow(0);
        db.ServiceTable.setFilter("TpIdx=" + std::to_string(db.TrTable.asInt(0)) + " and TypCh = 1");
        last = !last;
        if (db.TrTable.isEmpty()) {
            state.SkipWithError("a satellite of the file has no transponder");
            break;
        }
    }
}

// Sorting the TV services on Name, then on Name and SvcId: two title
// clicks, each painted. Between iterations, untimed, the titles are clicked
// back to no marker (Name twice, SvcId once: a marked column follows the
// direction of the last click), which returns the stored order.
void TwoColumnSort(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    DataGrid *tv = w.window->tvPage()->grid();
    const vantrel::Table &services = w.db->ServiceTable;
    const int name = tv->tableModel()->columnOfField(u"Name");
    const int svcId = tv->tableModel()->columnOfField(u"SvcId");
    if (name < 0 || svcId < 0) {
        state.SkipWithError("the TV grid shows no Name or SvcId column");
        return;
    }
    const auto unmark = [tv](int column) {
        for (int clicks = 0; clicks < 3 && tv->gridHeader()->marker(column) != GridHeader::Marker::None; ++clicks)
            tv->titleClick(column);
    };
    PaintWatch painted(tv);
    for (auto _ : state) {
        tv->titleClick(name);
        paintNow({&painted});
        tv->titleClick(svcId);
        paintNow({&painted});
        state.PauseTiming();
        const bool sortedOnBoth = services.sortFields() == "Name;SvcId" && !services.sortDescending();
        unmark(name);
        unmark(svcId);
        QCoreApplication::processEvents();
        const bool unsorted = !services.isSorted() && tv->markedColumns().isEmpty();
        state.ResumeTiming();
        if (!sortedOnBoth || !unsorted) {
            state.SkipWithError("the title clicks did not sort on Name and SvcId and back");
            break;
        }
    }
}

void TwoColumnSort_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    vantrel::Table &services = core.db.ServiceTable;
    for (auto _ : state) {
        // The window sorts at each click: first on Name, then on both.
        services.setSort("Name", false);
        services.setSort("Name;SvcId", false);
        state.PauseTiming();
        services.setSort("", false);
        state.ResumeTiming();
    }
}

// The last TV service dragged onto the first row: its record moves from the
// end of the stored order to the front. Untimed, it is moved back and made
// current again (as the press that starts a drag leaves it).
void DragLastToTop(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    vantrel::Table &services = w.db->ServiceTable;
    Navigation &navigation = w.window->navigation();
    DataGrid *tv = w.window->tvPage()->grid();
    const int lastRow = services.recordCount() - 1;
    const int from = services.positionOf(services.row(lastRow));
    const std::int32_t code = services.row(lastRow).asInt(0);
    const auto pressLast = [&] {
        tv->setCurrentIndex(tv->model()->index(lastRow, 0));
        QCoreApplication::processEvents();
    };
    pressLast();
    PaintWatch painted(tv);
    for (auto _ : state) {
        navigation.rememberPressed(tv, lastRow);
        navigation.MoveDraggedRecord(tv, 0);
        paintNow({&painted});
        state.PauseTiming();
        const bool moved = services.row(0).asInt(0) == code && services.positionOf(services.row(0)) == 1;
        services.moveRecord(1, from);
        services.refresh();
        pressLast();
        const bool back = services.row(lastRow).asInt(0) == code && services.currentRow() == lastRow;
        state.ResumeTiming();
        if (!moved || !back) {
            state.SkipWithError("the dragged service did not reach the top and come back");
            break;
        }
    }
}

void DragLastToTop_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    vantrel::Table &services = core.db.ServiceTable;
    const int lastRow = services.recordCount() - 1;
    const int from = services.positionOf(services.row(lastRow));
    services.setCurrentRow(lastRow);
    for (auto _ : state) {
        const int pressed = services.positionOf(services.row(lastRow));
        services.moveRecord(pressed, services.positionOf(services.row(0)));
        services.refresh();
        state.PauseTiming();
        services.moveRecord(1, from);
        services.refresh();
        services.setCurrentRow(lastRow);
        state.ResumeTiming();
    }
}

// A number typed into the satellite field: the current satellite moves to
// that place. Iterations alternate "1" with the last satellite current and
// the last number with the first current, so every one moves a record
// across the whole list.
void SpinMove(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    vantrel::Table &satellites = w.db->SatelliteTable;
    Navigation &navigation = w.window->navigation();
    PaintWatch grid(w.window->panels().grid(DockPanels::Satellite));
    const int count = satellites.totalRecordCount();
    const QString first = QStringLiteral("1");
    const QString last = QString::number(count);
    satellites.setCurrentRow(satellites.recordCount() - 1);
    QCoreApplication::processEvents();
    bool toFirst = true;
    for (auto _ : state) {
        navigation.MoveCurrentToPosition(satellites, toFirst ? first : last);
        paintNow({&grid});
        if (satellites.recNo() != (toFirst ? 1 : count)) {
            state.SkipWithError("the satellite did not move to the typed number");
            break;
        }
        toFirst = !toFirst;
    }
}

void SpinMove_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    vantrel::Table &satellites = core.db.SatelliteTable;
    const int count = satellites.totalRecordCount();
    satellites.setCurrentRow(satellites.recordCount() - 1);
    bool toFirst = true;
    for (auto _ : state) {
        const std::int32_t code = satellites.asInt(0);
        satellites.moveRecord(satellites.recNo(), toFirst ? 1 : count);
        satellites.refresh();
        satellites.locate(code);
        toFirst = !toFirst;
    }
}

}  // namespace

BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenWindow_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(FirstOpen_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(ScrollGrid)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ScrollGrid_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TabSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TabSwitch_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SatelliteFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SatelliteFilter_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TwoColumnSort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TwoColumnSort_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DragLastToTop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DragLastToTop_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpinMove)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SpinMove_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Each iteration of the deletion opens the file again untimed; a fixed
// count keeps the run short.
BENCHMARK(DeleteSatellite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
BENCHMARK(DeleteSatellite_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
BENCHMARK(UndoDeleteSatellite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
BENCHMARK(UndoDeleteSatellite_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
BENCHMARK(FavouriteUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FavouriteUp_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindAsYouType)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindAsYouType_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MoveBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MoveBlock_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoMoveBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoMoveBlock_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeleteSelected)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
BENCHMARK(DeleteSelected_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
// A save takes most of a second: a fixed count keeps the run short.
BENCHMARK(SaveWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(SaveWindow_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(SaveWindowAfterMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(SaveWindowAfterMove_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using vantrel::bench::addComparison;
    addComparison({"OpenWindow", "", 1, 1.3, 0.0});
    // Reported without an aim: the window's first open pays for faulting in
    // fresh table memory, while the floor's fresh database gets the memory
    // its predecessor freed.
    addComparison({"FirstOpen", "", 1, 0.0, 0.0});
    addComparison({"ScrollGrid", "", 1, 1.2, 0.0});
    // A command is judged by the frame it must fit in; its floor is there
    // to show how much of that the window adds.
    for (const char *command :
         {"TabSwitch", "SatelliteFilter", "TwoColumnSort", "DragLastToTop", "SpinMove", "DeleteSatellite", "UndoDeleteSatellite", "FavouriteUp", "FindAsYouType", "MoveBlock", "UndoMoveBlock", "DeleteSelected"})
        addComparison({command, "", 1, 0.0, FrameNanos});
    // A save cannot fit in a frame; the window should add little to the
    // core's own verified save.
    addComparison({"SaveWindow", "", 1, 1.3, 0.0});
    addComparison({"SaveWindowAfterMove", "", 1, 1.3, 0.0});
    return vantrel::bench::runBenchmarks(argc, argv);
}
