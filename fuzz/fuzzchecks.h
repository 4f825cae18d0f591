#pragma once

// What each fuzz target does with one input, apart from libFuzzer, so that
// the test suite can run the kept inputs (fuzz/corpus/<target>, and the
// findings in fuzz/regressions/<target>) through the same checks under its
// own sanitizers. A check returns what went wrong, empty when nothing did;
// crashes, leaks and undefined behaviour are left to the sanitizers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantrelfuzz
{

using Input = std::span<const std::uint8_t>;

// The receiver file's load alone, as the editor opens a file.
std::string checkLoad(Input input);
// Load, verified save, load of the saved file, and a second save that must
// give the same bytes.
std::string checkLoadSaveLoad(Input input);

// A reference list read by the list reader. The three differ in their
// seeds and dictionaries only: the csv and txt layouts, and json exports,
// which people pass to apply as well; text that starts with '{' is held
// against a json parser's reading of it, any other against its lines.
std::string checkList(Input input);

// The input as the list that apply takes (another receiver file when it
// starts with a zero byte, as no text does; a csv, txt or json list
// otherwise), applied to the fixed file FixedApplyFile.
std::string checkApply(Input input);
inline constexpr std::string_view FixedApplyFile = "fuzz/corpus/fdu_load/saved-channels.fdu";

// Two receiver files, split at DiffSeparator (none: the input is both),
// compared both ways and each with itself.
std::string checkDiff(Input input);
inline constexpr std::string_view DiffSeparator = "\n=== vantrel diff B ===\n";

struct Target
{
    std::string_view name;  // fuzz/run-fuzz.sh's, and the folders'
    std::string (*check)(Input);
};

inline constexpr Target Targets[] = {
    {"fdu_load", checkLoadSaveLoad}
    , {"fdu_loadonly", checkLoad}
    , {"list_csv", checkList}
    , {"list_txt", checkList}
    , {"list_json", checkList}
    , {"apply", checkApply}
    , {"diff", checkDiff}
};

// The source tree, where FixedApplyFile lies; set by the build.
std::string sourceDir();

}  // namespace vantrelfuzz
