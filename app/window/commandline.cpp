/*
 * Scans the command line for the two options that print text and end the program before any window
 * is made.
 */
#include "commandline.h"

#include <string_view>

#include "programinfo.h"

namespace
{

// A raw string, written out verbatim: its line breaks, indentation and final newline are the
// output's own.
constexpr std::string_view Help = R"(Usage: vantrel [FILE.fdu]
Start the channel editor for the 7R0 satellite receivers and open FILE.fdu,
the channel database dump of such a receiver, when it is the one argument.

      --help     display this help and exit
      --version  output version information and exit

The window keeps its layout in Vantrel.ini beside the program, or in the user's
configuration folder when the program's folder cannot be written or is a shared
one such as /usr/bin, and makes
itself the program for *.fdu files of the user at every start.

Exit status: 0 when the window is closed, 1 when no window can be opened.
)";

}  // namespace

std::optional<int> answerHelpOrVersion(int argc, const char *const *argv, std::FILE *out)
{
    for (int i = 1; i < argc; ++i) {
        // Only whole, exact matches count and the first one decides: "--version --help" prints the
        // version alone, while "a.fdu --help" skips the file name and prints the help.
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help")
            std::fwrite(Help.data(), 1, Help.size(), out);
        else if (argument == "--version")
            std::fprintf(out, "vantrel (Vantrel) %s\n", vantrel::ProgramVersion);
        else
            continue;
        // "vantrel --help >/dev/full" must not look like success.
        return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
    }
    return std::nullopt;
}
