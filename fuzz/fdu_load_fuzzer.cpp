// Loads arbitrary bytes as a receiver file into a fresh channel database.
// Whatever loads must also survive the way back: it is saved, and the saved
// file must load again with the same number of records in every table whose
// size a save keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "schema.h"

namespace
{

using vantrel::CFdu;
using vantrel::TDM_7zi;

// CFdu::Load takes a path, so every input goes through a file; /dev/shm
// keeps that off the disk where it exists.
const std::string &scratchFolder()
{
    static const std::string folder = [] {
        struct stat info{};
        if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0)
            return std::string("/dev/shm");
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp");
    }();
    return folder;
}

std::string scratchPath(const char *tag)
{
    return scratchFolder() + "/vantrel-fuzz-" + std::to_string(::getpid()) + "-" + tag + ".fdu";
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "fdu_load_fuzzer: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void writeInput(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot create " + path);
    const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    if (std::fclose(f) != 0 || !ok)
        fail("cannot write " + path);
}

// Record counts a save and a second load keep. Favourite groups are left
// out: a save always writes sixteen group slots, so a file with fewer
// groups gains rows on the way back.
struct Counts
{
    int lnbs = 0;
    int satellites = 0;
    int transponders = 0;
    int tv = 0;
    int radio = 0;
    int favourites = 0;
    int timers = 0;

    friend bool operator==(const Counts &, const Counts &) = default;

    std::string text() const
    {
        return "lnbs " + std::to_string(lnbs) + ", satellites " + std::to_string(satellites) + ", transponders "
            + std::to_string(transponders) + ", tv " + std::to_string(tv) + ", radio " + std::to_string(radio)
            + ", favourites " + std::to_string(favourites) + ", timers " + std::to_string(timers);
    }

    // Record counts are u16 in the file; a table beyond that is written
    // with its count cut, so its size cannot come back.
    bool fitsRecordCounts() const
    {
        constexpr int Max = 0xFFFF;
        return lnbs <= Max && satellites <= Max && transponders <= Max && tv <= Max && radio <= Max && timers <= Max;
    }
};

Counts countsOf(TDM_7zi &db)
{
    Counts c;
    c.lnbs = db.LnbTable.totalRecordCount();
    c.satellites = db.SatelliteTable.totalRecordCount();
    c.transponders = db.TrTable.totalRecordCount();
    c.favourites = db.FavTable.totalRecordCount();
    c.timers = db.AlarmTable.totalRecordCount();
    const vantrel::Table &services = db.ServiceTable;
    for (int position = 1; position <= services.totalRecordCount(); ++position) {
        const std::int32_t kind = services.atPosition(position).asInt(vantrel::SvcF::TypCh);
        c.tv += kind == 1 ? 1 : 0;
        c.radio += kind == 0 ? 1 : 0;
    }
    return c;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = scratchPath("input");
    const std::string saved = scratchPath("saved");
    writeInput(input, data, size);

    TDM_7zi db;
    CFdu doc(db);
    const vantrel::FduLoadOutcome first = vantrel::OpenFduFile(db, doc, input);
    if (!first.loaded())
        return 0;
    const Counts before = countsOf(db);

    const vantrel::FduSaveOutcome save = vantrel::SaveFduFile(db, doc, saved);
    if (!save.saved())
        fail("a loaded file did not save: "
             + (save.error.empty() ? CFdu::ResultMessage(save.result) : save.error));

    TDM_7zi again;
    CFdu againDoc(again);
    const vantrel::FduLoadOutcome second = vantrel::OpenFduFile(again, againDoc, saved);
    if (!second.loaded())
        fail("a file written by Save did not load: " + second.message);
    const Counts after = countsOf(again);
    if (before.fitsRecordCounts() && !(after == before))
        fail("the round trip changed the tables: loaded " + before.text() + "; after save and load " + after.text());

    std::remove(saved.c_str());
    return 0;
}
