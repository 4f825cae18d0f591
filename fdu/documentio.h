#pragma once

#include <ctime>
#include <string>

#include "Fdu.h"

namespace vantrel
{

class SaveFiles;
class TDM_7zi;

// The core of the editor's Open: filters cleared, controls detached, tables
// emptied, document reset, the load, controls attached again.
FduLoadOutcome OpenFduFile(TDM_7zi &db, CFdu &doc, const std::string &path);

// A plain save: filters cleared, controls detached, document reset, the save
// (to path, atomically, but neither read back nor backed up), controls
// attached again. The editor and fdutool resave use SaveFduFileSafely.
FduSaveOutcome SaveFduFile(TDM_7zi &db, CFdu &doc, const std::string &path);

struct SafeSaveOptions
{
    SaveFiles *files = nullptr;  // not owned; null for the system's files
    std::string backupRoot;  // the folder of the backups (DefaultBackupRoot())
    bool backup = true;  // false once the user chose to save without a backup
    std::time_t now = 0;  // the time in the backup's name; 0 for the clock
};

// The Save of the editor and fdutool: SaveFduFile, but an existing file at
// path is first kept as a dated backup (the newest BackupsKept of it stay),
// and the new file replaces it only after it loaded back to these tables
// (CFdu::SaveVerified). A value the file cannot hold is refused first, with
// no backup made. When the backup cannot be made, nothing is written
// and the outcome has backupFailed with the reason in error.
FduSaveOutcome SaveFduFileSafely(TDM_7zi &db, CFdu &doc, const std::string &path, const SafeSaveOptions &options);

}  // namespace vantrel
