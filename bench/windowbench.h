#pragma once

// What the window benchmarks share: an editor made as the program makes it,
// the generated files it opens, a bare database for the floors, and a way
// to end a measurement once the changed grids are painted.

#include <initializer_list>
#include <memory>
#include <string>

#include <QObject>

#include <benchmark/benchmark.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "Unit1.h"
#include "dialogs.h"
#include "removabledrives.h"

class QAbstractItemView;

namespace vantrel::bench
{

// One frame at 60 Hz: what a command may take before the window stutters.
constexpr double FrameNanos = 16e6;

class SilentDialogs final : public Dialogs
{
public:
    int errors = 0;  // error boxes the window would have shown

    void showMessage(const QString &) override {}
    void showError(const QString &) override { ++errors; }
    bool confirm(const QString &) override { return false; }
    SaveChoice askSaveChanges() override { return SaveChoice::Discard; }
    QString openFileName(const QString &) override { return {}; }
    QString saveFileName(const QString &) override { return {}; }
    QString listFileName(const QString &) override { return {}; }
    QString exportFileName(const QString &) override { return {}; }
    void showAbout() override {}
    int askPosition(int, int) override { return 0; }
};

class NoDrives final : public RemovableDrives
{
public:
    QStringList roots() const override { return {}; }
};

// The generated maximum file, written once per run (empty when it could
// not be written).
const std::string &maxFilePath();
// The maximum file shaped for the editing commands: satellite 0 carries the
// first 10,000 services, and favourite group 0 lists exactly 1,000 TV
// services (the other groups as in the maximum file).
const std::string &editFilePath();
// Services on satellite 0 and TV entries of group 0 in editFilePath().
constexpr int EditSatelliteServices = 10000;
constexpr int EditGroupEntries = 1000;

// One editor as the program makes it, with settings, association and
// backups kept in a scratch folder.
struct Window
{
    SilentDialogs dialogs;
    NoDrives drives;
    std::unique_ptr<vantrel::TDM_7zi> db;
    std::unique_ptr<TfrmMain> window;

    Window();
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;
};

// The folder of this run's backups, removed at exit.
const std::string &backupFolder();

// The window with a generated file open, as the user finds it: TV page, no
// satellite filter. False (and the benchmark skipped) when it fails.
bool openFile(benchmark::State &state, Window &w, const std::string &path);
bool openMaxFile(benchmark::State &state, Window &w);

// The bare database of a floor, loaded from a generated file with the TV
// services shown, as the window leaves them after opening.
struct Core
{
    vantrel::TDM_7zi db;
    vantrel::CFdu doc{db};

    bool load(benchmark::State &state, const std::string &path = maxFilePath());
};

// Watches a grid's viewport for paints, so that a command's measurement can
// end once the grid shows the result: the event loop's next round (run by
// paintNow) normally paints it, and forcing a second paint would count the
// drawing twice.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QAbstractItemView *grid);
    ~PaintWatch() override;
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    void arm() { m_painted = false; }
    // A grid the command left clean is painted anyway, so the time always
    // covers drawing it.
    void paintIfClean();

protected:
    bool eventFilter(QObject *, QEvent *event) override;

private:
    QWidget *m_viewport;
    bool m_painted = false;
};

// Runs what the command posted, as the event loop would in its next round
// (the views' delayed layouts, the shown page's layout, one paint of every
// dirty widget of the window), then paints the watched grids that are still
// unpainted.
void paintNow(std::initializer_list<PaintWatch *> grids);

}  // namespace vantrel::bench
