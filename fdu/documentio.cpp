#include "documentio.h"

#include <array>

#include "DataModule_7zi.h"
#include "backups.h"
#include "savefiles.h"

namespace vantrel
{

namespace
{

// A save starts from a clean document, but the favourite groups' counts
// are the open document's own: no writer recounts them, and the next
// entry added to a group is numbered after its count.
void resetForSave(CFdu &doc)
{
    const std::array<int, 16> favCounts = doc.FavCounts;
    doc.Reset();
    doc.FavCounts = favCounts;
}

}  // namespace

FduLoadOutcome OpenFduFile(TDM_7zi &db, CFdu &doc, const std::string &path)
{
    db.ClearFilters();
    db.DetachControls();
    db.ReopenTables();
    doc.Reset();
    const FduLoadOutcome outcome = doc.Load(path);
    db.AttachControls();
    return outcome;
}

FduSaveOutcome SaveFduFile(TDM_7zi &db, CFdu &doc, const std::string &path)
{
    db.ClearFilters();
    db.DetachControls();
    resetForSave(doc);
    const FduSaveOutcome outcome = doc.Save(path);
    db.AttachControls();
    return outcome;
}

FduSaveOutcome SaveFduFileSafely(TDM_7zi &db, CFdu &doc, const std::string &path, const SafeSaveOptions &options)
{
    SaveFiles &files = options.files ? *options.files : systemSaveFiles();
    FduSaveOutcome outcome;
    unsigned mode = 0;
    if (options.backup && files.fileMode(path, mode) == 0) {
        try {
            outcome.backup
                = MakeBackup(files, options.backupRoot, path, options.now != 0 ? options.now : std::time(nullptr));
        } catch (const std::exception &e) {
            outcome.backupFailed = true;
            outcome.error = e.what();
            return outcome;
        }
    }
    db.ClearFilters();
    db.DetachControls();
    resetForSave(doc);
    const FduSaveOutcome saved = doc.SaveVerified(path, files);
    db.AttachControls();
    outcome.result = saved.result;
    outcome.error = saved.error;
    outcome.replaced = saved.replaced;
    if (outcome.backup.empty())
        return outcome;
    if (outcome.saved() || outcome.replaced) {
        PruneBackups(files, options.backupRoot, path);
    } else {
        // The old file is whole: the copy just made of it keeps nothing more.
        files.remove(outcome.backup);
        outcome.backup.clear();
    }
    return outcome;
}

}  // namespace vantrel
