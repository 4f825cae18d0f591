// The receiver file itself: any bytes may be opened, and whatever opens
// must save.
#include <string>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "fuzzchecks.h"
#include "fuzzfiles.h"

namespace vantrelfuzz
{

namespace
{

using vantrel::CFdu;
using vantrel::FduLoadOutcome;
using vantrel::TDM_7zi;

// What the outcome promises its callers: the editor shows the message as
// one line, and trusts a rejected root to leave nothing behind.
std::string outcomeProblem(const FduLoadOutcome &outcome, TDM_7zi &db)
{
    if (outcome.loaded() != outcome.message.empty())
        return outcome.loaded() ? "a loaded file came with a message: " + outcome.message
                                : "a load that failed has no message";
    if (outcome.message.find_first_of("\r\n") != std::string::npos)
        return "the load's message is not one line: " + outcome.message;
    if (outcome.status == FduLoadOutcome::Status::ReadFailed && outcome.result == vantrel::FduOk)
        return "a read that failed has no result code";
    if (outcome.status == FduLoadOutcome::Status::RootRejected) {
        for (const vantrel::Table *table : db.recordTables()) {
            if (table->totalRecordCount() != 0)
                return "a rejected root left records in the tables";
        }
    }
    return {};
}

// The editor's save without a backup: what it refuses, the user cannot save.
std::string saveProblem(TDM_7zi &db, CFdu &doc, const std::string &path, const char *which)
{
    vantrel::SafeSaveOptions options;
    options.backup = false;
    const vantrel::FduSaveOutcome save = vantrel::SaveFduFileSafely(db, doc, path, options);
    if (save.saved())
        return {};
    return std::string(which) + " did not save: " + (save.error.empty() ? CFdu::ResultMessage(save.result) : save.error);
}

}  // namespace

// One database for every input, as the editor opens every file into its
// one database: building its tables and value lists would take half the
// time of each input.
std::string checkLoad(Input input)
{
    const ScratchFile file("input");
    writeBytes(file.path(), input);
    static TDM_7zi db;
    CFdu doc(db);
    return outcomeProblem(vantrel::OpenFduFile(db, doc, file.path()), db);
}

// A save of a save changes nothing, so no file that opens is stuck
// unsaveable and saving twice is harmless.
std::string checkLoadSaveLoad(Input input)
{
    const ScratchFile file("input");
    const ScratchFile saved("saved");
    const ScratchFile resaved("resaved");
    writeBytes(file.path(), input);

    TDM_7zi db;
    CFdu doc(db);
    const FduLoadOutcome first = vantrel::OpenFduFile(db, doc, file.path());
    if (std::string problem = outcomeProblem(first, db); !problem.empty() || !first.loaded())
        return problem;
    if (std::string problem = saveProblem(db, doc, saved.path(), "a loaded file"); !problem.empty())
        return problem;

    TDM_7zi again;
    CFdu againDoc(again);
    const FduLoadOutcome second = vantrel::OpenFduFile(again, againDoc, saved.path());
    if (!second.loaded())
        return "a file written by the verified save did not load: " + second.message;
    if (std::string problem = saveProblem(again, againDoc, resaved.path(), "a saved file"); !problem.empty())
        return problem;
    if (readBytes(resaved.path()) != readBytes(saved.path()))
        return "saving a saved file changed its bytes";
    return {};
}

}  // namespace vantrelfuzz
