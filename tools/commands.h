#pragma once

#include <span>

namespace vantrel
{

// fdutool commands that live in files of their own. Each takes the words
// after the command name and returns the exit status, or BadUsage for
// arguments it does not take (fdutool then shows its usage and exits with 2).
inline constexpr int BadUsage = -1;

int exportCommand(std::span<char *const> args);
int applyCommand(std::span<char *const> args);
int diffCommand(std::span<char *const> args);
int checkCommand(std::span<char *const> args);
int dedupeCommand(std::span<char *const> args);

}  // namespace vantrel
