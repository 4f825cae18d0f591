// fdutool: the command-line face of the channel database and the FDU
// document. It loads and saves exactly as the editor's Open and Save do.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "backups.h"
#include "commands.h"
#include "documentio.h"
#include "jsondump.h"
#include "memorypolicy.h"
#include "programinfo.h"
#include "text1251.h"
#include "toolfiles.h"

using namespace vantrel;

namespace
{

// Printed for --help, and again when main reaches its end because no command accepted the
// arguments.
constexpr std::string_view Usage = R"(Usage: fdutool COMMAND ARGS
  info FILE       load FILE and print its size, version, table counts and root blocks
  dump FILE       load FILE and print the tables as JSON
  resave IN OUT [--no-backup]
                  load IN and save it to OUT as the editor's Save does: an existing OUT is
                  first kept as a dated backup (exit 1 when it cannot be, unless --no-backup),
                  and OUT is replaced only once the new file loads back as saved
  backups FILE    list the backups of FILE, newest first: date and time, size, channels
  export FILE [--format csv|txt|json] [--out PATH]
                  write the services as a channel list (csv by default) to PATH or stdout
  apply FILE LIST OUT [--dry-run] [--no-backup]
                  order FILE's services as LIST (csv, txt, json or .fdu) does, take its groups
                  and flags, save to OUT as resave does; the summary goes to stderr (only
                  it with --dry-run)
  diff A B [--json]
                  list satellites, transponders and services added, removed, renamed,
                  moved, with other groups or flags; exit 0 equal, 1 different, 2 trouble
  check FILE      list what is wrong or doubtful in FILE, each with its severity and record;
                  exit 0 no errors, 1 errors, 2 not loaded
  dedupe FILE OUT [--dry-run] [--no-backup]
                  list the services stored more than once (one service id twice on a
                  transponder, or the same name and key on transponders stored twice),
                  keep the first of each and save to OUT as resave does; favourite places
                  and timers of the others go to the one kept; only the list with --dry-run
  --help          show this text
  --version       show the version
Exit status (diff and check aside): 0 done, 1 not loaded or not written, 2 bad usage.
)";

// Loads the file through openForTool and prints the summary from two sources: the counts come from
// db, the size, version and root blocks from doc. Returns 1 before printing anything if loading
// fails.
int info(const std::string &path)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!openForTool(db, doc, path))
        return 1;
    std::cout << "File: " << path << '\n'
              << "Size: " << doc.FileSize << " bytes\n"
              << "Version: " << cp1251ToUtf8(doc.VersionText) << '\n'
              << "Tables:\n";
    // These are the same tables in the same order as in writeJsonDump, so the counts can be
    // matched against a dump.
    for (const Table *t : {&db.SatelliteTable, &db.LnbTable, &db.TrTable, &db.ServiceTable, &db.GroupFavTable,
                           &db.FavTable, &db.AlarmTable}) {
        // A name of up to 14 characters and a count of up to six digits take 24 characters with
        // the newline. snprintf would cut a longer line at 63 and lose the newline with it.
        char line[64];
        std::snprintf(line, sizeof line, "  %-14s %6d\n", t->name().c_str(), t->totalRecordCount());
        std::cout << line;
    }
    std::cout << "Root blocks:\n";
    for (const RootBlockReport &b : doc.RootBlocks) {
        // At the field widths given a line takes 72 characters, newline included.
        char line[128];
        std::snprintf(line, sizeof line, "  %2d  id 0x%08X  offset %8u  length %8u  %-6s  %s\n", b.index, b.id,
                      b.offset, b.length, b.packed == 0 ? "stored" : "packed", b.accepted ? "accepted" : "skipped");
        std::cout << line;
    }
    return 0;
}

int dump(const std::string &path)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!openForTool(db, doc, path))
        return 1;
    writeJsonDump(std::cout, doc, db);
    // Buffered output can fail as late as the moment it is written, so the flush must come before
    // the stream state is turned into the exit status.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int resave(const std::string &in, const std::string &out, bool backup)
{
    TDM_7zi db;
    CFdu doc(db);
    if (!openForTool(db, doc, in))
        return 1;
    return saveForTool(db, doc, out, backup) ? 0 : 1;
}

// Prints one line per entry, in the order ListBackups returns them. A file without backups prints
// nothing and still gives 0.
int backups(const std::string &path)
{
    for (const BackupEntry &b : ListBackups(DefaultBackupRoot(), path)) {
        // Holds the fixed-width columns alone. The path can be of any length and is streamed after
        // them, since 96 bytes might cut it short.
        char line[96];
        // A negative tvCount marks a backup that did not load, so there are no channel counts to
        // print, but its time and size are still shown.
        if (b.tvCount < 0)
            std::snprintf(line, sizeof line, "%s  %10llu bytes  does not load  ", b.when.c_str(),
                          static_cast<unsigned long long>(b.size));
        else
            std::snprintf(line, sizeof line, "%s  %10llu bytes  TV %5d  radio %5d  ", b.when.c_str(),
                          static_cast<unsigned long long>(b.size), b.tvCount, b.radioCount);
        std::cout << line << b.path << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace

// Commands with a fixed argument count are matched here together with argc; the others get the
// remaining arguments and check them themselves. Whatever is not accepted falls through to the
// usage text and exit status 2.
int main(int argc, char **argv)
{
    vantrel::keepFreedMemoryForReuse();
    const std::string_view command = argc > 1 ? argv[1] : "";
    try {
        if (command == "--help" && argc == 2) {
            std::cout << Usage;
            // flush returns the stream, and its state tells whether the text really went out, so a
            // failed write gives 1.
            return std::cout.flush() ? 0 : 1;
        }
        if (command == "--version" && argc == 2) {
            std::cout << "fdutool (Vantrel) " << ProgramVersion << '\n';
            return std::cout.flush() ? 0 : 1;
        }
        if (command == "info" && argc == 3)
            return info(argv[2]);
        if (command == "dump" && argc == 3)
            return dump(argv[2]);
        if (command == "resave" && argc == 4)
            return resave(argv[2], argv[3], true);
        if (command == "resave" && argc == 5 && std::string_view(argv[4]) == "--no-backup")
            return resave(argv[2], argv[3], false);
        if (command == "backups" && argc == 3)
            return backups(argv[2]);
        // std::min keeps the start inside argv when there is no command: with argc 1 both ends are
        // argv + 1 and the span is empty.
        const std::span<char *const> rest(argv + std::min(argc, 2), argv + argc);
        // Stays BadUsage for an unknown command and also for one matched above by argument count
        // that got the wrong number, such as info without a file.
        int status = BadUsage;
        if (command == "export")
            status = exportCommand(rest);
        else if (command == "apply")
            status = applyCommand(rest);
        else if (command == "diff")
            status = diffCommand(rest);
        else if (command == "check")
            status = checkCommand(rest);
        else if (command == "dedupe")
            status = dedupeCommand(rest);
        // Other results pass through unchanged, which lets diff and check give their exit codes a
        // meaning of their own.
        if (status != BadUsage)
            return status;
    } catch (const std::exception &e) {
        // An exception that a command lets through becomes one line on stderr and status 1, so it
        // is not mistaken for bad usage.
        std::cerr << "fdutool: " << e.what() << '\n';
        return 1;
    }
    std::cout << Usage;
    return 2;
}
