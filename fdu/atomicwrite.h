#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vantrel
{

class SaveFiles;

// Replaces path with bytes: they go to a new file in the same folder (so the
// rename stays within one file system), which is synced, closed, given to
// check, renamed over path, and the folder synced. check reads the new file
// back and throws FduError when it is not what it must be. Throws FduError
// with a one-line message when any step fails; path is then untouched and no
// new file is left behind, except after a failing folder sync, which throws
// FduAfterReplaceError.
void WriteAtomically(SaveFiles &files, const std::string &path, std::span<const std::uint8_t> bytes,
                     const std::function<void(const std::string &written)> &check = {});

}  // namespace vantrel
