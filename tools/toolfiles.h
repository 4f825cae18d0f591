#pragma once

#include <optional>
#include <string>

namespace vantrel
{

class CFdu;
class TDM_7zi;

// Opens path as the editor's Open does; on failure prints one line to stderr.
bool openForTool(TDM_7zi &db, CFdu &doc, const std::string &path);

// The whole content of a file; nullopt (and a line on stderr) when it cannot be read.
std::optional<std::string> readWholeFile(const std::string &path);

// Writes text to path, or to stdout when path is empty; false (and a line on
// stderr) when it could not be written.
bool writeText(const std::string &path, const std::string &text);

}  // namespace vantrel
