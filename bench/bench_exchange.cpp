// Channel list operations on the maximum receiver file, each beside the
// file's Load as its floor: exporting the csv list, applying a list that
// moves every service and changes flags, comparing the file with that
// reordered copy, removing 5,000 services stored twice. Each operation works on tables already loaded; its floor
// is the load that brings them in, measured on its own and in turns with
// the operation inside the operation's loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "applylist.h"
#include "benchmain.h"
#include "documentio.h"
#include "duplicates.h"
#include "exportlist.h"
#include "filediff.h"
#include "maxdatabase.h"
#include "ratioreporter.h"
#include "schema.h"

namespace
{

using vantrel::CFdu;
using vantrel::TDM_7zi;

std::string tempFolder()
{
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// A csv list of every service with the numbers of each kind reversed and
// the flags of every other service changed, so applying it moves them all.
std::string reversedList(const std::string &csv)
{
    std::vector<std::string> lines;
    std::size_t tv = 0;
    for (std::size_t at = 0; at < csv.size();) {
        const std::size_t end = csv.find('\n', at);
        lines.push_back(csv.substr(at, end - at));
        tv += lines.back().find(",DST0,") != std::string::npos;
        at = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::size_t count = i < tv ? tv : lines.size() - tv;
        const std::size_t number = std::stoul(line.substr(1, line.find(',', 1) - 1));
        std::string rest = line.substr(line.find(',', 1));
        rest.erase(rest.rfind(',') + 1);
        out += "," + std::to_string(count + 1 - number) + rest + (i % 2 == 0 ? "L\n" : "12S\n");
    }
    return out;
}

// The maximum file, its csv export and the reordering list, made once.
struct MaxFile
{
    std::string path;
    std::string csv;
    std::string reversed;
    std::string error;

    MaxFile()
    {
        path = tempFolder() + "/vantrel-bench-exchange-" + std::to_string(::getpid()) + ".fdu";
        TDM_7zi db;
        CFdu doc(db);
        vantrel::bench::fillDatabase(db);
        doc.VersionText = "7R0 1.08";
        if (!vantrel::SaveFduFile(db, doc, path).saved()) {
            error = "the maximum file could not be saved";
            return;
        }
        if (!vantrel::OpenFduFile(db, doc, path).loaded()) {
            error = "the maximum file did not load";
            return;
        }
        csv = vantrel::exportServices(db, vantrel::ExportFormat::Csv);
        reversed = reversedList(csv);
    }
    ~MaxFile() { std::remove(path.c_str()); }
    MaxFile(const MaxFile &) = delete;
    MaxFile &operator=(const MaxFile &) = delete;
};

MaxFile &maxFile()
{
    static const std::unique_ptr<MaxFile> instance = std::make_unique<MaxFile>();
    return *instance;
}

// The maximum file with 5,000 services stored twice: each of the first
// 5,000 TV services has a copy further down, on its transponder with its
// service id and name, in the favourite groups the copy was in.
struct CopiesFile
{
    static constexpr int Pairs = 5000;
    std::string path;
    std::string error;

    CopiesFile()
    {
        path = tempFolder() + "/vantrel-bench-copies-" + std::to_string(::getpid()) + ".fdu";
        TDM_7zi db;
        CFdu doc(db);
        vantrel::bench::fillDatabase(db);
        doc.VersionText = "7R0 1.08";
        vantrel::Table &services = db.ServiceTable;
        for (int p = 1; p <= Pairs; ++p) {
            const vantrel::RecordView original = services.atPosition(p);
            const std::int32_t sid = original.asInt(vantrel::SvcF::SvcId);
            const std::int32_t tp = original.asInt(vantrel::SvcF::TpIdx);
            const std::int32_t satellite = original.asInt(vantrel::SvcF::SatIdx);
            const std::string name = original.asText(vantrel::SvcF::Name);
            services.modifyRecord(services.atPosition(p + 2 * Pairs), [&](vantrel::Table::Editor &e) {
                e.setInt(vantrel::SvcF::SvcId, sid);
                e.setInt(vantrel::SvcF::TpIdx, tp);
                e.setInt(vantrel::SvcF::SatIdx, satellite);
                e.setText(vantrel::SvcF::Name, name);
            });
        }
        if (!vantrel::SaveFduFile(db, doc, path).saved())
            error = "the file with copies could not be saved";
    }
    ~CopiesFile() { std::remove(path.c_str()); }
    CopiesFile(const CopiesFile &) = delete;
    CopiesFile &operator=(const CopiesFile &) = delete;
};

CopiesFile &copiesFile()
{
    static const std::unique_ptr<CopiesFile> instance = std::make_unique<CopiesFile>();
    return *instance;
}

bool load(benchmark::State &state, TDM_7zi &db, CFdu &doc)
{
    const MaxFile &file = maxFile();
    if (!file.error.empty()) {
        state.SkipWithError(file.error.c_str());
        return false;
    }
    const vantrel::FduLoadOutcome outcome = vantrel::OpenFduFile(db, doc, file.path);
    if (!outcome.loaded())
        state.SkipWithError(("the maximum file did not load: " + outcome.message).c_str());
    return outcome.loaded();
}

// The file's load timed in turns with an operation, in the operation's own
// loop: each iteration loads (not in the benchmark's time, but timed here)
// and then runs the operation. The operation's time over the loads' is set
// as the paired ratio, which a slow spell of the machine moves far less
// than the ratio of two benchmarks run seconds apart.
class LoadInTurns
{
public:
    explicit LoadInTurns(benchmark::State &state)
        : m_state(state)
    {
    }
    LoadInTurns(const LoadInTurns &) = delete;
    LoadInTurns &operator=(const LoadInTurns &) = delete;
    ~LoadInTurns()
    {
        if (m_loadSeconds > 0 && m_operationSeconds > 0)
            m_state.counters[vantrel::bench::PairedRatioCounter] = m_operationSeconds / m_loadSeconds;
    }

    // Loads the file into db; the operation's time starts when it returns.
    // A failed load ends the benchmark with an error.
    bool load(TDM_7zi &db, CFdu &doc)
    {
        m_state.PauseTiming();
        const Clock::time_point start = Clock::now();
        const bool loaded = vantrel::OpenFduFile(db, doc, maxFile().path).loaded();
        const Clock::time_point end = Clock::now();
        m_loadSeconds += std::chrono::duration<double>(end - start).count();
        m_state.ResumeTiming();
        if (!loaded)
            m_state.SkipWithError("a load failed");
        m_operationStart = Clock::now();
        return loaded;
    }
    void operationDone()
    {
        m_operationSeconds += std::chrono::duration<double>(Clock::now() - m_operationStart).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    benchmark::State &m_state;
    Clock::time_point m_operationStart;
    double m_loadSeconds = 0;
    double m_operationSeconds = 0;
};

// The floor of every operation here: the file's Load.
void loadFloor(benchmark::State &state)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!load(state, db, doc))
        return;
    for (auto _ : state) {
        if (!vantrel::OpenFduFile(db, doc, maxFile().path).loaded()) {
            state.SkipWithError("a load failed");
            break;
        }
    }
}

void exportAs(benchmark::State &state, vantrel::ExportFormat format)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!load(state, db, doc))
        return;
    TDM_7zi scratch;
    CFdu scratchDoc(scratch);
    std::size_t bytes = 0;
    LoadInTurns turns(state);
    for (auto _ : state) {
        if (!turns.load(scratch, scratchDoc))
            break;
        const std::string text = vantrel::exportServices(db, format);
        turns.operationDone();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Export(benchmark::State &state)
{
    exportAs(state, vantrel::ExportFormat::Csv);
}

void ExportJson(benchmark::State &state)
{
    exportAs(state, vantrel::ExportFormat::Json);
}

// An owner's apply: the file just opened, the list read and applied. Only
// reading and applying the list are timed; the file is opened again before
// each iteration, so every apply moves every service, changes half the
// flags and adds favourite entries.
void Apply(benchmark::State &state)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!load(state, db, doc))
        return;
    const MaxFile &file = maxFile();
    LoadInTurns turns(state);
    for (auto _ : state) {
        if (!turns.load(db, doc))
            break;
        const vantrel::ApplySummary summary
            = vantrel::applyChannelList(db, doc, vantrel::readChannelList(file.reversed));
        turns.operationDone();
        if (!summary.changed || summary.unmatchedInFile != 0) {
            state.SkipWithError("the list did not reorder the whole file");
            break;
        }
    }
}

// Lists applied one after another while the file stays open: the reversed
// list and the file's own order take turns. A table keeps the slots of
// records it removed until the file is opened again, so every other apply
// writes its added favourite entries to memory the process never touched.
void ApplyAgain(benchmark::State &state)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!load(state, db, doc))
        return;
    const MaxFile &file = maxFile();
    bool reversed = true;
    for (auto _ : state) {
        const vantrel::ApplySummary summary
            = vantrel::applyChannelList(db, doc, vantrel::readChannelList(reversed ? file.reversed : file.csv));
        if (!summary.changed || summary.unmatchedInFile != 0) {
            state.SkipWithError("the list did not reorder the whole file");
            break;
        }
        reversed = !reversed;
    }
}

// The file against its reordered copy: every service is paired, most of
// them moved, half with other flags.
void Diff(benchmark::State &state)
{
    TDM_7zi a;
    CFdu aDoc(a);
    TDM_7zi b;
    CFdu bDoc(b);
    if (!load(state, a, aDoc) || !load(state, b, bDoc))
        return;
    vantrel::applyChannelList(b, bDoc, vantrel::readChannelList(maxFile().reversed));
    TDM_7zi scratch;
    CFdu scratchDoc(scratch);
    std::size_t changes = 0;
    LoadInTurns turns(state);
    for (auto _ : state) {
        if (!turns.load(scratch, scratchDoc))
            break;
        const vantrel::FileDiff diff = vantrel::diffDatabases(a, b);
        turns.operationDone();
        changes = diff.size();
        benchmark::DoNotOptimize(diff.entries().data());
    }
    state.counters["changes"] = static_cast<double>(changes);
}

// Finding the copies and removing them, beside the load of the file that
// holds them.
void Dedupe(benchmark::State &state)
{
    const CopiesFile &file = copiesFile();
    if (!file.error.empty()) {
        state.SkipWithError(file.error.c_str());
        return;
    }
    TDM_7zi db;
    CFdu doc(db);
    std::chrono::duration<double> loads{0};
    std::chrono::duration<double> dedupes{0};
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = vantrel::OpenFduFile(db, doc, file.path).loaded();
        const auto loadedAt = std::chrono::steady_clock::now();
        loads += loadedAt - start;
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the file with copies did not load");
            break;
        }
        const auto began = std::chrono::steady_clock::now();
        removed = vantrel::removeDuplicates(db, vantrel::findDuplicates(db)).removed;
        dedupes += std::chrono::steady_clock::now() - began;
        if (removed < CopiesFile::Pairs) {
            state.SkipWithError("the copies were not all found");
            break;
        }
    }
    state.counters["removed"] = removed;
    if (loads.count() > 0)
        state.counters[vantrel::bench::PairedRatioCounter] = dedupes / loads;
}

void copiesLoadFloor(benchmark::State &state)
{
    const CopiesFile &file = copiesFile();
    TDM_7zi db;
    CFdu doc(db);
    for (auto _ : state) {
        if (!file.error.empty() || !vantrel::OpenFduFile(db, doc, file.path).loaded()) {
            state.SkipWithError("the file with copies did not load");
            break;
        }
    }
}

}  // namespace

BENCHMARK(Export)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFloor)->Name("Export_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportJson)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFloor)->Name("ExportJson_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(Apply)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFloor)->Name("Apply_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFloor)->Name("ApplyAgain_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(Diff)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFloor)->Name("Diff_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(Dedupe)->Unit(benchmark::kMillisecond);
BENCHMARK(copiesLoadFloor)->Name("Dedupe_floor")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    using vantrel::bench::addComparison;
    addComparison({"Export", "", 1, 2.0, 0.0});
    addComparison({"ExportJson", "", 1, 2.0, 0.0});
    addComparison({"Apply", "", 1, 2.0, 0.0});
    addComparison({"ApplyAgain", "", 1, 0.0, 0.0});
    addComparison({"Diff", "", 1, 2.0, 0.0});
    addComparison({"Dedupe", "", 1, 3.0, 0.0});
    return vantrel::bench::runBenchmarks(argc, argv);
}
