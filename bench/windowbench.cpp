/*
 * Sets up what a window benchmark needs and ends its timing on painted grids. Two generated files
 * are written on first request and their paths kept for the rest of the run; an empty path stands
 * for a failed write and makes openFile and Core::load skip the benchmark. Window builds an editor
 * around silent dialogs and a new database, while Core loads the same files without a window.
 * After a command, paintNow arms the PaintWatch objects, runs the pending events and repaints the
 * grids that received no paint.
 */
#include "windowbench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

#include "documentio.h"
#include "filecommands.h"
#include "maxdatabase.h"

namespace vantrel::bench
{

namespace
{

std::string tempFolder()
{
    const char *dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the paths built from it would start at the root
    // folder.
    return dir && *dir ? dir : "/tmp";
}

// Writes the maximum database, changed by shape, to a file removed at exit.
std::string writeFile(const char *name, const std::function<void(TDM_7zi &)> &shape)
{
    // The process id keeps two runs at the same time from writing over each other's file.
    const std::string p = tempFolder() + "/vantrel-bench-" + name + "-" + std::to_string(getpid()) + ".fdu";
    TDM_7zi db;
    CFdu doc(db);
    fillDatabase(db);
    if (shape)
        shape(db);
    doc.VersionText = "7R0 1.08";
    if (!SaveFduFile(db, doc, p).saved())
        return std::string();
    return p;
}

}  // namespace

const std::string &maxFilePath()
{
    static const std::string path = [] {
        const std::string p = writeFile("window", {});
        std::atexit([] { std::remove(maxFilePath().c_str()); });
        return p;
    }();
    return path;
}

const std::string &backupFolder()
{
    static const std::string folder = [] {
        const std::string f = tempFolder() + "/vantrel-bench-backups-" + std::to_string(getpid());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(backupFolder(), ignored);
        });
        return f;
    }();
    return folder;
}

const std::string &editFilePath()
{
    static const std::string path = [] {
        const std::string p = writeFile("edits", [](TDM_7zi &db) {
            // Transponder t sits on satellite t % satellites.
            const int satellites = DatabaseShape().satellites;
            int row = 0;
            int groupEntries = 0;
            db.ServiceTable.modifyRows([&](Table::Editor &e) {
                // A service's satellite is its transponder's: the first
                // services go onto the transponders of satellite 0, the
                // others off them.
                const std::int32_t tp = e.view().asInt(SvcF::TpIdx);
                // Rounding down to a multiple of satellites gives a transponder on satellite 0.
                // With 10 satellites, transponder 23 becomes 20 for the first services; a later
                // service already on 20 moves to 21, on satellite 1, and one on 23 stays.
                const std::int32_t firstTp = tp - tp % satellites;
                std::int32_t newTp = tp;
                if (row++ < EditSatelliteServices)
                    newTp = firstTp;
                else if (tp == firstTp)
                    newTp = tp + 1;
                e.setInt(SvcF::TpIdx, newTp);
                e.setInt(SvcF::SatIdx, newTp % satellites);
                // Group 0 (bit 0) goes to the first TV services only.
                std::int32_t mask = e.view().asInt(SvcF::FavIdx) & ~1;
                // Bit 0 was cleared for every service just above, so group 0 ends with at most
                // EditGroupEntries services while the other group bits stay as generated.
                if (e.view().asInt(SvcF::TypCh) == 1 && groupEntries < EditGroupEntries) {
                    mask |= 1;
                    ++groupEntries;
                }
                e.setInt(SvcF::FavIdx, mask);
                return true;
            });
        });
        std::atexit([] { std::remove(editFilePath().c_str()); });
        return p;
    }();
    return path;
}

Window::Window()
{
    EditorEnvironment environment;
    environment.dialogs = &dialogs;
    environment.drives = &drives;
    const QString scratch = QString::fromStdString(tempFolder()) + QStringLiteral("/vantrel-bench-window");
    environment.settingsPath = scratch + QStringLiteral("/Vantrel.ini");
    environment.associationFolder = scratch + QStringLiteral("/data");
    environment.backupFolder = QString::fromStdString(backupFolder());
    window = std::make_unique<TfrmMain>(environment);
    // The database takes its display from the window, so the window has to exist first and is
    // given the database afterwards.
    db = std::make_unique<TDM_7zi>(&window->display());
    window->setDatabase(*db);
    window->show();
    QCoreApplication::processEvents();
}

Window::~Window()
{
    // The window goes first, so it never outlives the database set on it.
    window.reset();
}

bool openFile(benchmark::State &state, Window &w, const std::string &path)
{
    if (path.empty()) {
        state.SkipWithError("the benchmark file could not be written");
        return false;
    }
    if (!w.window->fileCommands().OpenFile(QString::fromStdString(path))) {
        state.SkipWithError("the window did not open the file");
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

bool openMaxFile(benchmark::State &state, Window &w)
{
    return openFile(state, w, maxFilePath());
}

bool Core::load(benchmark::State &state, const std::string &path)
{
    if (path.empty()) {
        state.SkipWithError("the benchmark file could not be written");
        return false;
    }
    if (!OpenFduFile(db, doc, path).loaded()) {
        state.SkipWithError("the core did not load the file");
        return false;
    }
    db.ServiceTable.setFilter("TypCh=1");
    return true;
}

PaintWatch::PaintWatch(QAbstractItemView *grid)
    : m_viewport(grid->viewport())
{
    m_viewport->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    m_viewport->removeEventFilter(this);
}

void PaintWatch::paintIfClean()
{
    // repaint() draws at once, where update() would only queue a paint that could fall outside the
    // measured time.
    if (!m_painted)
        m_viewport->repaint();
}

bool PaintWatch::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        m_painted = true;
    // False passes the event on to the viewport; true would swallow the paint and leave the grid
    // undrawn.
    return false;
}

void paintNow(std::initializer_list<PaintWatch *> grids)
{
    for (PaintWatch *grid : grids)
        grid->arm();
    QCoreApplication::processEvents();
    for (PaintWatch *grid : grids)
        grid->paintIfClean();
}

}  // namespace vantrel::bench
