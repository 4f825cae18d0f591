/*
 * Keeps dated copies of a file in a folder of its own under a common root, and finds, lists and
 * thins them out again. The file system is the only record: the folder comes from the file's
 * absolute path, and age and order come from the backup names alone. So the names MakeBackup
 * builds must stay in the form parseName accepts, or listing and pruning would pass over them.
 * Writing and removing go through SaveFiles, while searching reads the folder directly.
 */
#include "backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "atomicwrite.h"
#include "documentio.h"
#include "savefiles.h"

namespace fs = std::filesystem;

namespace vantrel
{

namespace
{

// Works byte by byte, so a UTF-8 letter of two bytes becomes two underscores; ".my tv.fdu" becomes
// "_my_tv.fdu".
std::string safeName(std::string_view text)
{
    std::string name;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.';
        name.push_back(plain ? c : '_');
    }
    // "." and ".." name folders of their own; a name never starts with a dot.
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name.substr(0, 64);
}

// FNV-1a: the same path gives the same folder in every program and run.
std::uint64_t pathHash(std::string_view text)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : text) {
        // Without the cast, a byte above 127 would sign-extend where char is signed and change the
        // upper bits of the hash too.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string absolutePath(const std::string &path)
{
    std::error_code error;
    // Resolves symbolic links in the part of the path that exists, so a link and its target lead
    // to the same folder.
    fs::path p = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        p = fs::absolute(path, error).lexically_normal();
    return p.string();
}

// "tv.fdu" gives "tv". A name that is just ".fdu" is too short to lose its ending and becomes
// "_fdu"; a path without a file name gives "file".
std::string stemOf(const std::string &original)
{
    const std::string name = fs::path(original).filename().string();
    const std::string stem = name.size() > 4 && name.compare(name.size() - 4, 4, ".fdu") == 0
                                 ? name.substr(0, name.size() - 4)
                                 : name;
    return safeName(stem.empty() ? std::string("file") : stem);
}

// A backup's name: STEM.YYYYMMDD-HHMMSS[-N].fdu; the key sorts them by age.
struct ParsedName
{
    std::string stamp;  // YYYYMMDD-HHMMSS
    int serial = 1;
};

bool parseName(const std::string &name, const std::string &stem, ParsedName &parsed)
{
    // The shortest name is the stem, a dot, 15 characters of stamp and ".fdu"; this check keeps
    // the indexing of rest below in range.
    if (name.size() < stem.size() + 1 + 15 + 4 || name.compare(0, stem.size() + 1, stem + ".") != 0
        || name.compare(name.size() - 4, 4, ".fdu") != 0)
        return false;
    // The 5 is the dot after the stem plus ".fdu": with stem "tv", "tv.20240131-235959-2.fdu"
    // leaves "20240131-235959-2".
    const std::string rest = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
    for (std::size_t i = 0; i < 15; ++i) {
        const bool digit = rest[i] >= '0' && rest[i] <= '9';
        if (i == 8 ? rest[i] != '-' : !digit)
            return false;
    }
    parsed.stamp = rest.substr(0, 15);
    parsed.serial = 1;
    if (rest.size() == 15)
        return true;
    // At most six digits may follow the dash, so atoi cannot overflow an int.
    if (rest[15] != '-' || rest.size() == 16 || rest.size() > 22)
        return false;
    for (std::size_t i = 16; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
    }
    parsed.serial = std::atoi(rest.c_str() + 16);
    return true;
}

struct Found
{
    fs::path path;
    ParsedName name;
};

// Newest first.
std::vector<Found> findBackups(const std::string &root, const std::string &original)
{
    std::vector<Found> found;
    const std::string stem = stemOf(original);
    std::error_code error;
    // With an error code, a folder that is missing or cannot be opened gives an empty loop instead
    // of an exception.
    for (const fs::directory_entry &entry : fs::directory_iterator(BackupFolderFor(root, original), error)) {
        ParsedName parsed;
        // Unfinished files of WriteAtomically do not end in ".fdu", so they are not taken for
        // backups.
        if (entry.is_regular_file(error) && parseName(entry.path().filename().string(), stem, parsed))
            found.push_back({entry.path(), parsed});
    }
    // The stamp has a fixed width, so comparing it as text compares date and time. The serial is
    // compared as a number, which puts 10 after 2.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return std::tie(a.name.stamp, a.name.serial) > std::tie(b.name.stamp, b.name.serial);
    });
    return found;
}

}  // namespace

std::string DefaultBackupRoot()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, as it would depend on the current folder.
    if (data && *data == '/')
        return std::string(data) + "/Vantrel/backups";
    const char *home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/Vantrel/backups";
    // MakeBackup refuses an empty root, and ListBackups returns an empty list for it.
    return {};
}

std::string BackupFolderFor(const std::string &root, const std::string &original)
{
    const std::string absolute = absolutePath(original);
    // Sixteen hex digits and the terminating null.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pathHash(absolute)));
    // The hash keeps files of the same name in different folders apart.
    return root + "/" + safeName(fs::path(absolute).filename().string()) + "-" + hash;
}

std::string MakeBackup(SaveFiles &files, const std::string &root, const std::string &original, std::time_t now)
{
    if (root.empty())
        throw FduError("No folder for backups: neither XDG_DATA_HOME nor HOME is set");
    const std::string folder = BackupFolderFor(root, original);
    if (const int e = files.makeFolders(folder); e != 0)
        throw FduError("Cannot make the backup folder \"" + folder + "\": " + std::strerror(e));
    std::vector<std::uint8_t> bytes;
    if (const int e = files.readAll(original, bytes); e != 0)
        throw FduError("Cannot read \"" + original + "\" for its backup: " + std::strerror(e));

    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/" + stemOf(original) + "." + stamp;
    std::string path = base + ".fdu";
    unsigned mode = 0;
    // WriteAtomically renames over whatever has the name, so a free one is needed. Only ENOENT
    // counts as free; a name that cannot be examined is treated as taken.
    for (int serial = 2; files.fileMode(path, mode) != ENOENT; ++serial) {
        if (serial > 999)
            throw FduError("Cannot name a backup in \"" + folder + "\": too many of this second");
        path = base + "-" + std::to_string(serial) + ".fdu";
    }
    WriteAtomically(files, path, bytes, [&](const std::string &written) {
        std::vector<std::uint8_t> back;
        if (const int e = files.readAll(written, back); e != 0)
            throw FduError("Cannot read back the backup \"" + written + "\": " + std::strerror(e));
        if (back != bytes)
            throw FduError("The backup \"" + written + "\" reads back different from \"" + original + "\"");
    });
    return path;
}

void PruneBackups(SaveFiles &files, const std::string &root, const std::string &original, std::size_t keep)
{
    const std::vector<Found> found = findBackups(root, original);
    // The list is newest first, so with 22 backups and keep 20, entries 20 and 21, the oldest, go;
    // keep 0 removes all of them.
    for (std::size_t i = keep; i < found.size(); ++i)
        files.remove(found[i].path.string());
}

std::vector<BackupEntry> ListBackups(const std::string &root, const std::string &original, bool counts)
{
    std::vector<BackupEntry> list;
    if (root.empty())
        return list;
    for (const Found &f : findBackups(root, original)) {
        BackupEntry entry;
        entry.path = f.path.string();
        const std::string &s = f.name.stamp;
        // "20240131-235959" becomes "2024-01-31 23:59:59"; position 8, the dash, is skipped.
        entry.when = s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) + ":"
                     + s.substr(11, 2) + ":" + s.substr(13, 2);
        std::error_code error;
        entry.size = fs::file_size(f.path, error);
        if (counts) {
            // A new database for each backup, so no counts carry over from the one before.
            TDM_7zi db;
            CFdu doc(db);
            if (OpenFduFile(db, doc, entry.path).loaded()) {
                entry.tvCount = doc.TvCount;
                entry.radioCount = doc.RadioCount;
            }
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace vantrel
