#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vantrel
{

class SaveFiles;

inline constexpr std::size_t BackupsKept = 20;

// $XDG_DATA_HOME/Vantrel/backups, else $HOME/.local/share/Vantrel/backups;
// empty when neither variable is set. The editor and fdutool share it.
std::string DefaultBackupRoot();

// The folder under root that holds the backups of the file at original: its
// name followed by a hash of its absolute path, with every character other
// than letters, digits, '-', '_' and '.' replaced, so no path can lead out
// of root.
std::string BackupFolderFor(const std::string &root, const std::string &original);

// Copies the existing file original to NAME.YYYYMMDD-HHMMSS.fdu (local time
// of now; "-2", "-3"... added when that name is taken) in its backup folder,
// through a synced new file that is read back before it gets its name.
// Returns the backup's path. Throws FduError with the reason when no backup
// could be made; whatever backups there were stay.
std::string MakeBackup(SaveFiles &files, const std::string &root, const std::string &original, std::time_t now);

// Removes all but the newest keep backups of original. Failures are ignored:
// a backup too many is no loss.
void PruneBackups(SaveFiles &files, const std::string &root, const std::string &original,
                  std::size_t keep = BackupsKept);

struct BackupEntry
{
    std::string path;
    std::string when;  // "YYYY-MM-DD HH:MM:SS" from the name
    std::uint64_t size = 0;
    int tvCount = -1;  // -1 when the backup does not load
    int radioCount = -1;
};

// The backups of original, newest first. With counts, each is loaded to
// count its channels.
std::vector<BackupEntry> ListBackups(const std::string &root, const std::string &original, bool counts = true);

}  // namespace vantrel
