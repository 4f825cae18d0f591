/*
 * Runs a document's load and saves with the table module's controls detached, and attaches them
 * again once the outcome is known. The safe save first checks the tables for values the file
 * cannot hold, then makes the backup, and decides what becomes of that backup from how the save
 * ended. Both of its early returns come before the controls are detached, so neither has to attach
 * them again.
 */
#include "documentio.h"

#include "DataModule_7zi.h"
#include "backups.h"
#include "fieldlimits.h"
#include "savefiles.h"

namespace vantrel
{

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
    doc.Reset();
    const FduSaveOutcome outcome = doc.Save(path);
    db.AttachControls();
    return outcome;
}

FduSaveOutcome SaveFduFileSafely(TDM_7zi &db, CFdu &doc, const std::string &path, const SafeSaveOptions &options)
{
    SaveFiles &files = options.files ? *options.files : systemSaveFiles();
    FduSaveOutcome outcome;
    // Refused before the backup too, so that a save that cannot be made
    // leaves no copy behind.
    if (const std::vector<UnstorableValue> unstorable = FindUnstorableValues(db); !unstorable.empty()) {
        outcome.error = unstorable.front().message();
        return outcome;
    }
    unsigned mode = 0;
    // When fileMode gives anything but 0, the save goes on without a backup and outcome.backup
    // stays empty.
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
    doc.Reset();
    const FduSaveOutcome saved = doc.SaveVerified(path, files);
    db.AttachControls();
    // Copied field by field, because assigning saved whole would wipe the backup path already in
    // outcome.
    outcome.result = saved.result;
    outcome.error = saved.error;
    outcome.replaced = saved.replaced;
    if (outcome.backup.empty())
        return outcome;
    // A save can fail after the old file was replaced; its contents then survive in the backup,
    // which must stay.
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
