// The in-memory table under the service list of a full receiver (60,000
// records, the record rules on), each operation beside a plain-vector floor
// doing the same work without rules, events or views.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "DataModule_7zi.h"
#include "benchmain.h"
#include "ratioreporter.h"
#include "schema.h"
#include "servicesample.h"
#include "tablesort.h"

namespace
{

using vantrel::Table;
using vantrel::TDM_7zi;
namespace SvcF = vantrel::SvcF;
using vantrel::bench::ServiceSample;

// Must stay even, and the samples must split evenly by TypCh: the checks in SetFilter and
// RecordCount expect exactly ServiceCount / 2 = 30,000 TV records.
constexpr int ServiceCount = 60000;
constexpr int Transponders = 8000;
constexpr int Satellites = 250;

// What a service record holds, as a plain struct: the floor's "table".
struct ServiceRow
{
    std::int32_t code = 0;
    std::int32_t n = 0;
    std::int32_t logicalChNum = 0;
    std::int32_t codePage = 0;
    // 32 characters and the closing zero; copyText cuts longer names to fit.
    char name[33] = {};
    std::int32_t svcId = 0;
    std::int32_t pmtPid = 0;
    std::int32_t pcrPid = 0;
    std::int32_t videoPid = 0;
    std::int32_t audioPid = 0;
    bool isAc3 = false;
    std::int32_t audioAuto = 0;
    std::int32_t audioRes = 0;
    std::int32_t nameIndex = 0;
    std::int32_t tpIdx = 0;
    std::int32_t favIdx = 0;
    std::int32_t caSystemId = 0;
    std::int32_t curCaSystem = 0;
    std::int32_t tunerNum = 0;
    bool isSkip = false;
    bool isCas = false;
    bool isLock = false;
    std::int32_t isRenamed = 0;
    std::int32_t isEitAvail = 0;
    std::int32_t soundMode = 0;
    std::int32_t soundLevel = 0;
    std::int32_t markBit = 0;
    std::int32_t delCheck = 0;
    std::int32_t resBit = 0;
    std::int32_t typCh = 0;
    std::int32_t satIdx = 0;
    char caSystem[11] = {};
};

void copyText(char *field, std::size_t capacity, const std::string &text)
{
    // Cuts the text to leave room for the zero: 40 characters copied into name[33] keep the first
    // 32, with the zero at index 32. capacity must be at least 1, since 0 - 1 would wrap to a huge
    // size.
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

const std::vector<ServiceSample> &samples()
{
    // Generated once, on the first call. The append benchmarks fetch the list before their loops,
    // so generating it is never timed.
    static const std::vector<ServiceSample> list = [] {
        std::vector<ServiceSample> v;
        v.reserve(ServiceCount);
        for (int i = 0; i < ServiceCount; ++i)
            v.push_back(vantrel::bench::serviceSample(i, Transponders, Satellites));
        return v;
    }();
    return list;
}

// The work a reader does per service: append (the insert rule runs), set a
// few fields, post (the post rule runs).
void appendService(Table &table, const ServiceSample &s)
{
    // The setters below name a field but no record, so they rely on append() having made the new
    // record the current one; post() then completes it.
    table.append();
    table.setText(SvcF::Name, s.name);
    table.setInt(SvcF::SvcId, s.svcId);
    table.setInt(SvcF::TpIdx, s.tpIdx);
    table.setInt(SvcF::SatIdx, s.satIdx);
    table.setInt(SvcF::TypCh, s.typCh);
    table.setInt(SvcF::FavIdx, s.favIdx);
    table.post();
}

// The same record as the insert rule and appendService leave it.
ServiceRow rowFor(const ServiceSample &s, std::int32_t code, std::int32_t count)
{
    ServiceRow r;
    r.code = code;
    // n counts from 1 while code counts from 0, so the first record has code 0 and n 1.
    r.n = code + 1;
    // count is the number of records already present. Both callers append in order from an empty
    // start, so they pass the same number for code and count.
    r.logicalChNum = count;
    // The default name is written and then replaced, as happens to a table record when the insert
    // rule runs and appendService sets the name. Dropping the first copy would give the floor less
    // work than the table.
    copyText(r.name, sizeof r.name, "New Channel");
    copyText(r.name, sizeof r.name, s.name);
    r.svcId = s.svcId;
    r.tpIdx = s.tpIdx;
    r.satIdx = s.satIdx;
    r.typCh = s.typCh;
    r.favIdx = s.favIdx;
    return r;
}

// One database filled once with the 60,000 services, and the same records
// as plain structs for the floors.
struct Populated
{
    TDM_7zi db;
    std::vector<ServiceRow> rows;
    // The sum of svcId over the rows with typCh 1, which Walk must reach through the filtered
    // table. It is 64-bit so that adding tens of thousands of ids cannot overflow.
    std::int64_t tvSvcIdSum = 0;

    Populated()
    {
        // The same steps in the same order as the untimed part of AppendWithRules: filters
        // cleared, controls detached and tables reopened before the appends, controls attached
        // again after them.
        db.ClearFilters();
        db.DetachControls();
        db.ReopenTables();
        for (const ServiceSample &s : samples())
            appendService(db.ServiceTable, s);
        db.AttachControls();
        rows.reserve(ServiceCount);
        for (int i = 0; i < ServiceCount; ++i) {
            // The index serves as the code, so rows[i].code == i. SortNameThenId depends on this
            // when it compares codes from the table with indexes into rows.
            rows.push_back(rowFor(samples()[static_cast<std::size_t>(i)], i, i));
            if (rows.back().typCh == 1)
                tvSvcIdSum += rows.back().svcId;
        }
    }
};

Populated &populated()
{
    // The benchmarks other than the two append ones share this instance, so they must not leave
    // records changed or moved. Being built on first use, it costs nothing when only the append
    // benchmarks are selected.
    static const std::unique_ptr<Populated> instance = std::make_unique<Populated>();
    return *instance;
}

// The service table in stored order under the given filter.
Table &services(const char *filter)
{
    // Sort and filter are both set on every call because the table is shared, and the benchmark
    // before may have ended with another view, for example by returning early from a failed check.
    Table &table = populated().db.ServiceTable;
    table.setSort("", false);
    table.setFilter(filter);
    return table;
}

// --- AppendWithRules ---

void AppendWithRules(benchmark::State &state)
{
    const std::vector<ServiceSample> &list = samples();
    // A database of its own, since the loop reopens the tables and would destroy the shared one's
    // records.
    TDM_7zi db;
    for (auto _ : state) {
        // Resetting the tables is kept out of the time, which leaves the appends alone between
        // ResumeTiming and the next PauseTiming.
        state.PauseTiming();
        db.ClearFilters();
        db.DetachControls();
        db.ReopenTables();
        state.ResumeTiming();

        Table &table = db.ServiceTable;
        for (const ServiceSample &s : list)
            appendService(table, s);

        state.PauseTiming();
        db.AttachControls();
        // From the second iteration on, this also shows that the reset emptied the table: leftover
        // records would make the total larger than 60,000.
        if (table.totalRecordCount() != ServiceCount) {
            state.SkipWithError("the table does not hold every appended record");
            break;
        }
        state.ResumeTiming();
    }
    // One iteration handles 60,000 records, so the reported rate is in records and not in whole
    // fills.
    state.SetItemsProcessed(state.iterations() * ServiceCount);
}

void AppendWithRules_floor(benchmark::State &state)
{
    const std::vector<ServiceSample> &list = samples();
    for (auto _ : state) {
        // Starts empty and without reserve, so the vector's growth is part of the floor's time.
        std::vector<ServiceRow> rows;
        std::int32_t code = 0;
        for (const ServiceSample &s : list) {
            rows.push_back(rowFor(s, code, code));
            ++code;
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ServiceCount);
}

// --- SetFilter: "TypCh=1" and "TypCh=0" in turn, each passing half ---

void SetFilter(benchmark::State &state)
{
    Table &table = services("");
    table.setFilter("TypCh=1");
    // The count alone would not tell the halves apart, as TypCh=0 also passes 30,000 records;
    // reading TypCh from the current record does.
    if (table.recordCount() != ServiceCount / 2 || table.asInt(SvcF::TypCh) != 1) {
        state.SkipWithError("the filter TypCh=1 does not select the TV half");
        return;
    }
    // The table is under TypCh=1 at this point, so starting with TypCh=0 makes every timed call a
    // real change and never a repeat of the filter already set.
    bool tv = false;
    for (auto _ : state) {
        table.setFilter(tv ? "TypCh=1" : "TypCh=0");
        tv = !tv;
    }
    table.setFilter("");
}

void SetFilter_floor(benchmark::State &state)
{
    const std::vector<ServiceRow> &rows = populated().rows;
    std::vector<int> visible;
    // Room for every row is taken once, and clear() keeps it, so the loop does not allocate.
    visible.reserve(rows.size());
    std::int32_t kind = 0;
    for (auto _ : state) {
        visible.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].typCh == kind)
                visible.push_back(static_cast<int>(i));
        }
        benchmark::DoNotOptimize(visible.data());
        benchmark::ClobberMemory();
        // Runs 0, 1, 0, 1, the same order of kinds as in SetFilter.
        kind = 1 - kind;
    }
}

// --- RecordCount under the TV filter ---

void RecordCount(benchmark::State &state)
{
    Table &table = services("TypCh=1");
    for (auto _ : state) {
        int count = table.recordCount();
        // Makes the compiler treat the count as used; otherwise the call's result could be
        // dropped.
        benchmark::DoNotOptimize(count);
    }
    // Checked after the loop, while the filter is still set; the line below must come later.
    if (table.recordCount() != ServiceCount / 2)
        state.SkipWithError("recordCount under TypCh=1 is not half the records");
    table.setFilter("");
}

void RecordCount_floor(benchmark::State &state)
{
    const std::vector<ServiceRow> &rows = populated().rows;
    for (auto _ : state) {
        // The floor has no view to ask, so it scans all 60,000 rows for every count.
        int count = 0;
        for (const ServiceRow &r : rows)
            count += r.typCh == 1 ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
}

// --- SortTwoFields: TypCh;SvcId ascending, then back to stored order ---

bool sortedByKindAndId(const Table &table)
{
    // Compares each row with the one before, so a view of no rows or one row counts as sorted.
    // Pairs compare by TypCh first and SvcId second: (0, 9) comes before (1, 2). Equal pairs pass,
    // so the order among ties is not checked.
    for (int row = 1; row < table.recordCount(); ++row) {
        const auto a = std::make_pair(table.row(row - 1).asInt(SvcF::TypCh), table.row(row - 1).asInt(SvcF::SvcId));
        const auto b = std::make_pair(table.row(row).asInt(SvcF::TypCh), table.row(row).asInt(SvcF::SvcId));
        if (b < a)
            return false;
    }
    return true;
}

void SortTwoFields(benchmark::State &state)
{
    Table &table = services("");
    table.setSort("TypCh;SvcId", false);
    // Has to be read before the next line takes the sort away.
    const bool sorted = sortedByKindAndId(table);
    table.setSort("", false);
    // Code 0 belongs to the first record appended, so finding it in row 0 shows that the stored
    // order is back.
    if (!sorted || table.row(0).asInt(SvcF::Code) != 0) {
        state.SkipWithError("setSort(\"TypCh;SvcId\") did not order the records, or the stored order did not return");
        return;
    }
    for (auto _ : state) {
        table.setSort("TypCh;SvcId", false);
        table.setSort("", false);
    }
}

void SortTwoFields_floor(benchmark::State &state)
{
    const std::vector<ServiceRow> &rows = populated().rows;
    // Each key carries the row's index as its third part, which survives the sort and gives the
    // new order.
    std::vector<std::tuple<std::int32_t, std::int32_t, int>> keys;
    std::vector<int> order(rows.size());
    keys.reserve(rows.size());
    for (auto _ : state) {
        keys.clear();
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys.emplace_back(rows[i].typCh, rows[i].svcId, static_cast<int>(i));
        // The comparison leaves the index out, and the stable sort keeps ties as they were stored:
        // (1, 500, 3) stays ahead of (1, 500, 7).
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = std::get<2>(keys[i]);
        // Without this the compiler could drop the sorted order, since the loop below overwrites
        // all of it.
        benchmark::DoNotOptimize(order.data());
        // Back to stored order.
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        benchmark::DoNotOptimize(order.data());
        benchmark::ClobberMemory();
    }
}

// --- SortNameThenId: the two title clicks of the service grid, Name and
// then Name;SvcId; the stored order comes back untimed ---

// Codes of the rows in view order.
std::vector<std::int32_t> rowCodes(const Table &table)
{
    std::vector<std::int32_t> codes;
    codes.reserve(static_cast<std::size_t>(table.recordCount()));
    for (int row = 0; row < table.recordCount(); ++row)
        codes.push_back(table.row(row).asInt(SvcF::Code));
    return codes;
}

// The plain vector sorted the straightforward way: a stable comparison sort
// on the text order, then again with SvcId added.
void sortedByNameThenId(const std::vector<ServiceRow> &rows, std::vector<int> &order)
{
    // Every call starts again from 0, 1, 2 and so on, so no round gains from the order the last
    // one left behind.
    order.resize(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The view ends at the field's closing zero, so unused bytes behind the name take no part in
    // the comparison.
    const auto name = [&](int i) { return std::string_view(rows[static_cast<std::size_t>(i)].name); };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return vantrel::compareText(name(a), name(b)) < 0; });
    benchmark::DoNotOptimize(order.data());
    // Starts from the name order made above. Records equal in both name and SvcId keep their
    // stored order through both stable sorts, which makes the result unique and lets
    // SortNameThenId compare it record by record.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // A nonzero result means the names differ and decides the order; only equal names go on to
        // SvcId.
        if (const int c = vantrel::compareText(name(a), name(b)))
            return c < 0;
        return rows[static_cast<std::size_t>(a)].svcId < rows[static_cast<std::size_t>(b)].svcId;
    });
}

void SortNameThenId(benchmark::State &state)
{
    Table &table = services("");
    table.setSort("Name", false);
    table.setSort("Name;SvcId", false);
    std::vector<int> expected;
    sortedByNameThenId(populated().rows, expected);
    // The codes must be copied while the sort is still on, because the next line restores the
    // stored order.
    const std::vector<std::int32_t> codes = rowCodes(table);
    table.setSort("", false);
    // expected holds row indexes and codes holds Code values; the two agree because Code equals
    // the index in Populated. With both ends given, std::equal also fails on different lengths.
    if (!std::equal(codes.begin(), codes.end(), expected.begin(), expected.end())) {
        state.SkipWithError(
            "setSort(\"Name;SvcId\") after setSort(\"Name\") gave another order than a stable sort");
        return;
    }
    for (auto _ : state) {
        table.setSort("Name", false);
        table.setSort("Name;SvcId", false);
        // Without this reset the next Name sort would start from the Name;SvcId view and not from
        // stored order, as the first round does.
        state.PauseTiming();
        table.setSort("", false);
        state.ResumeTiming();
    }
}

void SortNameThenId_floor(benchmark::State &state)
{
    const std::vector<ServiceRow> &rows = populated().rows;
    std::vector<int> order;
    for (auto _ : state) {
        sortedByNameThenId(rows, order);
        benchmark::DoNotOptimize(order.data());
        benchmark::ClobberMemory();
    }
}

// --- MoveEndToFront: the last record becomes the first, and back ---

void MoveEndToFront(benchmark::State &state)
{
    Table &table = services("");
    // Positions run from 1 to total, unlike row(), which starts at 0. The last record is therefore
    // at total and not at total - 1.
    const int total = table.totalRecordCount();
    const std::int32_t lastCode = table.atPosition(total).asInt(SvcF::Code);
    // The position is read only if moveRecord reported success. The second move undoes the first,
    // so the check itself leaves the shared table in stored order.
    const bool moved = table.moveRecord(total, 1) && table.atPosition(1).asInt(SvcF::Code) == lastCode;
    const bool back = table.moveRecord(1, total) && table.atPosition(total).asInt(SvcF::Code) == lastCode;
    if (!moved || !back) {
        state.SkipWithError("moveRecord did not move the last record to the front and back");
        return;
    }
    for (auto _ : state) {
        // Each iteration makes both moves, so it ends with the order it began with and every round
        // does the same work.
        table.moveRecord(total, 1);
        table.moveRecord(1, total);
    }
}

void MoveEndToFront_floor(benchmark::State &state)
{
    std::vector<ServiceRow> &rows = populated().rows;
    // Pointers are rotated and not the rows, so the shared rows keep their places for the other
    // floors.
    std::vector<ServiceRow *> order;
    order.reserve(rows.size());
    for (ServiceRow &r : rows)
        order.push_back(&r);
    for (auto _ : state) {
        // Turns A B C into C A B; the second rotate turns it back into A B C.
        std::rotate(order.begin(), order.end() - 1, order.end());
        std::rotate(order.begin(), order.begin() + 1, order.end());
        benchmark::DoNotOptimize(order.data());
        benchmark::ClobberMemory();
    }
}

// --- Walk: first()/next() to the end of the TV view, reading SvcId ---

void Walk(benchmark::State &state)
{
    Table &table = services("TypCh=1");
    std::int64_t sum = 0;
    for (auto _ : state) {
        // Set to zero each round, so after the loop it holds the sum of one walk, ready to compare
        // with tvSvcIdSum.
        sum = 0;
        for (table.first(); !table.eof(); table.next())
            sum += table.asInt(SvcF::SvcId);
        benchmark::DoNotOptimize(sum);
    }
    if (sum != populated().tvSvcIdSum)
        state.SkipWithError("the walk did not visit exactly the TV records");
    table.setFilter("");
    // Counts the 30,000 records visited per walk, not the 60,000 stored.
    state.SetItemsProcessed(state.iterations() * ServiceCount / 2);
}

void Walk_floor(benchmark::State &state)
{
    const std::vector<ServiceRow> &rows = populated().rows;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const ServiceRow &r : rows) {
            if (r.typCh == 1)
                sum += r.svcId;
        }
        benchmark::DoNotOptimize(sum);
    }
    // The scan touches all 60,000 rows but reports the 30,000 it adds up, so its rate is in the
    // same unit as Walk's.
    state.SetItemsProcessed(state.iterations() * ServiceCount / 2);
}

}  // namespace

BENCHMARK(AppendWithRules)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendWithRules_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(SetFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetFilter_floor)->Unit(benchmark::kMicrosecond);
// With no unit given, the library reports this one in nanoseconds, while its floor is shown in
// microseconds; mind that when reading the two side by side.
BENCHMARK(RecordCount);
BENCHMARK(RecordCount_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(SortTwoFields)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTwoFields_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(SortNameThenId)->Unit(benchmark::kMillisecond);
BENCHMARK(SortNameThenId_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveEndToFront)->Unit(benchmark::kMicrosecond);
BENCHMARK(MoveEndToFront_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(Walk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Walk_floor)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    using vantrel::bench::addComparison;
    // No second name is passed in this list, unlike SaveVerified in the file benchmark: each
    // benchmark here has a twin with the suffix _floor. This entry passes ServiceCount because one
    // iteration appends that many records.
    addComparison({"AppendWithRules", "record", ServiceCount, 0.0, 1000.0});
    addComparison({"SetFilter", "", 1, 3.0, 0.0});
    addComparison({"RecordCount", "", 1, 0.0, 0.0});
    addComparison({"SortTwoFields", "", 1, 2.0, 0.0});
    addComparison({"SortNameThenId", "", 1, 1.0, 0.0});
    addComparison({"MoveEndToFront", "", 1, 0.0, 0.0});
    addComparison({"Walk", "", 1, 3.0, 0.0});
    return vantrel::bench::runBenchmarks(argc, argv);
}
