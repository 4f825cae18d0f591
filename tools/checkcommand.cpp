// fdutool check FILE
#include <iostream>
#include <string>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "commands.h"
#include "filecheck.h"
#include "toolfiles.h"

namespace vantrel
{

// Loads one file, checks its database and writes the findings as text. The exit status is the
// result for scripts: 0 without errors, 1 with errors, 2 for trouble.
int checkCommand(std::span<char *const> args)
{
    if (args.size() != 1 || std::string_view(args[0]).starts_with("--"))
        return BadUsage;
    // Exit 1 means "errors found", so trouble of any kind is 2.
    try {
        TDM_7zi db;
        CFdu doc(db);
        if (!openForTool(db, doc, args[0]))
            return 2;
        const std::vector<Finding> findings = checkDatabase(db);
        if (!writeText("", formatFindings(findings)))
            return 2;
        // Findings that are not errors are still printed but leave the status at 0.
        return hasErrors(findings) ? 1 : 0;
    } catch (const std::exception &e) {
        std::cerr << "fdutool: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace vantrel
