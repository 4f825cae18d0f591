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
// typing a satellite number. Each should fit in one 60 Hz frame.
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
#include "platform/removabledrives.h"
#include "ratioreporter.h"
#include "servicepage.h"
#include "tablemodel.h"

namespace
{

class SilentDialogs final : public Dialogs
{
public:
    void showMessage(const QString &) override {}
    void showError(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    SaveChoice askSaveChanges() override { return SaveChoice::Discard; }
    QString openFileName(const QString &) override { return {}; }
    QString saveFileName(const QString &) override { return {}; }
    void showAbout() override {}
};

class NoDrives final : public RemovableDrives
{
public:
    QStringList roots() const override { return {}; }
};

std::string tempFolder()
{
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// The generated maximum file, written once per run.
const std::string &maxFilePath()
{
    static const std::string path = [] {
        const std::string p = tempFolder() + "/vantrel-bench-window-" + std::to_string(getpid()) + ".fdu";
        vantrel::TDM_7zi db;
        vantrel::CFdu doc(db);
        vantrel::bench::fillDatabase(db);
        doc.VersionText = "7R0 1.08";
        if (!vantrel::SaveFduFile(db, doc, p).saved())
            return std::string();
        std::atexit([] { std::remove(maxFilePath().c_str()); });
        return p;
    }();
    return path;
}

// One editor as the program makes it, with settings and association kept
// in a scratch folder.
struct Window
{
    SilentDialogs dialogs;
    NoDrives drives;
    std::unique_ptr<vantrel::TDM_7zi> db;
    std::unique_ptr<TfrmMain> window;

    Window()
    {
        EditorEnvironment environment;
        environment.dialogs = &dialogs;
        environment.drives = &drives;
        const QString scratch = QString::fromStdString(tempFolder()) + QStringLiteral("/vantrel-bench-window");
        environment.settingsPath = scratch + QStringLiteral("/Vantrel.ini");
        environment.associationFolder = scratch + QStringLiteral("/data");
        window = std::make_unique<TfrmMain>(environment);
        db = std::make_unique<vantrel::TDM_7zi>(&window->display());
        window->setDatabase(*db);
        window->show();
        QCoreApplication::processEvents();
    }
    ~Window() { window.reset(); }
};

void OpenWindow(benchmark::State &state)
{
    const std::string &path = maxFilePath();
    if (path.empty()) {
        state.SkipWithError("the maximum file could not be written");
        return;
    }
    Window w;
    const QString file = QString::fromStdString(path);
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
    const std::string &path = maxFilePath();
    if (path.empty()) {
        state.SkipWithError("the maximum file could not be written");
        return;
    }
    vantrel::TDM_7zi db;
    vantrel::CFdu doc(db);
    for (auto _ : state) {
        if (!vantrel::OpenFduFile(db, doc, path).loaded()) {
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

// One frame at 60 Hz: what a command may take before the window stutters.
constexpr double FrameNanos = 16e6;

// A window with the maximum file open, as the user finds it: TV page, no
// satellite filter.
bool openMaxFile(benchmark::State &state, Window &w)
{
    const std::string &path = maxFilePath();
    if (path.empty()) {
        state.SkipWithError("the maximum file could not be written");
        return false;
    }
    if (!w.window->fileCommands().OpenFile(QString::fromStdString(path))) {
        state.SkipWithError("the window did not open the file");
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

// The bare database of a floor, loaded from the same file with the TV
// services shown, as the window leaves them after opening.
struct Core
{
    vantrel::TDM_7zi db;
    vantrel::CFdu doc{db};

    bool load(benchmark::State &state)
    {
        const std::string &path = maxFilePath();
        if (path.empty()) {
            state.SkipWithError("the maximum file could not be written");
            return false;
        }
        if (!vantrel::OpenFduFile(db, doc, path).loaded()) {
            state.SkipWithError("the core did not load the file");
            return false;
        }
        db.ServiceTable.setFilter("TypCh=1");
        return true;
    }
};

// Watches a grid's viewport for paints, so that a command's measurement can
// end once the grid shows the result: the event loop's next round (run by
// paintNow) normally paints it, and forcing a second paint would count the
// drawing twice.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QAbstractItemView *grid)
        : m_viewport(grid->viewport())
    {
        m_viewport->installEventFilter(this);
    }
    ~PaintWatch() override { m_viewport->removeEventFilter(this); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    void arm() { m_painted = false; }
    // A grid the command left clean is painted anyway, so the time always
    // covers drawing it.
    void paintIfClean()
    {
        if (!m_painted)
            m_viewport->repaint();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_viewport;
    bool m_painted = false;
};

// Runs what the command posted, as the event loop would in its next round
// (the views' delayed layouts, the shown page's layout, one paint of every
// dirty widget of the window), then paints the watched grids that are still
// unpainted.
void paintNow(std::initializer_list<PaintWatch *> grids)
{
    for (PaintWatch *grid : grids)
        grid->arm();
    QCoreApplication::processEvents();
    for (PaintWatch *grid : grids)
        grid->paintIfClean();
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

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using vantrel::bench::addComparison;
    addComparison({"OpenWindow", "", 1, 1.5, 0.0});
    addComparison({"ScrollGrid", "", 1, 1.2, 0.0});
    addComparison({"TabSwitch", "", 1, 3.0, FrameNanos});
    addComparison({"SatelliteFilter", "", 1, 3.0, FrameNanos});
    addComparison({"TwoColumnSort", "", 1, 3.0, FrameNanos});
    addComparison({"DragLastToTop", "", 1, 3.0, FrameNanos});
    addComparison({"SpinMove", "", 1, 3.0, FrameNanos});
    return vantrel::bench::runBenchmarks(argc, argv);
}
