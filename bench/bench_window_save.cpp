// Ctrl+S on the largest file, timed until the TV grid is painted again,
// beside the core's verified save of the same tables made as the window
// makes it (SaveFduFileSafely: the check of what the file can hold, the
// dated backup of the file it replaces, the write, the read-back and the
// compare). What the window adds is the commit point, the busy cursor and
// status line, the view put back to the TV list and its repaint.
//
// SaveWindow saves the file as it was opened. SaveWindowAfterMove first
// moves the last service to the top, untimed, as one command: the save
// then renumbers every service, and the window's undo history keeps what
// the renumbering changed with that command's step.
#include "bench_window_save.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <unistd.h>

#include <QAction>
#include <QApplication>

#include "Unit1.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "documentio.h"
#include "maintoolbar.h"
#include "servicepage.h"
#include "windowbench.h"

namespace vantrel::bench
{

namespace
{

// A copy of the maximum file for one benchmark to save over, removed when
// it ends; empty when it could not be made.
class SavedCopy
{
public:
    explicit SavedCopy(const char *name)
    {
        if (maxFilePath().empty())
            return;
        const std::filesystem::path source(maxFilePath());
        const std::string copy = (source.parent_path() / ("vantrel-bench-" + std::string(name) + "-"
                                                          + std::to_string(getpid()) + ".fdu"))
                                     .string();
        std::error_code error;
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            m_path = copy;
    }
    ~SavedCopy()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove(m_path, ignored);
    }
    SavedCopy(const SavedCopy &) = delete;
    SavedCopy &operator=(const SavedCopy &) = delete;

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// The last service of the stored order becomes the first.
void moveLastServiceToTop(Table &services)
{
    services.setCurrentRow(services.recordCount() - 1);
    services.moveRecord(services.recNo(), 1);
}

// Ctrl+S as the toolbar item runs it, after an untimed change when one is given.
void saveInWindow(benchmark::State &state, const char *name, const std::function<void(Window &)> &change)
{
    const SavedCopy file(name);
    Window w;
    if (!openFile(state, w, file.path()))
        return;
    QAction *save = w.window->toolbar().saveItem();
    PaintWatch tv(w.window->tvPage()->grid());
    for (auto _ : state) {
        if (change) {
            state.PauseTiming();
            change(w);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        save->trigger();
        paintNow({&tv});
        if (w.dialogs.errors != 0 || w.window->isModified()) {
            state.SkipWithError("the window did not save the file");
            break;
        }
    }
}

void saveInCore(benchmark::State &state, const char *name, const std::function<void(TDM_7zi &)> &change)
{
    const SavedCopy file(name);
    Core core;
    if (!core.load(state, file.path()))
        return;
    SafeSaveOptions options;
    options.backupRoot = backupFolder();
    for (auto _ : state) {
        if (change) {
            state.PauseTiming();
            change(core.db);
            state.ResumeTiming();
        }
        const FduSaveOutcome outcome = SaveFduFileSafely(core.db, core.doc, file.path(), options);
        if (!outcome.saved() || outcome.backup.empty()) {
            state.SkipWithError(("the core did not save the file: " + outcome.error).c_str());
            break;
        }
        // The window shows the TV list again after its save.
        state.PauseTiming();
        core.db.ServiceTable.setFilter("TypCh=1");
        state.ResumeTiming();
    }
}

}  // namespace

void SaveWindow(benchmark::State &state)
{
    saveInWindow(state, "save-window", {});
}

void SaveWindow_floor(benchmark::State &state)
{
    saveInCore(state, "save-core", {});
}

void SaveWindowAfterMove(benchmark::State &state)
{
    saveInWindow(state, "save-window-moved", [](Window &w) {
        w.window->commandRunner().run(QStringLiteral("Move service"),
                                      [&w] { moveLastServiceToTop(w.db->ServiceTable); });
    });
}

void SaveWindowAfterMove_floor(benchmark::State &state)
{
    saveInCore(state, "save-core-moved", [](TDM_7zi &db) { moveLastServiceToTop(db.ServiceTable); });
}

}  // namespace vantrel::bench
