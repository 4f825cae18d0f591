/*
 * File access and error reporting for command-line tools that work on a channel database: opening
 * and saving it, reading and writing plain text, and sorting the words of a command. Failures that
 * the functions handle themselves are printed to stderr under one prefix, and the caller learns
 * only that the step failed.
 */
#include "toolfiles.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string_view>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "atomicwrite.h"
#include "backups.h"
#include "documentio.h"
#include "savefiles.h"

namespace vantrel
{

bool openForTool(TDM_7zi &db, CFdu &doc, const std::string &path)
{
    const FduLoadOutcome outcome = OpenFduFile(db, doc, path);
    if (outcome.loaded())
        return true;
    // The outcome's own message is preferred; the general text for the result code stands in when
    // there is none.
    std::string message = outcome.message.empty() ? CFdu::ResultMessage(outcome.result) : outcome.message;
    for (char &c : message) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::cerr << "fdutool: " << path << ": " << message << '\n';
    return false;
}

std::optional<std::string> readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "fdutool: " << path << ": cannot open\n";
        return std::nullopt;
    }
    std::ostringstream text;
    // For an empty file this sets the fail bit on text, not on in, so the result is an empty
    // string and not an error.
    text << in.rdbuf();
    if (in.bad()) {
        std::cerr << "fdutool: " << path << ": cannot read\n";
        return std::nullopt;
    }
    return std::move(text).str();
}

bool writeText(const std::string &path, const std::string &text)
{
    if (path.empty()) {
        std::cout << text;
        // Flushed before the stream is tested, so that a write error still waiting in the buffer
        // shows in the result.
        std::cout.flush();
        return static_cast<bool>(std::cout);
    }
    // Only FduError is turned into false; other exceptions pass through to the caller.
    try {
        WriteAtomically(systemSaveFiles(), path,
                        std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
    } catch (const FduError &e) {
        std::cerr << "fdutool: " << path << ": " << e.what() << '\n';
        return false;
    }
    return true;
}

bool saveForTool(TDM_7zi &db, CFdu &doc, const std::string &path, bool backup)
{
    SafeSaveOptions options;
    options.backupRoot = DefaultBackupRoot();
    options.backup = backup;
    const FduSaveOutcome saved = SaveFduFileSafely(db, doc, path, options);
    if (saved.saved())
        return true;
    if (saved.backupFailed) {
        std::cerr << "fdutool: " << path << ": no backup could be made, nothing written (--no-backup saves anyway): "
                  << saved.error << '\n';
        return false;
    }
    std::cerr << "fdutool: " << path << ": "
              << (saved.error.empty() ? CFdu::ResultMessage(saved.result) : saved.error) << '\n';
    return false;
}

std::optional<WritingArgs> readWritingArgs(std::span<char *const> args)
{
    WritingArgs result;
    for (const std::string_view arg : args) {
        if (arg == "--dry-run")
            result.dryRun = true;
        else if (arg == "--no-backup")
            result.backup = false;
        else if (arg.starts_with("--"))
            return std::nullopt;
        else
            result.paths.emplace_back(arg);
    }
    return result;
}

}  // namespace vantrel
