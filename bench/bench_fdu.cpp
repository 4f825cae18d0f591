// Loading and saving a maximum receiver file with CFdu, beside zlib alone
// doing the inflating (load) or level-9 deflating (save) of the same blocks.
//
// `bench_fdu --write-max-file PATH` writes the generated file and exits,
// for measurements outside this program (dump-peak-memory.sh).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "benchmain.h"
#include "maxdatabase.h"
#include "ratioreporter.h"
#include "servicesample.h"

namespace
{

using vantrel::CFdu;
using vantrel::TDM_7zi;
using vantrel::bench::DatabaseShape;

// With these values the root container's data begins at 1024 + 16 = 1040, the first table entry at
// 1048 and the second at 1140.
constexpr std::size_t RootOffset = 1024;
constexpr std::size_t HeaderSize = 16;
constexpr std::size_t TableOffset = 8;
constexpr std::size_t EntrySize = 92;
// An entry whose offset field holds this value has no block, and walkRoot passes over it.
constexpr std::uint32_t FreeEntry = 0xFFFFFFFFU;

// Little-endian: the bytes 34 12 give 0x1234. Bounds are not checked here, so b must reach at
// least to at + 1.
std::uint32_t u16At(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8);
}

// The low half comes first, so the bytes 78 56 34 12 give 0x12345678. u16At already returns 32
// bits, so the shift by 16 loses nothing.
std::uint32_t u32At(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return u16At(b, at) | (u16At(b, at + 2) << 16);
}

std::string tempFolder()
{
    // An unset and an empty TMPDIR both fall back to /tmp. The result gets no closing slash, so
    // the caller adds one.
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Saves the generated database with the caller protocol of a save.
bool writeMaxFile(const std::string &path)
{
    TDM_7zi db;
    CFdu doc(db);
    vantrel::bench::fillDatabase(db);
    doc.VersionText = "7R0 1.08";
    const vantrel::FduSaveOutcome outcome = vantrel::SaveFduFile(db, doc, path);
    if (!outcome.saved()) {
        // The outcome's own error text is preferred; when it is empty, the message for the result
        // code is printed instead.
        std::fprintf(stderr, "saving %s failed: %s\n", path.c_str(),
                     outcome.error.empty() ? CFdu::ResultMessage(outcome.result).c_str() : outcome.error.c_str());
        return false;
    }
    return true;
}

// Table sizes a load of the generated file must give.
struct Counts
{
    int satellites = 0;
    int lnbs = 0;
    int transponders = 0;
    int services = 0;
    int groups = 0;
    int timers = 0;
    int favourites = 0;

    // The defaulted operator compares every member, so a count added to this struct joins the
    // check in loadedWhole without further work.
    friend bool operator==(const Counts &, const Counts &) = default;
};

Counts countsOf(TDM_7zi &db)
{
    // The values are matched to the members by position. All of them are int, so two swapped
    // entries would still compile; keep the order of Counts here and in expectedCounts.
    return Counts{db.SatelliteTable.totalRecordCount(), db.LnbTable.totalRecordCount(),
                  db.TrTable.totalRecordCount(),        db.ServiceTable.totalRecordCount(),
                  db.GroupFavTable.totalRecordCount(),  db.AlarmTable.totalRecordCount(),
                  db.FavTable.totalRecordCount()};
}

Counts expectedCounts()
{
    // The default shape must be the one fillDatabase generates from, or loadedWhole would reject a
    // good load.
    const DatabaseShape shape;
    Counts c{shape.satellites, shape.lnbs, shape.transponders, shape.services, shape.groups, shape.timers, 0};
    for (int i = 0; i < shape.services; ++i) {
        const auto s = vantrel::bench::serviceSample(i, shape.transponders, shape.satellites);
        // A service adds one favourite for each set bit in the low 16 bits of favIdx: 0x0005 adds
        // two. std::popcount takes only unsigned types, hence the cast, and the mask drops the
        // upper half, so a favIdx of -1 would add 16 and not 32.
        c.favourites += std::popcount(static_cast<std::uint32_t>(s.favIdx) & 0xFFFFU);
    }
    return c;
}

// The generated file and its root container's sub-blocks, read once: the
// packed data as the file holds them and the stored data they unpack to.
struct MaxFile
{
    std::string path;
    std::string savePath;
    std::vector<std::vector<std::uint8_t>> packed;
    std::vector<std::vector<std::uint8_t>> stored;
    std::string error;  // why the fixture is unusable; empty when fine

    MaxFile()
    {
        // The process id keeps two runs at the same time from writing over each other's files.
        const std::string stem = tempFolder() + "/vantrel-bench-" + std::to_string(::getpid());
        path = stem + "-max.fdu";
        savePath = stem + "-saved.fdu";
        // After this return packed and stored are empty and error is set, which is why users of
        // the fixture look at error first.
        if (!writeMaxFile(path)) {
            error = "the maximum file could not be saved";
            return;
        }
        std::ifstream in(path, std::ios::binary);
        // istreambuf_iterator takes the raw bytes, whitespace included. A file that cannot be
        // opened gives an empty vector, which walkRoot reports as having no root container. The
        // extra parentheses around the first argument keep this from being parsed as a function
        // declaration.
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        walkRoot(file);
    }
    ~MaxFile()
    {
        // savePath exists only if a save benchmark ran; otherwise std::remove just fails, and its
        // result is ignored.
        std::remove(path.c_str());
        std::remove(savePath.c_str());
    }
    // A copy would delete the files on its destruction while the original still needs them.
    MaxFile(const MaxFile &) = delete;
    MaxFile &operator=(const MaxFile &) = delete;

    // Follows the root container's block table by hand (header at 1024,
    // count at data offset 0, 92-byte entries from data offset 8), so the
    // floor does not depend on the code it is compared with.
    void walkRoot(const std::vector<std::uint8_t> &file)
    {
        const std::size_t data = RootOffset + HeaderSize;
        if (file.size() < data + TableOffset) {
            error = "the saved file has no root container";
            return;
        }
        const std::size_t count = u16At(file, data);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = data + TableOffset + EntrySize * i;
            const std::uint32_t offset = u32At(file, entry + 4);
            if (offset == FreeEntry)
                continue;
            // Offsets count from the container's data, not from the start of the file: an offset
            // of 192 puts the block header at 1040 + 192 = 1232 and its packed bytes at 1248.
            const std::size_t block = data + offset;
            if (block + HeaderSize > file.size()) {
                error = "a root sub-block lies outside the file";
                return;
            }
            // The length covers the packed bytes alone, without the 16-byte header, so the end of
            // the block is block + HeaderSize + length.
            const std::uint32_t length = u32At(file, block + 4);
            const std::uint32_t unpacked = u32At(file, block + 8);
            // This has to come before the copy below, whose iterators would otherwise run past the
            // end of the file.
            if (file[block + 12] != 1 || block + HeaderSize + length > file.size()) {
                error = "a root sub-block is not packed as a save leaves it";
                return;
            }
            packed.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(block + HeaderSize),
                                file.begin() + static_cast<std::ptrdiff_t>(block + HeaderSize + length));
            std::vector<std::uint8_t> out(unpacked);
            // uncompress reads the buffer's capacity from outLength and writes the size it
            // produced back into it. Z_OK alone would accept a block that inflates to less than
            // its header states, so the size is compared too.
            uLongf outLength = unpacked;
            if (uncompress(out.data(), &outLength, packed.back().data(), length) != Z_OK || outLength != unpacked) {
                error = "a root sub-block does not inflate to its stated size";
                return;
            }
            // packed[i] and stored[i] describe the same block. They can differ in length only
            // after a failed inflate, and then error is set.
            stored.push_back(std::move(out));
        }
        if (packed.empty())
            error = "the root container holds no blocks";
    }
};

MaxFile &maxFile()
{
    // Built on the first call, which comes from a benchmark, so a run with --write-max-file never
    // creates the temporary files. The destructor removes them at normal program exit.
    static const std::unique_ptr<MaxFile> instance = std::make_unique<MaxFile>();
    return *instance;
}


// Compares table sizes, not field contents. The outcome is an argument, so the open that produces
// it has finished and db is filled before countsOf reads it.
bool loadedWhole(benchmark::State &state, TDM_7zi &db, const vantrel::FduLoadOutcome &outcome)
{
    if (!outcome.loaded()) {
        state.SkipWithError(("the maximum file did not load: " + outcome.message).c_str());
        return false;
    }
    if (!(countsOf(db) == expectedCounts())) {
        state.SkipWithError("the load did not give every record of the maximum file");
        return false;
    }
    return true;
}

// The maximum file opened whole into db, or the benchmark skipped.
bool openMaxFile(benchmark::State &state, TDM_7zi &db, CFdu &doc)
{
    const MaxFile &file = maxFile();
    if (!file.error.empty()) {
        state.SkipWithError(file.error.c_str());
        return false;
    }
    return loadedWhole(state, db, vantrel::OpenFduFile(db, doc, file.path));
}

// The first open is untimed and checks the record counts; the loop checks only loaded(), which
// keeps the counting out of the measurement. Each timed load goes into the same db and doc,
// already filled by the load before.
void Load(benchmark::State &state)
{
    const MaxFile &file = maxFile();
    TDM_7zi db;
    CFdu doc(db);
    if (!openMaxFile(state, db, doc))
        return;
    for (auto _ : state) {
        const vantrel::FduLoadOutcome outcome = vantrel::OpenFduFile(db, doc, file.path);
        if (!outcome.loaded()) {
            state.SkipWithError(("a load failed: " + outcome.message).c_str());
            break;
        }
    }
}

void Load_floor(benchmark::State &state)
{
    MaxFile &file = maxFile();
    if (!file.error.empty()) {
        state.SkipWithError(file.error.c_str());
        return;
    }
    // One output buffer per block, sized beforehand, so the loop does not time allocation.
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto &s : file.stored)
        out.emplace_back(s.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < file.packed.size(); ++i) {
            // Set again for every call, because uncompress overwrites it with the produced size.
            uLongf length = out[i].size();
            if (uncompress(out[i].data(), &length, file.packed[i].data(), file.packed[i].size()) != Z_OK) {
                state.SkipWithError("zlib failed to inflate a block");
                return;
            }
        }
        benchmark::ClobberMemory();
    }
}

void Save(benchmark::State &state)
{
    const MaxFile &file = maxFile();
    TDM_7zi db;
    CFdu doc(db);
    if (!openMaxFile(state, db, doc))
        return;
    for (auto _ : state) {
        // Written to savePath, so the generated file at path stays as it was for the other
        // benchmarks.
        const vantrel::FduSaveOutcome outcome = vantrel::SaveFduFile(db, doc, file.savePath);
        if (!outcome.saved()) {
            state.SkipWithError(("a save failed: " + outcome.error).c_str());
            break;
        }
    }
    // What was saved must load to the same database.
    TDM_7zi check;
    CFdu checkDoc(check);
    // The result can be dropped because loadedWhole marks the state as skipped itself. It runs
    // after the loop and is not timed.
    loadedWhole(state, check, vantrel::OpenFduFile(check, checkDoc, file.savePath));
}

// Save with the read-back, the load into a scratch database and the
// compare; its floor is the plain Save above.
void SaveVerified(benchmark::State &state)
{
    const MaxFile &file = maxFile();
    TDM_7zi db;
    CFdu doc(db);
    if (!openMaxFile(state, db, doc))
        return;
    vantrel::SafeSaveOptions options;
    options.backup = false;  // a backup is a copy of the file, not part of the check
    for (auto _ : state) {
        const vantrel::FduSaveOutcome outcome = vantrel::SaveFduFileSafely(db, doc, file.savePath, options);
        if (!outcome.saved()) {
            state.SkipWithError(("a verified save failed: " + outcome.error).c_str());
            break;
        }
    }
}

void Save_floor(benchmark::State &state)
{
    MaxFile &file = maxFile();
    if (!file.error.empty()) {
        state.SkipWithError(file.error.c_str());
        return;
    }
    std::vector<std::vector<std::uint8_t>> out;
    // compressBound gives the largest size zlib can need for the input, so even a block that does
    // not shrink fits its buffer.
    for (const auto &s : file.stored)
        out.emplace_back(compressBound(s.size()));
    for (auto _ : state) {
        for (std::size_t i = 0; i < file.stored.size(); ++i) {
            uLongf length = out[i].size();
            if (compress2(out[i].data(), &length, file.stored[i].data(), file.stored[i].size(), 9) != Z_OK) {
                state.SkipWithError("zlib failed to deflate a block");
                return;
            }
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Load_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Save_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveVerified)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Handled before runBenchmarks, so the option is never passed on as a benchmark flag. The exit
    // status is 0 for a saved file, 1 for a failed save and 2 for a wrong number of arguments.
    if (argc == 3 && std::string_view(argv[1]) == "--write-max-file")
        return writeMaxFile(argv[2]) ? 0 : 1;
    if (argc >= 2 && std::string_view(argv[1]) == "--write-max-file") {
        std::fprintf(stderr, "usage: %s --write-max-file PATH\n", argv[0]);
        return 2;
    }
    using vantrel::bench::addComparison;
    addComparison({"Load", "", 1, 3.0, 0.0});
    addComparison({"Save", "", 1, 1.3, 0.0});
    // SaveVerified has no _floor function of its own, so Save is named as the one to compare with.
    addComparison({"SaveVerified", "", 1, 1.25, 0.0}, "Save");
    return vantrel::bench::runBenchmarks(argc, argv);
}
