// fdutool dedupe FILE OUT [--dry-run] [--no-backup]
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "commands.h"
#include "duplicates.h"
#include "text1251.h"
#include "toolfiles.h"

namespace vantrel
{

// Finds sets of duplicate records in FILE, lists them, removes the copies and saves the result to
// OUT. The sets go to standard output and the summary to standard error, so the list can be piped
// on its own.
int dedupeCommand(std::span<char *const> args)
{
    const std::optional<WritingArgs> parsed = readWritingArgs(args);
    if (!parsed)
        return BadUsage;
    const auto &[paths, dryRun, backup] = *parsed;
    if (paths.size() != 2 && !(dryRun && paths.size() == 1))
        return BadUsage;
    TDM_7zi db;
    CFdu doc(db);
    if (!openForTool(db, doc, paths[0]))
        return 1;
    const std::vector<DuplicateSet> sets = findDuplicates(db);
    // Listed before the removal, while the database is still as it was loaded.
    for (const DuplicateSet &set : sets)
        std::cout << describeDuplicateSet(set) << '\n';
    if (dryRun) {
        std::cerr << sets.size() << " sets of copies; nothing removed (--dry-run)\n";
        return 0;
    }
    std::cerr << formatDedupeSummary(removeDuplicates(db, sets));
    return saveForTool(db, doc, paths[1], backup) ? 0 : 1;
}

}  // namespace vantrel
