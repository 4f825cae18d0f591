// Loads arbitrary bytes as a receiver file into a fresh channel database.
// Whatever loads must also be saved: the verified save (the editor's) must
// accept it, the saved file must load, and saving that again must give the
// same bytes, so that no file that opens can be stuck unsaveable and a save
// of a save changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"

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

std::vector<std::uint8_t> readBack(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The editor's save without a backup: what it refuses, the user cannot save.
void saveVerified(TDM_7zi &db, CFdu &doc, const std::string &path, const char *which)
{
    vantrel::SafeSaveOptions options;
    options.backup = false;
    const vantrel::FduSaveOutcome save = vantrel::SaveFduFileSafely(db, doc, path, options);
    if (!save.saved())
        fail(std::string(which) + " did not save: "
             + (save.error.empty() ? CFdu::ResultMessage(save.result) : save.error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = scratchPath("input");
    const std::string saved = scratchPath("saved");
    const std::string resaved = scratchPath("resaved");
    writeInput(input, data, size);

    TDM_7zi db;
    CFdu doc(db);
    const vantrel::FduLoadOutcome first = vantrel::OpenFduFile(db, doc, input);
    if (!first.loaded())
        return 0;
    saveVerified(db, doc, saved, "a loaded file");

    TDM_7zi again;
    CFdu againDoc(again);
    const vantrel::FduLoadOutcome second = vantrel::OpenFduFile(again, againDoc, saved);
    if (!second.loaded())
        fail("a file written by the verified save did not load: " + second.message);
    saveVerified(again, againDoc, resaved, "a saved file");
    if (readBack(resaved) != readBack(saved))
        fail("saving a saved file changed its bytes");

    std::remove(saved.c_str());
    std::remove(resaved.c_str());
    return 0;
}
