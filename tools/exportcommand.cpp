// fdutool export FILE [--format csv|txt|json] [--out PATH]
#include <iostream>
#include <string>
#include <string_view>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "commands.h"
#include "exportlist.h"
#include "toolfiles.h"

namespace vantrel
{

// Returns BadUsage for a malformed command line, which main answers with the usage text, 1 when
// the file cannot be loaded or the list cannot be written, and 0 otherwise.
int exportCommand(std::span<char *const> args)
{
    std::string file;
    std::string out;
    ExportFormat format = ExportFormat::Csv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option in last place has no value: it fails this test, then the next one because of
        // its dashes, and ends as bad usage. A second file name ends there too, while a repeated
        // option replaces the earlier value.
        if ((arg == "--format" || arg == "--out") && i + 1 < args.size()) {
            const std::string_view value = args[++i];
            if (arg == "--out") {
                out = value;
                continue;
            }
            const std::optional<ExportFormat> named = exportFormatNamed(value);
            if (!named) {
                std::cerr << "fdutool: unknown format " << value << '\n';
                return BadUsage;
            }
            format = *named;
        } else if (file.empty() && !arg.starts_with("--")) {
            file = arg;
        } else {
            return BadUsage;
        }
    }
    if (file.empty())
        return BadUsage;
    // doc is built on db, so db comes first and is destroyed last.
    TDM_7zi db;
    CFdu doc(db);
    if (!openForTool(db, doc, file))
        return 1;
    return writeText(out, exportServices(db, format)) ? 0 : 1;
}

}  // namespace vantrel
