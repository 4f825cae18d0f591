// fdutool diff A B [--json]
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "commands.h"
#include "filediff.h"
#include "toolfiles.h"

namespace vantrel
{

namespace
{

// Exit 1 means "different", so trouble of any kind is 2.
int diffFiles(const std::string &pathA, const std::string &pathB, bool json)
{
    // Each document is bound to its own database, and both pairs stay alive until the comparison
    // and its output are done.
    TDM_7zi a;
    CFdu aDoc(a);
    if (!openForTool(a, aDoc, pathA))
        return 2;
    TDM_7zi b;
    CFdu bDoc(b);
    if (!openForTool(b, bDoc, pathB))
        return 2;
    const FileDiff diff = diffDatabases(a, b);
    // A failed write returns before the result is considered, so 0 or 1 also means the output was
    // written.
    if (!writeText("", json ? formatDiffJson(diff.entries()) : formatDiffText(diff.entries())))
        return 2;
    return diff.empty() ? 0 : 1;
}

}  // namespace

int diffCommand(std::span<char *const> args)
{
    std::vector<std::string> paths;
    bool json = false;
    // The option may stand anywhere: "A --json B" still gives the paths A and B. Other words
    // starting with "--" are refused, not taken as file names.
    for (const std::string_view arg : args) {
        if (arg == "--json")
            json = true;
        else if (arg.starts_with("--"))
            return BadUsage;
        else
            paths.emplace_back(arg);
    }
    if (paths.size() != 2)
        return BadUsage;
    try {
        return diffFiles(paths[0], paths[1], json);
    } catch (const std::exception &e) {
        std::cerr << "fdutool: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace vantrel
