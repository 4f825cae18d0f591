#pragma once

#include <cstdio>
#include <optional>

// Answers the editor's --help and --version, which need no window, by writing
// their text to out. Returns the exit status (0, or 1 when out could not be
// written), or nothing when argv asks for neither before a "--", so that the
// editor starts as usual.
std::optional<int> answerHelpOrVersion(int argc, const char *const *argv, std::FILE *out);
