// fdutool apply FILE LIST OUT [--dry-run] [--no-backup]
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "applylist.h"
#include "commands.h"
#include "toolfiles.h"

namespace vantrel
{

namespace
{

// Loads FILE, applies the reference list to it and saves the result to OUT, with the summary on
// standard error. The list's file name decides how it is read: a .fdu file is opened as a database
// of its own, anything else is read whole as text and parsed.
bool namesFduFile(std::string path)
{
    // Works on the by-value copy, so the caller's path keeps its case; "LIST.FDU" matches too. The
    // unsigned char parameter keeps bytes above 127 valid for tolower().
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return path.ends_with(".fdu");
}

// The reference list: another receiver file, or a csv, txt or json list.
std::optional<ChannelList> readList(const std::string &path)
{
    if (namesFduFile(path)) {
        TDM_7zi db;
        CFdu doc(db);
        if (!openForTool(db, doc, path))
            return std::nullopt;
        return channelListOf(db);
    }
    const std::optional<std::string> text = readWholeFile(path);
    if (!text)
        return std::nullopt;
    return readChannelList(*text);
}

}  // namespace

int applyCommand(std::span<char *const> args)
{
    const std::optional<WritingArgs> parsed = readWritingArgs(args);
    if (!parsed)
        return BadUsage;
    const auto &[paths, dryRun, backup] = *parsed;
    // OUT may be left out only in a dry run, which returns before saving and ignores it if given.
    if (paths.size() != 3 && !(dryRun && paths.size() == 2))
        return BadUsage;
    TDM_7zi db;
    CFdu doc(db);
    if (!openForTool(db, doc, paths[0]))
        return 1;
    const std::optional<ChannelList> list = readList(paths[1]);
    if (!list)
        return 1;
    const ApplySummary summary = applyChannelList(db, doc, *list, dryRun);
    std::cerr << formatApplySummary(summary, paths[1]);
    if (dryRun)
        return 0;
    return saveForTool(db, doc, paths[2], backup) ? 0 : 1;
}

}  // namespace vantrel
