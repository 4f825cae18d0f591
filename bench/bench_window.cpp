// Opening the largest receiver file in the editor window, beside the core
// load of the same file: the grids are detached while the tables fill and
// reset once, so the window should add little. Scrolling the service grid to
// its last page beside its first shows whether reading a row depends on
// where it is in a 60,000-service list.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "Unit1.h"
#include "benchmain.h"
#include "dialogs.h"
#include "documentio.h"
#include "filecommands.h"
#include "maxdatabase.h"
#include "platform/removabledrives.h"
#include "ratioreporter.h"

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

}  // namespace

BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenWindow_floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScrollGrid)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ScrollGrid_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using vantrel::bench::addComparison;
    addComparison({"OpenWindow", "", 1, 1.5, 0.0});
    addComparison({"ScrollGrid", "", 1, 1.2, 0.0});
    return vantrel::bench::runBenchmarks(argc, argv);
}
