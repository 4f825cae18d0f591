#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel
{

class CFdu;
class TDM_7zi;

// Opens path as the editor's Open does; on failure prints one line to stderr.
bool openForTool(TDM_7zi &db, CFdu &doc, const std::string &path);

// The whole content of a file; nullopt (and a line on stderr) when it cannot be read.
std::optional<std::string> readWholeFile(const std::string &path);

// Writes text to path, or to stdout when path is empty; false (and a line on
// stderr) when it could not be written. A file at path is replaced only by
// the whole text.
bool writeText(const std::string &path, const std::string &text);

// Saves the tables to path as the editor saves: an existing file is first
// kept as a dated backup (unless backup is false), and replaced only by a
// file that loaded back. false (and a line on stderr) when nothing was saved.
bool saveForTool(TDM_7zi &db, CFdu &doc, const std::string &path, bool backup);

// The words of a command that reads files and writes OUT as resave does:
// paths, "--dry-run" and "--no-backup". nullopt for any other option.
struct WritingArgs
{
    std::vector<std::string> paths;
    bool dryRun = false;
    bool backup = true;
};
std::optional<WritingArgs> readWritingArgs(std::span<char *const> args);

}  // namespace vantrel
