#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace vantrel::bench
{

// A measured operation and its floor: the benchmark `name` and its twin
// `name + "_floor"` in the same program. The aim is either a ratio to the
// floor or an absolute time per unit; neither is enforced, only printed.
struct Comparison
{
    std::string name;
    std::string unit;  // what one iteration is divided into ("record"); empty = per iteration
    double unitsPerIteration = 1.0;
    double maxRatio = 0.0;  // aim: time <= maxRatio * floor; 0 = no ratio aim
    double maxNanosPerUnit = 0.0;  // aim: time per unit < this; 0 = no absolute aim
};

// The counter a benchmark sets when it also timed its floor in turns with
// itself, in the same loop: its time over the floor's there. A slow spell of
// the machine then weighs on both alike, where the twin benchmarks run
// seconds apart. The table prints it as "paired" and judges the aim on it.
inline constexpr const char *PairedRatioCounter = "per_floor";

// Registers a comparison for the table printed after the run. Call before
// runBenchmarks().
void addComparison(Comparison comparison);
// The same, with another benchmark of the program as its floor (one
// operation measured against a cheaper variant of itself).
void addComparison(Comparison comparison, const std::string &floor);
// The benchmark a comparison is measured against.
std::string floorOf(const Comparison &comparison);
const std::vector<Comparison> &comparisons();

// Passes every report on to the reporter the command line asked for
// (console, JSON or CSV) and keeps each benchmark's wall time per iteration,
// so the ratio table can be printed once the run is over.
class RatioReporter final : public benchmark::BenchmarkReporter
{
public:
    explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner);

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &reports) override;
    void Finalize() override;

    // The table "operation  time  floor  ratio  aim", one line per
    // registered comparison; a missing or failed benchmark shows why.
    void printTable(std::ostream &out) const;

private:
    struct Measured
    {
        double nanosSum = 0.0;  // over the repetitions seen
        int samples = 0;
        double medianNanos = -1.0;  // from the median aggregate when repetitions ran
        double pairedSum = 0.0;  // the paired ratio counter, likewise
        int pairedSamples = 0;
        double medianPaired = -1.0;
        std::string error;

        double nanos() const { return medianNanos >= 0.0 ? medianNanos : nanosSum / samples; }
        bool hasPaired() const { return medianPaired >= 0.0 || pairedSamples > 0; }
        double paired() const { return medianPaired >= 0.0 ? medianPaired : pairedSum / pairedSamples; }
        bool valid() const { return error.empty() && (medianNanos >= 0.0 || samples > 0); }
    };

    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    std::map<std::string, Measured> m_results;  // by function name
};

}  // namespace vantrel::bench
