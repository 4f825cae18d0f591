/*
 * Collects benchmark times as they are reported and sets each registered comparison beside its
 * floor in a text table. The comparisons are shared by the whole program and must be registered
 * before the table is printed. ReportRuns() files each run under its function name and hands it on
 * to the inner reporter; printTable() later looks up the operation and its floor there. A name
 * without results still gets its line.
 */
#include "ratioreporter.h"

#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>
#include <utility>

namespace vantrel::bench
{

namespace
{

std::vector<Comparison> &registry()
{
    // Built on first use, so comparisons can be registered from static initialisers in other
    // source files, whatever order those run in.
    static std::vector<Comparison> list;
    return list;
}

// Three significant figures in the largest unit that keeps the value >= 1,
// so figures of very different size stay readable side by side.
std::string formatNanos(double nanos)
{
    const char *unit = "ns";
    double value = nanos;
    if (value >= 1e9) {
        value /= 1e9;
        unit = "s";
    } else if (value >= 1e6) {
        value /= 1e6;
        unit = "ms";
    } else if (value >= 1e3) {
        value /= 1e3;
        unit = "us";
    }
    char text[32];
    // Two decimals below 10, one below 100, none from there on: 1500 ns becomes 1.50 us and 12345
    // ns becomes 12.3 us.
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f %s" : value >= 10 ? "%.1f %s" : "%.2f %s", value, unit);
    return text;
}

std::string formatRatio(double ratio)
{
    char text[32];
    // A floor far slower than the operation (a count the table keeps against
    // a counting loop) gives ratios far below 0.01; they keep their digits.
    if (ratio < 0.01)
        std::snprintf(text, sizeof text, "%.2gx", ratio);
    else
        std::snprintf(text, sizeof text, ratio >= 100 ? "%.0fx" : ratio >= 10 ? "%.1fx" : "%.2fx", ratio);
    return text;
}

std::string formatNumber(double v)
{
    std::ostringstream out;
    // The stream drops trailing zeros, so an aim of 2.0 reads 2 and 1.5 stays 1.5.
    out << v;
    return out.str();
}

// Floors other than name + "_floor", by comparison name.
std::map<std::string, std::string> &floors()
{
    static std::map<std::string, std::string> byName;
    return byName;
}

}  // namespace

void addComparison(Comparison comparison)
{
    registry().push_back(std::move(comparison));
}

void addComparison(Comparison comparison, const std::string &floor)
{
    // Must come before the move below, which takes the name away. The floor is kept by name, so
    // registering a name again with another floor changes it for both lines.
    floors()[comparison.name] = floor;
    addComparison(std::move(comparison));
}

std::string floorOf(const Comparison &comparison)
{
    const auto it = floors().find(comparison.name);
    return it == floors().end() ? comparison.name + "_floor" : it->second;
}

const std::vector<Comparison> &comparisons()
{
    return registry();
}

RatioReporter::RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
    : m_inner(std::move(inner))
{
}

// False from the inner reporter stops the run before any benchmark starts, so its answer is handed
// back unchanged.
bool RatioReporter::ReportContext(const Context &context)
{
    return m_inner->ReportContext(context);
}

void RatioReporter::ReportRuns(const std::vector<Run> &reports)
{
    for (const Run &run : reports) {
        // Runs of one function with different arguments share this entry and are averaged
        // together.
        Measured &m = m_results[run.run_name.function_name];
        if (run.error_occurred) {
            // One failed run marks the whole entry as failed, even when other repetitions gave
            // times.
            m.error = run.error_message;
            continue;
        }
        // The time is per iteration in the run's own unit, and the multiplier is how many of that
        // unit make a second: 2.5 ms gives 2.5 / 1000 * 1e9 = 2500000 ns.
        const double nanos = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        const auto paired = run.counters.find(PairedRatioCounter);
        if (run.run_type == Run::RT_Aggregate) {
            // Other aggregates, such as the mean, are left out. Once a median is set, nanos()
            // prefers it to the average of the single runs.
            if (run.aggregate_name == "median") {
                m.medianNanos = nanos;
                if (paired != run.counters.end())
                    m.medianPaired = paired->second.value;
            }
        } else {
            m.nanosSum += nanos;
            ++m.samples;
            if (paired != run.counters.end()) {
                m.pairedSum += paired->second.value;
                ++m.pairedSamples;
            }
        }
    }
    m_inner->ReportRuns(reports);
}

void RatioReporter::Finalize()
{
    m_inner->Finalize();
}

void RatioReporter::printTable(std::ostream &out) const
{
    struct Line
    {
        std::string name, time, floor, ratio, paired, aim;
    };
    std::vector<Line> lines{{"operation", "time", "floor", "ratio", "paired", "aim"}};
    bool anyPaired = false;

    for (const Comparison &c : comparisons()) {
        Line line{c.name, "-", "-", "-", "-", "-"};
        const auto measured = m_results.find(c.name);
        const auto floor = m_results.find(floorOf(c));
        const std::string per = c.unit.empty() ? std::string() : "/" + c.unit;
        // An iteration over 60000 records that takes 3 ms reads 50.0 ns/record; a count of zero or
        // less falls back to one.
        const double units = c.unitsPerIteration > 0 ? c.unitsPerIteration : 1.0;

        std::string aimText;
        if (c.maxRatio > 0)
            aimText = "<= " + formatNumber(c.maxRatio) + "x floor";
        if (c.maxNanosPerUnit > 0)
            aimText += (aimText.empty() ? "" : ", ") + std::string("< ") + formatNanos(c.maxNanosPerUnit) + per;

        bool haveTime = false;
        bool haveFloor = false;
        if (measured == m_results.end())
            line.time = "not run";
        else if (!measured->second.valid())
            line.time = "failed: " + measured->second.error;
        else {
            line.time = formatNanos(measured->second.nanos() / units) + per;
            haveTime = true;
        }
        if (floor == m_results.end())
            line.floor = "not run";
        else if (!floor->second.valid())
            line.floor = "failed: " + floor->second.error;
        else {
            line.floor = formatNanos(floor->second.nanos() / units) + per;
            haveFloor = true;
        }

        // The verdict is information for the reader of the table; the
        // program's exit code never depends on it.
        std::string verdict;
        bool met = true;
        bool judged = false;
        const bool havePaired = haveTime && measured->second.hasPaired();
        if (havePaired) {
            line.paired = formatRatio(measured->second.paired());
            anyPaired = true;
        }
        std::optional<double> ratio;
        if (haveTime && haveFloor) {
            ratio = measured->second.nanos() / floor->second.nanos();
            line.ratio = formatRatio(*ratio);
        }
        // The paired ratio replaces the twin ratio for the verdict only; the ratio column keeps
        // the twin's figure. It also lets the aim be judged when the floor benchmark did not run.
        if (havePaired)
            ratio = measured->second.paired();
        if (c.maxRatio > 0 && ratio) {
            judged = true;
            met = met && *ratio <= c.maxRatio;
        }
        // This aim needs only the operation's own time. With two aims, both must hold for "met",
        // and one that could not be measured is not counted.
        if (haveTime && c.maxNanosPerUnit > 0) {
            judged = true;
            met = met && measured->second.nanos() / units < c.maxNanosPerUnit;
        }
        if (!aimText.empty())
            line.aim = aimText + (judged ? (met ? " (met)" : " (missed)") : "");
        lines.push_back(std::move(line));
    }

    // Widths are taken over the finished cells, headings included; the aim comes last and needs
    // none.
    std::size_t widths[5] = {0, 0, 0, 0, 0};
    for (const Line &l : lines) {
        widths[0] = std::max(widths[0], l.name.size());
        widths[1] = std::max(widths[1], l.time.size());
        widths[2] = std::max(widths[2], l.floor.size());
        widths[3] = std::max(widths[3], l.ratio.size());
        widths[4] = std::max(widths[4], l.paired.size());
    }
    out << "\nEach operation beside its floor (wall time, median when repeated):\n";
    for (const Line &l : lines) {
        out << std::left << std::setw(static_cast<int>(widths[0] + 2)) << l.name
            << std::right << std::setw(static_cast<int>(widths[1])) << l.time << "  "
            << std::setw(static_cast<int>(widths[2])) << l.floor << "  "
            << std::setw(static_cast<int>(widths[3])) << l.ratio << "  ";
        if (anyPaired)
            out << std::setw(static_cast<int>(widths[4])) << l.paired << "  ";
        out << std::left << l.aim << '\n';
    }
    if (anyPaired)
        out << "paired: the operation over its floor timed in turns in one loop; where there is one, the aim is "
               "judged on it.\n";
    out.flush();
}

}  // namespace vantrel::bench
